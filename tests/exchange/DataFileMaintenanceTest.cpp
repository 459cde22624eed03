// Developer maintenance of the live data file on a real SQLite file: empty
// it, empty `Borrados`, compact it and put an installation file in its
// place. A failing step leaves every record where it was and the data file
// open.

#include "core/Errors.h"
#include "exchange/DataFileMaintenance.h"
#include "platform/db/Database.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace exchange;
using namespace Qt::StringLiterals;

namespace {

class DataFileMaintenanceTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }
    DataFileMaintenance maintenance() { return DataFileMaintenance(data(), context->facade(), root.path()); }
    qint64 count(const QString& table)
    {
        auto lock = data().LockStore();
        return data().Db().scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
    }
    void fill(int patients)
    {
        const QString padding(400, u'x');
        for (int i = 1; i <= patients; ++i)
            ASSERT_TRUE(data().PostRecord(12000000 + i, u"|Nombre:P%1|Nota:%2|"_s.arg(i).arg(padding)));
    }
    QString datos() { return QDir(root.path()).filePath(u"Datos"_s); }
    void touch(const QString& name)
    {
        QFile f(QDir(datos()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
};

} // namespace

TEST_F(DataFileMaintenanceTest, EmptyingKeepsTheStoreFilesAndRemovesTheOthers)
{
    fill(5);
    touch(u"12000001_foto.jpg"_s);
    touch(u"Datos.01-02-2024.QB11"_s);
    maintenance().emptyDataFile();
    EXPECT_TRUE(data().IsOpen());
    EXPECT_EQ(count(u"Main"_s), 0);
    EXPECT_FALSE(QFile::exists(QDir(datos()).filePath(u"12000001_foto.jpg"_s)));
    EXPECT_TRUE(QFile::exists(QDir(datos()).filePath(u"Datos.01-02-2024.QB11"_s)));
    // The emptied file takes records again.
    EXPECT_TRUE(data().PostRecord(12000001, u"|Nombre:Nueva|"_s));
    EXPECT_EQ(count(u"Main"_s), 1);
}

TEST_F(DataFileMaintenanceTest, DeletedTableIsEmptiedOnceAndThenRefused)
{
    const qint64 base = count(u"Main"_s);
    fill(3);
    ASSERT_TRUE(data().DeleteRecord(12000001));
    ASSERT_TRUE(data().DeleteRecord(12000002));
    const SizeChange counts = maintenance().clearDeletedTable();
    EXPECT_EQ(counts.before, 2);
    EXPECT_EQ(counts.after, 0);
    EXPECT_EQ(count(u"Main"_s), base + 1);
    try {
        maintenance().clearDeletedTable();
        FAIL() << "an empty table is refused";
    } catch (const Q11Error& e) {
        EXPECT_EQ(e.message(), u"La Tabla BORRADOS ya estaba vacia!!"_s);
    }
}

TEST_F(DataFileMaintenanceTest, CompactingKeepsEveryRecordAndShrinksTheFile)
{
    const qint64 base = count(u"Main"_s);
    fill(400);
    for (int i = 1; i <= 350; ++i)
        ASSERT_TRUE(data().DeleteRecord(12000000 + i));
    ASSERT_NO_THROW(maintenance().clearDeletedTable());
    const SizeChange sizes = maintenance().compact();
    EXPECT_LT(sizes.after, sizes.before);
    EXPECT_TRUE(data().IsOpen());
    EXPECT_EQ(count(u"Main"_s), base + 50);
    EXPECT_TRUE(data().GetRecord(12000400).contains(u"|Nombre:P400|"_s));
    EXPECT_TRUE(data().GetRecord(12000001).isEmpty());
}

TEST_F(DataFileMaintenanceTest, RestoringPutsTheInstallationFileInPlace)
{
    QTemporaryDir installation;
    {
        TData_Q11 other;
        other.OpenDatabaseTRV(installation.path());
        ASSERT_TRUE(other.PostRecord(12000077, u"|Nombre:Instalada|"_s));
        other.FlushAllData();
        other.Close();
    }
    fill(4);
    maintenance().restoreFrom(TData_Q11::DataFilePath(installation.path()));
    EXPECT_TRUE(data().IsOpen());
    EXPECT_EQ(count(u"Main"_s), 1);
    EXPECT_FALSE(data().GetRecord(12000077).isEmpty());
}

TEST_F(DataFileMaintenanceTest, AFailedRestoreLosesNothing)
{
    fill(4);
    const qint64 before = count(u"Main"_s);
    QTemporaryDir other;
    // Not a database at all, and a database cut short in the middle.
    const QString garbage = QDir(other.path()).filePath(u"garbage.QB11"_s);
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'z'));
    }
    QTemporaryDir cutRoot;
    {
        TData_Q11 full;
        full.OpenDatabaseTRV(cutRoot.path());
        for (int i = 1; i <= 300; ++i)
            ASSERT_TRUE(full.PostRecord(12000000 + i, u"|Nombre:%1|Nota:%2|"_s.arg(i).arg(QString(300, u'y'))));
        full.FlushAllData();
        full.Close();
    }
    const QString cut = TData_Q11::DataFilePath(cutRoot.path());
    ASSERT_TRUE(QFile::resize(cut, QFileInfo(cut).size() / 2));
    for (const QString& source : {garbage, cut, QDir(other.path()).filePath(u"missing.QB11"_s)}) {
        EXPECT_THROW(maintenance().restoreFrom(source), Q11Error) << source.toStdString();
        EXPECT_TRUE(data().IsOpen());
        EXPECT_EQ(count(u"Main"_s), before);
    }
    EXPECT_TRUE(data().PostRecord(12000099, u"|Nombre:Sigue|"_s));
    EXPECT_EQ(count(u"Main"_s), before + 1);

    // The copy itself failing on a live connection leaves its content as it was.
    db::Database live;
    live.open(QDir(other.path()).filePath(u"live.db"_s), {.create = true});
    live.exec(u"CREATE TABLE T (A INTEGER)"_s);
    live.exec(u"INSERT INTO T VALUES (1), (2), (3)"_s);
    EXPECT_THROW(live.restoreFrom(garbage), Q11Error);
    EXPECT_EQ(live.scalar(u"SELECT count(*) FROM T"_s).toInt(), 3);
}
