/*
 * Converts the SMTP options between their three forms, the stored settings, the marks of the menu
 * and the options of the mail client, and builds the texts that go with them. Settings become
 * marks, and marks go back to settings, into captions or into a TLS mode. MarcasEfectivas joins
 * the menu's marks with the TLS tick, and OpcionesCliente takes marks together with the e-mail
 * settings. Nothing is remembered between calls, so their order does not matter.
 */
#include "shell/SmtpOptionsRules.h"

#include <QRegularExpression>

#include <algorithm>

namespace smtpopt {

Marcas MarcasDesdeAjustes(const settings::TSmtpOpciones& o, bool tlsOn)
{
    Marcas m;
    // MnuUseTLSAutomatic and MnuUseTLSNone are not read here: settings with no mode key set give
    // 0, and Explicit and Implicit both set give 2.
    if (tlsOn) {
        m.useTLS = 0;
        if (o.MnuUseTLSExplicit)
            m.useTLS = 1;
        if (o.MnuUseTLSImplicit)
            m.useTLS = 2;
    } else {
        m.useTLS = 3;
    }
    m.ssl2 = o.MnuTlsFlagsUseSSL2;
    m.ssl3 = o.MnuTlsFlagsUseSSL3;
    m.tls = o.MnuTlsFlagsUseTLS;
    m.tls11 = o.MnuTlsFlagsUseTLS11;
    m.tls12 = o.MnuTlsFlagsUseTLS12;
    m.ehlo = o.MnuUseEHLOYes;
    m.sasl = o.MnuUseSaslYes;
    m.saslOnly = o.MnuUseSaslOnlyYes;
    return m;
}

settings::TSmtpOpciones AjustesDesdeMarcas(const Marcas& m)
{
    settings::TSmtpOpciones o;
    // One number feeds four keys, so exactly one of them is true while useTLS lies in 0 to 3.
    o.MnuUseTLSAutomatic = m.useTLS == 0;
    o.MnuUseTLSExplicit = m.useTLS == 1;
    o.MnuUseTLSImplicit = m.useTLS == 2;
    o.MnuUseTLSNone = m.useTLS == 3;
    o.MnuTlsFlagsUseSSL2 = m.ssl2;
    o.MnuTlsFlagsUseSSL3 = m.ssl3;
    o.MnuTlsFlagsUseTLS = m.tls;
    o.MnuTlsFlagsUseTLS11 = m.tls11;
    o.MnuTlsFlagsUseTLS12 = m.tls12;
    o.MnuUseEHLOYes = m.ehlo;
    o.MnuUseSaslYes = m.sasl;
    o.MnuUseSaslOnlyYes = m.saslOnly;
    return o;
}

QString CaptionDeEntrada(const QString& caption, const QStringList& marcadas)
{
    // A caption without a colon is kept whole. One that already shows its marks, such as "UseTLS:
    // EXPLICIT", is cut back to "UseTLS", so rebuilding it does not make it grow.
    QString head = caption.section(u':', 0, 0);
    head.remove(u'&');
    QStringList parts;
    static const QRegularExpression use(QStringLiteral("use "), QRegularExpression::CaseInsensitiveOption);
    for (QString s : marcadas) {
        s.remove(u'&');
        // The "&" goes first, so that one inside the word, as in "U&se SSL2", does not hide it
        // from the pattern.
        s.remove(use);
        parts << s;
    }
    // SSL3 and TLS 1.2 marked give "Tls Flags: SSL3+TLS 1.2"; with no marks the text ends after
    // the colon and space.
    return head + QStringLiteral(": ") + parts.join(u'+').toUpper();
}

QStringList CaptionsDelMenu(const Marcas& m)
{
    static const char* const kModes[] = {"Automatic", "Explicit", "Implicit", "None"};
    QStringList flags;
    if (m.ssl2) flags << QStringLiteral("Use SSL2");
    if (m.ssl3) flags << QStringLiteral("Use SSL3");
    if (m.tls) flags << QStringLiteral("Use TLS");
    if (m.tls11) flags << QStringLiteral("Use TLS 1.1");
    if (m.tls12) flags << QStringLiteral("Use TLS 1.2");
    const auto yesNo = [](bool b) { return QStringList{b ? QStringLiteral("Yes") : QStringLiteral("No")}; };
    // The order of kModes must follow the numbers of useTLS; the clamp keeps the index inside the
    // array.
    return {CaptionDeEntrada(QStringLiteral("UseTLS"), {QString::fromLatin1(kModes[std::clamp(m.useTLS, 0, 3)])}),
            CaptionDeEntrada(QStringLiteral("Tls Flags"), flags),
            CaptionDeEntrada(QStringLiteral("Use EHLO"), yesNo(m.ehlo)),
            CaptionDeEntrada(QStringLiteral("Use Sasl"), yesNo(m.sasl)),
            CaptionDeEntrada(QStringLiteral("Use Sasl Only"), yesNo(m.saslOnly))};
}

mail::TlsMode ModoTls(const Marcas& m)
{
    switch (m.useTLS) {
    case 0: return mail::TlsMode::Automatic;
    case 1: return mail::TlsMode::Explicit;
    case 2: return mail::TlsMode::Implicit;
    default: return mail::TlsMode::None;
    }
}

mail::SmtpOptions OpcionesCliente(const settings::TEmail& email, const Marcas& m, int timeoutMs, bool* portOk)
{
    mail::SmtpOptions o;
    o.host = email.TxtEmailHost.trimmed();
    bool ok = false;
    const int port = email.TxtEmailPort.trimmed().toInt(&ok);
    // "70000" converts to a number but fails the range, so the port becomes 0 and portOk receives
    // false. A caller may pass null for portOk.
    ok = ok && port > 0 && port <= 65535;
    if (portOk)
        *portOk = ok;
    o.port = ok ? port : 0;
    // User and password go on untrimmed, since a space can belong to them; host and port are
    // trimmed.
    o.user = email.TxtEmailUser;
    o.password = email.TxtEmailPassword;
    o.tlsMode = ModoTls(m);
    o.timeoutMs = timeoutMs;
    return o;
}

Marcas MarcasEfectivas(const Marcas& menu, bool tlsTicked)
{
    // Only useTLS can change; the flags, EHLO and SASL pass through. Menu mode 2 becomes 3 without
    // the tick and stays 2 with it.
    Marcas m = menu;
    if (!tlsTicked)
        m.useTLS = 3;
    else if (m.useTLS == 3)
        m.useTLS = 0;
    return m;
}

QString TextoDeFallo(const mail::SmtpResult& r, const std::function<QString(const QString&)>& tra)
{
    QString what;
    switch (r.failure) {
    case mail::SmtpFailure::Connect: what = QStringLiteral("No se pudo conectar con el servidor SMTP."); break;
    case mail::SmtpFailure::Tls:
        what = QStringLiteral("No se pudo establecer una conexión cifrada (TLS) con el servidor SMTP.");
        break;
    case mail::SmtpFailure::Login: what = QStringLiteral("El servidor SMTP rechazó el usuario o la contraseña."); break;
    case mail::SmtpFailure::TimedOut: what = QStringLiteral("El servidor SMTP no respondió a tiempo."); break;
    case mail::SmtpFailure::Cancelled: what = QStringLiteral("Operación cancelada por el usuario."); break;
    default: what = QStringLiteral("El servidor SMTP rechazó la operación."); break;
    }
    // The detail is shown as received, while the fixed texts pass through tra, which must hold a
    // callable function.
    const QString detail = r.serverReply.isEmpty() ? r.error : r.serverReply;
    QString text = tra(QStringLiteral("Error")) + u'\n' + tra(what);
    if (!detail.isEmpty())
        text += u'\n' + tra(QStringLiteral("Respuesta del servidor")) + QStringLiteral(": ") + detail;
    return text;
}

QStringList CamposSmtpQueFaltan(const settings::TEmail& email)
{
    QStringList missing;
    if (email.TxtEmailHost.trimmed().isEmpty())
        missing << QStringLiteral("Host SMTP");
    if (email.TxtEmailPort.trimmed().isEmpty())
        missing << QStringLiteral("Port");
    // The pair is tested untrimmed, and only the missing half is reported: a user alone gives
    // "Password", both empty give nothing.
    const bool user = !email.TxtEmailUser.isEmpty(), password = !email.TxtEmailPassword.isEmpty();
    if (password && !user)
        missing << QStringLiteral("Usuario");
    if (user && !password)
        missing << QStringLiteral("Password");
    if (email.TxtEmailRemitente.trimmed().isEmpty())
        missing << QStringLiteral("Email Remitente");
    return missing;
}

bool AjustesSmtpCompletos(const settings::TEmail& email)
{
    return CamposSmtpQueFaltan(email).isEmpty();
}

} // namespace smtpopt
