// The README's run command as a user meets it: a fresh demo root prepared and
// seeded by scripts/demo-root.sh (what scripts/run-demo.sh does after building), the
// program started on it offscreen and closed by its own timer through the
// ordinary closing. The data file it leaves is sound and holds the first-run
// records and the activity records of the start and the end.
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"
#include "shell/UnitData_Q11.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q11_PROGRAM_EXE

TEST(RunDemo, StartsOnAFreshDemoRootAndLeavesASoundDataFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString demo = QDir(dir.path()).filePath(QStringLiteral("demo"));
    const QString build = QFileInfo(QStringLiteral(Q11_PROGRAM_EXE)).absolutePath();
    ASSERT_EQ(QProcess::execute(QStringLiteral("bash"),
                                {QStringLiteral(Q11_SOURCE_DIR "/scripts/demo-root.sh"), demo, build}),
              0);
    EXPECT_TRUE(QFile::exists(QDir(demo).filePath(QStringLiteral("Castellano.Traslate_Q11"))));
    // The first demo patient, written with the others, still gets the diet.
    EXPECT_TRUE(QFile::exists(QDir(demo).filePath(QStringLiteral("Datos/12000001_Dieta semanal.VM11D"))));
    // No one is there to answer the backup reminder at the closing: this
    // installation was told never to remind (the reminder has its own tests).
    ini::IniFile(QDir(demo).filePath(QFileInfo(QStringLiteral(Q11_PROGRAM_EXE)).baseName() + QStringLiteral(".INI")))
        .WriteInteger(QStringLiteral("DlgConfigurar"), QStringLiteral("BackUpAvisar"), settings::baNunca);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // Unattended, the first administrator is named on the command line and
    // its password comes through standard input.
    program.start(QStringLiteral(Q11_PROGRAM_EXE),
                  {QStringLiteral("--data-root"), demo, QStringLiteral("--close-after-ms"), QStringLiteral("300"),
                   QStringLiteral("--login-user"), QStringLiteral("Demo"), QStringLiteral("--password-stdin")});
    ASSERT_TRUE(program.waitForStarted(10000));
    program.write("clave-de-prueba-1\n");
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not close itself";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

    // The lock is gone and Temp holds nothing.
    EXPECT_FALSE(QFile::exists(QDir(demo).filePath(QStringLiteral("Orvane11.lock"))));
    EXPECT_TRUE(QDir(QDir(demo).filePath(QStringLiteral("Temp"))).entryList(QDir::Files).isEmpty());

    const QString file = TData_Q11::DataFilePath(demo);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(db::Database::isCompleteDatabase(file, TData_Q11::TableNames()));
    TData_Q11 data;
    data.OpenDatabaseTRV(demo);
    EXPECT_EQ(data.Db().integrityCheck(), QStringLiteral("ok"));
    for (qint64 id : {14000005, 19000000, 20000000, 23000000, 24000000})
        EXPECT_FALSE(data.GetRecord(id).isEmpty()) << id;
    EXPECT_EQ(data.SDSGetList(12000000, 12999999, {}, {}, {}, {}, {}, {}).count(u'|'), 5) << "the demo patients";
    const QString activity = data.SDSGetList(28000000, 28999999, {}, {}, {}, {}, {}, {});
    // The start, the login and the close each leave an activity record.
    EXPECT_EQ(activity.count(u'|'), 3) << activity.toStdString();
    const QString users = data.SDSGetList(11000001, 11999999, {}, {}, {}, {}, {}, {});
    ASSERT_EQ(users.count(u'|'), 1) << "the first administrator";
    const QString admin = data.GetRecord(users.section(u'|', 0, 0).toLongLong());
    EXPECT_EQ(GetRegStr(admin, QStringLiteral("Nombre")), QStringLiteral("Demo"));
    EXPECT_FALSE(admin.contains(QStringLiteral("clave-de-prueba-1"))) << "only the hash is kept";
}

#endif
