// Backups of a temporary data root: the files found (subfolders included,
// side files and hidden files left out), the names per type, a ZIP read back
// with unzip and compared file by file, the incremental rule, a failed copy,
// and the closing reminder's decision table.

#include "shell/BackupRules.h"

#include "platform/db/Database.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace backup;

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void SetTime(const QString& path, const QDateTime& time)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

class BackupRulesTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        const QDir r(root.path());
        Write(r.filePath("DietasCarpeta/Ana.dieta"), "dieta de Ana");
        Write(r.filePath("DietasCarpeta/2024/Luis.dieta"), QByteArray(5000, 'x'));
        Write(r.filePath("Recursos/Plantillas/Carta.rtf"), "{\\rtf1 plantilla}");
        Write(r.filePath("Recursos/.oculto"), "hidden");
        Write(r.filePath("Bancos/Base.VM11B"), QByteArray(20000, 'b'));
        Write(r.filePath("Otros/fuera.txt"), "not a data folder");
        Write(r.filePath("Q11.KEYS"), "EmailPassword=abc\n");
        Write(r.filePath("Recursos/Copia.KEYS"), "EmailPassword=abc\n");
        Write(r.filePath("Q11.INI"), "[Seccion]\nClave=1\n");
        QFile(r.filePath("Q11.INI")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        hooks.databases = {context->data().FileName()};
        hooks.copiaDeBaseDeDatos = [this](const QString&, const QString& target) {
            return context->data().CopiaOnline(target);
        };
    }

    std::vector<FicheroBackUp> Scan() { return BuscarFicheros(root.path(), {"Q11.KEYS", "Q11.INI", "PROXY.INI"}); }

    QStringList Relatives(const std::vector<FicheroBackUp>& files)
    {
        QStringList out;
        for (const FicheroBackUp& f : files)
            out << f.Relativo;
        return out;
    }

    QTemporaryDir destination;
    BackUpHooks hooks;
};

} // namespace

TEST_F(BackupRulesTest, ScanTakesSubfoldersAndLeavesSideAndHiddenFilesOut)
{
    const QStringList files = Relatives(Scan());
    // The keys file never leaves this computer, wherever it lies.
    EXPECT_EQ(files.value(0), QStringLiteral("Q11.INI"));
    for (const QString& f : files)
        EXPECT_FALSE(f.endsWith(QLatin1String(".KEYS"))) << f.toStdString();
    for (const char* expected : {"Datos/Datos.QB11", "DietasCarpeta/Ana.dieta", "DietasCarpeta/2024/Luis.dieta",
                                 "Recursos/Plantillas/Carta.rtf", "Bancos/Base.VM11B"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(expected))) << expected;
    for (const QString& f : files) {
        EXPECT_FALSE(f.endsWith(QLatin1String("-wal")) || f.endsWith(QLatin1String("-shm"))) << f.toStdString();
        EXPECT_FALSE(f.contains(QLatin1String(".oculto")) || f.startsWith(QLatin1String("Otros")));
    }
    // Data folders keep the order of the list: Datos before DietasCarpeta before Bancos.
    EXPECT_LT(files.indexOf("Datos/Datos.QB11"), files.indexOf("DietasCarpeta/Ana.dieta"));
    EXPECT_LT(files.indexOf("DietasCarpeta/2024/Luis.dieta"), files.indexOf("Recursos/Plantillas/Carta.rtf"));
    EXPECT_LT(files.indexOf("Recursos/Plantillas/Carta.rtf"), files.indexOf("Bancos/Base.VM11B"));

    bool stopped = false;
    EXPECT_TRUE(BuscarFicheros(root.path(), {}, [](int n, qint64) { return n < 2; }, &stopped).empty());
    EXPECT_TRUE(stopped);
}

TEST_F(BackupRulesTest, NamesPerType)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(9, 7, 3));
    const QDateTime end(QDate(2024, 3, 5), QTime(9, 8, 0));
    EXPECT_EQ(DestinoEscrito(tbNuevaCarpeta, "/d", start, end), QStringLiteral("/d/Backup Orvane11 2024-03-05 09-07-03"));
    EXPECT_EQ(DestinoEscrito(tbZip, "/d", start, end), QStringLiteral("/d/Backup Orvane11 2024-03-05 09-08-00.ZIP"));
    EXPECT_EQ(DestinoEscrito(tbIncremental, "/d", start, end), QStringLiteral("/d/Backup Orvane11 Incremental"));
}

