#include "shell/PatientLinks.h"

#include "core/Errors.h"
#include "core/LocalServers.h"
#include "core/MessagingLinks.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/TextChecksums.h"
#include "core/TextRoutines.h"
#include "shell/ChoiceMenus.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

#include <QUrl>

namespace {

QString RequireHost(const QString& host)
{
    if (host.isEmpty())
        throw AppError(QStringLiteral("E587ufn: Web portal host not set. No se ha configurado la dirección del portal web."));
    return host;
}

} // namespace

QString PortalHost(const QString& settingHost, bool localServers)
{
    if (localServers)
        return QStringLiteral("127.0.0.1");
    const QString host = settingHost.trimmed();
    if (host.isEmpty() || host.startsWith(u'-') || host.startsWith(u'.'))
        return {};
    for (const QChar ch : host)
        if (!(ch.isLetterOrNumber() && ch.unicode() < 128) && ch != u'.' && ch != u'-')
            return {};
    return host;
}

QString PatientWebAreaLink(const QString& host, const QString& account, const QString& patientId,
                           const QString& password, bool includePasswordCheck)
{
    if (includePasswordCheck && password.size() < 6)
        throw AppError(
            QStringLiteral("E587ufm: Invalid Password Length < 6. El Password no puede ser de menos de 6 carácteres."));
    QString payload = account + u'|' + patientId;
    if (includePasswordCheck)
        payload += u'|' + ChecksumText6(password);
    return QStringLiteral("http://") + RequireHost(host) + QStringLiteral(":9006/?SW=") + LinkV2Code(payload, 0)
        + QStringLiteral(".END");
}

QString WebAgendaLink(const QString& host, const QString& account, bool privilegeW, int userId)
{
    QString payload = account + u'|';
    if (privilegeW && userId > 0)
        payload += QString::number(userId) + u'|';
    payload += ChecksumText6(payload);
    return QStringLiteral("http://") + RequireHost(host) + QStringLiteral(":9003/?AW=") + LinkV2Code(payload, 0)
        + QStringLiteral(".END");
}

QString StoredPatientPassword(const QString& clave)
{
    if (clave.isEmpty())
        return {};
    static const QString hexDigits = QStringLiteral("0123456789ABCDEFabcdef");
    const bool hex = std::all_of(clave.begin(), clave.end(), [](QChar c) { return hexDigits.contains(c); });
    return EncriptaLocal_ProcedenteDe_SDS_dat(hex ? HexToStr(clave) : clave, true);
}

QString PatientWebPassword(const QString& record)
{
    return StoredPatientPassword(GetRegStr(record, QStringLiteral("Clave")));
}

QString ObtenerLinkAOrvaneWebDelPaciente(ShellContext& context, const QString& sId, const QString& given)
{
    const settings::TSettings& live = context.settings().Live();
    const bool includePassword = live.OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks;
    const QString password = given.isEmpty() ? PatientWebPassword(context.facade().GetReg(sId)) : given;
    if (includePassword && password.size() < 6) {
        // `ShowErrorAndAbort` with the text as its title and no text. A card
        // without a password of its own is told apart: its link waits for one.
        CallBeep();
        CallMessageDlgChoice(QString(),
                             password.isEmpty()
                                 ? QStringLiteral("E587ufp: El paciente no tiene Password. Asígnele uno en sus Datos "
                                                  "Personales para enviarle el link.")
                                 : QStringLiteral("E587ufm: Invalid Password Length < 6. El Password no puede ser de "
                                                  "menos de 6 carácteres."),
                             QString(), 2, false);
        throw AbortError();
    }
    return PatientWebAreaLink(PortalHost(live.Instalacion.PortalWeb, LocalServers()), context.session().Numero(),
                              sId, password, includePassword);
}

QString ObtenerLinkParaAgendaWeb(ShellContext& context)
{
    const settings::TSettings& live = context.settings().Live();
    const TSES& ses = context.session();
    return WebAgendaLink(PortalHost(live.Instalacion.PortalWeb, LocalServers()), ses.Numero(),
                         ses.TienePrivilegios(QStringLiteral("W")), ses.IdUsuario);
}

WhatsAppDecision DecideWhatsApp(const QString& telefono, bool withPatient)
{
    WhatsAppDecision d;
    QString digits;
    for (const QChar ch : telefono)
        if (ch >= u'0' && ch <= u'9')
            digits += ch;
    if ((digits.startsWith(QStringLiteral("34")) || telefono.startsWith(u'+')) && digits.size() >= 10) {
        d.openNow = true;
        d.digits = digits;
        return d;
    }
    d.buttons << QStringLiteral("Cancela");
    if (withPatient)
        d.buttons << QStringLiteral("Editar");
    if (digits.size() >= 9) {
        d.buttons << QStringLiteral("Añadir");
        d.digits = QStringLiteral("34") + digits;
    }
    return d;
}

QString WhatsAppAnswer(const WhatsAppDecision& decision, int answer)
{
    if (answer < 2 || answer > decision.buttons.size())
        return {};
    return decision.buttons.at(answer - 1);
}

QString WhatsAppText(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}
