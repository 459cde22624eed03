#include "practice/AgendaPainting.h"

#include "core/DateText.h"
#include "platform/canvas/Canvas.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace agenda {

namespace {

void fadeLines(Canvas& canvas, const QColor& colour, bool top, bool bottom)
{
    const QSize size = canvas.size();
    for (int i = 0; i < 20; ++i) {
        QColor c = colour;
        c.setAlpha(std::clamp(int(std::lround((20 - i) * 12.75)), 0, 255));
        if (top)
            canvas.fillRect(QRectF(0, i, size.width(), 1), c);
        if (bottom)
            canvas.fillRect(QRectF(0, size.height() - 1 - i, size.width(), 1), c);
    }
}

void frameOutside(Canvas& canvas, const QRect& r, const QColor& colour)
{
    canvas.strokeRect(QRectF(r.left() - 2, r.top() - 2, r.width() + 4, r.height() + 4), QPen(colour, 1));
}

QFont sized(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

TDateTime mondayOf(TDateTime day)
{
    const TDateTime d = std::floor(day);
    return d - (ToQDate(d).dayOfWeek() - 1);
}

} // namespace

// ---- Calendar ----

QList<tMouseRect> PintarCalendario(Canvas& canvas, const CalendarInput& in)
{
    QList<tMouseRect> zones;
    const AgendaColours& c = in.colours;
    canvas.clear(c.Fondo);
    const QSize size = canvas.size();
    const TDateTime dia = std::floor(in.DiaAgenda);
    const TDateTime first = mondayOf(dia) - 56;
    const QDate agendaDate = ToQDate(dia + (size.height() / CalCellH) * 7);
    const TDateTime last = FromQDate(QDate(agendaDate.year(), agendaDate.month(), agendaDate.daysInMonth()));
    QFont font = canvas.font();
    int rowTop = -140;
    int monthTop = rowTop;
    for (TDateTime day = first; day <= last; day += 1) {
        const QDate d = ToQDate(day);
        const int dow = d.dayOfWeek();
        const QRect cell(CalLeft + (dow - 1) * CalCellW, rowTop, CalCellW, CalCellH);
        const QColor text = in.esDiaFestivo && in.esDiaFestivo(day) ? c.Festivo : c.ColorTexto;
        if (dow == 1 && d.day() < 8)
            monthTop = rowTop;
        canvas.fillRect(cell, day == dia ? c.ColorDiaActual : c.Fondo);
        if (in.cargarCitasDelMes)
            in.cargarCitasDelMes(day);
        canvas.setFont(sized(font, 16));
        if (day == std::floor(in.today)) {
            const double radius = std::lround(CalCellW * 0.4);
            const QPointF centre(cell.left() + CalCellW / 2 + 1, rowTop + CalCellH / 2 + 1);
            canvas.fillEllipse(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                               QColor(255, 178, 178));
        }
        canvas.drawTextInRect(QRectF(cell.left(), rowTop + 2, CalCellW, canvas.textHeight()), Qt::AlignHCenter,
                              QString::number(d.day()), text);
        zones.append({cell, day});
        if (d.day() == d.daysInMonth()) {
            const int bottom = rowTop + CalCellH;
            canvas.fillRect(QRectF(0, monthTop, CalLeft, bottom - monthTop), c.Fondo);
            const QString label = in.monthLabel ? in.monthLabel(day) : FormatDateTime(QStringLiteral("mmm yyyy"), day);
            canvas.drawTextRotated(QPointF(4, bottom - 10), label, 90, c.AcentoOscuro);
            canvas.fillRect(QRectF(31, monthTop + 5, 1, bottom - 5 - (monthTop + 5)), c.Linea);
            rowTop += int(std::lround(CalCellH * 1.5));
        } else if (dow == 7) {
            rowTop += CalCellH;
        }
        canvas.setFont(font);
    }
    canvas.drawLine(QPointF(size.width() - 1, 0), QPointF(size.width() - 1, size.height()), QPen(c.Linea, 1));
    fadeLines(canvas, c.Fondo, true, true);
    if (in.hover >= 0 && in.hover < zones.size())
        frameOutside(canvas, zones[in.hover].re, c.Resalte);
    return zones;
}

int CalendarZoneAt(const QList<tMouseRect>& zones, const QPoint& p)
{
    for (int i = 0; i < zones.size(); ++i) {
        const QRect& r = zones[i].re;
        if (p.x() >= r.left() && p.x() <= r.left() + r.width() && p.y() >= r.top() && p.y() <= r.top() + r.height())
            return i;
    }
    return -1;
}

QList<TDateTime> CalendarClickSteps(TDateTime DiaAgenda, TDateTime clicked)
{
    QList<TDateTime> steps;
    TDateTime current = std::floor(DiaAgenda);
    clicked = std::floor(clicked);
    const QDate a = ToQDate(current);
    const QDate b = ToQDate(clicked);
    if (std::abs(12 * (b.year() - a.year()) + b.month() - a.month()) > 1) {
        current = clicked > current ? clicked - a.daysInMonth() : clicked + a.daysInMonth();
        steps.append(current);
    }
    while (mondayOf(current) != mondayOf(clicked)) {
        current += clicked > current ? 7 : -7;
        steps.append(current);
    }
    steps.append(clicked);
    return steps;
}

CalendarMenuState CalendarMenuFor(TDateTime day, TDateTime today, const QString& holidayLine)
{
    CalendarMenuState s;
    s.addEnabled = std::floor(day) >= std::floor(today);
    const bool annual = holidayLine.contains(HolidayAnnualKey(day));
    const bool oneOff = holidayLine.contains(HolidayOneOffKey(day));
    s.annualEnabled = !annual;
    s.oneOffEnabled = !oneOff;
    s.unmarkEnabled = annual || oneOff;
    return s;
}

// ---- Column ----

double XSegunHora(double hours, int width, int h0, int h1)
{
    const double factor = h1 == h0 ? 0.0 : double(width - 65) / (h1 - h0);
    return ColX0 + (std::clamp(hours, double(std::min(h0, h1)), double(std::max(h0, h1))) - h0) * factor;
}

TDateTime HoraSegunX(int x, int left, int right, int h0, int h1, int r)
{
    const double k = right == left ? 0.0 : double(h1 - h0) / (right - left);
    const double t = (k * (x - left) + h0) / 24.0;
    const qint64 ms = std::llround(t * 86400000.0);
    int hour = int(ms / 3600000);
    const int minute = int((ms / 60000) % 60);
    const int rounded = r == 0 ? 0 : r * int(std::nearbyint(double(minute) / r));
    if (rounded >= 60)
        ++hour;
    return (hour + (rounded < 60 ? rounded : 0) / 60.0) / 24.0;
}

int ColumnZoneAt(const QList<tMouseRect2>& zones, const QPoint& p)
{
    const auto holds = [&p](const QRect& r) {
        return !r.isNull() && p.x() >= r.left() && p.x() <= r.left() + r.width() && p.y() >= r.top()
               && p.y() <= r.top() + r.height();
    };
    for (int i = int(zones.size()) - 1; i >= 0; --i)
        if (holds(zones[i].Zona) || holds(zones[i].Texto))
            return i;
    return -1;
}

void PintarReloj(Canvas& canvas, const QRectF& square, TDateTime t)
{
    const double radius = square.width() / 2;
    const QPointF centre = square.center();
    const auto point = [&centre](double r, double turn) {
        const double a = 2 * std::numbers::pi * turn - std::numbers::pi / 2;
        return QPointF(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
    };
    QPolygonF circle;
    for (int i = 0; i <= 36; ++i)
        circle << point(radius, i / 36.0);
    canvas.fillPolygon(circle, QColor(244, 244, 244), Qt::WindingFill);
    canvas.strokePolyline(circle, QPen(QColor(0, 0, 0, 84), 1), true);
    const qint64 minutes = std::llround((t - std::floor(t)) * 1440.0) % 1440;
    canvas.drawLine(centre, point(0.7 * radius, double(minutes / 60) / 12.0), QPen(QColor(0, 0, 0, 60), 1));
    canvas.drawLine(centre, point(0.9 * radius, double(minutes % 60) / 60.0), QPen(QColor(0, 0, 0, 30), 1));
}

namespace {

struct ColumnPainter
{
    Canvas& canvas;
    const ColumnInput& in;
    ColumnResult result;
    int W = 0;
    int y = 0;

    QString tra(const QString& s) const { return in.tra ? in.tra(s) : s; }
    QString traFecha(const QString& f, TDateTime d) const
    {
        return in.traFecha ? in.traFecha(f, d) : FormatDateTime(f, d);
    }

    void day(TDateTime d);
    void birthdays(TDateTime d);
    void lines(int from, int to);
};

void ColumnPainter::day(TDateTime d)
{
    const AgendaColours& c = in.colours;
    const QDate date = ToQDate(d);
    if (date.day() == 1) {
        y += 10;
        canvas.setFont(sized(in.font, 18));
        const int h = int(canvas.textHeight());
        canvas.fillRect(QRectF(0, y + 3, W - 1, h - 3), c.ColorRelleno);
        canvas.drawText(QPointF(10, y), traFecha(QStringLiteral("mmmm yyyy"), d), c.ColorTexto);
        y += h + 10;
    } else if (date.dayOfWeek() == 1 && y > 10) {
        canvas.drawLine(QPointF(0, y + 5), QPointF(W, y + 5), QPen(c.Linea, 1));
        y += 11;
    }
    y += 3;
    const int T = y;
    y += 5;
    // Date box.
    canvas.fillRect(QRectF(0, y, 42, 55), d == std::floor(in.DiaAgenda) ? c.ColorDiaActual : c.ColorFondoMes);
    const QColor text = in.esDiaFestivo && in.esDiaFestivo(d) ? c.Festivo : c.ColorTexto;
    canvas.setFont(sized(in.font, 12));
    canvas.drawTextInRect(QRectF(0, y + 4, 42, canvas.textHeight()), Qt::AlignHCenter,
                          traFecha(QStringLiteral("ddd"), d), text);
    canvas.setFont(sized(in.font, 16));
    canvas.drawTextInRect(QRectF(0, y + 20, 42, canvas.textHeight()), Qt::AlignHCenter, QString::number(date.day()),
                          text);
    canvas.setFont(in.font);
    // Time bar.
    canvas.fillRect(QRectF(ColX0, y, W - 10 - ColX0, 12), c.ColorFondoMes);
    if (d >= std::floor(in.today)) {
        tMouseRect2 z;
        z.Zona = QRect(QPoint(54, y - 1), QPoint(W - 10, y + 12));
        z.Fecha = d;
        result.zones.append(z);
    }
    const auto [from, to] = in.agenda ? in.agenda->rowsOfDay(d) : std::pair<int, int>{0, 0};
    const int h0 = in.settings.BtnHoraInicio;
    const int h1 = in.settings.BtnHoraFinal;
    for (int i = from; i < to; ++i) {
        const AgendaRow& row = in.agenda->rows()[size_t(i)];
        const double hours = row.Hora * 24.0;
        const double xs = XSegunHora(hours, W, h0, h1);
        const double xe = XSegunHora(hours + row.Minutos / 60.0, W, h0, h1);
        QColor state = row.Terminada ? QColor(0, 0, 0) : row.Avisado ? QColor(0, 128, 0) : QColor(255, 0, 0);
        state.setAlpha(64);
        canvas.fillRect(QRectF(QPointF(std::lround(xs), y), QPointF(std::lround(xe), y + 12)), state);
        if (!in.ModoBuscandoHora) {
            tMouseRect2 z;
            z.Zona = QRect(QPoint(int(std::floor(xs)), y), QPoint(int(std::ceil(xe)), y + 12));
            z.NombrePaciente = row.Texto;
            z.IdPaciente = z.IdReg = QString::number(row.Id);
            z.iRecno = i;
            result.zones.append(z);
        }
    }
    y += 20;
    canvas.setFont(sized(in.font, 10));
    if (in.settings.BtnChkAniversariosEnLaAgenda && in.birthdays)
        birthdays(d);
    lines(from, to);
    y += 5;
    if (y < T + 65)
        y = T + 65;
    canvas.setFont(in.font);
}

void ColumnPainter::birthdays(TDateTime d)
{
    const QColor colour = in.colours.AcentoOscuro;
    for (const QList<Birthday>& pass : in.birthdays(d)) {
        if (pass.isEmpty())
            continue;
        const int h = int(canvas.textHeight());
        double x = ColX0;
        const QString prefix = tra(QStringLiteral("Hoy es el aniversario de")) + QStringLiteral(": ");
        canvas.drawText(QPointF(x, y), prefix, colour);
        x += canvas.textWidth(prefix);
        for (const Birthday& b : pass) {
            QString name = AbreviaNombreCumple(b.NombreApellidos);
            if (x + canvas.textWidth(name) > W) {
                name = name.trimmed();
                y += h;
                x = 65;
            }
            const double w = canvas.textWidth(name);
            canvas.drawText(QPointF(x, y), name, colour);
            if (!in.ModoBuscandoHora) {
                tMouseRect2 z;
                z.Texto = QRect(QPoint(int(x), y + 1), QPoint(int(x + w), y + h));
                z.NombrePaciente = b.NombreApellidos;
                z.IdPaciente = QString::number(b.Id);
                result.zones.append(z);
            }
            x += w;
        }
        y += int(std::lround(h * 1.5));
    }
}

void ColumnPainter::lines(int from, int to)
{
    const double w = canvas.textWidth(QStringLiteral("W"));
    const int H = int(canvas.textHeight());
    for (int i = from; i < to; ++i) {
        const AgendaRow& row = in.agenda->rows()[size_t(i)];
        double x = ColX0;
        if (in.drawIcon)
            in.drawIcon(canvas, row.Avisado ? QStringLiteral("Campana_Verde") : QStringLiteral("Campana_Roja"),
                        int(2 * w), int(x - w / 2), int(y - w / 3));
        x += 2 * w;
        QString line;
        const qint64 minutes = std::llround(row.Hora * 1440.0);
        if (minutes / 60 != 0) {
            PintarReloj(canvas, QRectF(x, y + 2, H - 4, H - 4), row.Hora);
            line = QStringLiteral("     ") + QString::number(minutes / 60) + u':'
                   + QString::number(minutes % 60).rightJustified(2, u'0') + QStringLiteral(" (+")
                   + QString::number(row.Minutos) + u')';
        }
        line += row.Texto.isEmpty() ? QStringLiteral(" - <sin texto>") : QStringLiteral(" - ") + row.Texto;
        if (canvas.textWidth(line) > W - ColX0) {
            while (!line.isEmpty() && canvas.textWidth(line + QStringLiteral("...")) > W - ColX0)
                line.chop(1);
            line += QStringLiteral("...");
        }
        canvas.drawText(QPointF(x, y), line, row.Terminada ? QColor(128, 128, 128) : in.colours.ColorTexto);
        if (!in.ModoBuscandoHora) {
            const QString id = QString::number(row.Id);
            for (tMouseRect2& z : result.zones)
                if (z.Zona.top() != 0 && z.IdPaciente == id && z.iRecno == i) {
                    z.Texto = QRect(QPoint(50, y - 2), QPoint(W - 10, y + H + 3));
                    break;
                }
        }
        y += int(std::lround(H * 1.5));
    }
}

} // namespace

ColumnResult PintarCitas(Canvas& canvas, const ColumnInput& in)
{
    ColumnPainter p{canvas, in, {}, canvas.size().width(), in.OffsetModo2};
    canvas.clear(in.colours.Fondo);
    canvas.setFont(in.font);
    if (!in.agenda || !in.agenda->isOpen())
        return p.result;
    TDateTime d = std::floor(in.DiaAgenda);
    bool firstBlock = true;
    while (p.y < canvas.size().height()) {
        p.day(d);
        d += 1;
        if (firstBlock && p.y < 0) {
            p.result.snapToNextDay = true;
            return p.result;
        }
        firstBlock = false;
    }
    fadeLines(canvas, in.colours.Fondo, false, true);
    if (in.hover >= 0 && in.hover < p.result.zones.size()) {
        const tMouseRect2& z = p.result.zones[in.hover];
        if (z.Zona.left() > 0 && z.Zona.right() > 0)
            frameOutside(canvas, z.Zona, in.colours.Resalte);
        if (z.Texto.left() >= 1 && z.Texto.right() >= 1)
            frameOutside(canvas, z.Texto, in.colours.Resalte);
    }
    return p.result;
}

WheelStep WheelOverColumn(int OffsetModo2, int delta)
{
    const int offset = OffsetModo2 + delta;
    if (offset > 0)
        return {0, true};
    return {offset, false};
}

} // namespace agenda
