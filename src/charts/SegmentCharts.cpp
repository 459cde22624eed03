/*
 * Turns the per-segment items of a bioimpedance record into drawn marks, with calculation kept
 * apart from painting. CalcularPentagono and CalcularViga return plain structures holding texts,
 * colours and positions, which PintarPentagono and PintarBalance put on the canvas. Both painters
 * take their centre from CentroFiguraSegmentos and return without drawing when a trunk reading
 * they need is zero. PintarPentagono may run its calculation twice, because the badge places
 * depend on a centre and radius that it corrects after measuring the first result. Segment data is
 * matched by index in the order of kPrefijos, except for the label list of PintarBalance.
 */
#include "charts/SegmentCharts.h"

#include "charts/BodyFigure.h"
#include "charts/ChartContext.h"
#include "charts/ChartDrawing.h"
#include "charts/ChartPainter.h"
#include "charts/ChartPrimitives.h"
#include "core/ColourValues.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "core/SharedLists.h"
#include "patients/AnalyserFieldReaders.h"
#include "shell/PatientPageState.h"

#include <algorithm>
#include <cmath>

using namespace chartdraw;

namespace {

constexpr TColor kRed = 255;
constexpr TColor kGreen = 0x8000;
constexpr TColor kOrange = 0x0080FF;
constexpr TColor kNavy = 0x800000;
// The position in this list identifies the segment. The names, codes and places in
// CalcularPentagono run parallel to it, so a new order has to be made in all of them.
const char* const kPrefijos[5] = {"tr", "la", "ll", "rl", "ra"};

// ColorPuntuacion compares "0", "+1" and "-1" literally, so the plus sign is part of the result
// and zero carries none.
QString Signed(int value)
{
    if (value == 0)
        return QStringLiteral("0");
    return value > 0 ? QStringLiteral("+") + QString::number(value) : QString::number(value);
}

} // namespace

TColor TintSegmento(bool vivos, TColor base) { return MixColor(0xFFFFFF, vivos ? 60 : 30, base); }

QPointF CentroFiguraSegmentos(ChartContext& context, const ChartFrame& frame)
{
    // Middle of the area between the side pads, moved 40 scaled units right and 10 down. A width
    // of 400 with pads of 20 has its middle at 20 + 360 / 2 = 200, so at scale 1 the figure stands
    // at 240.
    return QPointF(context.EscalaPixeles(40) + frame.LeftPad + (frame.Width - frame.RightPad - frame.LeftPad) / 2.0,
                   context.EscalaPixeles(10) + frame.TopMargin + frame.AreaHeight / 2.0);
}

TColor ColorPuntuacion(const QString& score, TColor high, TColor middle, TColor low)
{
    // The neutral texts are tested first, since "-1" would otherwise be caught by the minus test
    // below.
    if (score == QLatin1String("0") || score == QLatin1String("+1") || score == QLatin1String("-1"))
        return middle;
    if (score.startsWith(u'-'))
        return low;
    // Reached by "+2" and above, and also by a text without a sign, such as "N.C." or an empty
    // score.
    return high;
}

