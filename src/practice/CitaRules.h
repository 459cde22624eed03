#pragma once
// The appointment editor's rules apart from its window: the values it opens
// with for each caller, the repeated dates and their label, the minutes
// check; the single reminder texts (WhatsApp and e-mail) built from the
// appointment-reminder setting; the agenda print's title, file name and
// heading of the printed range.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>

#include <functional>

namespace agenda {

// Translation lookups handed in by the caller: Tra(key, default) and
// TraFecha(pattern, date).
using TraFn = std::function<QString(const QString& key, const QString& def)>;
using TraFechaFn = std::function<QString(const QString& pattern, TDateTime when)>;

// What the editor opens with.
struct CitaEditorValues
{
    qint64 pacienteId = 0;
    QString fecha; // "d/m/aaaa hh:mm"
    QString minutos;
    QString concepto;
    int consulta = 0;
    bool terminada = false;
    bool avisado = false;
};

// Where the editor is opened from: a free slot of the column (slot > 0), an
// existing appointment (its record), or the calendar's menu (the day).
struct CitaEditorCaller
{
    QString citaReg;            // the appointment's record, empty for a new one
    QString pacienteReg;        // its patient's record, empty for none
    TDateTime fechaHoraNuevaCita = 0;
    TDateTime diaAgenda = 0;
    int filtroConsulta = 0;     // the agenda's room filter, 0 = all rooms
    int consultaUsuario = 0;    // the logged-in user's room
};
CitaEditorValues InitialCitaValues(const CitaEditorCaller& caller, bool existing);

// The room an existing appointment opens with: its own, else its patient's,
// else the user's.
int RoomOfExistingCita(int consultaCita, int consultaPaciente, int consultaUsuario);

// start + step, start + 2 step ... start + count step.
QList<TDateTime> MasFechasDe(TDateTime start, int stepDays, int count);
// The label of the extra dates (518 for one, 519 for more); empty for none.
QString LbMasFechasText(const QList<TDateTime>& masFechas, const TraFn& tra);

// An empty minutes field is accepted; otherwise an integer other than 9999.
bool MinutosValidos(const QString& text);
// The date and time typed in the editor; 0 when unreadable.
TDateTime LeeFechaCita(const QString& text);

// ---- Single reminders ----

// "Lunes, 20 Mayo 2024": the weekday, the day, the month and the year.
QString FechaLargaAviso(TDateTime t, const TraFechaFn& traFecha);
// The WhatsApp text from the reminder setting; throws AppError (E677/E679/
// E681UDAA) when "<13>", "%1" or "%2" is missing.
QString TextoWhatsAppCita(const QString& plantilla, TDateTime t, const TraFechaFn& traFecha);

struct EmailAviso
{
    QString asunto;
    QString cuerpo;
};
// The e-mail from the reminder setting: the subject before the first "<13>",
// the body after it; throws AppError (E701/E702/E703UDAA) when "<13>", "%1"
// or "%2" is missing. A non-empty closing text follows two line breaks.
EmailAviso EmailAvisoCita(const QString& plantilla, TDateTime t, const QString& finalDeTexto,
                          const TraFechaFn& traFecha);

// ---- Agenda print ----

// The title from the format "DlgStr023" with both dates as "dd-mm-yyyy",
// without the characters a file name cannot hold.
QString TituloImpresionAgenda(const QString& formato, TDateTime dia, int numeroDias);
// "Citas entre el 20 de mayo y el 3 de junio de 2024", with " [room]" when a
// room filter is set (nombreConsulta not empty).
QString RangoImpresionAgenda(TDateTime dia, int numeroDias, const QString& nombreConsulta, const TraFn& tra,
                             const TraFechaFn& traFecha);

} // namespace agenda
