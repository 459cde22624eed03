// The support chat's link client against our link server: a practice's login
// bound to its customer code, a second login acting as support.

#include "ChatFixture.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "sync/LinkProtocol.h"
#include "sync/SupportChat.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>

using namespace synctest;
using namespace chat;

namespace {

using SupportChatTest = ChatServerTest;

TEST_F(SupportChatTest, ReadsTheConversationAndMarksSupportMessagesReadOnce)
{
    // Saliente:Si marks a message from support; without it the message is the practice's own. The
    // third post carries another customer's Ref and must not appear in the conversation.
    post(QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:hola_que tal|Saliente:Si|Estado:35000002|Fecha:46000.5|"));
    post(QStringLiteral("67000002"), QStringLiteral("|Ref:13000001|Texto:mío|Estado:35000002|Fecha:46000.25|"));
    post(QStringLiteral("67000003"), QStringLiteral("|Ref:13000002|Texto:de otra clínica|Saliente:Si|Estado:35000002|"));

    SupportChatClient client(endpoint());
    const QList<ChatMsg> chat = client.ReadConversation();
    EXPECT_EQ(client.IdCliente(), QStringLiteral("13000001"));
    ASSERT_EQ(chat.size(), 2);
    // Oldest first by Fecha; "_" shows as a line break.
    EXPECT_EQ(chat[0].Id, 67000002);
    EXPECT_FALSE(chat[0].Saliente);
    EXPECT_EQ(chat[1].Texto, QStringLiteral("hola\nque tal"));
    EXPECT_TRUE(chat[1].Saliente);
    // The list returned already shows the message as read, although it was posted with Estado
    // 35000002.
    EXPECT_EQ(chat[1].Estado, EstadoLeido);
    // Not in display order: 67000002 comes first in the chat (46000.25 is before 46000.5) but
    // second here.
    EXPECT_EQ(client.ListaRegistros(), QStringLiteral("67000001|67000002"));

    const QString marked = line(QStringLiteral("67000001"));
    EXPECT_EQ(GetRegStr(marked, QStringLiteral("Estado")), QStringLiteral("35000009"));
    EXPECT_EQ(GetRegStr(marked, QStringLiteral("LineCode")), QStringLiteral("Orvane8.DlgChatOrvane253"));
    // Dates are counted in days, so 1.0 / 24 / 60 allows one minute of difference.
    EXPECT_NEAR(GetRegFloat(marked, QStringLiteral("FechaLecturaUTC")), NowUtc(), 1.0 / 24 / 60);
    // The practice's own unread message is not marked.
    EXPECT_EQ(GetRegStr(line(QStringLiteral("67000002")), QStringLiteral("Estado")), QStringLiteral("35000002"));

    // Read again: nothing more is posted (support's rewrite without the
    // read mark's line code stays as it is).
    post(QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:hola|Saliente:Si|Estado:35000009|Fecha:46000.5|"));
    client.ReadConversation();
    EXPECT_EQ(GetRegStr(line(QStringLiteral("67000001")), QStringLiteral("LineCode")), QString());
    // Reading takes in the current state, so nothing counts as changed until the next post.
    EXPECT_FALSE(client.Changed());
    post(QStringLiteral("67000004"), QStringLiteral("|Ref:13000001|Texto:nuevo|Saliente:Si|Estado:35000002|Fecha:46001|"));
    EXPECT_TRUE(client.Changed());
}

TEST_F(SupportChatTest, SendsTrimmedTextsWithTheirSubjectAndRefusesBlankOnes)
{
    SupportChatClient client(endpoint());
    // Spaces, tabs and line ends all count as blank, alone or mixed. The client must throw before
    // anything is stored, which the empty id list after the loop confirms.
    for (const char* blank : {"", "   ", "\r\n \n\r\n  ", "\n\t\n"}) {
        SCOPED_TRACE(blank);
        try {
            client.Send(QString::fromUtf8(blank));
            ADD_FAILURE() << "a blank text was sent";
        } catch (const TxDataError& e) {
            EXPECT_STREQ(e.what(), "Invalid Text");
        }
    }
    EXPECT_TRUE(chatIds().isEmpty());

    // Blank lines and spaces around the text go, while the line break inside it stays. The bar
    // must survive too, although records use it to separate their fields.
    const QString id = client.Send(QStringLiteral("\r\n  \nhola | soporte\r\nsegunda línea \n\n"));
    EXPECT_TRUE(id.startsWith(QStringLiteral("67")));
    const QString reg = line(id);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Texto")), QStringLiteral("hola | soporte\r\nsegunda línea"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Ref")), QStringLiteral("13000001"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Estado")), QStringLiteral("35000002"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("LineCode")), QStringLiteral("Orvane8.DlfChatOrvane323"));
    EXPECT_NEAR(GetRegFloat(reg, QStringLiteral("Fecha")), NowUtc(), 1.0 / 24 / 60);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Asunto")), QStringLiteral("<< hola | soporte\r\nsegunda línea"));

    // The subject keeps the first 50 characters of the text after "<< ", so 80 letters give a
    // subject of 53 characters.
    const QString longText = QString(80, u'x');
    const QString id2 = client.Send(longText);
    EXPECT_EQ(GetRegStr(line(id2), QStringLiteral("Asunto")), QStringLiteral("<< ") + QString(50, u'x'));
    EXPECT_EQ(client.ReadConversation().size(), 2);
}

TEST_F(SupportChatTest, CaptureIsUploadedFromMemoryAsJpeg)
{
    QImage picture(64, 48, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPG"));

    SupportChatClient client(endpoint());
    const QString id = client.SendCapture(jpeg);
    // The message holds only this marker as its text; the picture is stored as a file of its own,
    // named after the message's id.
    EXPECT_EQ(GetRegStr(line(id), QStringLiteral("Texto")), QStringLiteral("[CAPTURA]"));
    QString stored;
    // Searches all subfolders, so the test does not depend on where under its folder the server
    // puts the file.
    QDirIterator it(dir.path(), {id + QStringLiteral("_Captura.JPG")}, QDir::Files, QDirIterator::Subdirectories);
    if (it.hasNext())
        stored = it.next();
    ASSERT_FALSE(stored.isEmpty());
    QImage back;
    EXPECT_TRUE(back.load(stored, "JPEG"));
    // JPEG loses detail, so the size is compared and not the pixels.
    EXPECT_EQ(back.size(), picture.size());
}

TEST_F(SupportChatTest, WrongLoginsAreRefused)
{
    struct Case
    {
        const char* name;
        ChatEndpoint endpoint;
        const char* error;
    };
    // In the first case name and secret belong together and only the customer code is another's,
    // so the refusal shows at GetLine. The other two cases end with the error for no connection.
    for (const Case& c : {Case{"other practice's code", endpoint(QStringLiteral("A"), SecretA, QStringLiteral("C-2")),
                               "Error: Dcs57 - GetLine Not Ok"},
                          Case{"wrong secret", endpoint(QStringLiteral("A"), SecretB), "Error: Dcs186 - No Conect to ChatServer"},
                          Case{"no host", [&] { auto e = endpoint(); e.host.clear(); return e; }(),
                               "Error: Dcs186 - No Conect to ChatServer"}}) {
        SCOPED_TRACE(c.name);
        SupportChatClient client(c.endpoint);
        try {
            client.ReadConversation();
            ADD_FAILURE() << "connected";
        } catch (const TxDataError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_FALSE(client.Connected());
    }
}

TEST_F(SupportChatTest, WorkerAnswersTheUnreadCountWithoutWaitingAndRaisesWhileDown)
{
    post(QStringLiteral("67000001"), QStringLiteral("|Ref:13000001|Texto:a|Saliente:Si|Estado:35000002|Fecha:46000|"));
    post(QStringLiteral("67000002"), QStringLiteral("|Ref:13000001|Texto:b|Saliente:Si|Estado:35000002|Fecha:46001|"));
    post(QStringLiteral("67000003"), QStringLiteral("|Ref:13000001|Texto:c|Estado:35000002|Fecha:46002|"));
    const ChatEndpoint e = endpoint();
    SupportChatWorker worker([e] { return e; });
    // A call answers with the result of the last finished fetch and starts the next one; Drain
    // waits for that fetch. A change on the server therefore shows one call and one Drain later.
    EXPECT_EQ(worker.UnreadCount(), 0); // nothing fetched yet
    worker.Drain();
    // Two, because the third message is the practice's own and does not count as unread.
    EXPECT_EQ(worker.UnreadCount(), 2);
    // Lets the fetch started by the call above finish while the server is still up.
    worker.Drain();

    // The worker's endpoint was copied with this port, so the server has to come back on the same
    // one.
    const quint16 was = port;
    server->stop();
    support.reset();
    worker.UnreadCount(); // the last count, and a fetch that fails
    worker.Drain();
    EXPECT_THROW(worker.UnreadCount(), TxDataError);
    worker.Drain();
    EXPECT_THROW(worker.UnreadCount(), TxDataError);
    worker.Drain();

    startServer(was);
    EXPECT_THROW(worker.UnreadCount(), TxDataError); // the failure last fetched, and a new fetch
    worker.Drain();
    EXPECT_EQ(worker.UnreadCount(), 2);
}

TEST(SupportChatText, DayHeadersFollowTheLocalDay)
{
    // The difference between local time and UTC in days. Subtracting it in `at` makes the expected
    // times hold in any time zone: at UTC+1, local 46000.5 is stored as about 46000.458.
    const double offset = UtcToLocal(46000) - 46000;
    auto at = [&](double local) {
        ChatMsg m;
        m.Fecha = local - offset;
        return m;
    };
    const double day = 46000;
    // 46000.999 and 46001.001 are only about three minutes apart but lie on two days, so the
    // second starts a header. The empty day before 46003.2 adds none of its own.
    const QList<ChatMsg> chat{at(day + 0.30), at(day + 0.999), at(day + 1.001), at(day + 1.5), at(day + 3.2)};
    EXPECT_EQ(DayHeaderStarts(chat), (QList<bool>{true, false, true, false, true}));

    ChatMsg mine = at(day + 0.5);
    mine.Estado = EstadoSinLeer;
    mine.Texto = QStringLiteral("hola");
    EXPECT_EQ(BubbleText(mine), QStringLiteral("12:00:00 Sin Leer\nhola"));
    mine.Estado = EstadoLeido;
    // An empty text still gives a second line, holding one space, and a read message loses its
    // "Sin Leer".
    mine.Texto.clear();
    EXPECT_EQ(BubbleText(mine), QStringLiteral("12:00:00\n "));
    ChatMsg theirs = at(day + 0.25);
    // An unread message from support shows no "Sin Leer"; that note is for the practice's own
    // messages. A quarter of a day is 06:00:00.
    theirs.Saliente = true;
    theirs.Estado = EstadoSinLeer;
    theirs.Texto = QStringLiteral("x");
    EXPECT_EQ(BubbleText(theirs), QStringLiteral("06:00:00\nx"));
}

} // namespace
