// Fat, lean-mass, water, muscle, mineral and analyser-index thermometers.

#include "ScaleFixture.h"
#include "charts/StateChart.h"
#include "core/ClinicalFormulas.h"
#include "patients/UnitModBio.h"

#include <gtest/gtest.h>

namespace {

using namespace ScaleColour;

std::optional<ScaleDescription> Scale(const PatientPageState& st, const char* escala,
                                      const std::function<void(ScaleInputs&)>& adjust = {})
{
    ScaleInputs in = InputsOf(st, QString::fromUtf8(escala));
    if (adjust)
        adjust(in);
    return SetUpScale(in);
}

// A typed 33 % for a woman of 41 (its derived fat mass, 22.61 of 68.5 kg, is
// 33.007 %) is "Saludable" in the fat thermometer and the state chart, as in
// the sections: both read the record's own percentage.
TEST(BodyCompositionScalesTest, FatIsClassedFromTheRecordsOwnPercentage)
{
    PatientPageState woman = PatientOf(false, 41);
    woman.RegBioimpedancia = QStringLiteral("|Peso:68,5|MG:22,61|PorFAT:33|");
    const auto d = Scale(woman, "%MG");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 33);
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Saludable"));
    EXPECT_EQ(GrasaEstado(woman.RegBioimpedancia), 33);
    const auto lean = Scale(woman, "%MLG");
    ASSERT_TRUE(lean);
    EXPECT_EQ(lean->Value, 67);
}

TEST(BodyCompositionScalesTest, FatPercentageStandardClubObjectiveAndInBody)
{
    PatientPageState man = PatientOf(true, 30);
    man.RegBioimpedancia = QStringLiteral("|Peso:70|MG:14|");
    const std::array<int, 3> cuts = CortesGrasaAdulto(true, 30);

    auto d = Scale(man, "%MG");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 20);
    EXPECT_EQ(d->Max, 40);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{double(cuts[0]), double(cuts[1]), double(cuts[2]), 1000}));
    EXPECT_EQ(ColoursOf(*d), (std::vector<int>{DarkOrange(), Green, DarkOrange(), Red}));
    EXPECT_EQ(d->ValueText, QStringLiteral("20 %"));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: ") + Bio().FATRatio2EstadoTexto(20, true, 30));
    EXPECT_EQ(d->Hints.split(u'|')[0], QStringLiteral("Bajo\r\n- de %1,0%").arg(cuts[0]));
    EXPECT_EQ(d->TitleNote, QStringLiteral("14 kg"));

    // The club's cut-offs for men: the obesity zone never shows.
    d = Scale(man, "%MG", [](ScaleInputs& in) {
        in.settings.usarCriterioClub = true;
        in.settings.nombreCriterioClub = QStringLiteral("Club Atlético");
    });
    ASSERT_TRUE(d);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{5, 11, 999, 1000}));
    EXPECT_EQ(d->Subtitle, QStringLiteral("(Criterio Club Atlético)"));

    // The objective marked as the value in the compact layout.
    man.RegPlanDeObjetivos = QStringLiteral("|Peso:70|PorFatObj:15|");
    d = Scale(man, "%MG", [](ScaleInputs& in) { in.incluirObjetivo = true; });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 15);
    EXPECT_TRUE(d->TitleNote.isEmpty());

    // An InBody reference replaces the four zones by three: normal green,
    // too much fat red.
    man.SerialBioimpedancia = InBodyLine({{169, "10"}, {170, "20"}});
    d = Scale(man, "%MG");
    ASSERT_TRUE(d);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{10, 20, 40}));
    EXPECT_EQ(ColoursOf(*d), (std::vector<int>{DarkOrange(), Green, Red}));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Normal"));
}

