/*
 * Paints the three text summaries of an objectives plan and turns mouse work on its target charts
 * into new values in the plan row. Each painter builds a Writer, which wipes the frame and its
 * zones, then goes down the frame line by line; an editable text registers its click zone in the
 * same call that draws it. Nothing is kept between paints, so a changed row shows only after the
 * painters run again. For the charts, MarcadorEnY turns a press into a marker number, and
 * ArrastraMarcador takes that number to choose the field to move.
 */
#include "patients/PlanSummaries.h"

#include "core/ColourGeometry.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/SharedLists.h"
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

// Stands in for a measure that is exactly 0, so a missing value and a real zero look the same on
// screen.
const QString NC = QStringLiteral("N.C.");
const QString FmtAltura = QStringLiteral("0.0 \"cm.\"");
const QString FmtPeso = QStringLiteral("0.# \"Kg.\"");
const QString FmtPorcentaje = QStringLiteral("0.0\"%\"");
const QString FmtKcal = QStringLiteral("#,##0 \"kcal.\"");

// The write cursor of one summary: labels from x = 0, values right-aligned
// to the frame's width, one line height per line.
class Writer
{
public:
    // Dereferences the frame's canvas, so the painters test it for null before building a Writer.
    // Frame and look are kept by reference and must outlive it. Zones go together with the old
    // drawing; otherwise clicks would still hit values that have moved.
    Writer(FrameBioText& frame, const PlanSummaryLook& look) : m_frame(frame), m_canvas(*frame.canvas()), m_look(look)
    {
        m_width = m_canvas.size().width();
        frame.ClearZones();
        m_canvas.fillRect(QRectF(QPointF(0, 0), QSizeF(m_canvas.size())), look.fondo);
        setSize(10);
    }

    int y = 5;

    // Starts again from the look's font each time, dropping italic and bold. Since height() and
    // width() measure with the canvas's current font, a size change also alters every later step
    // and right alignment.
    void setSize(int points)
    {
        QFont font = m_look.font;
        font.setStyle(QFont::StyleNormal);
        font.setBold(false);
        font.setPointSize(points);
        m_canvas.setFont(font);
    }
    // The Spanish text serves both as the key and as the fallback of the translation.
    QString tr(const QString& text) const { return m_look.tra ? m_look.tra(text, text) : text; }
    QString tr(const char* text) const { return tr(QString::fromUtf8(text)); }
    int height() const { return int(std::ceil(m_canvas.metrics().height(m_canvas.font()))); }
    int width(const QString& text) const { return int(std::ceil(m_canvas.metrics().width(m_canvas.font(), text))); }

    // Text at x on the current line; its rectangle.
    QRect at(int x, const QString& text, const QColor& colour)
    {
        m_canvas.drawText(QPointF(x, y), text, colour);
        return QRect(x, y, width(text), height());
    }
    QRect label(const QString& text, const QColor& colour) { return at(0, text, colour); }
    // The start is the frame's width less the text's own: in a frame of 200, a text 60 wide starts
    // at x = 140.
    QRect value(const QString& text, const QColor& colour) { return at(m_width - width(text), text, colour); }
    // A value in the editable colour with its click zone.
    void editable(const QString& text, int zone) { m_frame.AddZone(value(text, m_look.editable), zone); }
    void editableLabel(const QString& text, int zone) { m_frame.AddZone(label(text, m_look.editable), zone); }
    // A navy label followed by a blank and a black text.
    void labelAndText(const QString& caption, const QString& text)
    {
        // Left plus width is used because QRect::right() is one pixel less than the real edge.
        const QRect r = label(caption, navy());
        at(r.left() + r.width() + width(QStringLiteral(" ")), text, black());
    }
    void next() { y += height(); }
    // Replaces next() rather than following it: one and a half lines in all. A half goes to the
    // even number, so a height of 15 gives 22.5 and moves 22, while 17 gives 25.5 and moves 26.
    void gap() { y += int(RoundHalfEven(1.5 * height())); }

