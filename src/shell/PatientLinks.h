#pragma once
// The links to the practice's web portal (a patient's own area and the web
// agenda) and the decision of the WhatsApp opener. The links are built only
// over the portal host that the installation's settings give (or the
// loopback address when the local servers are on); the token is the link
// coder's output, letters and digits only. The portal decodes it; the token
// is not signed, so the portal must not trust it beyond what it checks.

#include <QString>
#include <QStringList>

// A host name or address as the settings give it: letters, digits, '.' and
// '-' only (no scheme, user, port or path can slip in). Empty otherwise.
QString PortalHost(const QString& settingHost, bool localServers);

// The patient web-area link. Raises AppError "E587ufm: ..." for a password
// of fewer than 6 characters and for a missing host.
QString PatientWebAreaLink(const QString& host, const QString& account, const QString& patientId,
                           const QString& password, bool includePasswordCheck);
// The web-agenda link; the user's id goes in only with privilege "W" and an id above 0.
QString WebAgendaLink(const QString& host, const QString& account, bool privilegeW, int userId);

class ShellContext;

// `ObtenerLinkAOrvaneWebDelPaciente`: the web-area link of the patient `sId`
// over the installation's portal host and account number. The password is
// the record's stored web password, or the id's default one; one of fewer
// than 6 characters beeps, shows "E587ufm..." and aborts (AbortError).
// Raises AppError when no portal host is set.
// `password`, when given, is the one the card will carry (a card being edited
// and not saved yet); otherwise the stored card's own is used.
QString ObtenerLinkAOrvaneWebDelPaciente(ShellContext& context, const QString& sId, const QString& password = {});
// `ObtenerLinkParaAgendaWeb`: the web-agenda link of the logged-in user.
QString ObtenerLinkParaAgendaWeb(ShellContext& context);
// The patient's web password from the card's `Clave`: the scrambled password
// in hexadecimal (older cards keep it scrambled as plain text); empty when the
// card has none. The password derivable from the id is never used: anyone can
// work it out.
QString StoredPatientPassword(const QString& clave);
QString PatientWebPassword(const QString& record);

// What the WhatsApp opener does with a telephone as written.
struct WhatsAppDecision
{
    bool openNow = false;
    QString digits;        // the number to open with (when openNow)
    QStringList buttons;   // the question's buttons otherwise: "Cancela", "Editar", "Añadir"
};
WhatsAppDecision DecideWhatsApp(const QString& telefono, bool withPatient);
// The button's meaning for an answer (1-based) of the question; empty for cancel.
QString WhatsAppAnswer(const WhatsAppDecision& decision, int answer);
// The message of a chat link, percent-encoded so that no character of it
// can change the link (spaces, "&", "#", line breaks...).
QString WhatsAppText(const QString& text);
