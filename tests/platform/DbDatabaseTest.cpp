// The database file: opening and creating it, transactions, structure upgrade,
// online copies and whole-database copies, on real SQLite files.
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

TableDef foodTable()
{
    return {QStringLiteral("Ing"),
            {intCol(QStringLiteral("Id"), true), textCol(QStringLiteral("Nombre"), 45),
             floatCol(QStringLiteral("GrasaSatC4:0/C10:0")), floatCol(QStringLiteral("LUT+ZEA")),
             dateTimeCol(QStringLiteral("FechaRecUtc"))},
            {{QStringLiteral("IndId"), QStringLiteral("Id"), true},
             {QStringLiteral("IngIndex2"), QStringLiteral("Nombre"), false, false, true}}};
}

void addFood(Database& db, int id, const QVariant& name, const QVariant& fat = {})
{
    db.exec(QStringLiteral("INSERT INTO Ing (Id, Nombre, \"GrasaSatC4:0/C10:0\") VALUES (?, ?, ?)"), {id, name, fat});
}

class DbDatabase : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.open(path(QStringLiteral("Datos/bank.db")), {.create = true});
        db.createTable(foodTable());
    }
    QTemporaryDir dir;
    Database db;
};

} // namespace

TEST(DbOpen, MissingFileAndForeignFile)
{
    QTemporaryDir dir;
    Database db;
    EXPECT_THROW(db.open(dir.filePath(QStringLiteral("none.db"))), DbError);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.db"))));

    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(db.open(junk.fileName()), DbError);
    EXPECT_FALSE(db.isOpen());
}

