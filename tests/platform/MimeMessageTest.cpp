// The MIME form of an e-mail as a pure function: the exact skeleton of a
// plain message, the nesting with a logo and attachments, the escaping of
// the HTML part and of header values.

#include "platform/mail/MimeMessage.h"

#include "support/MimeReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

using namespace mail;

namespace {

MimeMessage Basic()
{
    MimeMessage m;
    m.from = QStringLiteral("Consulta <c@example.com>");
    m.to = {QStringLiteral("p@example.com")};
    m.subject = QStringLiteral("Cita");
    m.text = QStringLiteral("Hola\nmundo <b>&");
    m.html = EmailHtmlBody(m.text, QString());
    return m;
}

} // namespace

TEST(MimeMessageTest, PlainMessageHasTheExactSkeleton)
{
    const MimeMessage m = Basic();
    EXPECT_EQ(m.html, QStringLiteral("<html><body><div>Hola<br>mundo &lt;b&gt;&amp;</div></body></html>"));
    const QByteArray text = QByteArray("Hola\r\nmundo <b>&").toBase64();
    const QByteArray html = m.html.toLatin1().toBase64();
    ASSERT_EQ(html.size(), 88); // two Base64 lines: 76 + 12
    const QByteArray expected = "From: \"Consulta\" <c@example.com>\r\n"
                                "To: <p@example.com>\r\n"
                                "Subject: Cita\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: multipart/alternative; boundary=\"B_alt\"\r\n"
                                "\r\n"
                                "--B_alt\r\n"
                                "Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"
                                "Content-Transfer-Encoding: base64\r\n"
                                "\r\n"
                                + text + "\r\n"
                                "--B_alt\r\n"
                                "Content-Type: text/html; charset=\"iso-8859-1\"\r\n"
                                "Content-Transfer-Encoding: base64\r\n"
                                "\r\n"
                                + html.left(76) + "\r\n" + html.mid(76) + "\r\n"
                                "--B_alt--\r\n";
    EXPECT_EQ(BuildMime(m, "B").toStdString(), expected.toStdString());
}

TEST(MimeMessageTest, LogoAndTwoAttachmentsNestMixedRelatedAlternative)
{
    MimeMessage m = Basic();
    m.html = EmailHtmlBody(m.text, QStringLiteral("logo@q11"));
    EXPECT_TRUE(m.html.endsWith(QStringLiteral(
        "</div><div><table><tr><td><img src=\"cid:logo@q11\"></td></tr></table></div></body></html>")));
    QByteArray binary;
    for (int i = 0; i < 1000; ++i)
        binary += static_cast<char>(i * 7);
    m.images.push_back({QStringLiteral("logo@q11"), QStringLiteral("LogoEmail.JPG"), QByteArray("\xFF\xD8jpeg", 6), {}});
    m.attachments.push_back({QStringLiteral("informe.pdf"), QByteArray("%PDF-1.4 =3D\"x\""), {}});
    m.attachments.push_back({QStringLiteral("datos.bin"), binary, {}});
    const QByteArray mime = BuildMime(m, "B");

    const qsizetype mixed = mime.indexOf("multipart/mixed; boundary=\"B_mix\"");
    const qsizetype related = mime.indexOf("multipart/related; type=\"multipart/alternative\"; boundary=\"B_rel\"");
    const qsizetype alternative = mime.indexOf("multipart/alternative; boundary=\"B_alt\"");
    ASSERT_GE(mixed, 0);
    EXPECT_GT(related, mixed);
    EXPECT_GT(alternative, related);

    const QList<MimePartRead> parts = ReadMimeParts(mime);
    ASSERT_EQ(parts.size(), 5);
    EXPECT_TRUE(parts[0].header("Content-Type").startsWith("text/plain"));
    EXPECT_TRUE(parts[1].header("Content-Type").startsWith("text/html"));
    EXPECT_EQ(parts[2].header("Content-ID"), "<logo@q11>");
    EXPECT_EQ(parts[2].header("Content-Type"), "image/jpeg; name=\"LogoEmail.JPG\"");
    EXPECT_EQ(parts[3].header("Content-Disposition"), "attachment; filename=\"informe.pdf\"");
    // The bytes survive as they are: no "=3D" rewriting is needed or done.
    EXPECT_EQ(parts[3].body, QByteArray("%PDF-1.4 =3D\"x\""));
    EXPECT_EQ(parts[4].body, binary);
    // Base64 lines never pass 76 characters.
    for (const QByteArray& line : mime.split('\n')) {
        if (!line.contains(' ')) {
            EXPECT_LE(line.size(), 77);
        }
    }
}

