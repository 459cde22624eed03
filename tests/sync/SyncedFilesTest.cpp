// Files named by synchronised records land only where files of their kind
// live: a record from the account cannot name this computer's data file,
// settings, keys, program or backups, nor a path outside its data root.

#include "SyncComputers.h"

#include "sync/LinkProtocol.h"
#include "sync/SyncedFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace synctest;

namespace {

std::string Sha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

void SetModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

class SyncedFilesTest : public ServerTest
{
};

} // namespace

TEST(SyncedFilesRuleTest, PlacesOfEachKind)
{
    const std::pair<const char*, bool> table[] = {
        // a patient's notes, photo and attachments
        {"Datos\\12000001_NOTAS.TXE", true},
        {"Datos\\12000001_FotoFicha.jpg", true},
        {"Datos/13000004_informe.pdf", true},
        {"Datos\\FotoReceta27000001.JPG", true},
        // registered files of the masks
        {"Bancos\\Principal.VM11B", true},
        {"DietasCarpeta\\Semana.VM11D", true},
        {"Recursos\\Estilo.QBE", true},
        {"Recursos\\Informes.INI", true},
        {"Recursos\\LogoEmail.JPG", true},
        // the data file, its journals, dated copies and the access log
        {"Datos\\Datos.QB11", false},
        {"Datos\\datos.qb11-wal", false},
        {"Datos\\Datos.18-12-2026 10-00-00.QB11", false},
        {"AccesosQ11_1234.Abs_LOG", false},
        {"Datos\\AccesosQ11_1234.Abs_LOG", false},
        // settings, keys, logs, backups, programs
        {"Q11.INI", false},
        {"Datos\\Q11.INI", false},
        {"Q11.KEYS", false},
        {"Recursos\\Q11.KEYS", false},
        {"ERROR.LOG", false},
        {"Datos\\Backup Orvane11 2026.ZIP", false},
        {"q11", false},
        {"Datos\\setup.exe", false},
        {"Datos\\run.sh", false},
        {"Recursos\\tool.EXE", false},
        // elsewhere
        {"Datos\\..\\Q11.INI", false},
        {"..\\x", false},
        {"/etc/passwd", false},
        {"C:\\Windows\\x.txt", false},
        {"Datos\\sub\\a.pdf", false},
        {"Bancos\\Principal.VM11D", false},
        {"Datos\\.hidden", false},
        {"", false},
    };
    for (const auto& [path, allowed] : table) {
        QString why;
        EXPECT_EQ(syncfiles::Allowed(QString::fromUtf8(path), &why), allowed) << path;
        EXPECT_EQ(why.isEmpty(), allowed) << path;
    }
}

