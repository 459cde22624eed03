// Weight and body-mass-index thermometers: value, bounds, zones, status and
// hints from a patient state.

#include "ScaleFixture.h"
#include "core/ClinicalFormulas.h"

#include <gtest/gtest.h>

namespace {

using namespace ScaleColour;

TEST(WeightScalesTest, BodyMassIndexOfSeventyKilosAndOneSeventyFive)
{
    PatientPageState st = PatientOf(true, 40);
    st.RegBioimpedancia = QStringLiteral("|Peso:70|");
    ScaleInputs in = InputsOf(st, QStringLiteral("imc")); // the scale name ignores case
    in.alturaMasReciente = 175;
    const auto d = SetUpScale(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Escala, QStringLiteral("Imc"));
    EXPECT_EQ(d->ValueText, QStringLiteral("22,9"));
    EXPECT_NEAR(d->Value, 22.857, 0.001);
    EXPECT_EQ(d->Min, 14);
    EXPECT_EQ(d->Max, 36);
    EXPECT_EQ(d->StatusText, QStringLiteral("Peso: 70,0 kg  Estado: ") + IMCClasificacionTexto(0, d->Value));
    EXPECT_EQ(d->Subtitle, QStringLiteral("(Criterio OMS/WHO)"));
    const QStringList hints = d->Hints.split(u'|');
    ASSERT_EQ(hints.size(), 6);
    EXPECT_EQ(hints[0], QStringLiteral("Bajo Peso\r\n- de 18,6"));
    EXPECT_EQ(hints[1], QStringLiteral("Normo Peso\r\nDe 18,6 a 25"));
    EXPECT_EQ(hints[5], QStringLiteral("Obesidad de Grado III\r\n+ de 40"));
}

// The zones of the three criteria against the published classifications:
// WHO TRS 894 (2000) and NIH (1998) put obesity grades at 30, 35 and 40,
// SEEDO 2000 splits overweight at 27 and adds a fourth obesity type at 50.
// All three put the lower limit of normal weight at 18.5; this scale draws
// it at 18.6 on purpose in every criterion.
TEST(WeightScalesTest, CriteriaCutOffsFollowThePublishedClassifications)
{
    struct Case
    {
        int criterio;
        std::vector<double> bounds;
        const char* subtitle;
    };
    const Case cases[] = {
        {0, {18.6, 25, 30, 35, 40, 999}, "(Criterio OMS/WHO)"},
        {1, {18.6, 25, 27, 30, 35, 40, 50, 999}, "(Criterio SEEDO 2000)"},
        {2, {18.6, 25, 30, 35, 40, 999}, "(Criterio NIH)"},
    };
    PatientPageState st = PatientOf(false, 30);
    st.RegBioimpedancia = QStringLiteral("|Peso:60|");
    for (const Case& c : cases) {
        ScaleInputs in = InputsOf(st, QStringLiteral("Imc"));
        in.alturaMasReciente = 165;
        in.settings.criterioObesidad = c.criterio;
        const auto d = SetUpScale(in);
        ASSERT_TRUE(d);
        EXPECT_EQ(BoundsOf(*d), c.bounds) << c.criterio;
        EXPECT_EQ(d->Subtitle, QString::fromUtf8(c.subtitle));
        // Beyond the first, the bounds are those of the program's one BMI table.
        const auto& classes = ClasesIMC(c.criterio);
        for (size_t i = 1; i + 1 < c.bounds.size(); ++i)
            EXPECT_EQ(c.bounds[i], classes[i].hasta) << c.criterio << " row " << i;
    }
}

TEST(WeightScalesTest, KilogramModeAndObjective)
{
    PatientPageState st = PatientOf(true, 40);
    st.RegBioimpedancia = QStringLiteral("|Peso:70|");
    st.RegPlanDeObjetivos = QStringLiteral("|PesoDeseado:85|Altura:175|PorFatObj:15|");

    // Setting on: the scale in kilograms, the bounds scaled by the height squared.
    ScaleInputs in = InputsOf(st, QStringLiteral("Imc"));
    in.alturaMasReciente = 175;
    in.settings.imcEnKg = true;
    auto d = SetUpScale(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 70);
    EXPECT_EQ(d->Min, 40); // round(70 - 20) lowered to 40
    EXPECT_EQ(d->Max, 90);
    EXPECT_EQ(d->ValueText, QStringLiteral("70,0 kg"));
    EXPECT_NEAR(BoundsOf(*d)[1], 25 * 1.75 * 1.75, 0.06);
    EXPECT_TRUE(d->StatusText.startsWith(QStringLiteral("IMC: 22,86  Estado: ")));
    EXPECT_TRUE(d->Hints.split(u'|')[0].endsWith(QStringLiteral(" kg")));

    // With the objective (classic layout): kilograms whatever the setting,
    // and Max covers the desired weight plus 20.
    in.settings.imcEnKg = false;
    in.incluirObjetivo = true;
    in.modoCompacto = false;
    d = SetUpScale(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 70);
    EXPECT_EQ(d->Max, 105);
    EXPECT_EQ(d->Objetivo, 85);
    EXPECT_EQ(d->ObjetivoText, QStringLiteral("85 kg"));

    // In the compact layout the objective is the value shown.
    in.modoCompacto = true;
    d = SetUpScale(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 85);
}

TEST(WeightScalesTest, WeightSourcesUnderAgeAndInBody)
{
    PatientPageState st = PatientOf(true, 40);
    st.RegBioimpedancia = QStringLiteral("|Peso:90|");
    st.RegControlDePeso = QStringLiteral("|Peso:70|");
    ScaleInputs in = InputsOf(st, QStringLiteral("Imc"));
    in.alturaMasReciente = 175;
    in.settings.imcEnKg = true;
    EXPECT_EQ(SetUpScale(in)->Value, 90);
    in.elementName = QStringLiteral("PtImc2"); // the weight-control element ignores the reading
    EXPECT_EQ(SetUpScale(in)->Value, 70);
    in.elementName.clear();
    in.imc = QStringLiteral("peso");
    EXPECT_EQ(SetUpScale(in)->Value, 70);

    // No weight at all: nothing is drawn.
    PatientPageState empty = PatientOf(true, 40);
    EXPECT_FALSE(SetUpScale(InputsOf(empty, QStringLiteral("Imc"))));

    // A 16-year-old: one grey zone, no status, no subtitle; hints stay.
    PatientPageState young = PatientOf(false, 16);
    young.RegBioimpedancia = QStringLiteral("|Peso:55|");
    ScaleInputs y = InputsOf(young, QStringLiteral("Imc"));
    y.alturaMasReciente = 160;
    auto d = SetUpScale(y);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Zonas, QStringLiteral("999: :%1|").arg(Grey));
    EXPECT_TRUE(d->StatusText.isEmpty());
    EXPECT_TRUE(d->Subtitle.isEmpty());
    EXPECT_FALSE(d->Hints.isEmpty());

