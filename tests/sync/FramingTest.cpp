// The client's framings against a scripted peer that answers as told,
// including the malformed and missing replies a broken server could give.

#include "SyncFixture.h"

#include "core/Scramblers.h"
#include "platform/text/AnsiCodec.h"

#include <QFile>

using namespace synctest;

namespace {

// Reads one text-framed command and answers it, echoing the prefix as given.
QString AnswerText(net::BlockingSocket& s, const std::function<QString(const QString& prefix)>& reply)
{
    const QString decoded = ScrambleLinkText(QString::fromUtf8(s.readLine(1 << 20)), 1);
    s.write(ScrambleLinkText(QStringLiteral("xyz") + reply(decoded.left(5)), 0).toUtf8() + "\r\n");
    return decoded.mid(5);
}

} // namespace

TEST(FramingTest, TextFramingEscapesCrLfAndAcceptsThePrefixInAnyCase)
{
    QString received;
    {
        ScriptedPeer peer([&](net::BlockingSocket& s) {
            received = AnswerText(s, [](const QString& prefix) { return prefix.toLower() + QStringLiteral("Ok|Eco|1"); });
        });
        auto c = PlainClient(peer.port);
        EXPECT_EQ(c->Enviar(QStringLiteral("|Eco|a\r\nb\rc")), QStringLiteral("Ok|Eco|1"));
    }
    EXPECT_EQ(received, QStringLiteral("|Eco|a<13><10>b\rc"));
}

