// Block transfers against our server: files up and down, the error limit
// with injected refusals, cancellation, unnamed data, the final checks and
// paths that try to leave the account's folder.

#include "SyncFixture.h"

#include "core/TextChecksums.h"
#include "sync/LinkProtocol.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace synctest;

namespace {

QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TransferTest : public ServerTest
{
};

TEST_F(TransferTest, FileGoesUpAndComesBackInGrowingBlocks)
{
    auto c = client();
    const QByteArray data = RandomBytes(1500000, 7);
    QStringList progress;
    c->SinVentanas = false;
    c->CancelCheckMs = 0;
    c->ShowProgress = [&](const QString& text) { progress << text; };
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Datos\\13000001_foto.jpg"), data, false));
    EXPECT_EQ(ReadFile(accountFile(QStringLiteral("Datos/13000001_foto.jpg"))), data);
    ASSERT_GE(progress.size(), 3);
    EXPECT_EQ(progress.first(), QStringLiteral("FileUp... 13000001_foto.jpg"));
    EXPECT_TRUE(progress[1].startsWith(QStringLiteral("FileUp... 13000001_foto.jpg\r\n\r\n"))) << progress[1].toStdString();
    EXPECT_TRUE(progress[1].contains(QStringLiteral(" KBytes/seg.")));
    EXPECT_EQ(progress.last(), QString()); // the panel is hidden at the end
    // Blocks grew from 10000: far fewer blocks than 150 went.
    EXPECT_LT(progress.size(), 60);

    EXPECT_GT(c->xFileAge(QStringLiteral("Datos\\13000001_foto.jpg")), 0);
    QByteArray back;
    ASSERT_TRUE(c->xFileDownBytes(QStringLiteral("Datos\\13000001_foto.jpg"), back, false, false));
    EXPECT_EQ(back, data);
    EXPECT_EQ(server->dispatcher().handles().count(), 0); // closed
}

TEST_F(TransferTest, EmptyFileTravelsWithChecksum13)
{
    auto c = client();
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Recursos\\vacio.txt"), QByteArray(), false));
    EXPECT_TRUE(QFileInfo(accountFile(QStringLiteral("Recursos/vacio.txt"))).isFile());
    EXPECT_EQ(QFileInfo(accountFile(QStringLiteral("Recursos/vacio.txt"))).size(), 0);
    const QString opened = c->Enviar(QStringLiteral("OpenFileRaw|Recursos\\vacio.txt|"));
    EXPECT_EQ(wire::Field(opened, 4), QStringLiteral("0"));
    EXPECT_EQ(wire::Field(opened, 5), QStringLiteral("13"));
    EXPECT_EQ(c->Enviar(QStringLiteral("CloseFile|") + wire::Field(opened, 3) + u'|'), QStringLiteral("Ok|CloseFile"));
    QByteArray back("x");
    EXPECT_TRUE(c->xFileDownBytes(QStringLiteral("Recursos\\vacio.txt"), back, false, false));
    EXPECT_TRUE(back.isEmpty());
}

TEST_F(TransferTest, FiftyRefusedBlocksPassAndTheFiftyFirstFails)
{
    auto c = client();
    const QByteArray data = RandomBytes(30000, 3);
    server->dispatcher().injectBlockFaults = 50;
    EXPECT_TRUE(c->xFileUpBytes(QStringLiteral("a.bin"), data, false));
    EXPECT_EQ(ReadFile(accountFile(QStringLiteral("a.bin"))), data);

    server->dispatcher().injectBlockFaults = 51;
    try {
        c->xFileUpBytes(QStringLiteral("Datos\\b.bin"), data, false);
        FAIL() << "no error";
    } catch (const TxDataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("xFileUpBytes319: More that 50 errors\r\nDatos\\b.bin"));
    }
    EXPECT_FALSE(QFileInfo::exists(accountFile(QStringLiteral("Datos/b.bin"))));

    // Downloads: a spoiled block is asked again at the same position.
    server->dispatcher().injectBlockFaults = 50;
    QByteArray back;
    EXPECT_TRUE(c->xFileDownBytes(QStringLiteral("a.bin"), back, false, false));
    EXPECT_EQ(back, data);
    server->dispatcher().injectBlockFaults = 51;
    try {
        c->xFileDownBytes(QStringLiteral("a.bin"), back, false, false);
        FAIL() << "no error";
    } catch (const TxDataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E1681UXD: Error in xFileDown (more 50) \"a.bin\""));
    }
}