TEST(BodyCompositionScalesTest, LeanMassAndWater)
{
    PatientPageState woman = PatientOf(false, 30);
    woman.RegBioimpedancia = QStringLiteral("|Peso:60|MG:18|MLG:42|ACT:30|AEC:12|AIC:18|");
    auto d = Scale(woman, "%MLG");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 70);
    EXPECT_LE(d->Min, 60);
    EXPECT_EQ(ParseZoneList(d->Zonas).back().label, QStringLiteral("Elevado"));
    EXPECT_EQ(d->TitleNote, QStringLiteral("42 kg"));

    d = Scale(woman, "ACT");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 50);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{45, 60, 999}));
    EXPECT_EQ(d->Min, 15);
    EXPECT_EQ(d->Max, 90);
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Normal"));

    d = Scale(woman, "AEC");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 12);
    EXPECT_EQ(d->TitleNote, QStringLiteral("40,0% del Agua"));
    EXPECT_EQ(ParseZoneList(d->Zonas).size(), 3u);

    // A 17-year-old's body water: one grey zone, no status, no hints.
    PatientPageState young = PatientOf(true, 17);
    young.RegBioimpedancia = woman.RegBioimpedancia;
    d = Scale(young, "ACT");
    ASSERT_TRUE(d);
    EXPECT_EQ(ColoursOf(*d), std::vector<int>{Grey});
    EXPECT_TRUE(d->StatusText.isEmpty());
    EXPECT_TRUE(d->Hints.isEmpty());

    // No water reference for the age (below 15): one grey zone, no status.
    PatientPageState child = PatientOf(true, 10);
    child.RegBioimpedancia = woman.RegBioimpedancia;
    d = Scale(child, "AEC");
    ASSERT_TRUE(d);
    EXPECT_EQ(ColoursOf(*d), std::vector<int>{Grey});
    EXPECT_TRUE(d->StatusText.isEmpty());

    // A ratio of 0.60 lies beyond Max 0.55; the zones still fill the scale.
    PatientPageState high = PatientOf(true, 50);
    high.RegBioimpedancia = QStringLiteral("|ACT:30|AEC:18|");
    d = Scale(high, "AECACT");
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->Value, 0.6);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{0.33, 0.4, 0.55}));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Alto"));
    EXPECT_EQ(d->ValueText, QStringLiteral("0,60"));
}

TEST(BodyCompositionScalesTest, MuscleMineralAndIndexScales)
{
    PatientPageState man = PatientOf(true, 40);

    // A Tanita MC-980 reading with muscle score 0 maps to 12, "Medio".
    man.RegBioimpedancia = QStringLiteral("|IndiceMuscular:0|Serial:MC-980#x|");
    auto d = Scale(man, "MM");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 12);
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Medio"));

    // Metabolic age 45 for a 40-year-old: zones to 38 and 42, "Mayor".
    man.RegBioimpedancia = QStringLiteral("|EdadMetabolica:45|");
    d = Scale(man, "EM");
    ASSERT_TRUE(d);
    EXPECT_EQ(BoundsOf(*d)[0], 38);
    EXPECT_EQ(BoundsOf(*d)[1], 42);
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Mayor"));
    EXPECT_EQ(d->Subtitle, QStringLiteral("Edad Real =  40 Años"));

    // Muscle quality of a 15-year-old: out of range.
    PatientPageState young = PatientOf(false, 15);
    young.RegBioimpedancia = QStringLiteral("|CalidadMuscular:50|");
    d = Scale(young, "CalidadMuscular");
    ASSERT_TRUE(d);
    ASSERT_EQ(ParseZoneList(d->Zonas).size(), 1u);
    EXPECT_EQ(ParseZoneList(d->Zonas)[0].label, QStringLiteral("Edad fuera de rango"));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: N.C."));

    // Visceral fat beyond 31 fills the scale in the last zone.
    man.RegBioimpedancia = QStringLiteral("|PorGrasaVisceral:33|");
    d = Scale(man, "GV");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Muy Alto"));

    // Minerals of a Tanita reading (no analyser range): 0..7, one grey zone.
    man.RegBioimpedancia = QStringLiteral("|Minerales:3,2|");
    d = Scale(man, "Minerales");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Max, 7);
    EXPECT_EQ(ColoursOf(*d), std::vector<int>{Grey});
    EXPECT_TRUE(d->StatusText.isEmpty());
    // ... and of an InBody reading: its own range.
    man.SerialBioimpedancia = InBodyLine({{149, "4"}, {150, "3"}});
    d = Scale(man, "minerales");
    ASSERT_TRUE(d);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{3, 4, 999}));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Normal"));

    // Proteins of a Tanita reading take the body-water cut-offs (men 50 / 65 %).
    man.SerialBioimpedancia.clear();
    man.RegBioimpedancia = QStringLiteral("|Proteinas:11|Peso:80|MasaMuscular:60|");
    d = Scale(man, "Proteinas");
    ASSERT_TRUE(d);
    EXPECT_NEAR(BoundsOf(*d)[0], 60 - 80 * 0.65, 1e-4);
    EXPECT_NEAR(BoundsOf(*d)[1], 60 - 80 * 0.50, 1e-4);

    // A reading without a phase angle draws no phase-angle scale and leaves
    // the page's raw line as it was.
    man.RegBioimpedancia = QStringLiteral("|Serial:12#0#0|");
    man.SerialBioimpedancia = QStringLiteral("kept");
    EXPECT_FALSE(Scale(man, "AF50"));
    EXPECT_EQ(man.SerialBioimpedancia, QStringLiteral("kept"));
}

} // namespace