// Works in stages: shares and weights, then level colours, then texts and positions. The scores
// have to wait for the finished total, because each compares a share with the mean of the five.
// Nothing is drawn here, so the caller can repeat the call with another centre and radius.
std::optional<PentagonoDatos> CalcularPentagono(ChartContext& context, const ChartFrame& frame, double fx, double fy,
                                                int rx)
{
    const QString modo = context.LabelValue(QStringLiteral("Modo"));
    const QString& reg = context.State().RegBioimpedancia;
    auto imp = [&](const QString& p, const char* suffix) { return GetRegImporte(reg, p + QLatin1String(suffix)); };
    const bool dmg = modo == QLatin1String("DMG");
    const bool dmm = modo == QLatin1String("DMM");

    PentagonoDatos d;
    for (int i = 0; i < 5; ++i) {
        const QString p = QString::fromLatin1(kPrefijos[i]);
        PentagonoSegmento& s = d.segments[i];
        if (dmg) {
            // Fat as a percentage of the segment's own mass: fat 2 and ffm 8 give 200 / 10 = 20.
            // If the result is 0, the bfp item supplies the percentage instead.
            s.share = SafeDiv(100 * imp(p, "fat"), imp(p, "fat") + imp(p, "ffm"));
            if (s.share == 0)
                s.share = imp(p, "bfp");
            s.weight = GetRegFloat(reg, p + QStringLiteral("fat"));
        } else if (dmm) {
            // Same divisor as for fat, so pmm 3 with fat 2 and ffm 8 gives 30.
            s.share = SafeDiv(100 * imp(p, "pmm"), imp(p, "fat") + imp(p, "ffm"));
            s.weight = GetRegFloat(reg, p + QStringLiteral("pmm"));
        } else {
            // Outside the two modes the shares come from the first two chart values and no weight
            // is read. The total summed here is later replaced by frame.Sum.
            s.share = i < 2 ? frame.Value[i] : 0;
        }
        d.total += s.share;
    }
    const QString tr = QStringLiteral("tr");
    // A zero trunk reading cancels the whole chart. The limbs are not checked.
    if (dmg && (imp(tr, "ffm") == 0 || d.segments[0].share == 0))
        return std::nullopt;
    if (dmm && (imp(tr, "fat") == 0 || imp(tr, "pmm") == 0 || imp(tr, "ffm") == 0))
        return std::nullopt;
    if (!dmg && !dmm)
        d.total = frame.Sum;

    const bool vivos = context.ColoresVivos();
    // Red means high for DMG but low in the other modes, so the same score changes colour with the
    // mode.
    d.high = TintSegmento(vivos, dmg ? kRed : kGreen);
    d.low = TintSegmento(vivos, dmg ? kGreen : kRed);
    d.middle = TintSegmento(vivos, kOrange);

    // Joined with bars because PipeItem picks by position, counting from 1; hence the i + 1 below.
    const QString names = QStringList{context.Tra(QStringLiteral("Tronco")), context.Tra(QStringLiteral("Brazo I.")),
                                      context.Tra(QStringLiteral("Pierna I.")), context.Tra(QStringLiteral("Pierna D.")),
                                      context.Tra(QStringLiteral("Brazo D."))}
                              .join(u'|');
    const QString serial = context.State().SerialBioimpedancia;
    const bool st = serial.contains(QStringLiteral("#ST#"));
    const QString codes = dmg ? QStringLiteral("ST|Sl|SL|SR|Sr|") : QStringLiteral("sT|sl|sL|sR|sr|");
    // The limb fractions add up to 1 in pairs (0.2107 with 0.7893, 0.36 with 0.64), which mirrors
    // left and right. Moving one means moving its partner. The trunk stands 28 % further out.
    const struct
    {
        double fraction, radius;
    } places[5] = {{0.07975, 1.28 * rx}, {0.2107, double(rx)}, {0.36, double(rx)}, {0.64, double(rx)},
                   {0.7893, double(rx)}};
    for (int i = 0; i < 5; ++i) {
        PentagonoSegmento& s = d.segments[i];
        s.name = context.Tra(PipeItem(names, i + 1));
        // Without a trunk share the score and weight text stay empty, while name, colour and place
        // are still set.
        if (d.segments[0].share > 0) {
            if (!st && GetRegFloat(reg, QStringLiteral("trfat")) > 0) {
                // Distance from the mean share in whole points. Shares of 20, 15, 25, 25 and 15
                // have a mean of 20, so the trunk scores "0", the arms "-5" and the legs "+5".
                s.score = Signed(Round(s.share - d.total / 5));
                s.weightText = FormatFloat(QStringLiteral("0.0"), s.weight) + QStringLiteral(" kg");
            } else {
                if (st) {
                    const double field = GetTanitaFieldFromSerial(context.State(), PipeItem(codes, i + 1));
                    s.score = FormatFloat(QStringLiteral("0"), field);
                    // The plus is added so that a field of 1 reads "+1" and gets the middle
                    // colour; a bare "1" would be coloured as high.
                    if (!s.score.isEmpty() && s.score != QLatin1String("0") && !s.score.startsWith(u'-'))
                        s.score.prepend(u'+');
                } else {
                    s.score = context.Tra(QStringLiteral("N.C."));
                }
                s.weightText = WeightText(QStringLiteral("0.0"), QStringLiteral(" kg"), false, s.weight);
            }
        }
        s.colour = ColorPuntuacion(s.score, d.high, d.middle, d.low);
        const QPointF at = PuntoEnCirculo(QPointF(fx, fy), places[i].fraction, places[i].radius);
        s.centre = QPoint(Round(at.x()), Round(at.y()));
    }
    return d;
}

