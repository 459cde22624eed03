// The "DEBUG" button of the title bar: only a developer build run with the
// option "Debug" shows it; its menu holds the developer commands.
#include "core/CommandLine.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

using DeveloperMenu = ProgramFixture;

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
#else
    EXPECT_EQ(button, nullptr);
    EXPECT_EQ(menu, nullptr);
#endif
    options.InicializaTRV();
}

} // namespace
