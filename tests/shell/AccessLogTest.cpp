// The access log on real SQLite files in a temporary folder: its own file
// attached to the data connection, the start row, password items removed,
// a clear error when the file is locked or its folder is missing, and rows
// that vanish with a rolled-back write.
#include "shell/AccessLog.h"

#include "core/Errors.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the access log against a data connection that the fixture opens afresh for each test. The
// tests call ensureOpen first, then append, rows or close, and pass the same connection each time,
// so log rows share its transactions. Table T plays the part of the record data when a write and
// its log row must succeed or fail together. Refusals are recognised by the code that starts the
// AppError message, and row counts include the start row that ensureOpen adds.
class AccessLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        db::OpenOptions options;
        options.create = true;
        // The locked-log test holds its lock from this same thread, so a longer wait could never
        // succeed and would only slow the run.
        options.busyTimeoutMs = 200;
        data.open(root.filePath(QStringLiteral("Datos/Datos.QB11")), options);
        data.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS T (X INTEGER)"));
    }

    QString logPath() const { return AccessLog::FileNameFor(root.path(), QStringLiteral("4711")); }

    // Declared before data because members are destroyed in reverse order: the connection goes
    // first, then the folder that holds its file.
    QTemporaryDir root;
    db::Database data;
};

TEST(AccessLogPasswords, EveryClaveAndHashClaveItemIsRemoved)
{
    // Item names match whole and in any letter case, so CLAVE goes but ClaveWeb and MiClave stay.
    // One bar goes with each removed item: the closing one, or the preceding one when the text
    // ends without a bar, as in "|Nombre:Ana|Clave:sin-cierre", which becomes "|Nombre:Ana".
    const struct
    {
        const char* given;
        const char* expected;
    } cases[] = {
        {"|Nombre:Ana|Clave:secreta|Privilegios:A|", "|Nombre:Ana|Privilegios:A|"},
        {"|clave:x|CLAVE:y|HashClave:$argon2id$v=19$abc|Nombre:Ana|", "|Nombre:Ana|"},
        {"|Nombre:Ana|Clave:sin-cierre", "|Nombre:Ana"},
        {"Clave:al-principio|Nombre:Ana|", "Nombre:Ana|"},
        {"|ClaveWeb:1|MiClave:2|", "|ClaveWeb:1|MiClave:2|"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccessLog::SinClaves(QString::fromUtf8(c.given)), QString::fromUtf8(c.expected)) << c.given;
}

TEST_F(AccessLogTest, FileNameCarriesTheAccountAndTheLogExtension)
{
    const QString name = QFileInfo(logPath()).fileName();
    EXPECT_TRUE(name.contains(QStringLiteral("4711")));
    EXPECT_TRUE(name.endsWith(QStringLiteral(".Abs_LOG")));
    EXPECT_EQ(QFileInfo(logPath()).path(), root.path());
}

TEST_F(AccessLogTest, FirstOpeningOfTheRunWritesTheStartRowAndRowsCarryNoPassword)
{
    AccessLog log(logPath());
    log.ensureOpen(data, 46000.5);
    // A repeated call on an open log adds nothing: the first row keeps 46000.5 and no row carries
    // 46000.6.
    log.ensureOpen(data, 46000.6);
    log.append(data, 46000.7, QStringLiteral("Ana"), QStringLiteral("Append"),
               QStringLiteral("|Nombre:Luis|Clave:1234|HashClave:abc|"));
    log.close(data, 46000.8);

    // A new object on the same file counts as a new run, so the four rows are start, Ana, end and
    // a second start.
    AccessLog again(logPath());
    again.ensureOpen(data, 46001.0);
    const QList<AccessLogRow> rows = again.rows(data);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].User, QStringLiteral(">>>"));
    EXPECT_EQ(rows[0].Accion, QStringLiteral("StartProgram"));
    EXPECT_DOUBLE_EQ(rows[0].Fecha, 46000.5);
    EXPECT_EQ(rows[1].User, QStringLiteral("Ana"));
    EXPECT_EQ(rows[1].Texto, QStringLiteral("|Nombre:Luis|"));
    EXPECT_EQ(rows[2].User, QStringLiteral("<<<"));
    EXPECT_EQ(rows[2].Accion, QStringLiteral("EndProgram"));
    EXPECT_EQ(rows[3].Accion, QStringLiteral("StartProgram"));
}

TEST_F(AccessLogTest, LogFileWithoutItsTableGetsIt)
{
    {
        // The inner scope ends this connection before the log attaches the same file.
        db::Database empty;
        empty.open(logPath(), {.create = true});
    }
    AccessLog log(logPath());
    log.ensureOpen(data, 1);
    log.append(data, 2, QStringLiteral("Ana"), QStringLiteral("Edit"), {});
    EXPECT_EQ(log.rows(data).size(), 2);
}

TEST_F(AccessLogTest, LongUserAndActionAreCutToTheirColumns)
{
    AccessLog log(logPath());
    log.ensureOpen(data, 1);
    log.append(data, 2, QString(40, u'u'), QString(40, u'a'), {});
    const AccessLogRow row = log.rows(data).last();
    EXPECT_EQ(row.User.size(), 19);
    EXPECT_EQ(row.Accion.size(), 29);
}

TEST_F(AccessLogTest, RowOfARolledBackWriteIsGone)
{
    AccessLog log(logPath());
    log.ensureOpen(data, 1);
    {
        // Begun after ensureOpen, which refuses to run inside a transaction. The start row is
        // therefore already stored and is the one row left after the rollback.
        db::Database::Transaction tx(data);
        log.append(data, 2, QStringLiteral("Ana"), QStringLiteral("Edit"), QStringLiteral("|Nombre:x|"));
        data.exec(QStringLiteral("INSERT INTO T VALUES (1)"));
        // No commit: the record and its log row go back together.
    }
    EXPECT_EQ(log.rows(data).size(), 1);
    EXPECT_EQ(data.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
}

TEST_F(AccessLogTest, LockedLogGivesAClearErrorInsteadOfWaiting)
{
    AccessLog log(logPath());
    log.ensureOpen(data, 1);
    db::Database other;
    db::OpenOptions options;
    options.busyTimeoutMs = 0;
    other.open(logPath(), options);
    // Takes the lock at once, without waiting for a first write.
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        log.append(data, 2, QStringLiteral("Ana"), QStringLiteral("Edit"), {});
        ADD_FAILURE() << "a locked log was written";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("E104ALog"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("4711"))) << e.message().toStdString();
    }
    // Frees the file so the same log object can write again. The final count of 2 is the start row
    // plus this later append, which shows the failed one left nothing.
    other.exec(QStringLiteral("ROLLBACK"));
    log.append(data, 3, QStringLiteral("Ana"), QStringLiteral("Edit"), {});
    EXPECT_EQ(log.rows(data).size(), 2);
}

TEST_F(AccessLogTest, MissingFolderGivesAClearError)
{
    AccessLog log(QDir(root.path()).filePath(QStringLiteral("no-existe/Log_1.Abs_LOG")));
    try {
        log.ensureOpen(data, 1);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("E101ALog"))) << e.message().toStdString();
    }
    // A failed opening must not leave the object reporting itself as open.
    EXPECT_FALSE(log.isOpen());
}

} // namespace

namespace {

TEST_F(AccessLogTest, OpeningInsideATransactionIsRefusedClearly)
{
    AccessLog log(logPath());
    db::Database::Transaction tx(data);
    try {
        log.ensureOpen(data, 1);
        ADD_FAILURE() << "opened inside a transaction";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("E107ALog"))) << e.message().toStdString();
    }
}

} // namespace