TEST(FramingTest, TextReplyWithoutThePrefixIsLoggedAndReturnedAsAnErrorText)
{
    QTemporaryDir logDir;
    ScriptedPeer peer([&](net::BlockingSocket& s) {
        AnswerText(s, [](const QString&) { return QStringLiteral("QQQQQOk|Eco|"); });
    });
    auto c = PlainClient(peer.port);
    c->Dir2Log = logDir.path() + u'/';
    const QString reply = c->Enviar(QStringLiteral("|Eco|"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Exception ERROR in XData.Enviar: \"|Eco|\"\r\n\r\nMsg=\"Error in RandomString")))
        << reply.toStdString();
    QFile log(logDir.filePath(QStringLiteral("ERROR.LOG")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = AnsiToUnicode(log.readAll());
    EXPECT_TRUE(logged.contains(QStringLiteral("Error in RandomString")));
    EXPECT_TRUE(logged.contains(QStringLiteral("Comando=|Eco|")));
    EXPECT_TRUE(logged.contains(QStringLiteral("TimeDelay=")));
}

TEST(FramingTest, AGenerousLineLimitCostsOnlyWhatTheLineNeeds)
{
    ScriptedPeer peer([](net::BlockingSocket& s) {
        s.write("hola\r\n" + QByteArray(10, 'x') + "\n");
        s.readLine(1 << 20); // waits for the other side to close
    });
    net::BlockingSocket socket;
    net::ClientSecurity plain;
    plain.plain = true;
    ASSERT_TRUE(socket.connectTo(QStringLiteral("127.0.0.1"), peer.port, plain, 5000));
    socket.setReadTimeout(5000);
    // A terabyte limit: no buffer of that size may be set aside for a short line.
    EXPECT_EQ(socket.readLine(qint64(1) << 40), QByteArray("hola"));
    EXPECT_EQ(socket.readLine(qint64(1) << 40), QByteArray(10, 'x'));
    // The limit still holds.
    ScriptedPeer longPeer([](net::BlockingSocket& s) {
        s.write(QByteArray(100, 'y') + "\n");
        s.readLine(1 << 20);
    });
    net::BlockingSocket second;
    ASSERT_TRUE(second.connectTo(QStringLiteral("127.0.0.1"), longPeer.port, plain, 5000));
    second.setReadTimeout(5000);
    try {
        second.readLine(50);
        FAIL() << "no error";
    } catch (const net::NetError& e) {
        EXPECT_EQ(e.kind(), net::NetError::TooLong);
    }
    socket.close();
    second.close();
}

TEST(FramingTest, ClosedConnectionGivesAnEmptyReplyAndNothingIsSentAfterwards)
{
    ScriptedPeer peer([](net::BlockingSocket& s) { s.readLine(1 << 20); /* and close without a reply */ });
    auto c = PlainClient(peer.port);
    EXPECT_EQ(c->Enviar(QStringLiteral("|RecordCount|")), QString());
    EXPECT_FALSE(c->Conectado());
    EXPECT_EQ(c->Enviar(QStringLiteral("|RecordCount|")), QString());
    QString reply;
    QByteArray data("abc");
    EXPECT_EQ(c->Enviar2Bytes(QStringLiteral("ReadingRegs"), reply, data), QString());
    EXPECT_THROW(c->xRecordCount(), TxDataError);
    EXPECT_EQ(c->xGetNowUTC(), 0);
    EXPECT_FALSE(c->xFileExists(QStringLiteral("a.txt")));
}

struct RawCase
{
    const char* answer;
    QString expected;
};

TEST(FramingTest, RawRepliesAndTheirErrorTexts)
{
    const QString prefix = QStringLiteral("Exception ERROR in XData.Enviar: \"|Cmd|\"\r\n\r\nMsg=\"");
    const RawCase cases[] = {
        {"~0\r\n", QString()},
        {"~5\r\nOk|\xe1x", QStringLiteral("Ok|\u00e1x")},
        {"X5\r\nOk|ab", prefix + QStringLiteral("Lost \"~\" (xData:100)\".")},
        {"~abc\r\n", prefix + QStringLiteral("Lost Size in \"~\" (xData:102)\".")},
        {"~-3\r\n", prefix + QStringLiteral("Lost Size in \"~\" (xData:102)\".")},
    };
    for (const RawCase& rc : cases) {
        QByteArray payload;
        ScriptedPeer peer([&](net::BlockingSocket& s) {
            const QByteArray header = s.readLine(1 << 20);
            payload = s.readExactly(header.mid(1).toLongLong());
            s.write(rc.answer);
        });
        auto c = PlainClient(peer.port);
        EXPECT_EQ(c->Enviar(QStringLiteral("|Cmd|"), true), rc.expected) << rc.answer;
        c.reset();
        EXPECT_EQ(payload, QByteArray("|Cmd|"));
    }
}

struct BytesCase
{
    const char* answer;
    QString expected;
    QByteArray data;
};

TEST(FramingTest, BytesRepliesAndTheirErrorTexts)
{
    const QString prefix = QStringLiteral("Exception ERROR in XData.Enviar2Bytes: \"#3|ReadingRegs\"\r\n\r\nMsg=\"");
    const BytesCase cases[] = {
        {"#0|Ok|ReadingRegs|7\r\n", QStringLiteral("Ok|ReadingRegs|7|"), QByteArray()},
        {"#4|Ok|ReadingRegs\r\nwxyz", QStringLiteral("Ok|ReadingRegs|"), QByteArray("wxyz")},
        {"#abc|Ok|X\r\n", QStringLiteral("Ok|X|"), QByteArray()},
        // A header that closes its last field with a bar gives no extra field.
        {"#2|Ok|ReadingRegs|\r\nhi", QStringLiteral("Ok|ReadingRegs|"), QByteArray("hi")},
        {"#0|Ok|ReadingRegs||\r\n", QStringLiteral("Ok|ReadingRegs||"), QByteArray()},
        {"X0|Ok\r\n", prefix + QStringLiteral("Lost \"#\" (xData:158)\"."), QByteArray("abc")},
        {"#-5|Ok\r\n", prefix + QStringLiteral("Lost Size in \"#\" (xData:165)\"."), QByteArray("abc")},
    };
    for (const BytesCase& bc : cases) {
        QByteArray sent;
        ScriptedPeer peer([&](net::BlockingSocket& s) {
            const QByteArray header = s.readLine(1 << 20);
            sent = header + '/' + s.readExactly(3);
            s.write(bc.answer);
        });
        auto c = PlainClient(peer.port);
        QString reply;
        QByteArray data("abc");
        const QString result = c->Enviar2Bytes(QStringLiteral("ReadingRegs"), reply, data);
        EXPECT_EQ(result, bc.expected) << bc.answer;
        EXPECT_EQ(reply, bc.expected.startsWith(QStringLiteral("Ok")) ? bc.expected : QString());
        if (bc.expected.startsWith(QStringLiteral("Ok"))) {
            EXPECT_EQ(data, bc.data);
        }
        c.reset();
        EXPECT_EQ(sent, QByteArray("#3|ReadingRegs/abc"));
    }
}

TEST(FramingTest, LinkDialectEchoesTheSessionAndSkipsOneEmptyBytesLine)
{
    QString firstLine;
    ScriptedPeer peer([&](net::BlockingSocket& s) {
        firstLine = ScrambleLinkText(QString::fromUtf8(s.readLine(1 << 20)), 1);
        s.write(ScrambleLinkText(QStringLiteral("XDA_ABCD|Ok|GetNowUTC|45000"), 0).toUtf8() + "\r\n");
        s.readLine(1 << 20);
        s.write(ScrambleLinkText(QStringLiteral("no bar at all"), 0).toUtf8() + "\r\n");
        s.readLine(1 << 20);
        s.write("\r\n#2|Ok|FileBlockBytes|\r\nhi");
        s.readLine(1 << 20);
        s.write("\r\nnonsense\r\n");
    });
    auto c = PlainClient(peer.port);
    EXPECT_TRUE(c->IdSesionActual.startsWith(QStringLiteral("XDA_")));
    EXPECT_EQ(c->IdSesionActual.size(), 8);
    EXPECT_EQ(c->EnviarBG(QStringLiteral("|GetNowUTC|")), QStringLiteral("Ok|GetNowUTC|45000"));
    EXPECT_EQ(c->EnviarBG(QStringLiteral("|GetNowUTC|")), QStringLiteral("no bar at all"));
    QString reply;
    QByteArray data;
    EXPECT_EQ(c->Enviar2BytesBG(QStringLiteral("FileBlockBytes|1|"), reply, data), QStringLiteral("Ok|FileBlockBytes|"));
    EXPECT_EQ(data, QByteArray("hi"));
    data.clear();
    EXPECT_EQ(c->Enviar2BytesBG(QStringLiteral("FileBlockBytes|1|"), reply, data),
              QStringLiteral("Exception ERROR in XData.Enviar2BytesBG: \"#0|FileBlockBytes|1|\"\r\n\r\nMsg=\"Lost \"#\" "
                             "(E2B:873) >> nonsense\"."));
    c.reset();
    EXPECT_EQ(firstLine.left(8), QStringLiteral("XDA_") + firstLine.mid(4, 4));
    EXPECT_EQ(firstLine.mid(8), QStringLiteral("|GetNowUTC|"));
}

TEST(FramingTest, PlainConnectionsGoToLoopbackOnly)
{
    TxData c;
    c.Security.plain = true;
    c.ConnectTimeoutMs = 500;
    EXPECT_FALSE(c.Conectar(QStringLiteral("192.0.2.1"), 9002));
}
