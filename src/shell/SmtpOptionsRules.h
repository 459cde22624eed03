#pragma once
// The SMTP option menu's rules without the menu: the marks shown from the
// settings, the settings stored from the marks, the top entries' captions,
// the live client options they give (the settings dialog's `SmtpPrueba`),
// and the completeness check of the e-mail settings.

#include "platform/mail/SmtpClient.h"
#include "shell/SettingsModel.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace smtpopt {

// The marks of the menu's entries, by entry.
struct Marcas
{
    // Radio group "UseTLS": 0 Automatic, 1 Explicit, 2 Implicit, 3 None.
    int useTLS = 0;
    bool ssl2 = false, ssl3 = false, tls = true, tls11 = false, tls12 = false;
    bool ehlo = true, sasl = false, saslOnly = false;
    bool operator==(const Marcas&) const = default;
};

// PumEmailConfigPopup: with TLS on, Automatic, then Explicit, then Implicit
// as their keys say (a later one replaces an earlier one); with TLS off, None.
Marcas MarcasDesdeAjustes(const settings::TSmtpOpciones& o, bool tlsOn);
// PumEmailConfigClick: the twelve keys from the marks.
settings::TSmtpOpciones AjustesDesdeMarcas(const Marcas& m);
// BtnChkTLS after a click: on unless None is marked.
inline bool TlsActivo(const Marcas& m) { return m.useTLS != 3; }

// A top entry's caption: its caption up to the first ":" without "&", ": ",
// then the checked sub-entries' captions without "&" and every "use " (any
// case), joined by "+", in upper case.
QString CaptionDeEntrada(const QString& caption, const QStringList& marcadas);
// The five captions of the menu for the marks.
QStringList CaptionsDelMenu(const Marcas& m);

// The live options of the clients (`SmtpPrueba`): the TLS mode of the marks.
// The flags cannot lower the protocol below TLS 1.2, and SSL 2 and 3 are
// never offered; EHLO and SASL are what the client always does.
mail::TlsMode ModoTls(const Marcas& m);

// The client options from the e-mail settings as typed (port as a number:
// "E" text when not a number is reported through ok=false).
mail::SmtpOptions OpcionesCliente(const settings::TEmail& email, const Marcas& m, int timeoutMs, bool* portOk);

// The marks a connection uses: "Requiere TLS" as ticked now governs
// whether TLS is used at all (off: no TLS and no STARTTLS, whatever the menu
// last held); ticked, the menu's mode, automatic when the menu said none.
Marcas MarcasEfectivas(const Marcas& menu, bool tlsTicked);

// A failed connection in the user's language: "Error", a line break, what
// failed, and the server's own reply (or the client's text when the server
// said nothing) on the next line.
QString TextoDeFallo(const mail::SmtpResult& r, const std::function<QString(const QString&)>& tra);

// The settings a message cannot be sent without, by the labels of the
// settings dialog ("Host SMTP", "Port", "Usuario", "Password", "Email
// Remitente"), untranslated: host, port and sender always; user and password
// together or neither (a server that asks for no login is used without one).
QStringList CamposSmtpQueFaltan(const settings::TEmail& email);
// VerificaSMTP's test: nothing missing.
bool AjustesSmtpCompletos(const settings::TEmail& email);

} // namespace smtpopt
