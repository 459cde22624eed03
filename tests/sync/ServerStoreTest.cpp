// The server store's promises, held by both stores alike: the embedded SQLite
// file and PostgreSQL (a database of the test program's private cluster).

#include "StoreKinds.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include <atomic>
#include <future>
#include <thread>

using namespace synctest;

namespace {

// Builds a record text whose Dna follows from its id: Rec(20, "46001,75") gives
// "|Id:20|FechaRecUtc:46001,75|Dna:D20|". `extra` goes after the last bar, so it has to bring its
// own closing one, as "Nombre:Ana|" does.
QString Rec(qint64 id, const QString& stamp, const QString& extra = {})
{
    // The first arg() fills both %1 places with the id. The two-argument arg() then fills %2 and
    // %3 in one pass, so a percent sign inside the stamp is not taken for a place marker.
    return QStringLiteral("|Id:%1|FechaRecUtc:%2|Dna:D%1|%3").arg(id).arg(stamp, extra);
}

// Keeps the listing's order, so comparing the result with a literal list checks the order of
// arrival as well as which records are there.
QList<qint64> Ids(const QList<server::ChangeItem>& items)
{
    QList<qint64> ids;
    for (const auto& item : items)
        ids << item.id;
    return ids;
}

class ServerStoreTest : public ::testing::TestWithParam<StoreKind>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        bool skip = false;
        // The skip flag is looked at before the store pointer: a machine without PostgreSQL skips
        // the test, while a store that could not be made for another reason fails it.
        store = MakeStore(GetParam(), dir.path(), &skip, &connection);
        if (skip)
            GTEST_SKIP() << PgMissing;
        ASSERT_TRUE(store);
    }

    // One number read straight from the store's own tables.
    qint64 raw(const char* sql)
    {
        // Both branches read through a connection of their own, beside the store's, so they see
        // only what the store has committed.
        if (GetParam() == StoreKind::Sqlite) {
            db::Database db;
            db.open(dir.filePath(QStringLiteral("server.db")));
            return db.scalar(QString::fromLatin1(sql)).toLongLong();
        }
        PGconn* conn = PQconnectdb(connection.toUtf8().constData());
        PGresult* result = PQexec(conn, sql);
        // -1 marks a query that failed, a value no COUNT can give. The text is turned into a
        // number here because it belongs to the result, which PQclear frees.
        const qint64 value = PQresultStatus(result) == PGRES_TUPLES_OK ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong() : -1;
        PQclear(result);
        PQfinish(conn);
        return value;
    }

    // Declared before the store, so it is destroyed after it: the fixture lets go of the store
    // before the folder holding the SQLite file is removed.
    QTemporaryDir dir;
    QString connection;
    std::shared_ptr<server::ServerStore> store;
};

TEST_P(ServerStoreTest, SecretsAreKeptAsSaltedHashesAndCheckedForKnownAccountsOnly)
{
    const QString secret = QStringLiteral("a-secret-of-twenty-chars");
    store->createAccount(QStringLiteral("1001"), secret);
    // The same secret on purpose: without a salt of its own for each account both hashes would be
    // equal, and the count of distinct hashes below would be 1 instead of 2.
    store->createAccount(QStringLiteral("1002"), secret);
    EXPECT_TRUE(store->accountExists(QStringLiteral("1001")));
    EXPECT_FALSE(store->accountExists(QStringLiteral("1003")));
    EXPECT_TRUE(store->checkSecret(QStringLiteral("1001"), secret));
    EXPECT_FALSE(store->checkSecret(QStringLiteral("1001"), secret + u'x'));
    EXPECT_FALSE(store->checkSecret(QStringLiteral("1003"), secret));
    // A known account with a null secret is refused too, apart from the unknown account and the
    // wrong secret above.
    EXPECT_FALSE(store->checkSecret(QStringLiteral("1001"), QString()));
    // The link space exists but nobody logs in to it.
    EXPECT_TRUE(store->accountExists(server::LinkSpace));
    EXPECT_FALSE(store->checkSecret(server::LinkSpace, QString()));
    // Neither the secret nor an unsalted hash of it is stored.
    EXPECT_EQ(raw("SELECT COUNT(DISTINCT SecretHash) FROM Accounts WHERE Account IN ('1001', '1002')"), 2);
    EXPECT_EQ(raw("SELECT COUNT(*) FROM Accounts WHERE SecretHash LIKE '%a-secret%'"), 0);
    // Setting it again replaces it at once.
    store->createAccount(QStringLiteral("1001"), secret + QStringLiteral("-new"));
    EXPECT_FALSE(store->checkSecret(QStringLiteral("1001"), secret));
    EXPECT_TRUE(store->checkSecret(QStringLiteral("1001"), secret + QStringLiteral("-new")));
}