TEST_F(DbDatabase, NewFileIsPrivateAndRunsWalWithFullSync)
{
    const QFileInfo file(path(QStringLiteral("Datos/bank.db")));
    EXPECT_TRUE(file.permissions() & QFile::ReadOwner);
    EXPECT_FALSE(file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    const QFileInfo folder(path(QStringLiteral("Datos")));
    EXPECT_FALSE(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2);
    addFood(db, 1, QStringLiteral("Arroz"));
    const QFileInfo wal(path(QStringLiteral("Datos/bank.db-wal")));
    ASSERT_TRUE(wal.exists());
    EXPECT_FALSE(wal.permissions() & (QFile::ReadGroup | QFile::ReadOther));
}

TEST_F(DbDatabase, ColumnNamesWithSymbolsAndNullApartFromZero)
{
    addFood(db, 1, QStringLiteral("Leche"), 0.0);
    addFood(db, 2, QStringLiteral("Pan"));
    db.exec(QStringLiteral("UPDATE Ing SET \"LUT+ZEA\" = ? WHERE Id = ?"), {1.5, 2});
    Cursor c(db, QStringLiteral("Ing"));
    c.setIndexName(QStringLiteral("IndId"));
    ASSERT_TRUE(c.findKey({1}));
    EXPECT_FALSE(c.isNull(QStringLiteral("GrasaSatC4:0/C10:0")));
    EXPECT_EQ(c.value(QStringLiteral("GrasaSatC4:0/C10:0")), QVariant(0.0));
    EXPECT_TRUE(c.isNull(QStringLiteral("LUT+ZEA")));
    ASSERT_TRUE(c.findKey({2}));
    EXPECT_TRUE(c.isNull(QStringLiteral("GrasaSatC4:0/C10:0")));
    EXPECT_DOUBLE_EQ(c.asFloat(QStringLiteral("lut+zea")), 1.5);
    const QList<ColumnDef> cols = db.columns(QStringLiteral("Ing"));
    EXPECT_EQ(cols, foodTable().columns);
}

TEST_F(DbDatabase, EveryCharacterOfATextIsKept)
{
    const QString texts[] = {
        QStringLiteral("\uFEFF"),           QStringLiteral("\uFEFFLeche"), QStringLiteral("\uFEFF\uFEFFx"),
        QStringLiteral("\uFFFELeche"),      QStringLiteral("Pan\uFEFF"),   QStringLiteral("Ñandú €"),
        QString::fromUtf8("\xF0\x9F\x8D\x8E"), QString(QChar(0)) + QStringLiteral("x"), QStringLiteral(""),
    };
    int id = 0;
    for (const QString& text : texts) {
        ++id;
        addFood(db, id, text);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nombre FROM Ing WHERE Id = ?"), {id}).toString(), text) << id;
        // Found by the same text as a parameter.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Id FROM Ing WHERE Nombre = ?"), {text}).toInt(), id) << id;
        Cursor c(db, QStringLiteral("Ing"));
        c.setIndexName(QStringLiteral("IndId"));
        ASSERT_TRUE(c.findKey({id}));
        EXPECT_EQ(c.asString(QStringLiteral("Nombre")), text) << id;
    }
}

TEST_F(DbDatabase, NestedTransactionsRollBackTheirOwnPart)
{
    {
        Database::Transaction outer(db);
        addFood(db, 1, QStringLiteral("Arroz"));
        try {
            Database::Transaction inner(db);
            addFood(db, 2, QStringLiteral("Pan"));
            addFood(db, 1, QStringLiteral("duplicate"));  // unique IndId
            inner.commit();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("UNIQUE"))) << e.what();
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(Nombre) FROM Ing")).toString(), QStringLiteral("Arroz"));
    {
        Database::Transaction dropped(db);
        addFood(db, 3, QStringLiteral("Sal"));
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 1);
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(DbDatabase, AFailedJoinedLevelKeepsItsBatchFromCommitting)
{
    // Joined levels that commit: their rows go with the batch.
    {
        Database::Transaction outer(db);
        for (int id : {1, 2}) {
            Database::Transaction part(db, Database::Nesting::Joined);
            addFood(db, id, QStringLiteral("Arroz"));
            part.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 2);
    // A joined level that fails after writing: caught or not, the batch
    // cannot commit the half-written part.
    {
        Database::Transaction outer(db);
        addFood(db, 3, QStringLiteral("Pan"));
        try {
            Database::Transaction part(db, Database::Nesting::Joined);
            addFood(db, 4, QStringLiteral("Sal"));
            addFood(db, 1, QStringLiteral("duplicate")); // unique IndId
            part.commit();
        } catch (const DbError&) {
        }
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 2);
    EXPECT_EQ(db.transactionDepth(), 0);
    // At the outer level a joined transaction is a transaction of its own.
    {
        Database::Transaction alone(db, Database::Nesting::Joined);
        addFood(db, 5, QStringLiteral("Miel"));
        alone.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 3);
    // The next batch commits normally.
    {
        Database::Transaction outer(db);
        addFood(db, 6, QStringLiteral("Leche"));
        outer.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 4);
}

TEST_F(DbDatabase, AReadSnapshotSeesOneStateAndKeepsNestedWrites)
{
    addFood(db, 1, QStringLiteral("Arroz"));
    Database other;
    other.open(path(QStringLiteral("Datos/bank.db")));
    {
        Database::ReadSnapshot snapshot(db);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 1);
        // Another connection writes meanwhile: the snapshot's reads do not see it.
        addFood(other, 2, QStringLiteral("Pan"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 1);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 2);
    {
        // A write of this connection inside it is kept when it ends.
        Database::ReadSnapshot snapshot(db);
        Database::Transaction tx(db);
        db.exec(QStringLiteral("UPDATE Ing SET Nombre = 'Arroz integral' WHERE Id = 1"));
        tx.commit();
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(Nombre) FROM (SELECT Nombre FROM Ing ORDER BY Id)")).toString(),
              QStringLiteral("Arroz integral,Pan"));
    // Within a transaction it does nothing: the rollback takes the write back.
    {
        Database::Transaction outer(db);
        addFood(db, 3, QStringLiteral("Sal"));
        {
            Database::ReadSnapshot snapshot(db);
            EXPECT_EQ(db.transactionDepth(), 1);
        }
        EXPECT_EQ(db.transactionDepth(), 1);
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 2);
}

TEST_F(DbDatabase, UpgradeAddsWidensNarrowsAndKeepsOrDropsColumns)
{
    // The file has an old layout: no FechaRecUtc, a wider Nombre, an extra column.
    db.dropTable(QStringLiteral("Ing"));
    db.exec(QStringLiteral("CREATE TABLE Ing (Id INTEGER, Nombre VARCHAR(60), Viejo TEXT, "
                           "\"GrasaSatC4:0/C10:0\" DOUBLE, \"LUT+ZEA\" DOUBLE)"));
    db.exec(QStringLiteral("INSERT INTO Ing (Id, Nombre, Viejo) VALUES (7, ?, 'x')"),
            {QStringLiteral("Un nombre muy largo que pasa de los cuarenta y cinco caracteres")});

    UpgradeResult kept = db.upgradeTable(foodTable());
    EXPECT_TRUE(kept.columnsChanged);
    EXPECT_TRUE(kept.summary.contains(QStringLiteral("NEWSIZE IN Ing:Nombre 60 >> 45"))) << kept.summary.toStdString();
    EXPECT_TRUE(kept.summary.contains(QStringLiteral("NEWFIELD IN Ing >> FechaRecUtc "))) << kept.summary.toStdString();
    EXPECT_TRUE(kept.summary.contains(QStringLiteral("NEWINDEX IN Ing >> IndId")));
    EXPECT_FALSE(kept.summary.contains(QStringLiteral("KILLFIELD")));
    QStringList names;
    for (const ColumnDef& c : db.columns(QStringLiteral("Ing")))
        names << c.name;
    EXPECT_EQ(names.join(u','), QStringLiteral("Id,Nombre,GrasaSatC4:0/C10:0,LUT+ZEA,FechaRecUtc,Viejo"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Nombre FROM Ing WHERE Id = 7")).toString().size(), 45);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Viejo FROM Ing WHERE Id = 7")).toString(), QStringLiteral("x"));

    UpgradeResult dropped = db.upgradeTable(foodTable(), {.dropColumns = true});
    EXPECT_TRUE(dropped.summary.contains(QStringLiteral("KILLFIELD IN Ing >> Viejo")));
    EXPECT_EQ(db.columns(QStringLiteral("Ing")), foodTable().columns);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 1);

    UpgradeResult again = db.upgradeTable(foodTable(), {.dropColumns = true});
    EXPECT_FALSE(again.changed());
    EXPECT_TRUE(again.summary.isEmpty());
}

TEST_F(DbDatabase, UpgradeAddsAndDropsIndexes)
{
    db.dropIndex(QStringLiteral("Ing"), QStringLiteral("IngIndex2"));
    db.createIndex(QStringLiteral("Ing"), {QStringLiteral("IndSobra"), QStringLiteral("FechaRecUtc")});
    TableDef def = foodTable();
    UpgradeResult r = db.upgradeTable(def);
    EXPECT_TRUE(r.indexesChanged);
    EXPECT_FALSE(r.columnsChanged);
    EXPECT_TRUE(db.indexExists(QStringLiteral("Ing"), QStringLiteral("IngIndex2")));
    EXPECT_TRUE(db.indexExists(QStringLiteral("Ing"), QStringLiteral("IndSobra")));
    db.upgradeTable(def, {.dropIndexes = true});
    EXPECT_FALSE(db.indexExists(QStringLiteral("Ing"), QStringLiteral("IndSobra")));
    const QList<IndexDef> indexes = db.indexes(QStringLiteral("Ing"));
    ASSERT_EQ(indexes.size(), 2);
    EXPECT_TRUE(std::any_of(indexes.begin(), indexes.end(),
                            [](const IndexDef& i) { return i.name == u"IngIndex2" && i.caseInsensitive; }));
    EXPECT_FALSE(db.ensureIndex(QStringLiteral("Ing"), {QStringLiteral("IndId"), QStringLiteral("Id")}));
    EXPECT_TRUE(db.ensureIndex(QStringLiteral("Ing"), {QStringLiteral("IndIdNombre"), QStringLiteral("Id;Nombre")}));
}

TEST_F(DbDatabase, UpgradeRefusesDuplicateKeysWithoutLosingTheTable)
{
    db.dropIndex(QStringLiteral("Ing"), QStringLiteral("IndId"));
    addFood(db, 1, QStringLiteral("a"));
    addFood(db, 1, QStringLiteral("b"));
    EXPECT_THROW(db.upgradeTable(foodTable()), DbError);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 2);
    EXPECT_EQ(db.transactionDepth(), 0);
}

