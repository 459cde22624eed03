// The SMTP client against a real server on 127.0.0.1: delivery with login,
// attachments read back byte for byte, a refused recipient, a silent server,
// cancellation, and a log that never shows the password.

#include "platform/mail/MimeMessage.h"
#include "platform/mail/SmtpClient.h"

#include "support/MimeReader.h"
#include "support/QStringPrinter.h"
#include "support/SmtpTestServer.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace mail;

namespace {

SmtpOptions Local(int port)
{
    SmtpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = port;
    o.user = QStringLiteral("user");
    o.password = QStringLiteral("secret");
    o.tlsMode = TlsMode::None;
    o.timeoutMs = 5000;
    return o;
}

} // namespace

TEST(SmtpClientTest, DeliversTheMessageWithItsAttachmentsAndLogsNoPassword)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    MimeMessage m;
    m.from = QStringLiteral("Consulta <c@example.com>");
    m.to = {QStringLiteral("p@example.com")};
    m.bcc = {QStringLiteral("copia@example.com")};
    m.subject = QStringLiteral("Informe");
    m.text = QStringLiteral("Adjunto su informe.");
    m.html = EmailHtmlBody(m.text, QString());
    QByteArray first, second;
    for (int i = 0; i < 300000; ++i)
        first += static_cast<char>((i * 31) % 251);
    second = QByteArray("line one\r\n.\r\n.. dots at line start\r\n");
    m.attachments.push_back({QStringLiteral("a.bin"), first, {}});
    m.attachments.push_back({QStringLiteral("b.txt"), second, {}});

    QStringList log;
    qint64 lastSent = 0;
    SmtpHooks hooks;
    hooks.log = [&](const QString& l) { log << l; };
    hooks.progress = [&](qint64 sent, qint64) { lastSent = sent; };
    const QByteArray source = BuildMime(m, NewBoundaryBase());
    const SmtpResult r = SmtpSend(Local(server.port()), EnvelopeAddress(m.from), m.to + m.bcc, source, hooks);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_TRUE(server.waitForMessage(1));
    EXPECT_EQ(server.envelope(1),
              (QStringList{QStringLiteral("c@example.com"), QStringLiteral("p@example.com"), QStringLiteral("copia@example.com")}));
    EXPECT_EQ(server.login(1), QStringLiteral("user"));
    const QByteArray received = server.message(1);
    EXPECT_EQ(FindMimePart(received, "filename=\"a.bin\"").body, first);
    EXPECT_EQ(FindMimePart(received, "filename=\"b.txt\"").body, second);
    EXPECT_FALSE(received.contains("copia@example.com"));
    EXPECT_EQ(lastSent, source.size());

    EXPECT_EQ(log.value(0), QStringLiteral("Open"));
    EXPECT_EQ(log.last(), QStringLiteral("Close"));
    EXPECT_TRUE(log.contains(QStringLiteral("Send: AUTH PLAIN")) || log.contains(QStringLiteral("Send: AUTH LOGIN")))
        << log.join(u'\n').toStdString();
    const QString joined = log.join(u'\n');
    EXPECT_FALSE(joined.contains(QStringLiteral("secret")));
    EXPECT_FALSE(joined.contains(QString::fromLatin1(QByteArray("\0user\0secret", 12).toBase64())));
    EXPECT_FALSE(joined.contains(QString::fromLatin1(QByteArray("secret").toBase64())));
}

TEST(SmtpClientTest, RefusedRecipientAndWrongLoginFail)
{
    SmtpTestServer server({QStringLiteral("--refuse"), QStringLiteral("nadie@example.com")});
    ASSERT_TRUE(server.started());
    SmtpResult r = SmtpSend(Local(server.port()), QStringLiteral("c@example.com"),
                            {QStringLiteral("nadie@example.com")}, "Subject: x\r\n\r\nx\r\n");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("550"))) << r.error.toStdString();

    SmtpOptions wrong = Local(server.port());
    wrong.password = QStringLiteral("wrong-pass");
    r = SmtpTestConnection(wrong);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.contains(QStringLiteral("wrong-pass")));
    EXPECT_TRUE(SmtpTestConnection(Local(server.port())).ok);
    EXPECT_EQ(server.messageCount(), 0);
}

TEST(SmtpClientTest, SilentServerTimesOutAndCancelStops)
{
    SmtpTestServer server({QStringLiteral("--silent")});
    ASSERT_TRUE(server.started());
    SmtpOptions o = Local(server.port());
    o.timeoutMs = 1000;
    QElapsedTimer clock;
    clock.start();
    SmtpResult r = SmtpTestConnection(o);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.timedOut) << r.error.toStdString();
    EXPECT_LT(clock.elapsed(), 30000);

    o.timeoutMs = 120000;
    SmtpHooks hooks;
    int asked = 0;
    hooks.cancelled = [&] { return ++asked >= 2; };
    clock.restart();
    r = SmtpSend(o, QStringLiteral("c@example.com"), {QStringLiteral("p@example.com")}, "x\r\n", hooks);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.error, QStringLiteral("Cancelado por el usuario")) << "the sender's message shows it as it stands";
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(SmtpClientTest, TlsIsRequiredUnlessNoneAndBadSettingsFailPlainly)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    // The server offers no STARTTLS: explicit and automatic modes refuse to
    // go on in the clear.
    for (TlsMode mode : {TlsMode::Explicit, TlsMode::Automatic}) {
        SmtpOptions o = Local(server.port());
        o.tlsMode = mode;
        EXPECT_FALSE(SmtpTestConnection(o).ok);
    }
    SmtpOptions o = Local(server.port());
    o.port = 0;
    EXPECT_FALSE(SmtpTestConnection(o).ok);
    o = Local(server.port());
    o.host.clear();
    EXPECT_FALSE(SmtpTestConnection(o).ok);
}

TEST(SmtpClientTest, LoginLinesKeepOnlyTheCommandWord)
{
    EXPECT_EQ(SmtpLogLineForCommand(QStringLiteral("AUTH PLAIN AHVzZXIAc2VjcmV0"), true), QStringLiteral("AUTH PLAIN"));
    EXPECT_EQ(SmtpLogLineForCommand(QStringLiteral("dXNlcg=="), true), QString());
    EXPECT_EQ(SmtpLogLineForCommand(QStringLiteral("MAIL FROM:<a@b>"), false), QStringLiteral("MAIL FROM:<a@b>"));
}
