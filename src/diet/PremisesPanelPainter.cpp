#include "diet/PremisesPanelPainter.h"

#include "diet/PremiseEvaluation.h"
#include "diet/PremiseRules.h"

#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"
#include "uikit/FramePaint32Page.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace PremisesPanel {

namespace {

constexpr double Free = CcaMarker::SinMaximo;

QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

QColor darker(const QColor& c, double toBlack)
{
    return QColor(int(c.red() * (1 - toBlack)), int(c.green() * (1 - toBlack)), int(c.blue() * (1 - toBlack)));
}

const QColor Green(0, 128, 0);
const QColor Red(255, 0, 0);
const QColor Grey(128, 128, 128);

QString tr(const Input& in, const char* s)
{
    const QString text = QString::fromUtf8(s);
    return in.tra ? in.tra(text) : text;
}

struct Ctx
{
    FramePaint32Page& page;
    Canvas& canvas;
    const Input& in;
    int W = 0;
    int s = 27;
    int width(const QString& t) const { return int(std::lround(canvas.textWidth(t))); }
};

void paintRangeBar(Ctx& c, int q, const tCcaRegQ11& row, int y, const QString& mask)
{
    const double scale = IsPercentage(row) ? 100 : (row.Nut.FinEscala == 0 ? 1000 : row.Nut.FinEscala);
    auto X = [&](double v) { return std::clamp(int(std::lround(v * c.W / scale)), 0, c.W); };
    const int s = c.s;
    if (row.Min > 0)
        c.canvas.fillRect(QRectF(0, y, X(row.Min), s), QColor(255, 0, 0, 40));
    const bool anyLimit = !(row.Min == 0 && row.Max == Free);
    c.canvas.fillRect(QRectF(X(row.Min) + 2, y, X(row.Max) - 2 - (X(row.Min) + 2), s),
                      anyLimit ? alpha(Green, 50) : QColor(0, 0, 0, 50));
    if (row.Max < scale)
        c.canvas.fillRect(QRectF(X(row.Max), y, c.W - X(row.Max), s), QColor(255, 0, 0, 40));
    auto& focos = c.page.Focos;
    focos.Append(EdgesRect(X(row.Min) - 7, y, X(row.Min) + 9, y + s), q * 1000 + PartMinHandle, QString());
    focos.Append(EdgesRect(X(row.Max) - 9, y, X(row.Max) + 7, y + s), q * 1000 + PartMaxHandle, QString());
    focos.Append(EdgesRect(X(row.Min), y, X(row.Max), y + s), q * 1000 + PartBody, QString());
    const int step = int(std::lround(scale)) / 10;
    if (step > 0) {
        const QPen tick(QColor(0, 0, 0, 30), 1);
        for (int v = 0; v < scale; v += step) {
            if (v > 0)
                c.canvas.drawLine(QPointF(X(v), y + 0.6 * s), QPointF(X(v), y + s), tick);
            c.canvas.drawLine(QPointF(X(v + step / 2), y + 0.8 * s), QPointF(X(v + step / 2), y + s), tick);
        }
    }
    QColor colour;
    if (!anyLimit)
        colour = darker(Grey, 0.3);
    else if (row.Min <= row.Real && row.Real <= row.Max)
        colour = darker(Green, 0.2);
    else
        colour = darker(Red, 0.2);
    const int x = X(row.Real);
    QPolygonF marker;
    marker << QPointF(x + 0.35 * s, y + 4) << QPointF(x, y + 0.8 * s) << QPointF(x - 0.35 * s, y + 4);
    c.canvas.fillPolygon(marker, alpha(colour, 64), Qt::WindingFill);
    QString text = FormatFloat(mask, std::round(row.Real * 10) / 10);
    if (IsPercentage(row)) {
        const double grams = c.in.allDays ? row.EnGramos / std::max(1, c.in.diasEnUso) : row.EnGramos;
        text += QStringLiteral(" (") + FormatFloat(c.in.debug ? QStringLiteral("0.00 g.") : QStringLiteral("0 g."), grams)
            + u')';
    }
    const int tw = c.width(text);
    const int tx = x + tw + 25 > c.W ? x - s / 2 - tw : x + s / 2;
    c.canvas.drawText(QPointF(tx, y + (s - c.canvas.textHeight()) / 2), text, colour);
}

void paintStrip(Ctx& c, int q, const tCcaRegQ11& row, int y, const QString& mask, bool days)
{
    const Input& in = c.in;
    std::vector<int> cellIds;
    if (days) {
        for (int i = 0; i < std::min(in.dias, DistributionDayCount); ++i)
            cellIds.push_back(i);
    } else {
        for (int i = 0; i < MealSlotCount; ++i)
            if (in.enUso[i])
                cellIds.push_back(i);
    }
    if (cellIds.empty())
        return;
    const int s = c.s;
    const int w = int(std::lround(double(c.W) / cellIds.size()));
    const tTotReg tot = q < int(in.tot.size()) ? in.tot[q] : tTotReg{};
    auto achieved = [&](int i) {
        if (days)
            return in.totDia ? in.totDia(q, i) : 0.0;
        return tot.Dia == 0 ? 0.0 : 100 * tot.Horas[i] / tot.Dia;
    };
    auto target = [&](int i) { return days ? row.RepDia[i] : row.RepCom[i]; };
    std::vector<double> values;
    for (int i : cellIds) {
        values.push_back(achieved(i));
        if (target(i) > 0)
            values.push_back(target(i));
    }
    const double C = days ? StripScale(values, 250, 250) : StripScale(values, 0, 12);
    auto height = [&](double v) { return (y + s) - ((s - 7) / C * v + 4); };
    const QString name = row.Nut.Nombre;
    QPointF previous;
    bool havePrevious = false;
    for (size_t n = 0; n < cellIds.size(); ++n) {
        const int i = cellIds[n];
        const int x0 = int(n) * w;
        const double A = achieved(i);
        const double G = target(i);
        const int state = days ? Premises::DayCellState(A, G) : Premises::MealCellState(A, G);
        const QColor cell = state == 0 ? QColor(0, 0, 0) : state == 1 ? Green : Red;
        c.canvas.fillRect(QRectF(x0 + 1, y, w - 2, s), alpha(cell, 50));
        const QString slotName = days ? (in.dayName ? in.dayName(i) : QString::number(i + 1))
                                      : (in.mealName ? in.mealName(i) : QString());
        const QString valueText = days ? FormatFloat(mask, A) : FormatFloat(QStringLiteral("0.00%"), A);
        c.page.Focos.Append(EdgesRect(x0, y, x0 + w, y + s), q * 1000 + PartCell + i,
                            slotName + u'\n' + valueText + QStringLiteral(" de ") + name);
        const QColor mark = alpha(darker(cell, 0.3), 64);
        if (G > 0) {
            const double yT = height(G);
            if (yT >= y && yT <= y + s) {
                c.canvas.drawLine(QPointF(x0 + 0.1 * w, yT), QPointF(x0 + 0.9 * w, yT), QPen(mark, 1));
                c.canvas.drawLine(QPointF(x0 + 0.1 * w, yT + 1), QPointF(x0 + 0.9 * w, yT + 1), QPen(mark, 1));
            }
            const QString goal = days ? FormatFloat(mask, std::round(G * 10) / 10) : FormatFloat(QStringLiteral("0%"), G);
            c.page.Focos.Append(EdgesRect(x0 - 3, int(yT) - 6, x0 + w, int(yT) + 6), q * 1000 + PartTarget + i,
                                slotName + u'\n' + QStringLiteral("Objetivo=") + goal + u'\n' + valueText
                                    + QStringLiteral(" de ") + name + u'|' + QString::number(i));
        }
        const double yA = std::clamp(height(A), double(y), double(y + s));
        const QPointF point(x0 + w / 2.0, yA);
        c.canvas.fillRect(QRectF(point.x() - 3, point.y() - 3, 6, 6), mark);
        if (havePrevious)
            c.canvas.drawLine(previous, point, QPen(QColor(0, 0, 0, 64), 1));
        previous = point;
        havePrevious = true;
        if (G <= 0) {
            const int part = days ? PartDayPoint : PartTarget;
            c.page.Focos.Append(EdgesRect(int(point.x()) - 6, int(point.y()) - 6, int(point.x()) + 6, int(point.y()) + 6),
                                q * 1000 + part + i,
                                slotName + u'\n' + valueText + QStringLiteral(" de ") + name + u'|' + QString::number(i));
        }
    }
    if (in.fontSize >= 11) {
        CanvasStateSaver saver(c.canvas);
        QFont f = c.canvas.font();
        f.setPointSizeF(in.fontSize - 2);
        c.canvas.setFont(f);
        auto measure = [&](const QString& t) { return int(std::lround(c.canvas.textWidth(t))); };
        for (size_t n = 0; n < cellIds.size(); ++n) {
            const int i = cellIds[n];
            QString label;
            if (days) {
                label = (w < measure(QStringLiteral("D.8.M.")) + 8)
                    ? QString::number(i + 1)
                    : ShortLabel(in.dayName ? in.dayName(i) : QString::number(i + 1), w - 4, 13, measure);
                const int lw = measure(label);
                c.canvas.drawText(QPointF(int(n) * w + (w - lw) / 2.0, y + s + 1), label, in.textColour);
            } else {
                label = ShortLabel(in.mealName ? in.mealName(i) : QString(), w - 4, 8, measure);
                c.canvas.drawText(QPointF(int(n) * w + 4, y + s + 1), label, in.textColour);
            }
        }
    }
}

} // namespace