TEST_F(TransferTest, CancelledTransfersStopBetweenBlocksAndStoreNothing)
{
    auto c = client();
    const QByteArray data = RandomBytes(400000, 5);
    c->BlockVariable = false; // 50000-byte blocks
    c->CancelCheckMs = 0;
    c->SinVentanas = false;
    int shown = 0;
    c->ShowProgress = [&](const QString& text) {
        if (!text.isEmpty() && ++shown == 3)
            c->xDataCancelando = true;
    };
    EXPECT_FALSE(c->xFileUpBytes(QStringLiteral("big.bin"), data, false));
    EXPECT_FALSE(QFileInfo::exists(accountFile(QStringLiteral("big.bin"))));

    c->xDataCancelando = false;
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("big.bin"), data, false));
    shown = 0;
    QByteArray back;
    EXPECT_FALSE(c->xFileDownBytes(QStringLiteral("big.bin"), back, false, false));

    // Escape cancels only where the caller lets it.
    c->xDataCancelando = false;
    c->ShowProgress = {};
    c->EscapePressed = [] { return true; };
    EXPECT_TRUE(c->xFileDownBytes(QStringLiteral("big.bin"), back, false, false));
    EXPECT_FALSE(c->xFileDownBytes(QStringLiteral("big.bin"), back, false, true));
}

TEST_F(TransferTest, DownloadToAFileKeepsTheServersAgeAndSkipsAnEqualCopy)
{
    auto c = client();
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Informes\\r.txt"), QByteArray("report"), false));
    ASSERT_TRUE(c->xSetFileAge(QStringLiteral("Informes\\r.txt"), wire::FileAgeFromUtc(QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC))));
    const int age = c->xFileAge(QStringLiteral("Informes\\r.txt"));
    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("sub/r.txt"));
    ASSERT_TRUE(c->xFileDownBytes(QStringLiteral("Informes\\r.txt"), target, false, false));
    EXPECT_EQ(ReadFile(target), QByteArray("report"));
    EXPECT_EQ(wire::FileAgeOf(target), age);

    // Same age: not fetched again (the local change survives) unless reloaded.
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.write("REPORT");
    }
    wire::SetFileAgeOf(target, age);
    EXPECT_TRUE(c->xFileDownBytes(QStringLiteral("Informes\\r.txt"), target, false, false));
    EXPECT_EQ(ReadFile(target), QByteArray("REPORT"));
    EXPECT_TRUE(c->xFileDownBytes(QStringLiteral("Informes\\r.txt"), target, true, false));
    EXPECT_EQ(ReadFile(target), QByteArray("report"));
    // A folder as the target takes the server file's name.
    EXPECT_TRUE(c->xFileDownBytes(QStringLiteral("Informes\\r.txt"), local.path() + u'/', false, false));
    EXPECT_EQ(ReadFile(local.filePath(QStringLiteral("r.txt"))), QByteArray("report"));

    try {
        c->xFileDownBytes(QStringLiteral("Informes\\none.txt"), target, false, false);
        FAIL() << "no error";
    } catch (const TxDataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("xData1261: No se encontro el fichero \"Informes\\none.txt\" en el servidor."));
    }
    QByteArray bytes;
    try {
        c->xFileDownBytes(QStringLiteral("Informes\\none.txt"), bytes, false, false);
        FAIL() << "no error";
    } catch (const TxDataError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("xData1132: XfileDownBytes, file not found \"Informes\\none.txt\""));
    }
}

TEST_F(TransferTest, UnnamedDataTravelsThroughItsHandle)
{
    auto up = client();
    auto down = client();
    const QByteArray data = RandomBytes(123457, 11);
    const QString id = up->xDataUpBytes(data, false);
    ASSERT_TRUE(id.startsWith(QStringLiteral("Ok|"))) << id.toStdString();
    QByteArray back;
    ASSERT_TRUE(down->xDataDownBytes(id, data.size(), false, back));
    EXPECT_EQ(back, data);
    QString text;
    const QString textId = up->xDataUpBytesStr(QStringLiteral("línea ñ"), false);
    ASSERT_TRUE(down->xDataDownBytesStr(wire::Field(textId, 2), 7, text, false));
    EXPECT_EQ(text, QStringLiteral("línea ñ"));
}