TEST_F(SyncedFilesTest, HostileRecordsReplaceNoFileAndAGenuineAttachmentArrives)
{
    Computer b(QStringLiteral("B"), server->dataPort());
    ASSERT_TRUE(b.manualPass(true));
    const QString root = b.root.path() + u'/';

    // What the victim holds, older than anything the server will offer.
    const QDateTime yesterday = QDateTime::currentDateTimeUtc().addDays(-1);
    const QStringList victims = {QStringLiteral("Q11.INI"), QStringLiteral("Q11.KEYS"), QStringLiteral("q11"),
                                 QStringLiteral("x"), QStringLiteral("Datos/Datos.18-12-2026.QB11"),
                                 QStringLiteral("Backup Orvane11 2026.ZIP")};
    for (const QString& name : victims) {
        b.writeFile(name, "own " + name.toUtf8());
        SetModified(root + name, yesterday);
    }
    QFile::setPermissions(root + QStringLiteral("q11"), QFile::permissions(root + QStringLiteral("q11"))
                                                           | QFileDevice::ExeOwner | QFileDevice::ExeGroup);
    b.writeFile(QStringLiteral("Datos/12000001_scan.pdf"), "old scan");
    SetModified(root + QStringLiteral("Datos/12000001_scan.pdf"), yesterday);
    QFile::setPermissions(root + QStringLiteral("Datos/12000001_scan.pdf"), QFileDevice::ReadOwner
                                                                           | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QMap<QString, std::string> before;
    for (const QString& name : victims)
        before[name] = Sha(root + name);

    // A hostile peer holding the account's secret: files on the server,
    // newer than the victim's, and records that name them.
    auto evil = client();
    QTemporaryFile stamp;
    ASSERT_TRUE(stamp.open());
    SetModified(stamp.fileName(), QDateTime::currentDateTimeUtc().addDays(1));
    const int tomorrow = wire::FileAgeOf(stamp.fileName());
    const QStringList remote = {QStringLiteral("Datos\\Datos.QB11"), QStringLiteral("Q11.INI"),
                                QStringLiteral("Q11.KEYS"), QStringLiteral("q11"),
                                QStringLiteral("Datos\\Datos.18-12-2026.QB11"),
                                QStringLiteral("Backup Orvane11 2026.ZIP"), QStringLiteral("Datos\\12000001_scan.pdf")};
    for (const QString& path : remote) {
        ASSERT_TRUE(evil->xFileUpBytes(path, "hostile " + path.toUtf8(), false)) << path.toStdString();
        ASSERT_TRUE(evil->xSetFileAge(path, tomorrow));
    }
    const QString common = QStringLiteral("FechaRecUtc:46000,5|");
    const QList<QPair<qint64, QString>> records = {
        {13000001, QStringLiteral("|Ref:12000001|Tabla:Adjunto|Fecha:46000|File:Datos.QB11|")},
        {13000002, QStringLiteral("|Ref:12000001|Tabla:Adjunto|Fecha:46000|File:..\\x|")},
        {13000003, QStringLiteral("|Ref:12000001|Tabla:Adjunto|Fecha:46000|File:Datos.18-12-2026.QB11|")},
        {13000004, QStringLiteral("|Ref:12000001|Tabla:Adjunto|Fecha:46000|File:12000001_scan.pdf|")},
        {26000001, QStringLiteral("|File:Q11.INI|")},
        {26000002, QStringLiteral("|File:Q11.KEYS|")},
        {26000003, QStringLiteral("|File:q11|")},
        {26000004, QStringLiteral("|File:Backup Orvane11 2026.ZIP|")},
    };
    int n = 0;
    for (const auto& [id, text] : records)
        ASSERT_TRUE(evil->xPostReg(QString::number(id),
                                   text + common + QStringLiteral("Dna:HOSTILE%1AAAAAAAAAAAAA|").arg(++n, 2, 10, QChar(u'0'))));

    ASSERT_TRUE(b.manualPass(true));

    // The records arrived; the files they named did not.
    for (const auto& [id, text] : records)
        EXPECT_FALSE(b.get(id).isEmpty()) << id;
    for (const QString& name : victims)
        EXPECT_EQ(Sha(root + name), before[name]) << name.toStdString();
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("q11")).permissions() & QFileDevice::ExeOwner);
    EXPECT_NE(b.file(QStringLiteral("Datos/Datos.QB11")), QStringLiteral("hostile Datos\\Datos.QB11"));
    EXPECT_EQ(b.item(13000004, "File"), QStringLiteral("12000001_scan.pdf"));
    // The genuine attachment arrived, as data only.
    EXPECT_EQ(b.file(QStringLiteral("Datos/12000001_scan.pdf")), QStringLiteral("hostile Datos\\12000001_scan.pdf"));
    const QFileDevice::Permissions execute =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("Datos/12000001_scan.pdf")).permissions() & execute);
    // Nothing was sent from the victim's own files either.
    EXPECT_FALSE(QFileInfo::exists(accountFile(QStringLiteral("x"))));

    // Each refusal is in the victim's error log.
    const QString log = b.file(QStringLiteral("ERROR.LOG"));
    for (const QString& path :
         {QStringLiteral("Datos\\Datos.QB11"), QStringLiteral("Datos\\..\\x"), QStringLiteral("Datos\\Datos.18-12-2026.QB11"),
          QStringLiteral("Q11.INI"), QStringLiteral("Q11.KEYS"), QStringLiteral("\"q11\""),
          QStringLiteral("Backup Orvane11 2026.ZIP")})
        EXPECT_TRUE(log.contains(path)) << path.toStdString() << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("12000001_scan.pdf")));
}
