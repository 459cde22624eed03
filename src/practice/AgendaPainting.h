#pragma once
// The agenda's painted parts as engine code: the continuous calendar and
// the appointment column, painted through the canvas layer, with their hit
// zones, the time under the mouse (`HoraSegunX`), and the navigation and
// scrolling arithmetic of the agenda window.

#include "core/DateTimeTypes.h"
#include "practice/AgendaData.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>

class Canvas;

namespace agenda {

// Colours by role (from the palette of the colour scheme).
struct AgendaColours
{
    QColor ColorFondoMes = QColor(231, 239, 244);
    QColor ColorDiaActual = QColor(165, 198, 234);
    QColor ColorTexto = Qt::black;
    QColor ColorRelleno = QColor(189, 216, 255);
    QColor Festivo = QColor(255, 51, 51);
    QColor Linea = QColor(80, 138, 178);
    QColor Resalte = QColor(138, 177, 204);
    QColor AcentoOscuro = QColor(24, 62, 104);
    QColor Fondo = Qt::white;
};

// ---- Calendar ----

struct tMouseRect
{
    QRect re;
    TDateTime Fecha = 0;
};

constexpr int CalCellW = 37;
constexpr int CalCellH = 35;
constexpr int CalLeft = 45;

struct CalendarInput
{
    TDateTime DiaAgenda = 0;
    TDateTime today = 0;
    int hover = -1;
    AgendaColours colours;
    std::function<bool(TDateTime)> esDiaFestivo;
    std::function<void(TDateTime)> cargarCitasDelMes;
    std::function<QString(TDateTime)> monthLabel; // "mmm yyyy" translated
};
// Paints the calendar and returns its day zones.
QList<tMouseRect> PintarCalendario(Canvas& canvas, const CalendarInput& in);
// The first zone containing the point (edges included), -1 for none.
int CalendarZoneAt(const QList<tMouseRect>& zones, const QPoint& p);

// The days `IrAFecha` is called with when a day of the calendar is clicked:
// first a day one month nearer when the day is more than a month away, then
// one week at a time, then the day itself.
QList<TDateTime> CalendarClickSteps(TDateTime DiaAgenda, TDateTime clicked);

// ---- Appointment column ----

struct tMouseRect2
{
    QRect Zona;
    QRect Texto;
    QString NombrePaciente;
    int iRecno = -1;
    QString IdPaciente;
    TDateTime Fecha = 0;
    QString IdReg;

    bool isFreeDay() const { return Fecha > 0; }
    bool isAppointment() const { return IsCitaId(IdReg.toLongLong()); }
    bool isBirthday() const { return IdReg.isEmpty() && IsPacienteId(IdPaciente.toLongLong()); }
};

constexpr int ColX0 = 55;

struct ColumnInput
{
    TDateTime DiaAgenda = 0;
    TDateTime today = 0;
    int OffsetModo2 = 0;
    int hover = -1;
    bool ModoBuscandoHora = false;
    AgendaSettings settings;
    AgendaColours colours;
    const AgendaTable* agenda = nullptr;
    std::function<bool(TDateTime)> esDiaFestivo;
    std::function<QList<QList<Birthday>>(TDateTime)> birthdays;
    std::function<QString(const QString&, TDateTime)> traFecha; // TModDic.TraFecha
    std::function<QString(const QString&)> tra;
    // Draws a vector icon (name, size, x, y); none: no icons.
    std::function<void(Canvas&, const QString&, int, int, int)> drawIcon;
    QFont font;
};

struct ColumnResult
{
    QList<tMouseRect2> zones;
    // The first day block lay wholly above the top: the window moves on one
    // day with the offset back at 0.
    bool snapToNextDay = false;
};

ColumnResult PintarCitas(Canvas& canvas, const ColumnInput& in);

// The x of an hour value on a time bar of the image width.
double XSegunHora(double hours, int width, int h0, int h1);
// The time of day (a fraction) for a position on a time bar.
TDateTime HoraSegunX(int x, int left, int right, int h0, int h1, int r);
// Searching from the last zone to the first, the first whose `Zona` or
// `Texto` holds the point (edges included); -1 for none.
int ColumnZoneAt(const QList<tMouseRect2>& zones, const QPoint& p);
// The clock face in the square at (x, y) of side D.
void PintarReloj(Canvas& canvas, const QRectF& square, TDateTime t);

// The mouse wheel over the column: the new offset, or goBack when the
// window goes to the previous day (offset 0).
struct WheelStep
{
    int offset = 0;
    bool goBack = false;
};
WheelStep WheelOverColumn(int OffsetModo2, int delta);

// Menu enabling of the calendar's right-click menu.
struct CalendarMenuState
{
    bool addEnabled = false;
    bool annualEnabled = false;
    bool oneOffEnabled = false;
    bool unmarkEnabled = false;
};
CalendarMenuState CalendarMenuFor(TDateTime day, TDateTime today, const QString& holidayLine);

} // namespace agenda
