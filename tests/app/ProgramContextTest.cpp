// The composition root: the context owns the services, InstallServices fills
// every seam and each module's registration, ResetProgramState empties them;
// the main window is built on the context.
#include "app/ProgramOptions.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/RecordText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "uikit/ButtonPainter.h"
#include "uikit/StyleFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

namespace {

using ProgramContextTest = ProgramFixture;

TEST_F(ProgramContextTest, InstallServicesFillsEverySeamAndResetEmptiesThem)
{
    EXPECT_EQ(&ModDic(), &context->dictionary());
    EXPECT_EQ(SES, &context->session());
    EXPECT_EQ(QDir(ExeFolder()).absolutePath(), QDir(root.path()).absolutePath());
    ProcessHooks& hooks = Hooks();
    EXPECT_TRUE(hooks.messageDlgChoice);
    EXPECT_TRUE(hooks.showText);
    EXPECT_TRUE(hooks.beep);
    ASSERT_TRUE(hooks.sessionExists);
    EXPECT_TRUE(hooks.sessionExists());
    EXPECT_NE(context->moduleHooks().dataFolderFiles, nullptr);
    EXPECT_NE(context->moduleHooks().cloudSync, nullptr);
    EXPECT_TRUE(context->data().IsOpen());
    EXPECT_EQ(GetButtonIconSource(), VectorIconButtonSource());
    EXPECT_NE(GetHintDrawingSource(), nullptr);

    ResetProgramState();
    EXPECT_EQ(GetButtonIconSource(), nullptr);
    EXPECT_EQ(GetHintDrawingSource(), nullptr);
    EXPECT_FALSE(Hooks().messageDlgChoice);
    EXPECT_FALSE(Hooks().sessionExists);
    EXPECT_EQ(SES, nullptr);
    EXPECT_NE(&ModDic(), &context->dictionary());
}

TEST_F(ProgramContextTest, ShellRegistersTheDataFolderFilesOfTheDataRoot)
{
    QFile file(QDir(root.path()).filePath(QStringLiteral("Nota.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    DataFolderFilesHook* files = context->moduleHooks().dataFolderFiles;
    ASSERT_NE(files, nullptr);
    EXPECT_TRUE(files->fileExists(QStringLiteral("Nota.txt"), true));
    EXPECT_FALSE(files->fileExists(QStringLiteral("Otra.txt"), false));
}

TEST_F(ProgramContextTest, ShellRegistersTheStyleFilesOfTheDataRoot)
{
    StyleFiles styles(StyleFileOperationsOfTheRun(), QStringLiteral("QBU"));
    styles.Guardar(QStringLiteral("Semana"), QStringLiteral("columnas"));
    EXPECT_TRUE(QFile::exists(QDir(root.path()).filePath(QStringLiteral("Recursos/Semana.QBU"))));
    EXPECT_EQ(styles.ObtenerLista(), QStringLiteral("Semana|"));
    EXPECT_EQ(PipeCount(context->facade().GetList(26, 0, {}, {}, {})), 1);

    // Without the registration nothing is listed and a write says why it fails.
    ResetProgramState();
    StyleFiles none(StyleFileOperationsOfTheRun(), QStringLiteral("QBU"));
    EXPECT_EQ(none.ObtenerLista(), QString());
    EXPECT_THROW(none.Guardar(QStringLiteral("Otra"), QString()), AppError);
}

TEST_F(ProgramContextTest, MainWindowOpensOnTheContext)
{
    TFrmMDI window(*context);
    EXPECT_EQ(window.objectName(), QStringLiteral("FrmMDI"));
    EXPECT_EQ(&window.context(), context.get());
    auto* label = window.findChild<QLabel*>(QStringLiteral("LblDataRoot"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QDir::toNativeSeparators(context->dataRoot()));
    SaveScreenshot(&window, QStringLiteral("FrmMDI-empty"));
    EXPECT_TRUE(window.isVisible());
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_EQ(QApplication::exec(), 0);
}

TEST(ProgramOptions, DataRootFromArguments)
{
    struct Case { QStringList args; QString expected; };
    const Case cases[] = {
        {{"q11"}, "/exe"},
        {{"q11", "--data-root", "/demo"}, "/demo"},
        {{"q11", "--data-root=/demo2"}, "/demo2"},
        {{"q11", "--data-root"}, "/exe"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataRootFromArguments(c.args, "/exe"), c.expected) << c.args.join(' ').toStdString();
}

} // namespace