    QColor navy() const { return ColorToQColor(Colors::clNavy); }
    QColor black() const { return Qt::black; }
    QColor editableColour() const { return m_look.editable; }

private:
    FrameBioText& m_frame;
    Canvas& m_canvas;
    const PlanSummaryLook& m_look;
    int m_width = 0;
};

// Energies bypass TextoDeCampo, so a zero is printed as a number and not as N.C.
QString Kcal(double v) { return FormatFloat(FmtKcal, v); }

} // namespace

QColor ColorTextoEditable() { return MixColor(QColor(255, 0, 0), 25, QColor(0, 0, 0)); }

QColor ColorMarcoPlan() { return ColorToQColor(Colors::clSkyBlue); }

QString TextoDeCampo(double value, const QString& formato, const QString& porDefecto)
{
    return value == 0 ? porDefecto : FormatFloat(formato, value);
}

// Zone numbers name the value, not its position on the frame. 3 is absent here because the current
// weight is drawn as plain black text; PintarObjetivo uses it for the desired weight.
void PintarActual(FrameBioText& frame, const PlanDeObjetivos& p, const PlanSummaryLook& look)
{
    if (!frame.canvas())
        return;
    Writer w(frame, look);
    const QString sep = QStringLiteral(": ");
    w.setSize(12);
    w.label(w.tr("Estado Actual"), w.navy());
    // Advances before the size drops to 10, so the step is the height of the title's larger font.
    w.next();
    w.setSize(10);
    w.label(w.tr("Fecha") + sep, w.navy());
    w.editable(FormatDateTime(QStringLiteral("ddddd"), p.Fecha), 1);
    w.next();
    w.label(w.tr("Altura") + sep, w.navy());
    w.editable(TextoDeCampo(p.Altura, FmtAltura, NC), 2);
    w.next();
    w.label(w.tr("Peso Actual") + sep, w.navy());
    w.value(TextoDeCampo(p.PesoInicial, FmtPeso, NC), w.black());
    w.gap();
    w.label(w.tr("Composición Corporal") + sep, w.navy());
    w.next();
    w.label(w.tr("Masa Grasa"), w.black());
    w.editable(TextoDeCampo(p.PorFat, FmtPorcentaje, NC), 4);
    w.next();
    w.label(w.tr("Masa Libre de Grasa"), w.black());
    w.value(TextoDeCampo(p.PorFFM, FmtPorcentaje, NC), w.black());
    w.next();
    w.label(w.tr("Agua Corporal Total"), w.black());
    w.editable(TextoDeCampo(p.PorACT, FmtPorcentaje, NC), 5);
    w.gap();
    w.labelAndText(w.tr("Estado por IMC") + sep, w.tr(p.EstadoXBMI));
    w.next();
    w.labelAndText(w.tr("Estado por %MG") + sep, w.tr(p.EstadoXFatRatio));
    w.gap();
    w.label(w.tr("Consumos") + sep, w.navy());
    w.next();
    w.label(w.tr("Metabolismo Basal"), w.black());
    w.editable(Kcal(p.KcBasal), 6);
    w.next();
    // The caption carries the zone here, not the energy beside it: a click picks the activity, and
    // the calories are only shown. The special situation below works the same way.
    w.editableLabel(w.tr(p.ActividadFisicaTexto), 7);
    w.value(Kcal(p.KcActividad), w.black());
    w.next();
    w.editableLabel(w.tr(p.SitEspTexto), 8);
    w.value(Kcal(p.KcEspecial), w.black());
    w.next();
    w.label(w.tr("Total"), w.black());
    w.value(Kcal(p.KcMantenimiento), w.black());
}