TEST_F(BackupRulesTest, ZipIsCheckedAndHoldsEveryFileAsItWas)
{
    const auto files = Scan();
    const QDateTime start = QDateTime::currentDateTime();
    const ResultadoBackUp r = RealizarBackUp(tbZip, files, destination.path(), start, hooks);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.escrito.endsWith(QLatin1String(".ZIP")));
    // Nothing but the final archive is left in the destination.
    EXPECT_EQ(QDir(destination.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(r.escrito).fileName()});

    QProcess unzip;
    unzip.start("unzip", {"-t", r.escrito});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAll().toStdString();

    QTemporaryDir out;
    unzip.start("unzip", {"-q", r.escrito, "-d", out.path()});
    ASSERT_TRUE(unzip.waitForFinished(20000));
    ASSERT_EQ(unzip.exitCode(), 0);
    for (const FicheroBackUp& f : files) {
        const QString copy = QDir(out.path()).filePath(f.Relativo);
        if (f.Relativo == QLatin1String("Datos/Datos.QB11"))
            EXPECT_TRUE(db::Database::isCompleteDatabase(copy, TData_Q11::TableNames()));
        else
            EXPECT_EQ(Read(copy), Read(f.PathFichero)) << f.Relativo.toStdString();
    }
    // An owner-only file stays owner-only, and the archive, which holds the
    // whole patient file, is owner-only itself.
    EXPECT_EQ(QFileInfo(QDir(out.path()).filePath("Q11.INI")).permissions() & 0x0077, QFileDevice::Permissions());
    EXPECT_EQ(QFileInfo(r.escrito).permissions() & 0x0077, QFileDevice::Permissions());
}

TEST_F(BackupRulesTest, IncrementalCopiesOnlyWhatDiffers)
{
    const QDateTime start = QDateTime::currentDateTime();
    ResultadoBackUp r = RealizarBackUp(tbIncremental, Scan(), destination.path(), start, hooks);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.copiados, static_cast<int>(Scan().size()));
    const QString copy = QDir(r.escrito).filePath("DietasCarpeta/Ana.dieta");
    EXPECT_EQ(Read(copy), QByteArray("dieta de Ana"));
    // Every copy and every folder of the backup is owner-only.
    for (const QString& made : {QDir(r.escrito).filePath("Q11.INI"), copy, QFileInfo(copy).path(), r.escrito})
        EXPECT_EQ(QFileInfo(made).permissions() & 0x0077, QFileDevice::Permissions()) << made.toStdString();

    r = RealizarBackUp(tbIncremental, Scan(), destination.path(), start, hooks);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.copiados, 0);

    // Same size, older time: still copied.
    const QString source = QDir(root.path()).filePath("DietasCarpeta/Ana.dieta");
    Write(source, "dieta de ANA");
    SetTime(source, QDateTime::currentDateTime().addDays(-400));
    r = RealizarBackUp(tbIncremental, Scan(), destination.path(), start, hooks);
    EXPECT_EQ(r.copiados, 1);
    EXPECT_EQ(Read(copy), QByteArray("dieta de ANA"));
}

TEST_F(BackupRulesTest, FailedFileMakesTheBackupFailAndNamesIt)
{
    auto files = Scan();
    ASSERT_TRUE(QFile::remove(QDir(root.path()).filePath("DietasCarpeta/Ana.dieta")));
    for (TipoBackUp tipo : {tbNuevaCarpeta, tbZip}) {
        QTemporaryDir target;
        const ResultadoBackUp r = RealizarBackUp(tipo, files, target.path(), QDateTime::currentDateTime(), hooks);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.fallidos, QStringList{"DietasCarpeta/Ana.dieta"});
        EXPECT_EQ(r.copiados, static_cast<int>(files.size()) - 1);
    }
}

TEST_F(BackupRulesTest, EscapeCancelsAndLeavesNoArchive)
{
    int calls = 0;
    hooks.step = [&](int, int, qint64, qint64) { return ++calls < 3; };
    const ResultadoBackUp r = RealizarBackUp(tbZip, Scan(), destination.path(), QDateTime::currentDateTime(), hooks);
    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(QDir(destination.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(BackupReminderTest, DecisionTable)
{
    const TDateTime today = 45000.5; // noon
    struct Case
    {
        int avisar;
        TDateTime noAvisarHasta, backUpTime;
        bool closing, expected;
    } cases[] = {
        {0, 0, today - 0.01, true, true},    // every closing: even minutes after the last
        {0, 0, today - 0.01, false, false},  // not closing: once a day
        {0, 0, today - 1, false, true},
        {1, 0, today - 6, true, false},      // every 7 days: not on the sixth
        {1, 0, today - 7, true, true},       // on the seventh
        {2, 0, today - 29, true, false},
        {2, 0, today - 30, false, true},
        {3, 0, 0, true, false},              // never
        {1, today + 3, 0, true, false},      // silenced
        {0, today + 0.2, 0, true, false},
        {0, today - 0.2, 0, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DebeSugerirBackUp(c.avisar, c.noAvisarHasta, c.backUpTime, today, c.closing), c.expected)
            << c.avisar << " " << c.backUpTime - today << " " << c.closing;

    EXPECT_TRUE(RespuestaAlRecordatorio(1, today).abrirBackUp);
    EXPECT_EQ(RespuestaAlRecordatorio(2, today).noAvisarHasta, 45001.0);
    EXPECT_EQ(RespuestaAlRecordatorio(3, today).noAvisarHasta, 45007.0);
    EXPECT_TRUE(RespuestaAlRecordatorio(4, today).nunca);
    const RespuestaRecordatorio none = RespuestaAlRecordatorio(0, today);
    EXPECT_FALSE(none.abrirBackUp || none.cambiaNoAvisarHasta || none.nunca);
}
