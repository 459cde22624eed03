#include "platform/mail/SmtpClient.h"

#include <curl/curl.h>

#include <QUrl>

#include <cstring>
#include <mutex>

namespace mail {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer
{
    const SmtpHooks* hooks = nullptr;
    const QByteArray* message = nullptr;
    qint64 offset = 0;
    bool cancelled = false;
    bool inLogin = false;
    QString lastReply;
    QByteArray pending; // reply text not yet ended by a line break
};

size_t ReadMessage(char* buffer, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const qint64 left = t->message->size() - t->offset;
    const qint64 n = std::min<qint64>(left, static_cast<qint64>(size * count));
    if (n > 0) {
        std::memcpy(buffer, t->message->constData() + t->offset, static_cast<size_t>(n));
        t->offset += n;
    }
    return static_cast<size_t>(n);
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->hooks->progress && ultotal > 0)
        t->hooks->progress(ulnow, ultotal);
    if (t->hooks->cancelled && t->hooks->cancelled()) {
        t->cancelled = true;
        return 1;
    }
    return 0;
}

void LogLine(Transfer* t, const QString& line)
{
    if (t->hooks->log)
        t->hooks->log(line);
}

int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    if (type == CURLINFO_HEADER_OUT) {
        QString command = QString::fromLatin1(data, static_cast<qsizetype>(size)).trimmed();
        if (command.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive))
            t->inLogin = true;
        const QString line = SmtpLogLineForCommand(command, t->inLogin);
        if (!line.isEmpty())
            LogLine(t, QStringLiteral("Send: ") + line);
    } else if (type == CURLINFO_HEADER_IN) {
        const QString reply = QString::fromLatin1(data, static_cast<qsizetype>(size)).trimmed();
        if (t->inLogin && (reply.startsWith(u'2') || reply.startsWith(u'5') || reply.startsWith(u'4')))
            t->inLogin = false;
        // During the login the server's challenges may echo what was sent.
        LogLine(t, QStringLiteral("Receive: ") + (reply.startsWith(QLatin1String("334")) ? QStringLiteral("334") : reply));
        t->lastReply = reply;
    }
    return 0;
}

SmtpFailure FailureOf(CURLcode code, bool cancelled)
{
    if (cancelled)
        return SmtpFailure::Cancelled;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_WEIRD_SERVER_REPLY:
        return SmtpFailure::Connect;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return SmtpFailure::Tls;
    case CURLE_LOGIN_DENIED:
        return SmtpFailure::Login;
    case CURLE_OPERATION_TIMEDOUT:
        return SmtpFailure::TimedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return SmtpFailure::Other;
    default:
        return code == CURLE_OK ? SmtpFailure::None : SmtpFailure::Refused;
    }
}

QString Scrub(QString text, const QString& password)
{
    if (password.isEmpty())
        return text;
    text.replace(password, QStringLiteral("***"));
    return text;
}

SmtpResult Run(const SmtpOptions& o, const QString* from, const QStringList* recipients, const QByteArray* message,
               const SmtpHooks& hooks)
{
    GlobalInit();
    SmtpResult result;
    if (o.host.trimmed().isEmpty() || o.port <= 0 || o.port > 65535) {
        result.error = o.host.trimmed().isEmpty() ? QStringLiteral("No SMTP server given")
                                                   : QStringLiteral("Invalid SMTP port: %1").arg(o.port);
        return result;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = QStringLiteral("Cannot start the SMTP client");
        return result;
    }
    const bool implicit = o.tlsMode == TlsMode::Implicit || (o.tlsMode == TlsMode::Automatic && o.port == 465);
    QUrl url;
    url.setScheme(implicit ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(o.host.trimmed());
    url.setPort(o.port);
    const QByteArray urlText = url.toEncoded();
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer t;
    t.hooks = &hooks;
    t.message = message;
    const QByteArray user = o.user.toUtf8();
    const QByteArray password = o.password.toUtf8();
    const QByteArray caFile = o.caFile.toLocal8Bit();
    const long seconds = std::max(1L, static_cast<long>((o.timeoutMs + 999) / 1000));

    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     o.tlsMode == TlsMode::None ? static_cast<long>(CURLUSESSL_NONE) : static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(o.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, seconds);
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);

    curl_slist* rcpt = nullptr;
    QByteArray fromAddress;
    if (message) {
        fromAddress = "<" + from->toUtf8() + ">";
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, fromAddress.constData());
        for (const QString& r : *recipients)
            rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadMessage);
        curl_easy_setopt(curl, CURLOPT_READDATA, &t);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message->size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }

    if (hooks.log)
        hooks.log(QStringLiteral("Open"));
    const CURLcode code = curl_easy_perform(curl);
    if (hooks.log)
        hooks.log(QStringLiteral("Close"));
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (code == CURLE_OK) {
        result.ok = true;
        return result;
    }
    result.cancelled = t.cancelled;
    result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    result.failure = FailureOf(code, t.cancelled);
    if (!t.lastReply.startsWith(QLatin1String("334")))
        result.serverReply = Scrub(t.lastReply, o.password);
    if (t.cancelled) {
        result.error = QStringLiteral("Cancelado por el usuario");
        return result;
    }
    QString text = QString::fromUtf8(errorBuffer).trimmed();
    if (text.isEmpty())
        text = QString::fromUtf8(curl_easy_strerror(code));
    if (!t.lastReply.isEmpty() && !t.lastReply.startsWith(QLatin1String("334")) && !text.contains(t.lastReply))
        text += QStringLiteral(" (") + t.lastReply + u')';
    result.error = Scrub(text, o.password);
    return result;
}

} // namespace

QString SmtpLogLineForCommand(const QString& command, bool inLogin)
{
    if (!inLogin)
        return command;
    if (command.startsWith(QLatin1String("AUTH "), Qt::CaseInsensitive)) {
        const QStringList words = command.split(u' ', Qt::SkipEmptyParts);
        return words.size() >= 2 ? words[0] + u' ' + words[1] : words.value(0);
    }
    return QString();
}

SmtpResult SmtpSend(const SmtpOptions& options, const QString& envelopeFrom, const QStringList& recipients,
                    const QByteArray& message, const SmtpHooks& hooks)
{
    if (recipients.isEmpty()) {
        SmtpResult r;
        r.error = QStringLiteral("No recipient given");
        return r;
    }
    return Run(options, &envelopeFrom, &recipients, &message, hooks);
}

SmtpResult SmtpTestConnection(const SmtpOptions& options, const SmtpHooks& hooks)
{
    return Run(options, nullptr, nullptr, nullptr, hooks);
}

} // namespace mail