void PintarObjetivo(FrameBioText& frame, const PlanDeObjetivos& p, const PlanSummaryLook& look)
{
    if (!frame.canvas())
        return;
    Writer w(frame, look);
    const QString sep = QStringLiteral(": ");
    w.setSize(12);
    w.label(w.tr("Objetivo"), w.navy());
    // Measured while 12 points are still set, because height() follows the current font; after
    // setSize(10) it would be too small and the next line would run into the title.
    const int title = w.height();
    w.setSize(10);
    w.y = 5 + title;
    const double d = p.PesoDeseado - p.PesoInicial;
    w.label(w.tr("Diferencia de Peso") + sep, w.navy());
    // The plus is added by hand and only for a heavier target; an equal or lower one gets no
    // prefix here.
    w.value((p.PesoDeseado > p.PesoInicial ? QStringLiteral("+") : QString())
                + WeightText(QStringLiteral("#.0"), QStringLiteral(" kg"), false, d),
            w.black());
    w.next();
    w.label(w.tr("Diferencia de Masa Grasa") + sep, w.navy());
    // A difference in percentage points, turned into kilograms on the current weight for both
    // ends: from 30 % to 25 % at 80 kg gives -5 * 80 / 100 = -4 kg.
    const double dFat = p.PorFatObj - p.PorFat;
    w.value(dFat == 0 ? NC : WeightText(QStringLiteral("0.0"), QStringLiteral(" kg"), false, dFat * p.PesoInicial / 100),
            w.black());
    w.next();
    w.label(w.tr("Peso Objetivo") + u':', w.navy());
    w.editable(TextoDeCampo(p.PesoDeseado, FmtPeso, NC), 3);
    w.gap();
    w.label(w.tr("Composición Corporal") + sep, w.navy());
    w.next();
    w.label(w.tr("Masa Grasa"), w.black());
    w.editable(TextoDeCampo(p.PorFatObj, FmtPorcentaje, NC), 4);
    w.next();
    w.label(w.tr("Masa Libre de Grasa"), w.black());
    w.value(TextoDeCampo(p.PorFFMObj, FmtPorcentaje, NC), w.black());
    w.next();
    w.label(w.tr("Agua Corporal Total"), w.black());
    w.value(TextoDeCampo(p.PorACTObj, FmtPorcentaje, NC), w.black());
    w.gap();
    w.labelAndText(w.tr("Estado por IMC") + sep, w.tr(p.EstadoXBMIobj));
    w.next();
    w.labelAndText(w.tr("Estado por %MG") + sep, w.tr(p.EstadoXFatRatioObj));
    w.gap();
    w.label(w.tr("Consumos") + sep, w.navy());
    w.next();
    // A diet energy typed by the user stands alone: its components are not shown.
    const bool typed = p.KcDietaMO.startsWith(u'E');
    const QString dashes = QStringLiteral("---");
    // Three dashed lines take the place of the three components, so the total keeps its position.
    // They register no zones, which leaves 7 and 8 without a target on this frame until the energy
    // is no longer a typed one.
    if (typed) {
        for (int i = 0; i < 3; ++i) {
            w.label(dashes, w.black());
            w.value(dashes, w.black());
            w.next();
        }
    } else {
        w.label(w.tr("Metabolismo Basal"), w.black());
        w.value(Kcal(p.KcBasalObj), w.black());
        w.next();
        w.editableLabel(w.tr(p.ActividadFisicaObjTexto), 7);
        w.value(Kcal(p.KcActividadObj), w.black());
        w.next();
        w.editableLabel(w.tr(p.SitEspObjTexto), 8);
        w.value(Kcal(p.KcEspecialObj), w.black());
        w.next();
    }
    w.label(w.tr("Total"), w.black());
    w.editable(Kcal(p.KcDieta), 9);
}

