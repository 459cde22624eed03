/*
 * Finds the patients whose pending appointments fall in a date range, composes the reminder e-mail
 * for one of them, and flags the appointments as reminded. The search returns patient ids, and the
 * composer takes one id and queries the appointments again, returning in `aMarcar` the ids that
 * the marking step expects once the mail has gone out. Appointments flagged that way drop out of
 * later searches, so marking before sending would lose a reminder. No state is kept between calls;
 * everything passes through the facade and the returned structures.
 */
#include "practice/ReminderRules.h"

#include "core/DateText.h"
#include "core/EmailAddress.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/mail/MimeMessage.h"
#include "practice/AgendaData.h"
#include "shell/RecordFacade.h"

#include <QSet>

namespace agenda {

namespace {

// The last moment of a day's range: its start plus 0.999999.
constexpr double EndOfDay = 0.999999;
const QString LineBreakCode = QStringLiteral("<13><10>");

QString NombreCompleto(const QString& paciente)
{
    // Trimming removes the joining space when either half of the name is empty.
    return (GetRegStr(paciente, QStringLiteral("Nombre")) + u' ' + GetRegStr(paciente, QStringLiteral("Apellidos")))
        .trimmed();
}

QString RangeText(TDateTime t)
{
    return FloatToStrComma(t);
}

} // namespace

PacientesAAvisar BuscarPacientesAAvisar(RecordFacade& facade, TDateTime fechaInicial, TDateTime fechaFinal)
{
    PacientesAAvisar out;
    // The third exclusion, `|Ref:|`, matches an appointment whose patient reference is empty.
    const QString ids = facade.GetList(FirstCitaId, LastCitaId, QString(), QStringLiteral("Cita"),
                                       QStringLiteral("|Terminada:True|;|Avisado:True|;|Ref:|"),
                                       QStringLiteral("Cita"), RangeText(fechaInicial),
                                       RangeText(fechaFinal + EndOfDay));
    // Patients already looked at, listed or not: each is read once.
    QSet<QString> seen;
    // The list comes ordered by `Cita`, so the first appointment met for a patient is the earliest
    // one.
    for (const QString& citaId : ids.split(u'|', Qt::SkipEmptyParts)) {
        const QString ref = GetRegStr(facade.GetReg(citaId), QStringLiteral("Ref")).trimmed();
        if (ref.isEmpty() || seen.contains(ref))
            continue;
        seen.insert(ref);
        const QString paciente = facade.GetReg(ref);
        if (paciente.isEmpty() || GetRegBool(paciente, QStringLiteral("SinAvisos"), false)
            || GetRegStr(paciente, QStringLiteral("EMail")).trimmed().isEmpty())
            continue;
        // The lists grow together, so the nth reference and the nth appointment belong to the same
        // patient.
        out.ListaDeRef += ref + u'|';
        out.ListaDeCitas += citaId + u'|';
        out.ListaDeNombres += NombreCompleto(paciente) + QStringLiteral(", ");
    }
    return out;
}

AvisoPaciente ComponerAvisoPaciente(RecordFacade& facade, const QString& pacienteId, const AvisoParametros& p,
                                    const TraFn& tra, const TraFechaFn& traFecha)
{
    AvisoPaciente out;
    const QString id = pacienteId.trimmed();
    const QString paciente = id.isEmpty() ? QString() : facade.GetReg(id);
    out.email = GetRegStr(paciente, QStringLiteral("email")).trimmed();
    out.nombre = NombreCompleto(paciente);

    // The text splits at its first line break: "Aviso<13><10>Hola" gives the subject "Aviso" and
    // the body "Hola". Without a break the whole text is the subject.
    const QString text = TextoEmailParaMemo(p.textoEmail);
    const qsizetype brk = text.indexOf(u'\n');
    out.asunto = (brk < 0 ? text : text.left(brk)).trimmed();
    out.cuerpo = brk < 0 ? QString() : text.mid(brk + 1).trimmed();
    out.cuerpo += QStringLiteral("\n\n") + tra(QStringLiteral("Paciente"), QStringLiteral("Paciente")) + QStringLiteral(": ")
                  + out.nombre + QStringLiteral("\n\n");

    const double finRango = p.fechaFinal + EndOfDay;
    if (!paciente.isEmpty()) {
        // The number 124 is the character code of "|". Delimiters on both sides of the id keep it
        // from matching a longer id that begins with the same digits.
        const QString ids = facade.GetList(FirstCitaId, LastCitaId, QStringLiteral("<124>Ref:") + id + QStringLiteral("<124>"),
                                           QStringLiteral("Cita"), QStringLiteral("|Terminada:True|;|Avisado:True|"),
                                           QStringLiteral("Cita"), RangeText(p.fechaInicial),
                                           RangeText(DateTimeRange::Max));
        const QString citaWord = tra(QStringLiteral("Cita"), QStringLiteral("Cita"));
        const QString aLas = tra(QStringLiteral("a las"), QStringLiteral("a las"));
        for (const QString& citaId : ids.split(u'|', Qt::SkipEmptyParts)) {
            const TDateTime t = GetRegFloat(facade.GetReg(citaId), QStringLiteral("Cita"));
            if (p.soloVisitasEnElRango && t >= finRango)
                continue;
            out.cuerpo += QStringLiteral(" > ") + citaWord + QStringLiteral(": ") + FechaLargaAviso(t, traFecha) + u' '
                          + aLas + u' ' + FormatDateTime(QStringLiteral("hh:nn"), t) + u'\n';
            // An appointment after the range may be mentioned in the mail but is not marked, so a
            // later search whose range reaches it still finds it.
            if (t >= p.fechaInicial && t <= finRango)
                out.aMarcar << citaId;
        }
    }
    out.cuerpo += QStringLiteral("\n\n\n") + p.finalDeTexto;
    return out;
}

int MarcarAvisadas(RecordFacade& facade, const QStringList& citaIds)
{
    int written = 0;
    for (const QString& id : citaIds) {
        // The record is read afresh, so the flag is added to its present content; an id without a
        // record is skipped and not counted.
        QString reg = facade.GetReg(id);
        if (reg.isEmpty())
            continue;
        SetRegBool(reg, QStringLiteral("Avisado"), true);
        if (facade.PostReg(id, reg, false))
            ++written;
    }
    return written;
}

bool DestinatarioValido(const QString& recipient)
{
    const QStringList addresses = mail::SplitAddresses(recipient);
    // An empty recipient is invalid, and one bad address rejects the whole text.
    if (addresses.isEmpty())
        return false;
    for (const QString& a : addresses)
        if (!CheckEmailAddress(a))
            return false;
    return true;
}

RangoAviso RangoAlMostrar(TDateTime guardadaInicial, TDateTime guardadaFinal, TDateTime hoy)
{
    // A saved range of days 100 to 107 shown on day 110 becomes 110 to 117; one starting today or
    // later is kept.
    if (hoy > guardadaInicial)
        return {hoy, hoy + (guardadaFinal - guardadaInicial)};
    return {guardadaInicial, guardadaFinal};
}

QString TextoEmailParaMemo(const QString& textoEmail)
{
    QString text = textoEmail;
    text.replace(LineBreakCode, QStringLiteral("\n"));
    return text;
}

QString TextoEmailDesdeMemo(const QString& memo)
{
    QString text = memo.trimmed();
    // Pairs are reduced first, since replacing the lone CR first would turn one CR LF into two
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), LineBreakCode);
    return text;
}

QString TextoEmailCodificado(const QString& text)
{
    QString coded = text;
    coded.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    coded.replace(u'\r', u'\n');
    coded.replace(QStringLiteral("\n"), LineBreakCode);
    return coded;
}

QString TextoEmailPorDefecto(const TraFn& tra)
{
    return tra(QStringLiteral("290"), QStringLiteral("Recordatorio de Citas<13><10>Nos permitimos recordarle que tiene "
                                                     "Vd. las siguiente citas programadas:"));
}

} // namespace agenda
