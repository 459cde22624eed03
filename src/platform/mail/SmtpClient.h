#pragma once
// An SMTP client over libcurl: one blocking call connects, secures, logs in
// and hands one message to the server, or only tests the connection.
//
// Security: the connection mode picks how TLS starts; whenever TLS is used
// the server's certificate and name are verified and nothing older than
// TLS 1.2 is accepted. Plain connections are used only in the mode None.
// The password goes only to the server: it never appears in a log line or
// an error text.
//
// The call runs on the caller's thread. The hooks run on it too, during the
// call: cancelled() is asked at least once a second (and on every progress
// step), and a true answer ends the call with a cancelled result.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace mail {

enum class TlsMode
{
    None,      // plain text only
    Automatic, // implicit TLS on port 465, else STARTTLS required
    Explicit,  // STARTTLS required
    Implicit,  // TLS from the first byte (smtps)
};

struct SmtpOptions
{
    QString host;
    int port = 25;
    QString user;
    QString password;
    TlsMode tlsMode = TlsMode::Automatic;
    int timeoutMs = 30000;   // connecting, and each wait for a reply or for the peer to take data
    QString caFile;          // extra trusted certificates (PEM); empty: the system's
};

struct SmtpHooks
{
    std::function<bool()> cancelled;
    // One line of the exchange: "Send: ...", "Receive: ...", "Open", "Close".
    std::function<void(const QString& line)> log;
    // Bytes of the message handed over so far, of the total.
    std::function<void(qint64 sent, qint64 total)> progress;
};

// Where a failed call stopped, for a message in the user's language.
enum class SmtpFailure
{
    None,
    Connect, // the server could not be reached
    Tls,     // TLS could not be set up (no STARTTLS, a refused handshake or certificate)
    Login,   // the user name or password was refused
    Refused, // the server refused a command (sender, recipient, message)
    TimedOut,
    Cancelled,
    Other,
};

struct SmtpResult
{
    bool ok = false;
    bool cancelled = false;
    bool timedOut = false;
    SmtpFailure failure = SmtpFailure::None;
    QString error;       // empty when ok
    QString serverReply; // the server's last reply line before the failure, when there was one
};

// Sends the message source (CR LF lines) from the envelope sender to every
// recipient. A recipient the server refuses fails the whole send.
SmtpResult SmtpSend(const SmtpOptions& options, const QString& envelopeFrom, const QStringList& recipients,
                    const QByteArray& message, const SmtpHooks& hooks = {});

// Connects, secures and logs in as a send would, then says NOOP and quits.
SmtpResult SmtpTestConnection(const SmtpOptions& options, const SmtpHooks& hooks = {});

// The log line for one line the client sent: the login exchange's lines keep
// only their command word ("AUTH PLAIN"); credentials sent on their own
// lines give an empty result (the line is not logged).
QString SmtpLogLineForCommand(const QString& command, bool inLogin);

} // namespace mail
