#include "shell/HintVectorDrawing.h"

#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QStringList>

#include <cmath>

namespace {

constexpr TColor32 kDarkGrey = 0xFF3F3F3F;
constexpr TColor32 kOrange = 0xFFFF8000;
constexpr double kNoMinimum = 999999;

struct Fit
{
    double minX = kNoMinimum, minY = kNoMinimum, maxX = -kNoMinimum, maxY = -kNoMinimum;
    double scale = 0, x0 = 0, y0 = 0;

    void widen(double x, double y)
    {
        minX = qMin(minX, x);
        minY = qMin(minY, y);
        maxX = qMax(maxX, x);
        maxY = qMax(maxY, y);
    }
    QPointF map(double x, double y) const { return QPointF((x - minX) * scale + x0 - 1, (y - minY) * scale + y0 - 1); }
};

double number(const QStringList& f, int fieldNumber)
{
    const int i = fieldNumber - 1;
    return i < f.size() ? StrToFloatAny(f.at(i).trimmed(), 0.0) : 0.0;
}

QString text(const QStringList& f, int fieldNumber)
{
    const int i = fieldNumber - 1;
    return i < f.size() ? f.at(i) : QString();
}

QPointF onCircle(const QPointF& centre, double t, double radius)
{
    QPointF p;
    PuntoSobreCirculo(centre, p, radius, t);
    return p;
}

bool isShape(const QString& command)
{
    static const QStringList shapes = {"p", "r", "c", "e1", "e2", "e3"};
    return shapes.contains(command);
}

void fillAndEdge(Canvas& canvas, const QList<QPolygonF>& outlines, TColor32 fill, TColor32 edge)
{
    if (fill != 0)
        canvas.fillPolygons(outlines, QColor::fromRgba(fill), Qt::WindingFill);
    if (edge != 0)
        for (const QPolygonF& outline : outlines)
            canvas.strokePolyline(outline, QPen(QColor::fromRgba(edge), 1.0), true);
}

QPolygonF arch(double X1, double Y1, double X2, double Y2)
{
    const double r = 0.35 * (X2 - X1);
    const QPointF A(X1 + r, Y1 + r), B(X2 - r, Y1 + r);
    QPolygonF p;
    p << QPointF(X1, Y2);
    for (int k = -5; k <= 0; ++k)
        p << onCircle(A, k * 0.05, r);
    for (int k = 0; k <= 5; ++k)
        p << onCircle(B, k * 0.05, r);
    p << QPointF(X2, Y2) << QPointF(X2 - 0.7 * r, Y2);
    for (int k = 5; k >= 0; --k)
        p << onCircle(B, k * 0.05, 0.3 * r);
    for (int k = 0; k >= -5; --k)
        p << onCircle(A, k * 0.05, 0.3 * r);
    p << QPointF(X1 + 0.7 * r, Y2);
    return p;
}

QPolygonF drop(double X1, double Y1, double X2, double Y2)
{
    const double r = 0.5 * (X2 - X1);
    const QPointF T(X1 + r, Y1 + r), U(X1 + r, Y2 - r);
    QPolygonF p;
    p << onCircle(U, -0.4, r);
    for (int t = -40; t <= 40; t += 5)
        p << onCircle(T, t / 100.0, r);
    p << onCircle(U, 0.4, r);
    return p;
}

QList<QPolygonF> cog(double X1, double Y1, double X2, double angle)
{
    const double r = 0.6 * (X2 - X1);
    const QPointF C(X1 + r, Y1 + r);
    QPolygonF outer;
    for (double a = angle; a < 70; a += 10) {
        for (int k = 0; k < 4; ++k)
            outer << onCircle(C, (a + k * 5.0 / 3.0) / 70.0, r);
        for (int k = 0; k < 4; ++k)
            outer << onCircle(C, (a + 5 + k * 5.0 / 3.0) / 70.0, 0.78 * r);
    }
    QPolygonF hole;
    for (int i = 0; i <= 12; ++i)
        hole << onCircle(C, -i / 12.0, 0.2 * r);
    return {outer, hole};
}

// The grey of the same lightness, alpha kept: the look of a disabled image.
TColor32 greyOf(TColor32 colour)
{
    float h, s, l;
    ColorToHsl(colour, h, s, l);
    return (HslToColor32(h, 0.0f, l) & 0x00FFFFFF) | (colour & 0xFF000000);
}

} // namespace

