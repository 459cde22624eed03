/*
 * Holds the appointment editor's and agenda print's rules as free functions without state: what
 * goes in comes from the caller's records, settings and translation functions, and what comes out
 * is a value or a text. The editor side picks opening values, spreads repeated dates and checks
 * typed fields. The reminder side checks a template for its marks before filling it and throws
 * `AppError` when one is missing. The print side builds a title and a heading for a range of days
 * that includes both ends.
 */
#include "practice/CitaRules.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"

namespace agenda {

int RoomOfExistingCita(int consultaCita, int consultaPaciente, int consultaUsuario)
{
    // A room of 0 or less counts as not set; the user's room is returned as it is, even when it is
    // 0.
    if (consultaCita > 0)
        return consultaCita;
    if (consultaPaciente > 0)
        return consultaPaciente;
    return consultaUsuario;
}

CitaEditorValues InitialCitaValues(const CitaEditorCaller& caller, bool existing)
{
    CitaEditorValues v;
    const QString& reg = caller.citaReg;
    v.pacienteId = GetRegStr(reg, QStringLiteral("Ref")).toLongLong();
    if (existing)
        v.consulta = RoomOfExistingCita(GetRegInt(reg, QStringLiteral("Consulta"), 0),
                                        GetRegInt(caller.pacienteReg, QStringLiteral("Consulta"), 0),
                                        caller.consultaUsuario);
    else
        v.consulta = caller.filtroConsulta;
    // A slot time wins over the other two sources. Without one, an existing appointment shows its
    // own `Cita` time, and a new one shows `diaAgenda` at 00:00, since `DateOf` drops the time.
    if (caller.fechaHoraNuevaCita > 0) {
        v.fecha = FormatDateTime(QStringLiteral("ddddd hh:nn"), caller.fechaHoraNuevaCita);
    } else if (existing) {
        v.fecha = FormatDateTime(QStringLiteral("ddddd hh:nn"), GetRegFloat(reg, QStringLiteral("Cita")));
        v.concepto = GetRegStr(reg, QStringLiteral("Texto"));
    } else {
        v.fecha = FormatDateTime(QStringLiteral("ddddd hh:nn"), DateOf(caller.diaAgenda));
    }
    if (existing) {
        v.minutos = GetRegStr(reg, QStringLiteral("Minutos"));
        v.terminada = GetRegBool(reg, QStringLiteral("Terminada"), false);
        v.avisado = GetRegBool(reg, QStringLiteral("Avisado"), false);
    }
    return v;
}

QList<TDateTime> MasFechasDe(TDateTime start, int stepDays, int count)
{
    QList<TDateTime> list;
    // Counting starts at 1, so `start` itself is not in the list; a count of 0 or less gives an
    // empty list. Steps are whole days and keep the time of day: day 100 with step 7 and count 3
    // gives 107, 114 and 121.
    for (int i = 1; i <= count; ++i)
        list.append(start + double(i) * stepDays);
    return list;
}

QString LbMasFechasText(const QList<TDateTime>& masFechas, const TraFn& tra)
{
    if (masFechas.isEmpty())
        return {};
    const QString fmt = QStringLiteral("ddddd");
    if (masFechas.size() == 1)
        return tra(QStringLiteral("518"), QStringLiteral("1 cita adicional el día %s"))
            .replace(QStringLiteral("%s"), FormatDateTime(fmt, masFechas.first()));
    QString text = tra(QStringLiteral("519"), QStringLiteral("%s citas adicionales entre el día %s y el día %s"));
    const QStringList values = {QString::number(masFechas.size()), FormatDateTime(fmt, masFechas.first()),
                                FormatDateTime(fmt, masFechas.last())};
    // Each pass fills the first "%s" still left, so the values must stand in the order of the
    // text: count, first date, last date. A translation with fewer marks ends the loop early.
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, value);
    }
    return text;
}

bool MinutosValidos(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    // `toInt` fails on decimals, on other characters and on values too large for an int, and `ok`
    // then rejects the text.
    const int value = t.toInt(&ok);
    return ok && value != 9999;
}

TDateTime LeeFechaCita(const QString& text)
{
    return TextToDateTimeDef(text.trimmed(), 0);
}

QString FechaLargaAviso(TDateTime t, const TraFechaFn& traFecha)
{
    return traFecha(QStringLiteral("dddd"), t) + QStringLiteral(", ") + traFecha(QStringLiteral("d"), t) + u' '
           + traFecha(QStringLiteral("mmmm"), t) + u' ' + traFecha(QStringLiteral("yyyy"), t);
}

namespace {
QString fillPlaceholders(QString text, TDateTime t, const TraFechaFn& traFecha)
{
    // Every occurrence is replaced, so a template may repeat a mark.
    text.replace(QStringLiteral("%1"), FechaLargaAviso(t, traFecha));
    text.replace(QStringLiteral("%2"), FormatDateTime(QStringLiteral("hh:nn"), t));
    return text;
}
} // namespace

