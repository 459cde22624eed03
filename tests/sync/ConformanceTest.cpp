// The client library against our server over TLS on loopback: every
// command's reply shape, records with "|" and line breaks, change listings
// that neither skip nor repeat while others write, and the account checks.

#include "SyncFixture.h"

#include "core/DateText.h"
#include "core/FieldList.h"
#include "platform/db/Database.h"
#include "core/NumberText.h"
#include "platform/text/AnsiCodec.h"
#include "sync/LinkProtocol.h"

#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <thread>

using namespace synctest;

namespace {

QString Rec(qint64 id, const QString& stamp, const QString& extra = QString())
{
    return QStringLiteral("|Id:%1|FechaRecUtc:%2|Dna:D%1|%3").arg(id).arg(stamp, extra);
}

QString SendBatch(TxData& c, const QList<QPair<qint64, QString>>& records)
{
    QString list;
    for (const auto& [id, text] : records)
        list += u'|' + QString::number(id) + u':' + wire::EscapeBars(text);
    QByteArray bytes = UnicodeToAnsi(list + u'|');
    QString reply;
    c.Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bytes);
    return reply;
}

// The whole change listing in pages, as the manual engine reads it.
QStringList ListByTime(TxData& c, const QString& since, const std::function<void(int page)>& betweenPages = {})
{
    QStringList items;
    for (int page = 0;; ++page) {
        QString reply;
        QByteArray bytes;
        c.Enviar2Bytes(QStringLiteral("FindChangesByTime|") + since + u'|' + QString::number(items.size())
                           + QStringLiteral("|300"),
                       reply, bytes);
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Ok|FindChangesByTime|"))) << reply.toStdString();
        const QStringList got = AnsiToUnicode(bytes).split(u'|', Qt::SkipEmptyParts);
        if (got.isEmpty())
            return items;
        EXPECT_LE(got.size(), 300);
        items += got;
        if (betweenPages)
            betweenPages(page);
    }
}

} // namespace

class ConformanceTest : public ServerTest
{
};

