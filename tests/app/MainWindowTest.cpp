#include "app/MainWindow.h"
#include "app/ProgramOptions.h"
#include "app/ProgramServices.h"
#include "core/ChoiceDialogHook.h"
#include "core/Files.h"

#include <QDir>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(MainWindowSmoke, OpensOffscreenAndQuits)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    MainWindow window(root.path());
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.objectName(), QStringLiteral("FrmMDI"));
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

TEST(ProgramServices, WireTheDataRootAndDialogHooks)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString dataRoot = root.path() + QStringLiteral("/practice");
    PrepareProgramServices(dataRoot);
    EXPECT_TRUE(QDir(dataRoot).exists());
    EXPECT_EQ(QDir(ExeFolder()).absolutePath(), QDir(dataRoot).absolutePath());
    EXPECT_TRUE(HasMessageDlgChoiceHook());
}