TEST_F(DbDatabase, OnlineBackupIsACompleteCopy)
{
    for (int i = 1; i <= 50; ++i)
        addFood(db, i, QStringLiteral("food %1").arg(i));
    const QString copy = path(QStringLiteral("copy.db"));
    db.backupTo(copy);
    EXPECT_TRUE(Database::isCompleteDatabase(copy, {QStringLiteral("Ing")}));
    EXPECT_FALSE(Database::isCompleteDatabase(copy, {QStringLiteral("Rec")}));
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral(".part")));
    EXPECT_FALSE(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther));
    Database other;
    other.open(copy);
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 50);
    other.close();

    // A cut file is not a complete copy.
    QFile cut(copy);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    cut.resize(cut.size() / 2);
    cut.close();
    EXPECT_FALSE(Database::isCompleteDatabase(copy, {QStringLiteral("Ing")}));
}

TEST_F(DbDatabase, OnlineBackupIgnoresALogLeftBesideAnOlderTarget)
{
    addFood(db, 1, QStringLiteral("pan"));
    const QString copy = path(QStringLiteral("copy.db"));
    QByteArray staleLog;
    {
        // Another database of the same name whose log outlived it.
        Database older;
        older.open(copy, {.create = true});
        older.exec(QStringLiteral("CREATE TABLE Otra (X INTEGER)"));
        older.exec(QStringLiteral("INSERT INTO Otra VALUES (1)"));
        QFile wal(copy + QStringLiteral("-wal"));
        ASSERT_TRUE(wal.open(QIODevice::ReadOnly));
        staleLog = wal.readAll();
    }
    ASSERT_FALSE(staleLog.isEmpty());
    QFile wal(copy + QStringLiteral("-wal"));
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.write(staleLog);
    wal.close();

    db.backupTo(copy);
    Database other;
    other.open(copy);
    EXPECT_FALSE(other.tableExists(QStringLiteral("Otra")));
    EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 1);
    EXPECT_EQ(other.integrityCheck(), QStringLiteral("ok"));
}