// Listings are ordered by Seq, the arrival number, and filtered by the arrival time given to
// putRecords; the stamp inside the text decides neither. The numbers here: 30 takes 1, 10 takes 2,
// 20 takes 3, and 30 stored again takes 4, which leaves 10, 20, 30.
TEST_P(ServerStoreTest, ChangeListingsFollowArrivalOrderWithTheStampsAsTheyArrived)
{
    const QString a = QStringLiteral("1001");
    store->createAccount(a, QStringLiteral("a-secret-of-twenty-chars"));
    store->putRecords(a, {{30, Rec(30, QStringLiteral("46000.25"))}, {10, Rec(10, QStringLiteral("46000.5"))}}, 100.5);
    store->putRecords(a, {{20, Rec(20, QStringLiteral("46001,75"))}}, 200.25);
    // Stored again, record 30 moves to the end of the listing.
    store->putRecords(a, {{30, Rec(30, QStringLiteral("46002"), QStringLiteral("Nombre:Ana|"))}}, 300);

    EXPECT_EQ(Ids(store->changesAfter(a, 0)), (QList<qint64>{10, 20, 30}));
    // The limit itself is left out: the records that arrived at exactly 100.5 are not listed, and
    // asking after 300 gives nothing though record 30 arrived at 300.
    EXPECT_EQ(Ids(store->changesAfter(a, 100.5)), (QList<qint64>{20, 30}));
    EXPECT_EQ(Ids(store->changesAfter(a, 300)), QList<qint64>{});
    EXPECT_EQ(store->countChangesAfter(a, 100.5), 2);
    const auto all = store->changesAfter(a, 0);
    // The decimal comma comes back as it was sent; a stamp rewritten from its numeric value would
    // have lost it.
    EXPECT_EQ(all[1].stamp, QStringLiteral("46001,75"));
    EXPECT_EQ(all[1].dna, QStringLiteral("D20"));
    // The size is that of the whole text in QString characters, 44 for this record.
    EXPECT_EQ(all[2].size, Rec(30, QStringLiteral("46002"), QStringLiteral("Nombre:Ana|")).size());

    QString text;
    ASSERT_TRUE(store->getRecord(a, 30, &text));
    EXPECT_EQ(text, Rec(30, QStringLiteral("46002"), QStringLiteral("Nombre:Ana|")));
    EXPECT_FALSE(store->getRecord(a, 31, &text));
    EXPECT_EQ(store->recordCount(a), 3);
    // Every arrival number is given once.
    EXPECT_EQ(raw("SELECT COUNT(DISTINCT Seq) FROM Records"), 3);
    // Four numbers were given for three records. Number 1 went with the first copy of record 30
    // and is not used again.
    EXPECT_EQ(raw("SELECT MAX(Seq) FROM Records"), 4);
    // A record twice in one batch is stored once, as it came the second time.
    store->putRecords(a, {{40, Rec(40, QStringLiteral("1"))}, {50, Rec(50, QStringLiteral("2"))},
                          {40, Rec(40, QStringLiteral("3"))}},
                      400);
    // Record 40 is listed after 50 although it also came first in the batch: its place is that of
    // its last appearance.
    EXPECT_EQ(Ids(store->changesAfter(a, 300)), (QList<qint64>{50, 40}));
    ASSERT_TRUE(store->getRecord(a, 40, &text));
    EXPECT_EQ(text, Rec(40, QStringLiteral("3")));
    // Accounts do not see each other's records.
    EXPECT_EQ(store->recordCount(QStringLiteral("1002")), 0);
    // Account 1002 was not created in this test; reading it gives an empty listing, not an error.
    EXPECT_TRUE(store->changesAfter(QStringLiteral("1002"), 0).isEmpty());
}