bool IsPercentage(const tCcaRegQ11& row)
{
    return EsNutrientePorcentual(row.Nut.Id) && !row.EsRepartoDias();
}

int FontSizeForWidth(int width, int minWidth, int maxWidth)
{
    if (maxWidth <= minWidth)
        return 10;
    const int size = int(std::lround(10 + 2.0 * (width - minWidth) / (maxWidth - minWidth)));
    return std::clamp(size, 10, 14);
}

QString ValueMask(const tCcaRegQ11& row, bool debug)
{
    if (IsPercentage(row))
        return debug ? QStringLiteral("0.00%") : QStringLiteral("0%");
    return row.Nut.Formato;
}

double StripScale(const std::vector<double>& values, double start, double minSpan)
{
    double C = start;
    double low = values.empty() ? 0 : values.front();
    for (double v : values) {
        C = std::max(C, v);
        low = std::min(low, v);
    }
    if (C - low < minSpan)
        C += (minSpan - (C - low)) / 2;
    return C <= 0 ? minSpan : C;
}

QString ShortLabel(const QString& name, int room, int minChars, const std::function<int(const QString&)>& width)
{
    if (width(name) <= room)
        return name;
    QString cut = name;
    while (cut.size() > 1 && width(cut + QStringLiteral("...")) > room)
        cut.chop(1);
    if (cut.size() >= minChars)
        return cut + QStringLiteral("...");
    QString initials;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts))
        initials += word.left(1) + u'.';
    return initials;
}