TEST_F(ConformanceTest, AccountCommandsAndTheirReplyShapes)
{
    auto c = client();
    EXPECT_EQ(c->xRecordCount(), 0);
    const TDateTime now = c->xGetNowUTC();
    EXPECT_NEAR(now, NowUtc(), 1.0 / 24 / 60);
    EXPECT_TRUE(c->xLogAppendNube(QStringLiteral("pass started")));
    EXPECT_TRUE(c->xLogText(QStringLiteral("free text")));
    EXPECT_EQ(c->xGetExeVersion(QStringLiteral("q11")), QStringLiteral("1.0"));
    EXPECT_EQ(c->xGetProductVersion(QStringLiteral("q11")), QStringLiteral("1.0"));
    auto q11Login = client(false);
    EXPECT_TRUE(q11Login->xAccedeANubeQ11(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
    EXPECT_EQ(q11Login->xRecordCount(), 0);
    EXPECT_EQ(c->xFindLastSetup(QStringLiteral("x")), QStringLiteral("FindLastSetup"));
    EXPECT_TRUE(c->xEnvia(QStringLiteral("RecordCount")).startsWith(QStringLiteral("Ok|RecordCount|0")));
    // The raw framing reaches the same interpreter.
    EXPECT_EQ(c->Enviar(QStringLiteral("|RecordCount|"), true), QStringLiteral("Ok|RecordCount|0"));
    EXPECT_THROW(c->xGenericInteger(QStringLiteral("NoSuchCommand")), TxDataError);
    EXPECT_EQ(c->xGenericString2(QStringLiteral("NoSuchCommand")), QStringLiteral("Error|NoSuchCommand|Unknown command"));
}

TEST_F(ConformanceTest, RecordsKeepBarsAndLineBreaks)
{
    auto c = client();
    const QString text = QStringLiteral("|Nombre:Ana|Notas:uno<13><10>dos|Raro:a|b|FechaRecUtc:46000.5|Dna:XYZ|");
    EXPECT_TRUE(c->xPostReg(QStringLiteral("13000001"), text));
    EXPECT_EQ(c->LastErrorMessage, QStringLiteral("Ok|PostLine|13000001"));
    EXPECT_EQ(c->xGetLine(QStringLiteral("13000001")), text);
    // Real line breaks in a command travel as "<13><10>".
    EXPECT_TRUE(c->xPostReg(QStringLiteral("13000002"), QStringLiteral("|A:x\r\ny|")));
    EXPECT_EQ(c->xGetLine(QStringLiteral("13000002")), QStringLiteral("|A:x<13><10>y|"));
    // A missing id: Ok with an empty text field.
    EXPECT_EQ(c->xGetLine(QStringLiteral("13000099")), QString());
    EXPECT_EQ(c->LastErrorMessage, QStringLiteral("Ok|GetLine|13000099|"));
    EXPECT_EQ(c->xGetLine(QString()), QString());
    EXPECT_FALSE(c->xPostReg(QString(), text));
    EXPECT_EQ(c->xRecordCount(), 2);

    EXPECT_EQ(c->xBuscaSiguienteId(QStringLiteral("0"), QStringLiteral("0")), QStringLiteral("13000001"));
    EXPECT_EQ(c->xBuscaSiguienteId(QStringLiteral("13000001"), QStringLiteral("0")), QStringLiteral("13000002"));
    EXPECT_EQ(c->xBuscaSiguienteId(QStringLiteral("0"), QStringLiteral("46001")), QString());

    ASSERT_TRUE(c->xLlenarCache(QStringLiteral("46000"), QString()));
    ASSERT_EQ(c->CdsCache.size(), 1);
    EXPECT_EQ(c->CdsCache[0].Id, 13000001);
    EXPECT_DOUBLE_EQ(c->CdsCache[0].FechaRecUtc, 46000.5);
    EXPECT_EQ(c->CdsCache[0].Dna, QStringLiteral("XYZ"));
}

TEST_F(ConformanceTest, ListsIdsAndDrawsFreeIds)
{
    auto c = client();
    ASSERT_TRUE(SendBatch(*c, {{25000001, QStringLiteral("|PCID:PC-A|LastSincro:46000|")},
                               {25000002, QStringLiteral("|PCID:PC-B|LastSincro:46001|")},
                               {25000003, QStringLiteral("|PCID:PC-A|LastSincro:46002|")}})
                    .startsWith(QStringLiteral("Ok|SendingChanges|")));
    EXPECT_EQ(c->xGenericString(QStringLiteral("GetList|25000001|25999999|PCID:PC-A|")),
              QStringLiteral("25000001.25000003."));
    EXPECT_EQ(c->xGenericString(QStringLiteral("GetList|25000001|25999999|PCID:PC-Z|")), QString());
    const qint64 id = c->xGenericString(QStringLiteral("NextId|67000000")).toLongLong();
    EXPECT_GT(id, 67000000);
    EXPECT_LT(id, 67999999);
}

TEST_F(ConformanceTest, ReadingRegsAnswersEveryIdAndSendingChangesIsAllOrNothing)
{
    auto c = client();
    EXPECT_EQ(SendBatch(*c, {{15000001, Rec(15000001, QStringLiteral("46000.1"), QStringLiteral("Importe:1|"))},
                             {15000002, Rec(15000002, QStringLiteral("46000.2"), QStringLiteral("Texto:a|b|"))}}),
              QStringLiteral("Ok|SendingChanges|2|"));
    // One bad item spoils the batch: nothing of it is stored.
    QByteArray bad = UnicodeToAnsi(QStringLiteral("|15000003:|A:1||nonsense|"));
    QString reply;
    c->Enviar2Bytes(QStringLiteral("SendingChanges"), reply, bad);
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Error|SendingChanges|"))) << reply.toStdString();
    EXPECT_EQ(c->xRecordCount(), 2);
    // A text with a NUL cannot be kept whole by every store: refused, with the record named.
    EXPECT_EQ(SendBatch(*c, {{15000004, Rec(15000004, QStringLiteral("46000.3"))},
                             {15000001, QStringLiteral("|Nombre:antes") + QChar(0) + QStringLiteral("despues|")}})
                  .toStdString(),
              "Error|SendingChanges|Record 15000001 holds a NUL character|");
    EXPECT_EQ(c->xRecordCount(), 2);

    QByteArray ids = UnicodeToAnsi(QStringLiteral("|15000001|15000003|15000002|99|"));
    c->Enviar2Bytes(QStringLiteral("ReadingRegs"), reply, ids);
    EXPECT_EQ(reply, QStringLiteral("Ok|ReadingRegs|4|"));
    tPx answer;
    answer.SetList(AnsiToUnicode(ids), QStringLiteral("|"), QStringLiteral(":"));
    ASSERT_EQ(answer.Count(), 4);
    EXPECT_EQ(wire::UnescapeBars(answer.Get(QStringLiteral("15000001"))),
              Rec(15000001, QStringLiteral("46000.1"), QStringLiteral("Importe:1|")));
    EXPECT_EQ(wire::UnescapeBars(answer.Get(QStringLiteral("15000002"))),
              Rec(15000002, QStringLiteral("46000.2"), QStringLiteral("Texto:a|b|")));
    EXPECT_EQ(answer.Find(QStringLiteral("15000003")), 1);
    EXPECT_EQ(answer.Get(QStringLiteral("15000003")), QString());
    EXPECT_EQ(answer.Get(QStringLiteral("99")), QString());
}

TEST_F(ConformanceTest, ChangeListingsNeitherSkipNorRepeatWhileAnotherClientWrites)
{
    auto writer = client();
    QList<QPair<qint64, QString>> batch;
    for (qint64 id = 19000001; id <= 19000900; ++id)
        batch << qMakePair(id, Rec(id, QStringLiteral("46000,25")));
    ASSERT_TRUE(SendBatch(*writer, batch).startsWith(QStringLiteral("Ok")));

    auto reader = client();
    auto other = client();
    // After every page the other computer rewrites records already listed and
    // adds new ones; without a snapshot the listing would shift and skip.
    const QStringList items = ListByTime(*reader, QStringLiteral("0"), [&](int page) {
        QList<QPair<qint64, QString>> rewrite;
        for (qint64 id = 19000001 + page * 300; id < 19000001 + page * 300 + 50; ++id)
            rewrite << qMakePair(id, Rec(id, QStringLiteral("46001")));
        rewrite << qMakePair(19100000 + page, Rec(19100000 + page, QStringLiteral("46001")));
        ASSERT_TRUE(SendBatch(*other, rewrite).startsWith(QStringLiteral("Ok")));
    });
    ASSERT_EQ(items.size(), 900);
    QSet<QString> seen;
    for (const QString& item : items) {
        const QStringList parts = item.split(u':');
        ASSERT_EQ(parts.size(), 4) << item.toStdString();
        EXPECT_EQ(parts[1], u'D' + parts[0]);
        EXPECT_EQ(parts[2], QStringLiteral("46000,25")); // the stamp exactly as received
        EXPECT_EQ(parts[3].toInt(), Rec(parts[0].toLongLong(), QStringLiteral("46000,25")).size());
        seen.insert(parts[0]);
    }
    EXPECT_EQ(seen.size(), 900);

    // A new listing sees the rewritten records in their new arrival order.
    const QStringList fresh = ListByTime(*reader, QStringLiteral("0"));
    EXPECT_EQ(fresh.size(), 903);
    EXPECT_TRUE(fresh.last().startsWith(QStringLiteral("19100002:")));
}

TEST_F(ConformanceTest, RealTimeListingPagesByInclusivePositions)
{
    auto writer = client();
    QList<QPair<qint64, QString>> batch;
    for (qint64 id = 24000001; id <= 24000250; ++id)
        batch << qMakePair(id, Rec(id, QStringLiteral("46000")));
    const TDateTime before = writer->xGetNowUTC() - 1.0 / 86400;
    ASSERT_TRUE(SendBatch(*writer, batch).startsWith(QStringLiteral("Ok")));

    auto reader = client();
    QStringList ids;
    for (int first = 0;; first += 101) {
        QString reply;
        QByteArray bytes;
        reader->Enviar2Bytes(QStringLiteral("FindChangesRT|") + FloatToStrComma(before) + u'|' + QString::number(first)
                                 + u'|' + QString::number(first + 100),
                             reply, bytes);
        const QStringList page = AnsiToUnicode(bytes).split(u'|', Qt::SkipEmptyParts);
        for (const QString& item : page)
            ids << item.section(u':', 0, 0);
        if (page.size() < 100)
            break;
        EXPECT_EQ(page.size(), 101);
    }
    EXPECT_EQ(ids.size(), 250);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 250);
    // A cut-off after the batch lists nothing; the presence probe counts the same.
    const QString later = FloatToStrComma(writer->xGetNowUTC() + 1.0 / 86400);
    QString reply;
    QByteArray none;
    reader->Enviar2Bytes(QStringLiteral("FindChangesRT|") + later + QStringLiteral("|0|100"), reply, none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(wire::Field(reader->xConectaRT(Account, NowUtc(), before), 3), QStringLiteral("250"));
    EXPECT_EQ(wire::Field(reader->xConectaRT(Account, NowUtc(), NowUtc() + 1), 3), QStringLiteral("0"));
}

TEST_F(ConformanceTest, WrongSecretUnknownAccountAndNoLoginAreRefused)
{
    auto anonymous = client(false);
    EXPECT_TRUE(anonymous->xEnvia(QStringLiteral("RecordCount")).startsWith(QStringLiteral("Error|RecordCount|No account")));
    EXPECT_EQ(anonymous->xGetLine(QStringLiteral("1")), QString());

    anonymous->AccountSecret = QStringLiteral("wrong-secret-wrong-secret");
    EXPECT_FALSE(anonymous->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS")));
    EXPECT_TRUE(anonymous->LastErrorMessage.startsWith(QStringLiteral("Error|AccedeANube|")));
    EXPECT_FALSE(anonymous->LastErrorMessage.contains(QStringLiteral("wrong-secret")));
    EXPECT_FALSE(anonymous->xAccedeANube(QStringLiteral("9999"), QStringLiteral("x")));
    EXPECT_FALSE(wire::Field(anonymous->xConectaRT(Account, NowUtc(), 0), 1) == QStringLiteral("Ok"));
    EXPECT_TRUE(anonymous->xEnvia(QStringLiteral("RecordCount")).startsWith(QStringLiteral("Error|")));

    // A failed login on a logged-in connection drops the account.
    auto c = client();
    c->AccountSecret = QStringLiteral("not-the-secret-at-all");
    EXPECT_FALSE(c->xAccedeANube(Account, QString()));
    EXPECT_TRUE(c->xEnvia(QStringLiteral("RecordCount")).startsWith(QStringLiteral("Error|")));
}

TEST_F(ConformanceTest, ConnectionsNeedThePinnedCertificateAndTls)
{
    TxData wrongPin;
    wrongPin.Security.pinnedSha256 = QByteArray(64, 'a');
    EXPECT_FALSE(wrongPin.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));
    TxData noPin;
    EXPECT_FALSE(noPin.Conectar(QStringLiteral("127.0.0.1"), server->dataPort()));

    // A plain client reaches the port but gets no answer from a TLS server.
    auto plain = PlainClient(server->dataPort());
    plain->AccountSecret = Secret;
    EXPECT_FALSE(plain->xAccedeANube(Account, QString()));
    EXPECT_FALSE(plain->LastErrorMessage.contains(Secret));

    // And the server will not run plain anywhere but on loopback.
    server::ServerConfig config;
    config.dataFolder = dir.path();
    config.address = QHostAddress::AnyIPv4;
    config.allowPlainLoopback = true;
    server::DataServer open(config, store);
    EXPECT_FALSE(open.start());
    config.allowPlainLoopback = false;
    server::DataServer noCertificate(config, store);
    EXPECT_FALSE(noCertificate.start());
}

TEST_F(ConformanceTest, WipingTheAccount)
{
    auto c = client();
    ASSERT_TRUE(c->xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
    ASSERT_TRUE(c->xFileUpBytes(QStringLiteral("Datos\\a.txt"), QByteArray("abc"), false));
    EXPECT_TRUE(c->xBorrarNubeSoloDatos());
    EXPECT_EQ(c->xRecordCount(), 0);
    EXPECT_TRUE(c->xFileExists(QStringLiteral("Datos\\a.txt")));
    ASSERT_TRUE(c->xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
    EXPECT_TRUE(c->xBorrarNube());
    EXPECT_EQ(c->xRecordCount(), 0);
    EXPECT_FALSE(c->xFileExists(QStringLiteral("Datos\\a.txt")));
}

TEST_F(ConformanceTest, BackupsHoldTheAccountsRecords)
{
    auto c = client();
    ASSERT_TRUE(c->xPostReg(QStringLiteral("13000001"), QStringLiteral("|A:1|")));
    EXPECT_TRUE(c->xHacerBackUp()) << [&] {
        QFile log(dir.filePath(QStringLiteral("q11-server.log")));
        log.open(QIODevice::ReadOnly);
        return log.readAll().toStdString();
    }();
    EXPECT_TRUE(c->xHacerBackUpDia());
    EXPECT_TRUE(c->xHacerBackUpDia());
    const QFileInfoList copies = QDir(dir.filePath(QStringLiteral("backups/") + Account)).entryInfoList({QStringLiteral("*.db")}, QDir::Files);
    ASSERT_EQ(copies.size(), 2);
    for (const QFileInfo& copy : copies) {
        db::Database backup;
        backup.open(copy.filePath());
        EXPECT_EQ(backup.scalar(QStringLiteral("SELECT Campos FROM Records WHERE Id = 13000001")).toString(),
                  QStringLiteral("|A:1|"));
    }
}

TEST_F(ConformanceTest, LinkServerKeepsSharedCustomerAndChatRecords)
{
    auto c = client(false, server->linkPort());
    EXPECT_TRUE(c->EnviarBG(QStringLiteral("|GetList|67000000|0|||||||0|")).startsWith(QStringLiteral("Error|GetList|No account")));
    EXPECT_TRUE(c->EnviarBG(QStringLiteral("|AccedeANube|") + Account + QStringLiteral("||") + Secret)
                    .startsWith(QStringLiteral("Ok|AccedeANube")));
    const QString id = wire::Field(c->EnviarBG(QStringLiteral("|NextId|67000000")), 3);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(c->EnviarBG(QStringLiteral("|PostLine|") + id + QStringLiteral("|<124>Texto:hola<124>De:") + Account
                          + QStringLiteral("<124>")),
              QStringLiteral("Ok|PostLine|") + id);
    EXPECT_EQ(c->EnviarBG(QStringLiteral("|GetList|67000000|0|<124>De:") + Account
                          + QStringLiteral("<124>|Id||||||0|")),
              QStringLiteral("Ok|GetList|") + id + u'.');
    EXPECT_EQ(wire::UnescapeBars(wire::Field(c->EnviarBG(QStringLiteral("|GetLine|") + id), 4)),
              QStringLiteral("|Texto:hola|De:") + Account + u'|');
    EXPECT_TRUE(c->EnviarBG(QStringLiteral("|GetNowUTC|")).startsWith(QStringLiteral("Ok|GetNowUTC|")));
    // A screen capture goes up to the link server's files.
    QByteArray capture(70000, 'c');
    int blockSize = 0;
    c->SinVentanas = false;
    QStringList shown;
    c->ShowProgress = [&](const QString& text) { shown << text; };
    EXPECT_TRUE(c->GrabaBytesAlServidor(QStringLiteral("captura.png"), capture, blockSize));
    // The block size is set up and adapted to the round trips; how far it moves depends on the
    // machine's speed (the rule itself is checked in ProtocolTablesTest).
    EXPECT_GE(blockSize, 5000);
    EXPECT_LE(blockSize, 800000);
    EXPECT_EQ(shown.first(), QStringLiteral("Enviando captura.png\r\n\r\nCreando Fichero en el Servidor"));
    QFile stored(dir.filePath(QStringLiteral("link/files/captura.png")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), capture);
    try {
        c->GrabaBytesAlServidor(QStringLiteral("..\\fuera.png"), capture, blockSize);
        FAIL() << "no error";
    } catch (const TxDataError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("GrabaBytesAlServidor/FileSave\r\n..\\fuera.png\r\nError|FileSaveRaw|")))
            << e.message().toStdString();
    }
    // The account's own records are not the link server's.
    EXPECT_TRUE(c->EnviarBG(QStringLiteral("|BorrarNube|")).startsWith(QStringLiteral("Error|")));
    auto data = client();
    EXPECT_EQ(data->xRecordCount(), 0);
}
