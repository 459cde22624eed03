// A process killed in the middle of writing loses nothing it committed and
// leaves a data file that opens. The writer is this same test program, run
// again as a child with only the disabled writer case selected.
#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "shell/UnitData_Q11.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const char* const RootVariable = "Q11_CRASH_TEST_ROOT";
constexpr int BatchSize = 10;
constexpr qint64 FirstId = 13000001;

QString batchText(int batch)
{
    return QStringLiteral("|Tabla:Pliegues|Ref:12000001|Lote:%1|Texto:%2|").arg(batch).arg(QString(200, u'x'));
}

} // namespace

// The child: writes batches of records, each batch in one transaction, and
// reports every committed batch on stdout until it is killed.
TEST(DataQ11Crash, DISABLED_ChildWriter)
{
    const QString root = qEnvironmentVariable(RootVariable);
    ASSERT_FALSE(root.isEmpty());
    TData_Q11 data;
    data.OpenDatabaseTRV(root);
    for (int batch = 0;; ++batch) {
        {
            auto lock = data.LockStore();
            db::Database::Transaction tx(data.Db());
            for (int i = 0; i < BatchSize; ++i) {
                const qint64 id = FirstId + qint64(batch) * BatchSize + i;
                data.PostRecord(id, batchText(batch));
            }
            tx.commit();
        }
        std::printf("COMMITTED %d\n", batch);
        std::fflush(stdout);
    }
}

TEST(DataQ11Crash, KilledWriterLosesNoCommittedBatch)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(RootVariable), root.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DataQ11Crash.DISABLED_ChildWriter"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted());

    int lastCommitted = -1;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    while (lastCommitted < 30 && clock.elapsed() < 20000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        pending += child.readAllStandardOutput();
        qsizetype eol;
        while ((eol = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(eol);
            pending.remove(0, eol + 1);
            if (line.startsWith("COMMITTED "))
                lastCommitted = line.mid(10).toInt();
        }
    }
    child.kill(); // SIGKILL: no clean-up of any kind
    child.waitForFinished();
    ASSERT_GE(lastCommitted, 30) << child.readAllStandardError().toStdString();

    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    EXPECT_EQ(data.Db().integrityCheck(), QStringLiteral("ok"));
    const qint64 rows = data.Db().scalar(QStringLiteral("SELECT count(*) FROM Main")).toLongLong();
    EXPECT_GE(rows, qint64(lastCommitted + 1) * BatchSize);
    EXPECT_EQ(rows % BatchSize, 0) << "a batch is written whole or not at all";
    for (int batch = 0; batch <= lastCommitted; ++batch) {
        const qint64 id = FirstId + qint64(batch) * BatchSize + BatchSize - 1;
        EXPECT_EQ(GetRegInt(data.GetRecord(id), QStringLiteral("Lote"), -1), batch);
    }
    // The reopened file takes new writes.
    EXPECT_TRUE(data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|")));
}