void PintarPlan(FrameBioText& frame, const PlanDeObjetivos& p, const PlanSummaryLook& look)
{
    if (!frame.canvas())
        return;
    Writer w(frame, look);
    w.setSize(12);
    w.label(w.tr("Plan"), w.navy());
    const int title = w.height();
    w.setSize(10);
    w.y = title + 5;
    const double d = p.PesoDeseado - p.PesoInicial;
    // A change of up to 1 kg either way, limits included, counts as maintenance: 80 to 81 kg stops
    // here, 80 to 81.5 goes on. Zones 11 and 12 then do not exist, as the Writer has already
    // cleared them.
    if (d >= -1 && d <= 1) {
        w.label(w.tr("Mantenimiento del Peso"), w.black());
        return;
    }
    w.label(w.tr(d > 1 ? "Ganancia por Semana" : "Pérdida por Semana"), w.black());
    w.editable(GramsWeightText(QStringLiteral("0"), QStringLiteral(" g"), false, p.GramosPorSemana), 11);
    w.next();
    w.label(w.tr("Número de Semanas"), w.black());
    w.editable(FormatFloat(QStringLiteral("0"), p.SemanasPlan), 12);
    w.gap();
    w.label(w.tr("Evolución Estimada") + QStringLiteral(": "), w.navy());
    // Empty parts are dropped, so a closing "~" adds no week: "79~78~" gives weeks 1 and 2.
    const QStringList weeks = p.EvolucionPlan.split(u'~', Qt::SkipEmptyParts);
    const QString kg = w.tr("kg");
    for (int n = 1; n <= weeks.size(); ++n) {
        w.next();
        w.label(w.tr("Final Semana") + u' ' + QString::number(n), w.black());
        w.value(weeks[n - 1] + u' ' + kg, w.black());
    }
}

int MarcadorEnY(PlanChart chart, int y, const PlanChartMarks& marks)
{
    // The lower edge is inclusive, one pixel past QRect::bottom(). The null test matters because
    // an unset rectangle has top and height 0 and would otherwise match y = 0.
    const auto within = [y](const QRect& r) { return !r.isNull() && y >= r.top() && y <= r.top() + r.height(); };
    const int current = chart == PlanChart::Peso ? 0 : 1;
    const int target = chart == PlanChart::Peso ? 2 : 3;
    int marker = 0;
    if (within(marks.zona[current]))
        marker = current + 1;
    // Tested last so that it overwrites the current marker where the two overlap.
    if (within(marks.zona[target]))
        marker = target + 1;
    return marker;
}

bool SobreMarcadores(PlanChart chart, int y, const PlanChartMarks& marks) { return MarcadorEnY(chart, y, marks) != 0; }

bool MovimientoArrastra(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // An equality, not a flag test: left and right held together do not drag. Modifiers outside
    // the mask, such as Meta, are ignored.
    return buttons == Qt::LeftButton
           && (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier;
}

// Each call starts from the value already in the row, so dx is the movement since the previous
// call, not since the press. With 0.25 kg per pixel, 4 pixels take 70 kg to 71. Only the dragged
// field changes; figures that depend on it are not recalculated here.
void ArrastraMarcador(PlanDeObjetivos& row, int marcador, int dx, const PlanChartMarks& marks)
{
    const bool peso = marcador == 1 || marcador == 3;
    double* value = nullptr;
    switch (marcador) {
    case 1: value = &row.PesoInicial; break;
    case 2: value = &row.PorFat; break;
    case 3: value = &row.PesoDeseado; break;
    case 4: value = &row.PorFatObj; break;
    default: return;
    }
    const double upp = marks.unidadesPorPixel[peso ? 0 : 1];
    double v = *value + dx * upp;
    // Limits come before rounding, and as they are whole numbers rounding cannot leave the range.
    // A value that starts outside, such as an unset 0, jumps to the nearest limit on the first
    // move, even with dx = 0.
    v = peso ? std::clamp(v, 30.0, 180.0) : std::clamp(v, 5.0, 60.0);
    *value = RoundToDigits(v, -2);
}