// The hook afterBatchRecord runs inside putRecords after a record is stored, with the number
// stored so far and the batch's total. Throwing from it breaks the batch with part of its work
// done, and the exception must reach the caller after everything is undone.
TEST_P(ServerStoreTest, ABatchThatFailsPartWayStoresNothingAndTakesNoArrivalNumbers)
{
    const QString a = QStringLiteral("1001");
    store->createAccount(a, QStringLiteral("a-secret-of-twenty-chars"));
    store->putRecords(a, {{1, Rec(1, QStringLiteral("46000"))}}, 10);
    store->afterBatchRecord = [](int stored, int) {
        if (stored == 2)
            throw std::runtime_error("disk full");
    };
    EXPECT_THROW(store->putRecords(a, {{2, Rec(2, QStringLiteral("46000"))}, {3, Rec(3, QStringLiteral("46000"))},
                                       {1, Rec(1, QStringLiteral("46009"))}},
                                   20),
                 std::runtime_error);
    // Has to be cleared before the next batch: that one holds two records, so the hook would throw
    // again at its second.
    store->afterBatchRecord = nullptr;
    EXPECT_EQ(store->recordCount(a), 1);
    EXPECT_FALSE(store->idTaken(a, 2));
    // Record 1 was also in the failed batch, with stamp 46009, and must still have its first one.
    // value(0) gives an empty item if the listing is empty, so the check then fails without
    // reading past the end.
    EXPECT_EQ(store->changesAfter(a, 0).value(0).stamp, QStringLiteral("46000"));
    // The store goes on: the next batch is stored whole and listed after the first.
    store->putRecords(a, {{3, Rec(3, QStringLiteral("46000"))}, {2, Rec(2, QStringLiteral("46000"))}}, 30);
    EXPECT_EQ(Ids(store->changesAfter(a, 0)), (QList<qint64>{1, 3, 2}));
    // Record 1 has number 1, then 3 and 2 take 2 and 3. Had the failed batch used up numbers, the
    // highest would be above 3.
    EXPECT_EQ(raw("SELECT MAX(Seq) FROM Records"), 3);
    // A large batch is stored whole and listed in its own order.
    QList<QPair<qint64, QString>> large;
    QList<qint64> order;
    // Ids run downwards from 5000 to 3801, 1200 records, so a listing sorted by id could not pass
    // for one in arrival order. With the three records from before, that makes the 1203 distinct
    // numbers expected below.
    for (qint64 id = 5000; id > 3800; --id) {
        large << qMakePair(id, Rec(id, QStringLiteral("46000")));
        order << id;
    }
    store->putRecords(a, large, 40);
    EXPECT_EQ(Ids(store->changesAfter(a, 30)), order);
    EXPECT_EQ(raw("SELECT COUNT(DISTINCT Seq) FROM Records"), 1203);
}