TEST_F(TransferTest, FinalCheckIncludesTheWholeFileSha256)
{
    auto c = client();
    // Two contents that the block checksum cannot tell apart (they differ at
    // position 0, whose weight is 0).
    const QByteArray sent("Abcdefghij");
    QByteArray claimed = sent;
    claimed[0] = 'Z';
    ASSERT_EQ(BytesChecksum(sent), BytesChecksum(claimed));
    const QString handle = wire::Field(c->Enviar(QStringLiteral("FileCreate|10")), 3);
    QString reply;
    QByteArray block = sent;
    c->Enviar2Bytes(QStringLiteral("FileBlockBytes|%1|10|1|%2|").arg(handle).arg(BytesChecksum(sent)), reply, block);
    ASSERT_TRUE(reply.startsWith(QStringLiteral("Ok|")));
    const QString save = QStringLiteral("FileSaveRaw|%1|10|%2|x.txt|").arg(handle).arg(BytesChecksum(claimed));
    const QString shaClaimed = QString::fromLatin1(QCryptographicHash::hash(claimed, QCryptographicHash::Sha256).toHex());
    EXPECT_TRUE(c->Enviar(save + shaClaimed).startsWith(QStringLiteral("Error|FileSaveRaw|Checksum differs")));
    const QString shaSent = QString::fromLatin1(QCryptographicHash::hash(sent, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(c->Enviar(save + shaSent), QStringLiteral("Ok|FileSaveRaw"));
    EXPECT_EQ(wire::Field(c->Enviar(QStringLiteral("OpenFileRaw|x.txt|")), 6), shaSent);
}

TEST_F(TransferTest, PathsFromTheWireStayInsideTheAccountFolder)
{
    auto c = client();
    QFile outside(dir.filePath(QStringLiteral("outside.txt")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("secret");
    outside.close();
    QDir().mkpath(accountFile(QString()));
    ASSERT_TRUE(QFile::link(dir.path(), accountFile(QStringLiteral("escape"))));

    const QStringList hostile = {QStringLiteral("..\\outside.txt"), QStringLiteral("..\\..\\..\\server.db"),
                                 QStringLiteral("/etc/passwd"), QStringLiteral("C:\\Windows\\x.txt"),
                                 QStringLiteral("Datos\\..\\..\\outside.txt"), QStringLiteral("escape\\outside.txt"),
                                 QStringLiteral("escape")};
    for (const QString& path : hostile) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(c->xFileExists(path));
        EXPECT_THROW(c->xFileAge(path), TxDataError);
        EXPECT_FALSE(c->xSetFileAge(path, wire::FileAgeFromUtc(QDateTime::currentDateTimeUtc())));
        EXPECT_FALSE(c->xFileCopy(path, QStringLiteral("copy.txt")));
        EXPECT_FALSE(c->xFileCopy(QStringLiteral("copy.txt"), path));
        QByteArray bytes;
        EXPECT_THROW(c->xFileDownBytes(path, bytes, false, false), TxDataError);
        EXPECT_FALSE(wire::Field(c->Enviar(QStringLiteral("OpenFileRaw|") + path + u'|'), 1) == QStringLiteral("Ok"));
        EXPECT_THROW(c->xFileUpBytes(path, QByteArray("overwritten"), false), TxDataError);
        EXPECT_EQ(c->xHacerDir(path + QStringLiteral("\\*.*")), QString());
    }
    EXPECT_EQ(ReadFile(dir.filePath(QStringLiteral("outside.txt"))), QByteArray("secret"));
}

TEST_F(TransferTest, FolderListingsAndCopies)
{
    auto c = client();
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Bancos\\uno.VM11B"), QByteArray("1"), false));
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Bancos\\dos.VM11B"), QByteArray("2"), false));
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Bancos\\otro.txt"), QByteArray("3"), false));
    EXPECT_EQ(c->xHacerDir(QStringLiteral("Bancos\\*.VM11B")), QStringLiteral("dos.VM11B|uno.VM11B|"));
    EXPECT_EQ(c->xHacerDir(QStringLiteral("Bancos\\*.none")), QString());
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    ASSERT_TRUE(c->xSetFileAge(QStringLiteral("Bancos\\uno.VM11B"), wire::FileAgeFromUtc(old)));
    EXPECT_EQ(c->xHacerDirFUM(QStringLiteral("Bancos\\*.VM11B"), 44000), QStringLiteral("dos.VM11B|"));
    EXPECT_TRUE(c->xFileCopy(QStringLiteral("Bancos\\uno.VM11B"), QStringLiteral("Copias\\uno.VM11B")));
    EXPECT_EQ(c->xFileAge(QStringLiteral("Copias\\uno.VM11B")), wire::FileAgeFromUtc(old));
    EXPECT_EQ(c->xFileAge(QStringLiteral("Copias\\none")), -1);
    EXPECT_TRUE(c->xFileEsTipoLinea(QStringLiteral("Bancos\\otro.txt")));
}