void Paint(FramePaint32Page& page, const Input& in)
{
    Canvas* canvas = page.CurrentCanvas();
    if (!canvas)
        return;
    QFont font = canvas->font();
    font.setPointSize(in.fontSize);
    canvas->setFont(font);
    page.FontColour = in.textColour;
    Ctx c{page, *canvas, in};
    c.W = page.Width() - RightMargin;
    c.s = 4 * in.fontSize - 13;
    page.CursorX = 10;
    for (int q = 0; q < int(in.cca.size()); ++q) {
        const tCcaRegQ11& row = in.cca[q];
        const QString M = ValueMask(row, in.debug);
        QString CM = M;
        QString CM0 = Premises::MaskSinUnidad(M);
        if (q == 0)
            CM = CM0;
        if (IsPercentage(row)) {
            CM = tr(in, "el") + QStringLiteral(" 0%");
            CM0 = CM;
        }
        page.CursorY += 2;
        page.CursorX = 5;
        QString title = row.Nut.Nombre;
        const int paren = title.indexOf(u'(');
        if (paren >= 0)
            title = title.left(paren).trimmed();
        if (row.EsRepartoComidas())
            title = tr(in, "Reparto Comidas de") + u' ' + title;
        else if (row.EsRepartoDias())
            title = tr(in, "Reparto Diario de") + u' ' + title;
        page.WriteText(title, q * 1000 + PartTitle, QStringLiteral("E"));
        if (row.EsRangoNutriente()) {
            auto word = [&](const char* w) { page.WriteText(u' ' + tr(in, w) + u' '); };
            if (row.Min == 0 && row.Max == Free) {
                page.WriteText(QStringLiteral(" (") + tr(in, "libre") + QStringLiteral(") "));
            } else if (row.Max == Free) {
                word("mayor a");
                page.WriteText(FormatFloat(CM, row.Min), q * 1000 + PartMinText);
            } else if (row.Min == 0) {
                word("menor a");
                page.WriteText(FormatFloat(CM, row.Max), q * 1000 + PartMaxText);
            } else {
                word("entre");
                page.WriteText(FormatFloat(CM0, row.Min), q * 1000 + PartMinText);
                word("y");
                page.WriteText(FormatFloat(CM, row.Max), q * 1000 + PartMaxText);
            }
        }
        page.NewLine();
        const int y = page.CursorY - 2;
        if (row.EsRangoNutriente())
            paintRangeBar(c, q, row, y, M);
        else
            paintStrip(c, q, row, y, row.EsRepartoDias() ? row.Nut.Formato : M, row.EsRepartoDias());
        if (!row.EsRangoNutriente() && in.fontSize >= 11)
            page.CursorY += int(std::lround(1.2 * canvas->textHeight()));
        page.CursorY += c.s + 2;
        if (q + 1 < int(in.cca.size()) && in.cca[q + 1].Nut.Id != row.Nut.Id)
            page.CursorY += 15;
    }
    page.NewLine();
    page.CursorX = 10;
    page.WriteText(tr(in, "Añadir") + u' ');
    page.WriteText(tr(in, "Condición"), LinkCondicion, QStringLiteral("S"));
    page.WriteText(u' ' + tr(in, "o") + u' ', -1, QStringLiteral("S"));
    page.WriteText(tr(in, "Reparto Comidas"), LinkRepartoComidas, QStringLiteral("S"));
    page.WriteText(u' ' + tr(in, "o") + u' ', -1, QStringLiteral("S"));
    page.WriteText(tr(in, "Reparto Días"), LinkRepartoDias, QStringLiteral("S"));
    page.NewLine(2);
}

} // namespace PremisesPanel