// The texts cover what a column or an encoding could change: accents, the euro sign and a
// character that takes two QString units, a text of over 300,000 characters, and a tab with a CR
// LF line end.
TEST_P(ServerStoreTest, RecordTextsAreKeptExactlyOrTheirBatchIsRefusedWhole)
{
    const QString a = QStringLiteral("1001");
    store->createAccount(a, QStringLiteral("a-secret-of-twenty-chars"));
    const QString kept[] = {
        Rec(1, QStringLiteral("46000"), QStringLiteral("Nombre:Mar\u00eda Nu\u00f1ez \u20ac \U0001F600|")),
        Rec(2, QStringLiteral("46000"), QStringLiteral("Notas:") + QString(300000, u'x') + u'|'),
        Rec(3, QStringLiteral("46000"), QStringLiteral("Notas:tab\there\r\nline|")),
    };
    store->putRecords(a, {{1, kept[0]}, {2, kept[1]}, {3, kept[2]}}, 10);
    for (qint64 id = 1; id <= 3; ++id) {
        QString back;
        ASSERT_TRUE(store->getRecord(a, id, &back));
        EXPECT_EQ(back, kept[id - 1]) << id;
    }

    // A NUL inside a text would be cut at it by a C-string column: the whole
    // batch is refused with the record named, and nothing of it is stored.
    const QString withNul = Rec(4, QStringLiteral("46001"), QStringLiteral("Nombre:antes") + QChar(0) + QStringLiteral("despues|"));
    try {
        // The good record 5 comes before the bad one, so the checks below also show that a record
        // ahead of the refused one is not kept.
        store->putRecords(a, {{5, Rec(5, QStringLiteral("46001"))}, {4, withNul}}, 20);
        ADD_FAILURE() << "a text with a NUL was taken";
    } catch (const server::RefusedBatch& refused) {
        EXPECT_STREQ(refused.what(), "Record 4 holds a NUL character");
    }
    EXPECT_FALSE(store->idTaken(a, 4));
    EXPECT_FALSE(store->idTaken(a, 5));
    EXPECT_EQ(store->recordCount(a), 3);
    // 15 lies between the arrival of the kept texts, 10, and that of the refused batch, 20, so
    // anything left of that batch would be counted here.
    EXPECT_EQ(store->countChangesAfter(a, 15), 0);
    // The account goes on after the refusal.
    store->putRecords(a, {{5, Rec(5, QStringLiteral("46002"))}}, 30);
    EXPECT_EQ(Ids(store->changesAfter(a, 15)), (QList<qint64>{5}));
}

TEST_P(ServerStoreTest, RangesStampsWipesAndLinkBindings)
{
    const QString a = QStringLiteral("1001");
    store->createAccount(a, QStringLiteral("a-secret-of-twenty-chars"));
    store->putRecords(a,
                      {{5, Rec(5, QStringLiteral("46000"))},
                       {7, Rec(7, QStringLiteral("46010"), QStringLiteral("BorradoREC:SI|"))},
                       {9, Rec(9, QStringLiteral("46020"))}},
                      50);
    // Both ends belong to the range: 9 is returned, and 5 lies below it.
    const auto range = store->recordsInRange(a, 6, 9);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0].id, 7);
    EXPECT_EQ(range[1].id, 9);
    // The search starts strictly after the given id, and a stamp equal to the limit still counts:
    // after 5 comes 7, whose stamp is exactly 46010. An answer of 0 means no further record, so 0
    // cannot serve as a record's id here.
    EXPECT_EQ(store->nextIdAfter(a, 5, 46010), 7);
    EXPECT_EQ(store->nextIdAfter(a, 7, 46010), 9);
    EXPECT_EQ(store->nextIdAfter(a, 9, 0), 0);
    // The limit is included here as well, unlike the arrival time in changesAfter. Record 7 is
    // listed although it is marked as deleted: the mark BorradoREC:SI in its text only sets the
    // flag.
    const auto stamped = store->stampedFrom(a, 46010);
    ASSERT_EQ(stamped.size(), 2);
    EXPECT_EQ(stamped[0].id, 7);
    EXPECT_DOUBLE_EQ(stamped[0].stamp, 46010);
    EXPECT_TRUE(stamped[0].deleted);
    EXPECT_FALSE(stamped[1].deleted);
    EXPECT_EQ(stamped[1].dna, QStringLiteral("D9"));
    EXPECT_TRUE(store->idTaken(a, 9));
    EXPECT_FALSE(store->idTaken(QStringLiteral("1002"), 9));
    // The bar is the separator of the record texts and the apostrophe ends an SQL string; the log
    // must take both without throwing.
    store->appendLog(a, QStringLiteral("Wipe"), QStringLiteral("text with | and '"));
    store->wipeRecords(a);
    EXPECT_EQ(store->recordCount(a), 0);

    EXPECT_EQ(store->boundCustomer(QStringLiteral("L1")), QString());
    store->bindCustomer(QStringLiteral("L1"), QStringLiteral("C-7"));
    // A second binding replaces the first, so one link has one customer at a time.
    store->bindCustomer(QStringLiteral("L1"), QStringLiteral("C-8"));
    EXPECT_EQ(store->boundCustomer(QStringLiteral("L1")), QStringLiteral("C-8"));
    // Binding to a null string undoes the binding: the link reads as it did before it was ever
    // bound.
    store->bindCustomer(QStringLiteral("L1"), QString());
    EXPECT_EQ(store->boundCustomer(QStringLiteral("L1")), QString());
}