TEST(MimeMessageTest, HeaderValuesAreEncodedAndCannotAddHeaders)
{
    MimeMessage m = Basic();
    m.subject = QStringLiteral("Cita\r\nBcc: intruso@example.com");
    m.from = QStringLiteral("Clínica Núñez <c@example.com>");
    m.text = QStringLiteral("Año");
    m.bcc = {QStringLiteral("oculto@example.com")};
    const QByteArray mime = BuildMime(m, "B");
    EXPECT_TRUE(mime.contains("Subject: Cita  Bcc: intruso@example.com\r\n"));
    EXPECT_FALSE(mime.contains("\nBcc:"));
    EXPECT_FALSE(mime.contains("oculto"));
    EXPECT_TRUE(mime.contains("From: =?iso-8859-1?B?" + QStringLiteral("Clínica Núñez").toLatin1().toBase64() + "?="));
    // Text that does not fit iso-8859-1 is sent as UTF-8 instead of losing characters.
    m.text = QStringLiteral("Peso → 70 kg");
    const MimePartRead text = ReadMimeParts(BuildMime(m, "B")).value(0);
    EXPECT_TRUE(text.header("Content-Type").contains("utf-8"));
    EXPECT_EQ(QString::fromUtf8(text.body), m.text);
}

// The subject as Python's e-mail parser reads it back.
QString SubjectReadByPython(const QByteArray& mime)
{
    QProcess python;
    python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, email\nfrom email import policy\n"
                                 "m = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)\n"
                                 "sys.stdout.buffer.write(str(m['subject']).encode('utf-8'))")});
    python.write(mime);
    python.closeWriteChannel();
    python.waitForFinished(30000);
    return QString::fromUtf8(python.readAllStandardOutput());
}

TEST(MimeMessageTest, LongSubjectsAreFoldedAndReadBackWhole)
{
    QString words;
    while (words.size() < 1200)
        words += QStringLiteral("revisión ").left(words.size() % 2 ? 9 : 0) + QStringLiteral("control mensual ");
    const QString subjects[] = {
        QString(words).replace(QStringLiteral("ó"), QStringLiteral("o")).left(1200), // plain words
        QString(1200, u'x'),                                                          // one plain word
        words.left(1200),                                                             // iso-8859-1
        QStringLiteral("Łódź-hasło ").repeated(110).left(1200),                       // utf-8
    };
    for (const QString& subject : subjects) {
        MimeMessage m = Basic();
        m.subject = subject;
        const QByteArray mime = BuildMime(m, "B");
        const QByteArray head = mime.left(mime.indexOf("\r\n\r\n"));
        for (const QByteArray& line : head.split('\n'))
            EXPECT_LE(line.size(), 77) << line.toStdString(); // 76 and the CR
        EXPECT_EQ(SubjectReadByPython(mime), subject);
    }
    // A short subject stays as it was.
    MimeMessage m = Basic();
    EXPECT_TRUE(BuildMime(m, "B").contains("\r\nSubject: Cita\r\n"));
}

TEST(MimeMessageTest, AddressHelpers)
{
    EXPECT_EQ(EnvelopeAddress(QStringLiteral("Ana Pérez <ana@example.com>")), QStringLiteral("ana@example.com"));
    EXPECT_EQ(EnvelopeAddress(QStringLiteral(" ana@example.com ")), QStringLiteral("ana@example.com"));
    EXPECT_EQ(SplitAddresses(QStringLiteral("a@x.es; \"Pérez, Ana\" <b@x.es>,,c@x.es")),
              (QStringList{QStringLiteral("a@x.es"), QStringLiteral("\"Pérez, Ana\" <b@x.es>"), QStringLiteral("c@x.es")}));
    EXPECT_EQ(MimeTypeFor(QStringLiteral("x.PDF")), QByteArray("application/pdf"));
    EXPECT_EQ(MimeTypeFor(QStringLiteral("x.unknown")), QByteArray("application/octet-stream"));
}
