// The objectives plan panel's summaries painted on a recording canvas, and
// the drag of its chart markers.
#include "patients/PlanSummaries.h"

#include "core/NumberText.h"
#include "platform/canvas/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Paints the three plan summaries on a canvas that records every drawing call, then compares the
// recorded texts, colours and places with the zones that the painting leaves in FrameBioText. Row
// supplies a complete plan; a test changes the fields it is about, resets the canvas and paints
// again on the same frame. SetCanvas has to come before the first painting. The marker test paints
// nothing: it gives rectangles and pixel movements to the drag rules and reads the plan they
// change.
PlanSummaryLook TestLook()
{
    PlanSummaryLook look;
    look.fondo = ColorMarcoPlan();
    look.editable = ColorTextoEditable();
    return look;
}

// A set hides repeated ids, so a zone registered twice has to be caught by comparing the size of
// Zones.
std::set<int> Ids(const FrameBioText& frame)
{
    std::set<int> ids;
    for (const tZone& z : frame.Zones)
        ids.insert(z.id);
    return ids;
}

// The pointer leads into frame.Zones and must not be kept across another painting, which rebuilds
// that list. An id without a zone gives nullptr.
const tZone* ZoneOf(const FrameBioText& frame, int id)
{
    for (const tZone& z : frame.Zones)
        if (z.id == id)
            return &z;
    return nullptr;
}

// The zone's rectangle is the one of a text drawn with that text.
void ExpectZoneOver(const FrameBioText& frame, const RecordingCanvas& canvas, int id, const QString& text)
{
    const tZone* z = ZoneOf(frame, id);
    ASSERT_NE(z, nullptr) << id;
    // A text such as "N.C." can be drawn several times, so one drawing at the zone's corner is
    // enough. Only the top left corners are compared, with the text's rounded to whole pixels.
    bool found = false;
    for (const CanvasRecord& r : canvas.recordsOf(CanvasRecord::Kind::Text))
        if (r.text == text && r.rect.topLeft().toPoint() == z->r.topLeft())
            found = true;
    EXPECT_TRUE(found) << id << " " << text.toStdString();
}

PlanDeObjetivos Row()
{
    PlanDeObjetivos p;
    p.Fecha = 46085;
    p.Altura = 170;
    p.PesoInicial = 80;
    p.PesoDeseado = 75;
    p.PorFat = 30;
    p.PorFFM = 70;
    p.PorACT = 51.7;
    p.PorFatObj = 25;
    p.KcBasal = 1650;
    p.KcMantenimiento = 2150;
    p.KcDieta = 1800;
    p.ActividadFisicaTexto = QStringLiteral("Actividad Ligera");
    p.ActividadFisicaObjTexto = QStringLiteral("Actividad Moderada");
    p.SitEspTexto = QStringLiteral("Sin Consumo Especial");
    p.SitEspObjTexto = QStringLiteral("Sin Consumo Especial");
    // Fits the evolution text below: 80 kg less 500 g a week gives 79,500 and then 79,000 after
    // the two weeks.
    p.GramosPorSemana = -500;
    p.SemanasPlan = 2;
    p.EvolucionPlan = QStringLiteral("~79,500~79,000~");
    return p;
}