QString TextoWhatsAppCita(const QString& plantilla, TDateTime t, const TraFechaFn& traFecha)
{
    // The template is tested before anything is replaced; when several marks are missing, the
    // first test in this order decides the error.
    if (!plantilla.contains(QStringLiteral("<13>")))
        throw AppError(QStringLiteral("E677UDAA: Text \"<13>\" not found in message."));
    if (!plantilla.contains(QStringLiteral("%1")))
        throw AppError(QStringLiteral("E679UDAA: Text \"%1\" not found in message."));
    if (!plantilla.contains(QStringLiteral("%2")))
        throw AppError(QStringLiteral("E681UDAA: Text \"%2\" not found in message."));
    QString text = plantilla;
    text.replace(QStringLiteral("<13>"), QStringLiteral("\n"));
    return fillPlaceholders(text, t, traFecha);
}

EmailAviso EmailAvisoCita(const QString& plantilla, TDateTime t, const QString& finalDeTexto,
                          const TraFechaFn& traFecha)
{
    const qsizetype at = plantilla.indexOf(QStringLiteral("<13>"));
    if (at < 0)
        throw AppError(QStringLiteral("E701UDAA: Text \"<13>\" not found in message."));
    EmailAviso mail;
    mail.asunto = plantilla.left(at);
    // The 4 skips the mark "<13>" itself. "Cita<13>Hola %1<13>%2" gives the subject "Cita" and the
    // body "Hola %1", a line break and "%2".
    QString body = plantilla.mid(at + 4);
    body.replace(QStringLiteral("<13>"), QStringLiteral("\n"));
    // Only the body is tested and filled; a mark that stands in the subject does not satisfy the
    // test.
    if (!body.contains(QStringLiteral("%1")))
        throw AppError(QStringLiteral("E702UDAA: Text \"%1\" not found in message."));
    if (!body.contains(QStringLiteral("%2")))
        throw AppError(QStringLiteral("E703UDAA: Text \"%2\" not found in message."));
    mail.cuerpo = fillPlaceholders(body, t, traFecha);
    if (!finalDeTexto.isEmpty())
        mail.cuerpo += QStringLiteral("\n\n") + finalDeTexto;
    return mail;
}

QString TituloImpresionAgenda(const QString& formato, TDateTime dia, int numeroDias)
{
    QString title = formato;
    const QString fmt = QStringLiteral("dd-mm-yyyy");
    // The first day counts as one of `numeroDias`, hence the -1: 7 days from 20-05-2024 end on
    // 26-05-2024.
    const QStringList values = {FormatDateTime(fmt, dia), FormatDateTime(fmt, dia + numeroDias - 1)};
    for (const QString& value : values) {
        const qsizetype at = title.indexOf(QStringLiteral("%s"));
        if (at < 0)
            break;
        title.replace(at, 2, value);
    }
    // Cleaning runs after the dates are filled in, so it covers the whole title. The dates are
    // written with "-" because a "/" would be dropped here and their digits would run together.
    static const QString removed = QStringLiteral(",\\/:*¿?\"<>|\r\n");
    QString clean;
    for (QChar c : title)
        if (!removed.contains(c))
            clean += c;
    return clean;
}

QString RangoImpresionAgenda(TDateTime dia, int numeroDias, const QString& nombreConsulta, const TraFn& tra,
                             const TraFechaFn& traFecha)
{
    const TDateTime dt = DateOf(dia);
    const TDateTime dt2 = dt + numeroDias - 1;
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    DecodeDate(dt, y1, m1, d1);
    DecodeDate(dt2, y2, m2, d2);
    const QString de = u' ' + tra(QStringLiteral("de"), QStringLiteral("de")) + u' ';
    const QString last = QString::number(d2) + de + traFecha(QStringLiteral("mmmm"), dt2) + de + QString::number(y2);
    QString first = QString::number(d1);
    // The first date leaves out what it shares with the last: 20 to 26 May 2024 gives just "20"
    // for the first. The year is compared too, because May 2024 and May 2025 have the same month
    // number.
    if (m1 != m2 || y1 != y2)
        first += de + traFecha(QStringLiteral("mmmm"), dt);
    if (y1 != y2)
        first += de + QString::number(y1);
    QString text = tra(QStringLiteral("Citas entre el"), QStringLiteral("Citas entre el")) + u' ' + first + u' '
                   + tra(QStringLiteral("y el"), QStringLiteral("y el")) + u' ' + last;
    if (!nombreConsulta.isEmpty())
        text += QStringLiteral(" [") + nombreConsulta + u']';
    return text;
}

} // namespace agenda
