// A process killed in the middle of writing loses nothing it committed and
// leaves a data file that opens, and no record is ever left without its
// access-log row nor a row without its record. The writers are this same test
// program, run again as a child with only one disabled writer case selected.
#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QHash>
#include <QThread>
#include <random>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace {

const char* const RootVariable = "Q11_CRASH_TEST_ROOT";
constexpr int BatchSize = 10;
constexpr qint64 FirstId = 13000001;

// Starts this test program as a child running one disabled case on the root.
void startChild(QProcess& child, const QString& root, const char* testName)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(RootVariable), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DataQ11Crash.") + QString::fromLatin1(testName),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
}

// The data root a child writes to, from its environment.
QString childRoot()
{
    const QString root = qEnvironmentVariable(RootVariable);
    if (root.isEmpty())
        throw std::runtime_error("the child runs only under the crash test");
    return root;
}

// A record of the patient 12000001 marked with one numbered item.
QString markedText(const QString& item, qint64 value, int filler)
{
    return QStringLiteral("|Tabla:Pliegues|Ref:12000001|%1:%2|Texto:%3|").arg(item).arg(value).arg(QString(filler, u'x'));
}

} // namespace

// The child: writes batches of records, each batch in one transaction, and
// reports every committed batch on stdout until it is killed.
TEST(DataQ11Crash, DISABLED_ChildWriter)
{
    TData_Q11 data;
    data.OpenDatabaseTRV(childRoot());
    for (int batch = 0;; ++batch) {
        {
            auto lock = data.LockStore();
            db::Database::Transaction tx(data.Db());
            for (int i = 0; i < BatchSize; ++i) {
                const qint64 id = FirstId + qint64(batch) * BatchSize + i;
                data.PostRecord(id, markedText(QStringLiteral("Lote"), batch, 200));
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
    startChild(child, root.path(), "DISABLED_ChildWriter");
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

namespace {

constexpr int Kills = 300;
const QString AccountNumber = QStringLiteral("1234");

} // namespace

// The child: writes and deletes records through the facade, each with its
// access-log rows, until it is killed.
TEST(DataQ11Crash, DISABLED_FacadeWriter)
{
    const QString root = childRoot();
    TData_Q11 data;
    data.OpenDatabaseTRV(root);
    AccessLog log(AccessLog::FileNameFor(root, AccountNumber));
    ModuleHooks hooks;
    RecordFacade facade(data, log, hooks, root);
    facade.AbrirRegistroDeAccesos();
    std::printf("READY\n");
    std::fflush(stdout);
    QString previous;
    for (int n = 0;; ++n) {
        const QString id = facade.GetNextId(QStringLiteral("13"));
        facade.PostReg(id, markedText(QStringLiteral("Sello"), id.toLongLong(), 100));
        if (n % 3 == 2)
            facade.DeleteReg(previous);
        previous = id;
        std::printf("DONE %d\n", n);
        std::fflush(stdout);
    }
}

TEST(DataQ11Crash, EveryRecordKeepsItsLogRowOverHundredsOfKills)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    std::mt19937 random(7);
    int killed = 0;
    for (int run = 0; run < Kills; ++run) {
        QProcess child;
        startChild(child, root.path(), "DISABLED_FacadeWriter");
        ASSERT_TRUE(child.waitForStarted());
        QByteArray out;
        while (!out.contains("READY") && child.state() == QProcess::Running && child.waitForReadyRead(5000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains("READY")) << child.readAllStandardError().toStdString();
        // Wait for a few finished steps (so every run reaches a deletion, on a
        // slow or instrumented build too), then kill at a random point after.
        const QByteArray target = "DONE " + QByteArray::number(3 + int(random() % 6)) + '\n';
        while (!out.contains(target) && child.state() == QProcess::Running && child.waitForReadyRead(5000))
            out += child.readAllStandardOutput();
        ASSERT_TRUE(out.contains(target)) << child.readAllStandardError().toStdString();
        QThread::usleep(random() % 5000);
        child.kill(); // SIGKILL: no clean-up of any kind
        child.waitForFinished();
        killed += child.exitStatus() == QProcess::CrashExit;
    }
    EXPECT_EQ(killed, Kills);

    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    EXPECT_EQ(data.Db().integrityCheck(), QStringLiteral("ok"));
    AccessLog log(AccessLog::FileNameFor(root.path(), AccountNumber));
    ModuleHooks hooks;
    RecordFacade facade(data, log, hooks, root.path());
    // The opening moves the rows a kill left behind into the log file.
    facade.AbrirRegistroDeAccesos();

    QHash<qint64, QString> live, deleted;
    for (const auto& [table, into] : {std::pair{"Main", &live}, std::pair{"Borrados", &deleted}}) {
        db::Query q(data.Db(), QStringLiteral("SELECT Id, Campos FROM %1 WHERE Id BETWEEN 13000001 AND 13999999")
                                   .arg(QString::fromLatin1(table)));
        while (q.next())
            into->insert(q.integer(0), q.text(1));
    }
    QHash<qint64, QStringList> written; // every text logged as written, by id
    QHash<qint64, QStringList> logDeleted;
    int starts = 0;
    for (const AccessLogRow& row : log.rows(data.Db())) {
        starts += row.Accion == QStringLiteral("StartProgram");
        const qint64 id = GetRegStr(row.Texto, QStringLiteral("Sello")).toLongLong();
        if (row.Accion == QStringLiteral("Append") || row.Accion == QStringLiteral("Edit"))
            written[id] << row.Texto;
        else if (row.Accion == QStringLiteral("Delete"))
            logDeleted[id] << row.Texto;
    }
    EXPECT_EQ(starts, Kills + 1);
    // The writers got far enough to be killed amid writes and deletions.
    ASSERT_GT(live.size(), Kills / 4);
    ASSERT_GT(deleted.size(), Kills / 10);

    int recordsWithoutRow = 0, rowsWithoutRecord = 0, deletionsWithoutRow = 0;
    // A record in the store was logged with exactly its text.
    for (auto it = live.cbegin(); it != live.cend(); ++it)
        recordsWithoutRow += !written.value(it.key()).contains(it.value());
    // A deletion was logged.
    for (auto it = deleted.cbegin(); it != deleted.cend(); ++it)
        deletionsWithoutRow += !logDeleted.contains(it.key());
    // A logged write or deletion reached the store.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        rowsWithoutRecord += !live.contains(it.key()) && !deleted.contains(it.key());
    for (auto it = logDeleted.cbegin(); it != logDeleted.cend(); ++it)
        rowsWithoutRecord += !deleted.contains(it.key()) || live.contains(it.key());
    EXPECT_EQ(recordsWithoutRow, 0);
    EXPECT_EQ(deletionsWithoutRow, 0);
    EXPECT_EQ(rowsWithoutRecord, 0);
}