TEST(PlanSummariesTest, CurrentStateZonesLieOverTheirValues)
{
    PlanDeObjetivos p = Row();
    // Zero stands for a value not known. It is drawn as "N.C." but keeps its zone, as the checks
    // on 2, 4 and 5 show.
    p.Altura = 0;
    p.PorFat = p.PorFFM = p.PorACT = 0;
    RecordingCanvas canvas(QSize(300, 400));
    FrameBioText frame;
    frame.SetCanvas(&canvas);
    PintarActual(frame, p, TestLook());
    EXPECT_EQ(Ids(frame), (std::set<int>{1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(canvas.texts().count(QStringLiteral("N.C.")), 4); // height, fat, lean, water
    ExpectZoneOver(frame, canvas, 2, QStringLiteral("N.C."));
    ExpectZoneOver(frame, canvas, 4, QStringLiteral("N.C."));
    ExpectZoneOver(frame, canvas, 5, QStringLiteral("N.C."));
    ExpectZoneOver(frame, canvas, 7, QStringLiteral("Actividad Ligera"));
    EXPECT_EQ(ZoneOf(frame, 7)->r.left(), 0);
    ASSERT_NE(canvas.findText(QStringLiteral("2.150 kcal.")), nullptr);
    // The total is drawn in black, while the basal figure takes the colour of editable values.
    EXPECT_EQ(canvas.findText(QStringLiteral("2.150 kcal."))->colour, QColor(Qt::black));
    EXPECT_EQ(canvas.findText(QStringLiteral("1.650 kcal."))->colour, ColorTextoEditable());
    // Values are right-aligned to the frame.
    const CanvasRecord* total = canvas.findText(QStringLiteral("2.150 kcal."));
    EXPECT_NEAR(total->rect.right(), 300, 1);
    // The frame is filled with its colour first.
    ASSERT_FALSE(canvas.records().empty());
    EXPECT_EQ(canvas.records().front().colour, ColorMarcoPlan());

    // A second paint gives the same zones, none doubled.
    const std::vector<tZone> first = frame.Zones;
    // The canvas is reset but the frame is not, so the painting itself has to clear the zones of
    // the time before.
    canvas.reset();
    PintarActual(frame, p, TestLook());
    ASSERT_EQ(frame.Zones.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(frame.Zones[i].r, first[i].r);
        EXPECT_EQ(frame.Zones[i].id, first[i].id);
    }
    // Pins the colour to fixed numbers. The checks above take it from the same function as the
    // look does, so they would follow a change without failing.
    EXPECT_EQ(ColorTextoEditable(), QColor(191, 0, 0));
}

TEST(PlanSummariesTest, ObjectiveDifferencesAndTypedDietEnergy)
{
    PlanDeObjetivos p = Row();
    RecordingCanvas canvas(QSize(300, 400));
    FrameBioText frame;
    frame.SetCanvas(&canvas);
    PintarObjetivo(frame, p, TestLook());
    EXPECT_EQ(Ids(frame), (std::set<int>{3, 4, 7, 8, 9}));
    // 75 - 80 gives the -5,0. The -4,0 of fat is the fall from 30 to 25 percent taken on the
    // initial 80 kg.
    EXPECT_NE(canvas.findText(QStringLiteral("-5,0 kg")), nullptr) << canvas.texts().join(u'|').toStdString();
    EXPECT_NE(canvas.findText(QStringLiteral("-4,0 kg")), nullptr);
    ExpectZoneOver(frame, canvas, 9, QStringLiteral("1.800 kcal."));

    // A gain shows its sign; no difference shows ",0 kg" and no fat change "N.C.".
    p.PesoDeseado = 82.5;
    canvas.reset();
    PintarObjetivo(frame, p, TestLook());
    EXPECT_NE(canvas.findText(QStringLiteral("+2,5 kg")), nullptr);
    // Desired and initial weight are now equal; the number format writes no zero before the comma,
    // hence ",0 kg".
    p.PesoDeseado = 80;
    p.PorFatObj = p.PorFat;
    canvas.reset();
    PintarObjetivo(frame, p, TestLook());
    EXPECT_NE(canvas.findText(QStringLiteral(",0 kg")), nullptr) << canvas.texts().join(u'|').toStdString();
    EXPECT_EQ(canvas.texts().count(QStringLiteral("N.C.")), 3); // fat change, lean and water targets

    // The diet energy typed by the user: hyphens instead of its components.
    p.KcDietaMO = QStringLiteral("Entrada del Usuario");
    canvas.reset();
    PintarObjetivo(frame, p, TestLook());
    EXPECT_EQ(canvas.texts().count(QStringLiteral("---")), 6);
    EXPECT_EQ(canvas.findText(QStringLiteral("Metabolismo Basal")), nullptr);
    // Zones 7 and 8 go with the components that became hyphens, while 9 stays over the total,
    // which can still be edited.
    EXPECT_EQ(Ids(frame), (std::set<int>{3, 4, 9}));
    EXPECT_EQ(canvas.findText(QStringLiteral("1.800 kcal."))->colour, ColorTextoEditable());
}

TEST(PlanSummariesTest, PlanSummary)
{
    PlanDeObjetivos p = Row();
    RecordingCanvas canvas(QSize(300, 400));
    FrameBioText frame;
    frame.SetCanvas(&canvas);
    PintarPlan(frame, p, TestLook());
    EXPECT_EQ(Ids(frame), (std::set<int>{11, 12}));
    ExpectZoneOver(frame, canvas, 11, QStringLiteral("-500 g"));
    EXPECT_NE(canvas.findText(QString::fromUtf8("Pérdida por Semana")), nullptr);
    // The evolution text holds two weights, so week 2 is the last and ends at 79,000.
    EXPECT_NE(canvas.findText(QStringLiteral("Final Semana 2")), nullptr);
    EXPECT_NE(canvas.findText(QStringLiteral("79,000 kg")), nullptr);

    // Within a kilogram: maintenance only.
    p.PesoDeseado = 80.8;
    // The difference is 0.8 kg here. The zones 11 and 12 of the first painting must be gone as
    // well.
    canvas.reset();
    PintarPlan(frame, p, TestLook());
    EXPECT_EQ(canvas.texts(), (QStringList{QStringLiteral("Plan"), QStringLiteral("Mantenimiento del Peso")}));
    EXPECT_TRUE(frame.Zones.empty());

    // No weeks: the heading and nothing under it.
    p.PesoDeseado = 85;
    p.SemanasPlan = 0;
    p.EvolucionPlan.clear();
    canvas.reset();
    PintarPlan(frame, p, TestLook());
    EXPECT_EQ(canvas.texts().last(), QString::fromUtf8("Evolución Estimada: "));
    // GramosPorSemana is still -500, so the word for gain comes from the desired weight lying
    // above the initial one, not from the sign of the grams.
    EXPECT_NE(canvas.findText(QStringLiteral("Ganancia por Semana")), nullptr);
}

TEST(PlanSummariesTest, MarkerDrag)
{
    // Even indexes belong to the weight chart and odd ones to the fat chart, and a marker's number
    // is its index plus one. The weight rectangles share rows 45 to 49, which the check at 47
    // uses.
    PlanChartMarks marks;
    marks.zona[0] = QRect(50, 40, 10, 10);  // current weight
    marks.zona[2] = QRect(80, 45, 10, 10);  // desired weight, overlapping rows
    marks.zona[1] = QRect(50, 40, 10, 10);
    marks.zona[3] = QRect(80, 70, 10, 10);
    marks.unidadesPorPixel[0] = 0.25;
    marks.unidadesPorPixel[1] = 0.1;
    EXPECT_EQ(MarcadorEnY(PlanChart::Peso, 42, marks), 1);
    EXPECT_EQ(MarcadorEnY(PlanChart::Peso, 47, marks), 3); // both hold: the desired one
    EXPECT_EQ(MarcadorEnY(PlanChart::Peso, 80, marks), 0);
    EXPECT_EQ(MarcadorEnY(PlanChart::Grasa, 75, marks), 4);
    EXPECT_EQ(MarcadorEnY(PlanChart::Grasa, 44, marks), 2);
    // This function takes an x: 80 is the first column of the desired marker, and 60 lies just
    // past the current one, which covers 50 to 59.
    EXPECT_TRUE(SobreMarcadores(PlanChart::Grasa, 80, marks));
    EXPECT_FALSE(SobreMarcadores(PlanChart::Grasa, 60, marks));
    // Default marks hold empty rectangles, so before a chart has been drawn no position counts as
    // over a marker.
    EXPECT_FALSE(SobreMarcadores(PlanChart::Peso, 20, PlanChartMarks{}));

    PlanDeObjetivos p = Row();
    // The movement is in pixels: -10 at 0.25 kg each takes 75 to 72.5. The plan carries over from
    // drag to drag.
    ArrastraMarcador(p, 3, -10, marks);
    EXPECT_EQ(p.PesoDeseado, 72.5);
    ArrastraMarcador(p, 3, -10000, marks);
    // Far movements stop at the limits, 30 to 180 for weight and 5 to 60 for fat.
    EXPECT_EQ(p.PesoDeseado, 30);
    ArrastraMarcador(p, 1, 10000, marks);
    EXPECT_EQ(p.PesoInicial, 180);
    ArrastraMarcador(p, 2, -1000, marks);
    EXPECT_EQ(p.PorFat, 5);
    ArrastraMarcador(p, 4, 1000, marks);
    EXPECT_EQ(p.PorFatObj, 60);
    ArrastraMarcador(p, 4, -3, marks);
    EXPECT_EQ(p.PorFatObj, 59.7);
    const PlanDeObjetivos before = p;
    // Marker 0 means none was hit, so the drag must leave the whole record as it was; comparing
    // ToReg checks all the fields it writes at once.
    ArrastraMarcador(p, 0, 50, marks);
    EXPECT_EQ(p.ToReg(), before.ToReg());

    EXPECT_TRUE(MovimientoArrastra(Qt::LeftButton, Qt::NoModifier));
    EXPECT_FALSE(MovimientoArrastra(Qt::LeftButton, Qt::ShiftModifier));
    EXPECT_FALSE(MovimientoArrastra(Qt::LeftButton, Qt::ControlModifier));
    // The left button must be the only one held; testing for its bit alone would let this case
    // through.
    EXPECT_FALSE(MovimientoArrastra(Qt::LeftButton | Qt::RightButton, Qt::NoModifier));
    EXPECT_FALSE(MovimientoArrastra(Qt::RightButton, Qt::NoModifier));
}

} // namespace