    // An InBody reading without its reference fields: 18.5 and 25, normal
    // green and high red (not the other way round).
    st.EsInBody = true;
    in.imc.clear();
    d = SetUpScale(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(BoundsOf(*d)[0], 18.5);
    EXPECT_EQ(BoundsOf(*d)[1], 25);
    EXPECT_EQ(ColoursOf(*d), (std::vector<int>{Navy, Green, Red}));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Alto")); // 90 kg, 1.75 m: 29.4
    EXPECT_TRUE(d->Subtitle.isEmpty());
}

TEST(WeightScalesTest, WeightAgainstTheAnalyserRange)
{
    PatientPageState st = PatientOf(true, 40);
    // Fields 153 and 154 of the InBody line hold the normal weight range.
    st.SerialBioimpedancia = InBodyLine({{153, "80"}, {154, "60"}});
    st.RegBioimpedancia = QStringLiteral("|Peso:72,5|Altura:180|");
    ScaleInputs in = InputsOf(st, QStringLiteral("Peso"));
    auto d = SetUpScale(in);
    ASSERT_TRUE(d);
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{60, 80, 999}));
    EXPECT_EQ(d->Max, 90); // ceil(80 + 10)
    EXPECT_EQ(d->ValueText, QStringLiteral("72,5 kg"));
    EXPECT_TRUE(d->StatusText.endsWith(QStringLiteral("Estado: Normal")));
    EXPECT_EQ(d->Hints.split(u'|')[1], QStringLiteral("Normal\r\nde 60 a 80 kg"));
}

TEST(WeightScalesTest, WeightWithoutAnalyserRangeIsOneGreyZone)
{
    // A Tanita reading has no range: one grey zone, no status, no hints
    // (not every weight called "Alto" in red).
    PatientPageState st = PatientOf(true, 40);
    st.RegBioimpedancia = QStringLiteral("|Peso:72,5|Altura:180|");
    const auto d = SetUpScale(InputsOf(st, QStringLiteral("Peso")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Min, 0);
    EXPECT_EQ(d->Max, 83);
    EXPECT_EQ(ColoursOf(*d), std::vector<int>{Grey});
    EXPECT_TRUE(d->StatusText.isEmpty());
    EXPECT_TRUE(d->Hints.isEmpty());
}

} // namespace