TEST_F(DbDatabase, WholeCopyInOneTransactionThatCancelRollsBack)
{
    db.createTable({QStringLiteral("Lineas"), {textCol(QStringLiteral("Key"), 19), memoCol(QStringLiteral("Texto"))},
                    {{QStringLiteral("IndKey"), QStringLiteral("Key"), true}}});
    for (int i = 1; i <= 20; ++i)
        addFood(db, i, QStringLiteral("food %1").arg(i), i == 3 ? QVariant() : QVariant(i * 0.5));
    db.exec(QStringLiteral("INSERT INTO Lineas VALUES ('EsFitness', 'True')"));

    const QString target = path(QStringLiteral("copy.VM11B"));
    QList<CopyProgress> steps;
    ASSERT_TRUE(db.copyTo(target, [&](const CopyProgress& p) { steps << p; return true; })) << db.lastCopyError().toStdString();
    ASSERT_EQ(steps.size(), 21);
    EXPECT_EQ(steps.first().tableCount, 2);
    EXPECT_EQ(steps.first().rowCount, 20);
    EXPECT_EQ(steps.last().table, QStringLiteral("Lineas"));
    {
        Database copy;
        copy.open(target);
        EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 20);
        EXPECT_TRUE(copy.scalar(QStringLiteral("SELECT \"GrasaSatC4:0/C10:0\" FROM Ing WHERE Id = 3")).isNull());
        EXPECT_EQ(copy.indexes(QStringLiteral("Ing")).size(), 2);
        EXPECT_EQ(copy.columns(QStringLiteral("Ing")), foodTable().columns);
    }

    EXPECT_FALSE(db.copyTo(target, [](const CopyProgress& p) { return !(p.tableNo == 2); }));
    Database cancelled;
    cancelled.open(target);
    EXPECT_TRUE(cancelled.tableExists(QStringLiteral("Lineas")));
    EXPECT_EQ(cancelled.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 0);
}

TEST_F(DbDatabase, CompactKeepsRows)
{
    for (int i = 1; i <= 200; ++i)
        addFood(db, i, QString(40, u'x'));
    db.exec(QStringLiteral("DELETE FROM Ing WHERE Id > 10"));
    db.compact();
    db.checkpoint();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Ing")).toInt(), 10);
    EXPECT_EQ(db.integrityCheck(), QStringLiteral("ok"));
}
