// The program in an automated run (--close-after-ms), as a script meets it:
// no dialog waits for a user. A start that fails (another copy holds the
// data root) ends with a non-zero exit code and the error on standard
// error; the backup reminder due at the closing is not asked, and the
// program closes itself.
#include "platform/os/SingleInstanceLock.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifdef Q11_PROGRAM_EXE

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString errors;
};

ProgramRun runProgram(const QString& root, const QStringList& extra, const QByteArray& input = {})
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(Q11_PROGRAM_EXE),
                  QStringList{QStringLiteral("--data-root"), root, QStringLiteral("--close-after-ms"),
                              QStringLiteral("200")}
                      + extra);
    EXPECT_TRUE(program.waitForStarted(10000));
    program.write(input);
    program.closeWriteChannel();
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished(5000);
        ADD_FAILURE() << "the program waited";
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardError())};
}

} // namespace

TEST(UnattendedRun, FailedStartExitsNonZeroWithTheErrorOnStandardError)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Another copy of the program holds the data root.
    os::SingleInstanceLock other(root.path(), QStringLiteral("Orvane11"));
    ASSERT_TRUE(other.tryAcquire());
    const ProgramRun run = runProgram(root.path(), {});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("E4332UFM"))) << run.errors.toStdString();
}

TEST(UnattendedRun, BackupReminderAtTheClosingIsNotAskedAndTheProgramCloses)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A new data root: the reminder is due at the first closing.
    const ProgramRun run = runProgram(root.path(),
                               {QStringLiteral("--login-user"), QStringLiteral("Admin"), QStringLiteral("--password-stdin")},
                               "clave-de-prueba-1\n");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("not asked: unattended run"))) << run.errors.toStdString();
    // Whatever the umask of the session, what the first run made is its owner's only.
    int made = 0;
    QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        ++made;
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(entry.permissions() & others, QFileDevice::Permissions()) << entry.filePath().toStdString();
    }
    EXPECT_GT(made, 3);
}

TEST(UnattendedRun, StartThatEndsAtTheLoginExitsNonZero)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Users exist (the first run named one); no credentials are given now.
    ASSERT_EQ(runProgram(root.path(),
                         {QStringLiteral("--login-user"), QStringLiteral("Admin"), QStringLiteral("--password-stdin")},
                         "clave-de-prueba-1\n")
                  .exitCode,
              0);
    const ProgramRun run = runProgram(root.path(), {});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("E4340UFM"))) << run.errors.toStdString();
}

#endif