void PintarPentagono(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    QPointF f = CentroFiguraSegmentos(context, frame);
    int rx = Round((frame.AreaHeight - 20) / 2.0 * 0.95);
    std::optional<PentagonoDatos> d = CalcularPentagono(context, frame, f.x(), f.y(), rx);
    if (!d)
        return;
    // The marks stand around the figure on a circle that reaches above the
    // area under the title: the trunk's mark would cover the title. The
    // figure and its marks are then drawn smaller and lower, so that the
    // highest starts under the title and the lowest ends above the bottom margin.
    double figura = S(65) / 100.0;
    // Vertical reach of the figure and its five marks. It reads f and figura by reference, so it
    // measures their current values. The S(1) offset and the factor 0.4 have to match those used
    // when the marks are painted below.
    const auto extent = [&](const PentagonoDatos& p, int r) {
        QRectF box;
        for (const QPolygonF& part : FiguraPoligonos(Round(f.x()), Round(f.y()), figura))
            box |= part.boundingRect();
        double top = box.top(), bottom = box.bottom();
        for (const PentagonoSegmento& seg : p.segments) {
            top = std::min(top, seg.centre.y() - S(1) - 0.4 * r);
            bottom = std::max(bottom, seg.centre.y() - S(1) + 0.4 * r);
        }
        return std::pair(top, bottom);
    };
    const auto [top, bottom] = extent(*d, rx);
    if (top < frame.TopMargin && rx > 0) {
        const double room = frame.Height - frame.BottomMargin - frame.TopMargin;
        // Never enlarges: with enough room k is 1 and the drawing just moves down. With top 20,
        // bottom 420, centre 200, TopMargin 40 and room 360, k is 0.9. The highest point shrinks
        // to 38, so the centre moves to 202 and the drawing spans 40 to 400.
        const double k = std::min(1.0, room / std::max(1.0, bottom - top));
        rx = std::max(1, Round(rx * k));
        figura *= k;
        // Everything shrinks towards the centre, which moves down so that the highest point is at the title's foot.
        f.setY(f.y() + (frame.TopMargin - (f.y() + (top - f.y()) * k)));
        // The badge centres belong to the old centre and radius, so they are computed again;
        // shares and scores do not depend on either.
        d = CalcularPentagono(context, frame, f.x(), f.y(), rx);
        if (!d)
            return;
    }
    CanvasStateSaver saver(canvas);
    // Set before measuring, since the legend's row height and width come from this font.
    SetPointSize(canvas, S(9));
    const QColor navy = ColorToQColor(kNavy);

    // The legend.
    const double h = canvas.textHeight();
    const double l = canvas.textWidth(QStringLiteral("AAAAAAAA"));
    const double centreX = frame.LeftPad + canvas.textWidth(QStringLiteral("AAAA"));
    const struct
    {
        TColor colour;
        const char* word;
    } legend[3] = {{d->high, "Alto"}, {d->middle, "Media"}, {d->low, "Bajo"}};
    for (int k = 0; k < 3; ++k) {
        const double top = frame.TopMargin + (k + 1) * h;
        canvas.fillRect(QRectF(frame.LeftPad, top, l, h), QBrush(ColorToQColor(legend[k].colour)));
        const QString word = context.Tra(QString::fromLatin1(legend[k].word));
        canvas.drawText(QPointF(Round(centreX - canvas.textWidth(word) / 2), Round(top)), word, navy);
    }

    // Painted before the marks, which therefore lie over the figure where they meet.
    PintarHombrecillo(canvas, Round(f.x()), Round(f.y()), figura, 0);

    const QColor text = context.ColorTexto();
    for (const PentagonoSegmento& s : d->segments) {
        PintarMarcaPentagono(canvas, ColorToColor32(s.colour), s.centre.x(), s.centre.y() - S(1), 0.4 * rx, 0);
        const double n = canvas.textHeight();
        auto centred = [&](const QString& t, double top, const QColor& colour, bool bold) {
            // Bold is switched on before the width is measured, so that the text is centred by the
            // width it is drawn with.
            SetBold(canvas, bold);
            canvas.drawText(QPointF(Round(s.centre.x() - canvas.textWidth(t) / 2), top), t, colour);
            SetBold(canvas, false);
        };
        // Three lines stacked around the badge centre: with a text height of 14 they start 21 and
        // 7 pixels above it and 7 below.
        centred(s.weightText, s.centre.y() - Round(1.5 * n), text, true);
        centred(s.name, s.centre.y() - Round(0.5 * n), text, false);
        centred(s.score, s.centre.y() + Round(0.5 * n), navy, false);
    }
}

