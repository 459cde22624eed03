#pragma once
// A real SMTP server on 127.0.0.1 for the tests (python3-aiosmtpd), started
// as a child process: messages land in a temporary folder as N.eml with the
// envelope in N.env. Logins are accepted for "user" / "secret".

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace settings {
struct TEmail;
}

// The e-mail settings pointed at a test server: 127.0.0.1 and `port`, the
// server's login, the sender given, plain SMTP (no TLS).
void UseTestSmtpServer(settings::TEmail& e, int port,
                       const QString& sender = QStringLiteral("consulta@example.com"));

class SmtpTestServer
{
public:
    // extraArgs: "--silent", "--no-auth" (no login offered), or "--refuse"
    // and an address.
    explicit SmtpTestServer(const QStringList& extraArgs = {});
    ~SmtpTestServer();

    bool started() const { return m_port > 0; }
    int port() const { return m_port; }
    // Waits up to timeoutMs for message number n (1-based).
    bool waitForMessage(int n, int timeoutMs = 30000) const;
    QByteArray message(int n) const;
    // The envelope: sender, then the recipients.
    QStringList envelope(int n) const;
    QString login(int n) const;
    int messageCount() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