TColor32 HintDrawingColour(const QString& field, bool disabled)
{
    QString name = field.trimmed();
    double opacity = -1;
    const int open = name.indexOf(u'(');
    if (open >= 0) {
        const int close = name.indexOf(u')', open);
        opacity = qBound(0.0, StrToFloatAny(name.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed(), 0.0), 100.0);
        name = name.left(open).trimmed();
    }
    TColor32 colour = kDarkGrey;
    if (name.isEmpty()) {
        colour = open >= 0 ? 0xFF000000 : kDarkGrey;
    } else if (name.compare(QLatin1String("clnaranja"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("clorange"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("orange"), Qt::CaseInsensitive) == 0) {
        colour = kOrange;
    } else {
        try {
            colour = ColorToColor32(ColorFromText(name));
        } catch (const ColorConversionError&) {
            return 0; // an unknown colour draws nothing rather than a wrong one
        }
    }
    if (disabled)
        colour = greyOf(colour);
    if (opacity >= 0)
        colour = (colour & 0x00FFFFFF) | (quint32(RoundHalfEvenInt(opacity * 255.0 / 100.0)) << 24);
    return colour;
}

void ProcesaVectores(Canvas& canvas, const QString& hint, const TRect& localRect, int dxy,
                     const HintDrawingContext& context)
{
    QString drawing = PipeItem(hint, 2);
    if (drawing.trimmed().isEmpty())
        return;
    drawing.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    QList<QStringList> items;
    for (const QString& line : drawing.split(u'\n')) {
        const QStringList f = line.toLower().split(u',');
        if (isShape(f.first().trimmed()))
            items << f;
    }
    if (items.isEmpty())
        return;

    Fit fit;
    for (const QStringList& f : std::as_const(items)) {
        if (f.first().trimmed() == QLatin1String("p")) {
            for (int n = 4; n <= f.size() && !text(f, n).trimmed().isEmpty(); n += 2)
                fit.widen(number(f, n), number(f, n + 1));
        } else {
            fit.widen(number(f, 2), number(f, 3));
            fit.widen(number(f, 4), number(f, 5));
        }
    }
    const double w = fit.maxX - fit.minX;
    const double h = fit.maxY - fit.minY;
    const bool whole = localRect == TRect{};
    const double W = whole ? canvas.size().width() - 21 : localRect.Width();
    const double H = whole ? canvas.size().height() - 15 : localRect.Height();
    fit.scale = qMin(w != 0 ? W / w : 0.0, h != 0 ? H / h : 0.0);
    fit.x0 = (W - w * fit.scale) / 2 + (whole ? 10 : localRect.Left) + dxy;
    fit.y0 = (H - h * fit.scale) / 2 + (whole ? 7 : localRect.Top) + dxy;

    const bool off = context.Disabled;
    for (const QStringList& f : std::as_const(items)) {
        const QString command = f.first().trimmed();
        if (command == QLatin1String("p")) {
            QPolygonF points;
            for (int n = 4; n <= f.size() && !text(f, n).trimmed().isEmpty(); n += 2)
                points << fit.map(number(f, n), number(f, n + 1));
            fillAndEdge(canvas, {points}, HintDrawingColour(text(f, 2), off), HintDrawingColour(text(f, 3), off));
            continue;
        }
        const QPointF p1 = fit.map(number(f, 2), number(f, 3));
        const QPointF p2 = fit.map(number(f, 4), number(f, 5));
        const double X1 = p1.x(), Y1 = p1.y(), X2 = p2.x(), Y2 = p2.y();
        if (command == QLatin1String("r")) {
            const TColor32 fill = HintDrawingColour(text(f, 6), off);
            const TColor32 edge = HintDrawingColour(text(f, 8), off);
            const double k = number(f, 9) * fit.scale;
            if (k > 0) {
                const QPolygonF cut({{X1, Y1 + k}, {X1 + k, Y1}, {X2 - k, Y1}, {X2, Y1 + k}, {X2, Y2 - k},
                                     {X2 - k, Y2}, {X1 + k, Y2}, {X1, Y2 - k}});
                fillAndEdge(canvas, {cut}, fill, edge);
            } else {
                const TRect box{int(std::lround(X1)), int(std::lround(Y1)), int(std::lround(X2)), int(std::lround(Y2))};
                PintaRectanguloConBorde(canvas, box, fill, 0, edge);
            }
        } else if (command == QLatin1String("c")) {
            const QPointF centre((X1 + X2) / 2, (Y1 + Y2) / 2);
            QPolygonF circle;
            for (int i = 0; i < 12; ++i)
                circle << onCircle(centre, i / 12.0, (X2 - X1) / 2);
            fillAndEdge(canvas, {circle}, HintDrawingColour(text(f, 6), off), HintDrawingColour(text(f, 7), off));
        } else if (command == QLatin1String("e1")) {
            fillAndEdge(canvas, {arch(X1, Y1, X2, Y2)}, HintDrawingColour(text(f, 6), off),
                        HintDrawingColour(text(f, 8), off));
        } else if (command == QLatin1String("e2")) {
            fillAndEdge(canvas, {drop(X1, Y1, X2, Y2)}, HintDrawingColour(text(f, 6), off),
                        HintDrawingColour(text(f, 8), off));
        } else if (command == QLatin1String("e3")) {
            TColor32 fill = 0;
            if (number(f, 6) != 0) {
                fill = ColorToColor32(context.ColorIconMain1);
                if (off)
                    fill = greyOf(fill);
            }
            fillAndEdge(canvas, cog(X1, Y1, X2, context.RotacionBtnIco5), fill, HintDrawingColour(text(f, 7), off));
        }
    }
}
