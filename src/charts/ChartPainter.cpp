/*
 * Prepares the values that chart classes share and hands the element to the painter of its class.
 * A paint call first computes the frame from the element's sizes, label lines and latest record,
 * then looks up the class name and switches on the result. Some painters receive the frame, while
 * others work from the context alone. A new class needs an enumerator, a table entry and a case in
 * the switch.
 */
#include "charts/ChartPainter.h"

#include "charts/ChartContext.h"
#include "charts/Thermometer.h"
// Body-composition painters.
#include "charts/BodyFigure.h"
#include "charts/CompartmentsChart.h"
#include "charts/PieCharts.h"
#include "charts/ScatterCharts.h"
#include "charts/SegmentCards.h"
#include "charts/SegmentCharts.h"
#include "charts/StateChart.h"
#include "core/RecordText.h"
#include "platform/canvas/Canvas.h"
#include "shell/PatientPageState.h"

#include <algorithm>
#include <array>

namespace {

// UTF-16 names compare directly with a QString, including the accented one.
struct ClassName
{
    const char16_t* name;
    ChartClass chartClass;
};

// The order in which the dispatch tries the classes.
constexpr std::array<ClassName, 12> kClasses{{
    {u"Estado", ChartClass::Estado},
    {u"CSINBODY", ChartClass::CSInBody},
    {u"EstadoOS", ChartClass::EstadoOS},
    {u"Distribución Segmental", ChartClass::DistribucionSegmental},
    {u"Compo", ChartClass::Compo},
    {u"Somatotipo", ChartClass::Somatotipo},
    {u"Biva", ChartClass::Biva},
    {u"Balance", ChartClass::Balance},
    {u"Pentagono", ChartClass::Pentagono},
    {u"Pastel", ChartClass::Pastel},
    {u"GrasaIdeal", ChartClass::GrasaIdeal},
    {u"Termometro", ChartClass::Termometro},
}};

} // namespace

ChartClass ChartClassOf(const QString& clase)
{
    // Whole names are compared, so "EstadoOS" is not caught by the earlier "Estado"; an empty or
    // unknown name ends as None.
    for (const ClassName& entry : kClasses)
        if (clase == QStringView(entry.name))
            return entry.chartClass;
    return ChartClass::None;
}

ChartFrame ComputeChartFrame(ChartContext& context, int campoCount)
{
    ChartFrame f;
    const QSize size = context.Size();
    f.Width = size.width();
    f.Height = size.height();
    f.TopMargin = context.TopMargin();
    f.BottomMargin = context.EscalaPixeles(6);
    f.RightPad = context.EscalaPixeles(15);
    f.LeftPad = context.EscalaPixeles(10);
    f.AreaHeight = f.Height - f.TopMargin - f.BottomMargin;
    // With height 200, top margin 20 and bottom margin 6, the area is 174 high and the centre lies
    // at (87, 107). The width plays no part.
    f.Centre = QPointF(f.AreaHeight / 2.0, f.TopMargin + f.AreaHeight / 2.0);

    const QString& reg = context.State().RegBioimpedancia;
    // The clamp keeps the index inside the fixed arrays, whatever count the caller passes.
    const int count = std::clamp(campoCount, 0, ChartFrame::MaxCampos);
    for (int i = 0; i < count; ++i) {
        f.Text[i] = context.LabelValue(QStringLiteral("Campo") + QString::number(i + 1));
        f.Value[i] = GetRegImporte(reg, PipeItem(f.Text[i], 1));
        // A line that is absent does not stop the loop; only a named item reading 0 does. Values
        // already read stay: 20 followed by a missing second item leaves Value[0] at 20 and Sum at
        // 0, and later entries keep their defaults.
        if (!f.Text[i].isEmpty() && f.Value[i] == 0) {
            // One named value missing makes the whole sum unknown.
            f.Sum = 0;
            break;
        }
        f.Sum += f.Value[i];
    }
    return f;
}

ChartClass PintarGrafico(ChartContext& context, Canvas& canvas, int pass, int campoCount)
{
    // Leaving before the frame is computed means the other passes read neither label nor record.
    if (pass != 0)
        return ChartClass::None;
    const ChartFrame frame = ComputeChartFrame(context, campoCount);
    const ChartClass chartClass = ChartClassOf(context.LabelValue(QStringLiteral("Clase")));
    switch (chartClass) {
    case ChartClass::Termometro:
        PintarTermometro(context, canvas, frame);
        break;
    // Body-composition classes.
    case ChartClass::Estado:
        PintarGraficoEstado(context, canvas);
        break;
    case ChartClass::CSInBody:
        PintarGraficoCSInBody(context, canvas);
        break;
    case ChartClass::EstadoOS:
        PintarGraficoEstadoOS(context, canvas);
        break;
    case ChartClass::DistribucionSegmental:
        PintarDistribucionSegmental(context, canvas);
        break;
    case ChartClass::Compo:
        PintarGraficoCompo(context, canvas);
        break;
    case ChartClass::Somatotipo:
        PintarSomatotipo(context, canvas, frame);
        break;
    case ChartClass::Biva:
        PintarBiva(context, canvas, frame);
        break;
    case ChartClass::Balance:
        PintarBalance(context, canvas, frame);
        break;
    case ChartClass::Pentagono:
        PintarPentagono(context, canvas, frame);
        break;
    case ChartClass::Pastel:
        PintarPastel(context, canvas, frame);
        break;
    case ChartClass::GrasaIdeal:
        PintarGrasaIdeal(context, canvas, frame);
        break;
    // Nothing is drawn for None. Without a default label, compilers that check switches over enums
    // can warn about a class that has no case.
    case ChartClass::None:
        break;
    }
    return chartClass;
}