// Whichever store is under test, the backup is opened with the SQLite classes, so for PostgreSQL
// this also checks the copy from one database kind to the other. The accounts are not created
// first: putRecords takes records without that.
TEST_P(ServerStoreTest, TheBackupIsAnSqliteFileOfTheAccountsRecordsOnly)
{
    store->putRecords(QStringLiteral("1001"),
                      {{1, Rec(1, QStringLiteral("46000.5"))}, {2, Rec(2, QStringLiteral("x"), QStringLiteral("Ñ|"))}},
                      123.25);
    store->putRecords(QStringLiteral("1002"), {{3, Rec(3, QStringLiteral("46000"))}}, 5);
    // The test does not make the "backups" folder itself; backupAccount is given the path as it
    // is.
    const QString target = dir.filePath(QStringLiteral("backups/1001.db"));
    store->backupAccount(QStringLiteral("1001"), target);
    db::Database copy;
    copy.open(target);
    db::Query rows(copy, QStringLiteral("SELECT Account, Id, Campos, Stamp, StampValue, Dna, Size, Arrival FROM Records"
                                        " ORDER BY Id"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.text(0), QStringLiteral("1001"));
    EXPECT_EQ(rows.integer(1), 1);
    EXPECT_DOUBLE_EQ(rows.real(4), 46000.5);
    EXPECT_DOUBLE_EQ(rows.real(7), 123.25);
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.text(2), Rec(2, QStringLiteral("x"), QStringLiteral("Ñ|")));
    // A stamp that is not a number is still copied as text. Its StampValue is read by the query
    // but not checked.
    EXPECT_EQ(rows.text(3), QStringLiteral("x"));
    EXPECT_EQ(rows.text(5), QStringLiteral("D2"));
    // Counted in characters, not bytes: this text has 29, while in UTF-8 it would take 30 because
    // of the Ñ.
    EXPECT_EQ(rows.integer(6), Rec(2, QStringLiteral("x"), QStringLiteral("Ñ|")).size());
    // Record 3 belongs to account 1002 and must not appear as a third row.
    EXPECT_FALSE(rows.next());
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
}

// Runs each TEST_P above once per store, so an expectation there has to hold for both kinds; what
// concerns PostgreSQL alone goes into PgStoreTest.
INSTANTIATE_TEST_SUITE_P(BothStores, ServerStoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreKindName);

// PostgreSQL only: what several server processes on one database rely on.
class PgStoreTest : public ::testing::Test
{
protected:
    // Only prepares the database. The tests open their stores themselves, because some need two on
    // one database and others expect the constructor to throw.
    void SetUp() override
    {
        bool skip = false;
        connection = NewPgDatabase(&skip);
        if (skip)
            GTEST_SKIP() << PgMissing;
        ASSERT_FALSE(connection.isEmpty());
    }
    QString connection;
};

// Each store writes 40 batches of 5 records, with ids 1000 to 1199 and 2000 to 2199, so no record
// replaces another and 400 must remain. Two writers that read the same counter value would give a
// number twice, and the distinct count would fall below 400.
TEST_F(PgStoreTest, TwoStoresWritingOneAccountGiveEveryRecordOneArrivalNumber)
{
    server::PgServerStore first(connection);
    server::PgServerStore second(connection); // the schema is already there: no second upgrade
    first.createAccount(QStringLiteral("1001"), QStringLiteral("a-secret-of-twenty-chars"));
    auto write = [](server::PgServerStore& store, qint64 base) {
        for (int batch = 0; batch < 40; ++batch) {
            QList<QPair<qint64, QString>> records;
            for (int i = 0; i < 5; ++i) {
                const qint64 id = base + batch * 5 + i;
                records << qMakePair(id, Rec(id, QStringLiteral("46000")));
            }
            store.putRecords(QStringLiteral("1001"), records, 10 + batch);
        }
    };
    std::thread one([&] { write(first, 1000); });
    std::thread two([&] { write(second, 2000); });
    one.join();
    two.join();
    EXPECT_EQ(first.recordCount(QStringLiteral("1001")), 400);
    EXPECT_EQ(first.changesAfter(QStringLiteral("1001"), 0).size(), 400);
    PGconn* conn = PQconnectdb(connection.toUtf8().constData());
    PGresult* r = PQexec(conn, "SELECT COUNT(DISTINCT Seq), MIN(Seq), MAX(Seq),"
                               " (SELECT Seq FROM Accounts WHERE Account = '1001') FROM Records");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "400");
    EXPECT_STREQ(PQgetvalue(r, 0, 1), "1");
    // 400 distinct numbers from 1 to 400 leave no gap, and the counter kept in Accounts must agree
    // with the last one given.
    EXPECT_STREQ(PQgetvalue(r, 0, 2), "400");
    EXPECT_STREQ(PQgetvalue(r, 0, 3), "400");
    PQclear(r);
    PQfinish(conn);
}