VigaBalance CalcularViga(ChartContext& context, double diferencia)
{
    VigaBalance v;
    const int limit = context.EscalaPixeles(10);
    // A difference of 1 already gives the full tilt. With a limit of 10, 0.4 tilts by 4 pixels and
    // 2.5 is held at 10.
    v.tilt = std::clamp(Round(limit * diferencia), -limit, limit);
    if (diferencia != 0) {
        // The sign of the difference is dropped here, because heavierRight carries the side.
        v.diffText = QStringLiteral("+") + FormatFloat(QStringLiteral("0.0"), std::fabs(diferencia));
        v.heavierRight = diferencia > 0;
    }
    return v;
}

void PintarBalance(ChartContext& context, Canvas& canvas, const ChartFrame& frame)
{
    auto S = [&](int n) { return context.EscalaPixeles(n); };
    const bool bmg = context.LabelValue(QStringLiteral("Modo")) == QLatin1String("BMG");
    const QString suffix = bmg ? QStringLiteral("fat") : QStringLiteral("ffm");
    const QString& reg = context.State().RegBioimpedancia;
    double v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = GetRegFloat(reg, QString::fromLatin1(kPrefijos[i]) + suffix);
    const double tr = v[0], la = v[1], ll = v[2], rl = v[3], ra = v[4];
    if (tr == 0)
        return;

    const QPointF f = CentroFiguraSegmentos(context, frame);
    PintarHombrecillo(canvas, Round(f.x()), Round(f.y()), S(45) / 100.0, 0);
    const QColor beam = ColorToQColor(TintSegmento(context.ColoresVivos(), bmg ? kRed : kGreen));
    // The limbs run opposite to kPrefijos: index 1 is the right arm here but the left arm in v.
    // Right limbs are labelled on the left of the beams, as on a person seen from the front.
    const QStringList labels = {context.Tra(QStringLiteral("Tronco")), context.Tra(QStringLiteral("Brazo D.")),
                                context.Tra(QStringLiteral("Pierna D.")), context.Tra(QStringLiteral("Pierna I.")),
                                context.Tra(QStringLiteral("Brazo I."))};

    CanvasStateSaver saver(canvas);
    SetPointSize(canvas, S(9));
    const QColor text = context.ColorTexto();
    const int x = Round(f.x());
    auto drawBeam = [&](double d, int y, const QString& leftLabel, const QString& rightLabel) {
        const VigaBalance b = CalcularViga(context, d);
        // Lines without their last pixel: each ends one pixel short.
        for (int k = 0; k <= S(2); ++k) {
            // The S(2) + 1 parallel lines give the beam its thickness. Since y grows downwards, a
            // positive tilt raises the left end and lowers the right one by the same amount.
            const QPointF from(x - S(75), y + k - b.tilt);
            const QPointF to(x + S(75), y + b.tilt + k);
            const QPointF dir = to - from;
            const double len = std::hypot(dir.x(), dir.y());
            canvas.drawLine(from, len > 0 ? to - dir / len : to, QPen(beam));
        }
        const QPolygonF fulcrum({QPointF(x - S(10), y + S(15) + S(3)), QPointF(x, y + S(3)),
                                 QPointF(x + S(10), y + S(15) + S(3))});
        canvas.fillPolygon(fulcrum, QBrush(beam), Qt::WindingFill);
        const double leftX = x - S(80) - canvas.textWidth(leftLabel);
        const double rightX = x + S(80);
        canvas.drawText(QPointF(Round(leftX), y - S(10)), leftLabel, text);
        canvas.drawText(QPointF(rightX, y - S(10)), rightLabel, text);
        if (!b.diffText.isEmpty()) {
            const QString& under = b.heavierRight ? rightLabel : leftLabel;
            const double labelX = b.heavierRight ? rightX : leftX;
            // Measured before bold is switched on, because the label itself was drawn in normal
            // weight.
            const double centre = labelX + canvas.textWidth(under) / 2;
            SetBold(canvas, true);
            canvas.drawText(QPointF(Round(centre - canvas.textWidth(b.diffText) / 2),
                                    Round(y + canvas.textHeight() - S(10))),
                            b.diffText, text);
            SetBold(canvas, false);
        }
    };
    // Left minus right, because the left limb hangs on the right end. With la 3.2 and ra 2.9 the
    // difference is 0.3: the right end sinks and "+0.3" stands under the left arm's label.
    drawBeam(la - ra, Round(f.y()) - S(75) - S(15), labels[1], labels[4]);
    drawBeam(ll - rl, S(75) + Round(f.y()) - S(15), labels[2], labels[3]);
}
