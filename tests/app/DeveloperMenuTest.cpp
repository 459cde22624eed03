// The "DEBUG" button of the title bar: only a developer build run with the
// option "Debug" shows it; its menu holds the developer commands.
#include "core/CommandLine.h"
#include "core/ProcessHooks.h"
#include "platform/db/Database.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>

namespace {

using DeveloperMenu = ProgramFixture;

#ifdef Q11_DEVELOPER_TOOLS
// The modal window that the call shows, closed at once; empty when none.
QString ModalShownBy(const std::function<void()>& call)
{
    QString shown;
    WhenShown([&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            shown = w->objectName();
            w->close();
        }
    });
    call();
    // A call that showed nothing leaves the queued action for later: let it run now.
    QCoreApplication::processEvents();
    return shown;
}
#endif

TEST_F(DeveloperMenu, TheDebugButtonExistsOnlyInDeveloperBuildsWithTheOption)
{
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    options.Elementos.append({QStringLiteral("Debug"), true});
    TFrmMDI window(*context);
    auto* button = window.findChild<QPushButton*>(QStringLiteral("BtnDebug"));
    auto* menu = window.findChild<QMenu*>(QStringLiteral("PumDebug"));
#ifdef Q11_DEVELOPER_TOOLS
    ASSERT_NE(button, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("DEBUG"));
    QStringList captions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            captions.append(a->text());
    EXPECT_EQ(captions.size(), 20);
    EXPECT_TRUE(captions.contains(QStringLiteral("Show Database LIVE...")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Crear Pacientes...")));
    menu->popup(QPoint(10, 10));
    QCoreApplication::processEvents();
    SaveScreenshot(menu, QStringLiteral("PumDebug"));
    menu->hide();

    // The page size commands rewrite the data file with SQLite's page size.
    ASSERT_TRUE(context->facade().PostReg(QStringLiteral("13000001"), QStringLiteral("|Tabla:X|")));
    QStringList shown;
    Hooks().showText = [&](const QString&, const QString& text) { shown.append(text); };
    auto trigger = [&](const QString& caption) {
        for (QAction* a : menu->actions())
            if (a->text() == caption)
                a->trigger();
    };
    trigger(QStringLiteral("Aumentar el PageSize y PageCount..."));
    EXPECT_EQ(context->data().Db().pageSize(), 65536);
    trigger(QStringLiteral("Reducir el PageSize y PageCount..."));
    EXPECT_EQ(context->data().Db().pageSize(), 4096);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("PageSize: 4096")));
    EXPECT_FALSE(context->facade().GetReg(13000001).isEmpty());
    Hooks().showText = nullptr;

    // "Show Database LIVE..." opens the browser on the data file, modally.
    EXPECT_EQ(ModalShownBy([&] { trigger(QStringLiteral("Show Database LIVE...")); }),
              QStringLiteral("FrmComunShowDatabases"));
#else
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(menu, nullptr);
#endif
    options.InicializaTRV();
}

#ifdef Q11_DEVELOPER_TOOLS
TEST_F(DeveloperMenu, IconEditorAndPostStartCommandsOpenTheirWindows)
{
    tMyCommandLine& options = MyCommandLine();
    options.InicializaTRV();
    options.Elementos.append({QStringLiteral("Debug"), true});
    TFrmMDI window(*context);
    auto* menu = window.findChild<QMenu*>(QStringLiteral("PumDebug"));
    ASSERT_NE(menu, nullptr);
    QAction* editor = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Editor de Iconos..."))
            editor = a;
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(ModalShownBy([&] { editor->trigger(); }), QStringLiteral("DlgVectorRenders"));

    window.MenuDispatch->LastNotice.clear();
    EXPECT_EQ(ModalShownBy([&] { window.EjecutaPostArranque(QStringLiteral("DlgPacientes2")); }),
              QStringLiteral("DlgPacientesSelect"));
    // The import window searches at once and reports what it found: answered as cancelled.
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 0; };
    EXPECT_EQ(ModalShownBy([&] { window.EjecutaPostArranque(QStringLiteral("Importar")); }),
              QStringLiteral("DlgImportar"));
    Hooks().messageDlgChoice = nullptr;
    EXPECT_TRUE(window.MenuDispatch->LastNotice.isEmpty()) << window.MenuDispatch->LastNotice.toStdString();
    options.InicializaTRV();
}
#endif

} // namespace