// One store serves all the connections of a server process: a batch held
// inside its transaction keeps neither the reads of other accounts nor the
// batches of another account waiting, and batches of one account from many
// threads at once each take numbers of their own.
TEST_F(PgStoreTest, ABatchInItsTransactionHoldsUpNoOtherRequestOfTheProcess)
{
    server::PgServerStore store(connection);
    for (const char* account : {"1001", "1002", "1003"})
        store.createAccount(QString::fromLatin1(account), QStringLiteral("a-secret-of-twenty-chars"));
    std::promise<void> held;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{true};
    store.afterBatchRecord = [&](int stored, int total) {
        // Holds the batch once all its records are stored but before the commit. The flag is
        // cleared before `held` is set because the other batches pass through this same hook: they
        // must not wait, and setting a promise twice would throw.
        if (holding.load() && stored == total) {
            holding = false;
            held.set_value();
            released.wait();
        }
    };
    std::thread slow([&] {
        store.putRecords(QStringLiteral("1001"), {{1, Rec(1, QStringLiteral("46000"))}, {2, Rec(2, QStringLiteral("46000"))}}, 1);
    });
    held.get_future().wait();
    auto others = std::async(std::launch::async, [&] {
        store.putRecords(QStringLiteral("1002"), {{7, Rec(7, QStringLiteral("46000"))}}, 1);
        return store.recordCount(QStringLiteral("1002")) + store.recordCount(QStringLiteral("1001"));
    });
    // The time limit turns a blocked request into a failed check instead of a test that hangs.
    const bool servedMeanwhile = others.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Released and joined before the ASSERT: leaving the test with `slow` still joinable would end
    // the whole program.
    release.set_value();
    slow.join();
    ASSERT_TRUE(servedMeanwhile) << "requests of other accounts waited for the held batch";
    // One record of account 1002 plus none of 1001. Since the future was ready before the release,
    // the count was surely taken while the batch was still held.
    EXPECT_EQ(others.get(), 1); // account 1001's batch was not committed yet

    std::vector<std::thread> writers;
    // Twice as many writers as MaxConnections, all on one account, so they compete both for the
    // store's connections and for the account's counter.
    for (int t = 0; t < 2 * server::PgServerStore::MaxConnections; ++t)
        writers.emplace_back([&store, t] {
            for (int batch = 0; batch < 10; ++batch) {
                QList<QPair<qint64, QString>> records;
                for (int i = 0; i < 3; ++i) {
                    // Thread 0 writes ids 1000 to 1029, thread 1 writes 2000 to 2029 and so on. No
                    // two threads share an id, so each adds 30 records to the total below.
                    const qint64 id = 1000 * (t + 1) + batch * 3 + i;
                    records << qMakePair(id, Rec(id, QStringLiteral("46000")));
                }
                store.putRecords(QStringLiteral("1003"), records, 10 + batch);
            }
        });
    for (std::thread& t : writers)
        t.join();
    const qint64 records = 2 * server::PgServerStore::MaxConnections * 30;
    EXPECT_EQ(store.changesAfter(QStringLiteral("1003"), 0).size(), records);
    PGconn* conn = PQconnectdb(connection.toUtf8().constData());
    PGresult* r = PQexec(conn, "SELECT COUNT(DISTINCT Seq), MAX(Seq) FROM Records WHERE Account = '1003'");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 0)).toLongLong(), records);
    EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 1)).toLongLong(), records);
    PQclear(r);
    PQfinish(conn);
}

