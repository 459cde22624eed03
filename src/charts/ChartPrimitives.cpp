#include "charts/ChartPrimitives.h"

#include "charts/ChartContext.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"
#include "uikit/UnitGlobal_GR32.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcStep = 1.0 / 36.0;

int Round(double v) { return int(RoundHalfEvenInt(v)); }

QColor WithAlpha(TColor colour, int alpha)
{
    QColor c = ColorToQColor(colour);
    c.setAlpha(alpha);
    return c;
}

} // namespace

QPointF PuntoEnCirculoUnidad(double t)
{
    const double a = 2 * kPi * t - kPi / 2;
    return QPointF(std::cos(a), std::sin(a));
}

void AgregarArcoElipse(QPolygonF& polygon, double x1, double y1, double x2, double y2, double angIni, double angFin)
{
    if (angIni >= angFin)
        return;
    const double hw = (x2 - x1) / 2;
    const double hh = (y2 - y1) / 2;
    auto point = [&](double t) {
        const QPointF u = PuntoEnCirculoUnidad(t);
        return QPointF(x1 + hw + hw * u.x(), y1 + hh + hh * u.y());
    };
    for (double t = angIni;; t += kArcStep) {
        if (t + kArcStep >= angFin - 1e-12) {
            polygon << point(t) << point(angFin);
            return;
        }
        polygon << point(t);
    }
}

void PintarBarraZona(ChartContext& context, Canvas& canvas, double x1, double y1, double x2, double y2,
                     TColor colour, const QString& texto, const QString& hint, int radioIzq, int radioDer,
                     bool solido)
{
    QPolygonF polygon;
    if (radioIzq <= 0) {
        polygon << QPointF(x1 + 1, y2) << QPointF(x1 + 1, y1);
    } else {
        AgregarArcoElipse(polygon, x1, y2 - 2 * radioIzq, x1 + 2 * radioIzq, y2, 0.5, 0.75);
        AgregarArcoElipse(polygon, x1, y1, x1 + 2 * radioIzq, y1 + 2 * radioIzq, -0.25, 0);
    }
    if (radioDer <= 0) {
        polygon << QPointF(x2 - 1, y1) << QPointF(x2 - 1, y2);
    } else {
        AgregarArcoElipse(polygon, x2 - 2 * radioDer, y1, x2, y1 + 2 * radioDer, 0, 0.25);
        AgregarArcoElipse(polygon, x2 - 2 * radioDer, y2 - 2 * radioDer, x2, y2, 0.25, 0.5);
    }
    const TColor page = QColorToColor(context.PageColour());
    const TColor fill = solido ? colour : MixColor(colour, context.ColoresVivos() ? 60 : 80, page);
    canvas.fillPolygon(polygon, QBrush(ColorToQColor(fill)), Qt::WindingFill);

    if (!texto.isEmpty()) {
        CanvasStateSaver saver(canvas);
        const QColor textColour = ColorToQColor(MixColor(0, 50, colour));
        const double w = x2 - x1;
        const int elementWidth = canvas.size().width();
        QFont font = canvas.font();
        if (x2 <= elementWidth - 5) {
            font.setPointSize(context.EscalaPixeles(12));
            canvas.setFont(font);
            const QString shown =
                RecortaTextoAlAnchoDelBitmap(canvas, texto, context.EscalaPixeles(10) + elementWidth - Round(w));
            if (w > canvas.textWidth(shown))
                canvas.drawText(QPointF(Round(x1 + context.EscalaPixeles(5)), Round(y1)), shown, textColour);
        } else {
            font.setPointSize(context.EscalaPixeles(14));
            canvas.setFont(font);
            const QString shown = RecortaTextoAlAnchoDelBitmap(canvas, texto, elementWidth - Round(w));
            const double tw = canvas.textWidth(shown);
            const double th = canvas.textHeight();
            canvas.drawText(QPointF(Round(x1 + (w - tw) / 2), Round(y1 + (y2 - y1 - 1.1 * th) / 2)), shown,
                            textColour);
        }
    }
    if (!hint.isEmpty())
        context.AgregaZona(QRect(QPoint(Round(x1), Round(y1)), QPoint(Round(x2), Round(y2))),
                           context.LocalTabOrder(), -1, hint);
}

void PintarSegmentoTermometro(ChartContext& context, Canvas& canvas, TColor colour, double x1, double y1, double x2,
                              double y2, double radio, const QString& texto, bool ultimo)
{
    const double w = x2 - x1;
    const double hgt = y2 - y1;
    const double h = hgt / 2;
    const bool vivos = context.ColoresVivos();
    const QColor fill = vivos ? WithAlpha(MixColor(colour, 5, 0xFFFFFF), 114)
                              : WithAlpha(MixColor(colour, 25, 0xFFFFFF), 64);

    // The band, row by row from the bottom up, each row between the left
    // curve and the same curve moved to the right end.
    {
        const QBrush brush(fill);
        int previous = Round(y1 + h + h * PuntoEnCirculoUnidad(0.5).y());
        for (double t = 0.5 + kArcStep; t < 1 - 1e-9; t += kArcStep) {
            const QPointF u = PuntoEnCirculoUnidad(t);
            const int row = Round(y1 + h + h * u.y());
            const double left = x1 + radio + radio * u.x();
            const double right = x2 - radio + radio * u.x();
            // One pixel row from the left curve to its copy at the right
            // end, the last pixel included.
            for (int y = previous - 1; y >= row; --y)
                canvas.fillRect(QRectF(QPointF(left, y), QPointF(right + 1, y + 1)), brush);
            previous = std::min(previous, row);
        }
    }

    // The open outline: bottom, left end, top; with the last zone the right
    // end closes the tube.
    QPolygonF outline;
    outline << QPointF(x2 - radio, y2);
    for (double t = 0.5; t <= 1 + 1e-9; t += 1.0 / 64) {
        const QPointF u = PuntoEnCirculoUnidad(t);
        outline << QPointF(x1 + radio + radio * u.x(), y1 + h + h * u.y());
    }
    outline << QPointF(x2 - radio, y1);
    if (ultimo)
        outline << QPointF(x2 - radio, y2);
    canvas.strokePolyline(outline, QPen(QColor(Qt::white), 1), false);

    if (texto.isEmpty())
        return;
    QString text = texto;
    text.replace(QStringLiteral("<13>"), QStringLiteral("\r"));
    text.remove(u'\n');
    const QStringList lines = text.split(u'\r');
    const double lineHeight = canvas.textHeight();
    double y = y1 + hgt / 2 - lines.size() * lineHeight / 2;
    const double room = w - 2 * radio - (context.TermometroTipo2() ? radio : 0);
    for (QString line : lines) {
        if (canvas.textWidth(line) > room) {
            while (!line.isEmpty() && canvas.textWidth(line + QStringLiteral("...")) > room)
                line.chop(1);
            line += QStringLiteral("...");
        }
        const int offset = Round((w - 2 * radio - canvas.textWidth(line)) / 2);
        canvas.drawText(QPointF(Round(x1 + offset), Round(y)), line, context.ColorTexto());
        y += canvas.textHeight();
    }
}