TEST_F(PgStoreTest, TheSchemaIsVersionedAndANewerOneIsRefused)
{
    {
        // The first opening creates the schema. The inner block closes this store before the
        // version is changed behind its back.
        server::PgServerStore store(connection);
    }
    PGconn* conn = PQconnectdb(connection.toUtf8().constData());
    PGresult* r = PQexec(conn, "SELECT Version FROM SchemaVersion");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    EXPECT_EQ(QByteArray(PQgetvalue(r, 0, 0)).toInt(), server::PgServerStore::SchemaVersion());
    PQclear(r);
    // The outcome is not checked here: if the update failed, the store below would open and the
    // test would report that.
    PQclear(PQexec(conn, "UPDATE SchemaVersion SET Version = Version + 1"));
    PQfinish(conn);
    try {
        server::PgServerStore newer(connection);
        ADD_FAILURE() << "a database of a newer schema was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer server"), std::string::npos) << e.what();
    }
}

TEST_F(PgStoreTest, AConnectionStringWithAPasswordIsRefusedWithoutShowingIt)
{
    QString withPassword = connection;
    // Covers the password in the user part of the address; the other text tried carries it as a
    // parameter at the end.
    withPassword.replace(QStringLiteral("q11test@"), QStringLiteral("q11test:Hunter2Secret@"));
    for (const QString& text : {withPassword, connection + QStringLiteral("?password=Hunter2Secret")}) {
        try {
            server::PgServerStore store(text);
            ADD_FAILURE() << "a password in the connection string was taken";
        } catch (const std::runtime_error& e) {
            // Looks for just the beginning of the password, so an error message that shows it cut
            // short fails as well.
            EXPECT_EQ(std::string(e.what()).find("Hunter2"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("password file"), std::string::npos) << e.what();
        }
    }
}

TEST_F(PgStoreTest, TheStoreReconnectsAfterTheDatabaseServerRestarted)
{
    server::PgServerStore store(connection);
    // Two connections at work at once: a batch held in its transaction while
    // another request runs; the number of records that other one counts.
    auto twoAtOnce = [&store](qint64 id) {
        // New promises for each call, as one can be set only once. The hook sets `held` each time
        // it runs, which works because the batch has a single record.
        std::promise<void> held;
        std::promise<void> release;
        store.afterBatchRecord = [&, released = release.get_future().share()](int, int) {
            held.set_value();
            released.wait();
        };
        std::thread slow([&] { store.putRecords(QStringLiteral("1001"), {{id, Rec(id, QStringLiteral("46000"))}}, 1); });
        held.get_future().wait();
        qint64 counted = -1;
        // An exception leaving the lambda here would destroy a thread still running and end the
        // program. A failed count gives -1 instead, which no caller expects.
        try {
            counted = store.recordCount(QStringLiteral("1001"));
        } catch (const std::runtime_error&) {
        }
        release.set_value();
        slow.join();
        // The hook refers to promises of this call, so it is removed before they go, and only
        // after the join, when putRecords no longer uses it.
        store.afterBatchRecord = {};
        return counted;
    };
    // 0 because record 1 is not yet committed while the other request counts; it is by the time
    // the lambda returns. The store has then used two connections, and the restart breaks both.
    EXPECT_EQ(twoAtOnce(1), 0);
    QString why;
    ASSERT_TRUE(testsupport::PgCluster::Shared()->restart(&why)) << why.toStdString();
    // The first request after the restart may fail with the lost connection;
    // the store then opens every connection of before anew.
    try {
        store.recordCount(QStringLiteral("1001"));
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(store.recordCount(QStringLiteral("1001")), 1);
    // Needs two working connections again: a second one left broken would show as -1 or as a
    // failed batch. Record 1 is counted and record 2 is still held, hence 1, and 2 after the
    // commit.
    EXPECT_EQ(twoAtOnce(2), 1);
    EXPECT_EQ(store.recordCount(QStringLiteral("1001")), 2);
}

} // namespace
