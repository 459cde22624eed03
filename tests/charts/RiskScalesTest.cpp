// Ratio, risk, energy, heart-rate and control-value thermometers.

#include "ScaleFixture.h"
#include "core/ClinicalFormulas.h"
#include "patients/UnitLibBio.h"

#include <gtest/gtest.h>

namespace {

using namespace ScaleColour;

// Feeds ratios written with a decimal comma through the scale set-up. The same 0.95 is "Androide"
// for a woman and "Ginoide" for a man, and 2.7 is held at the scale's end, 2.
TEST(RiskScalesTest, WaistHipRatioBySexAndClamp)
{
    struct Case
    {
        bool male;
        const char* value;
        double shown;
        const char* zone;
    };
    const Case cases[] = {
        {false, "0,95", 0.95, "Androide"},
        {true, "0,95", 0.95, "Ginoide"},
        {true, "2,7", 2, "Androide"},
    };
    for (const Case& c : cases) {
        PatientPageState st = PatientOf(c.male, 40);
        st.RegAntropometria = QStringLiteral("|IndCC:%1|").arg(QString::fromUtf8(c.value));
        const auto d = SetUpScale(InputsOf(st, QStringLiteral("IndCC")));
        ASSERT_TRUE(d);
        EXPECT_DOUBLE_EQ(d->Value, c.shown);
        QString zone;
        // Takes the first zone whose upper bound is not below the value, so a value equal to a
        // bound belongs to the lower zone. Later matches are ignored once a label is set.
        for (const ScaleZone& z : ParseZoneList(d->Zonas))
            if (zone.isEmpty() && d->Value <= z.upper)
                zone = z.label;
        EXPECT_EQ(zone, QString::fromUtf8(c.zone)) << c.male << c.value;
        EXPECT_TRUE(d->StatusText.isEmpty());
    }
}

// Walks through the records that can supply the waist by removing or adding them one at a time,
// and checks where the stored risk state may be used.
TEST(RiskScalesTest, WaistRiskSourceAndStateAgreeWithZones)
{
    PatientPageState st = PatientOf(true, 40);
    st.RegBioimpedancia = QStringLiteral("|Cintura:110|");
    st.RegRiesgo = QStringLiteral("|Cintura:90|");
    // The anthropometry record has a stored state but no waist of its own:
    // the state is the waist's, not the stored "Bajo".
    st.RegAntropometria = QStringLiteral("|RiesgoCintura:Bajo|");
    // Two records offer a waist, and the bioimpedance one (110) goes before the risk record's
    // (90).
    auto d = SetUpScale(InputsOf(st, QStringLiteral("RsC")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 110);
    EXPECT_EQ(d->ValueText, QStringLiteral("110 cm."));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Alto"));
    // Zones follow the waist-risk cut-offs: 96 cm is "Normal" for a man.
    for (double waist : {95.0, 96.0, 102.0, 103.0}) {
        QString zone;
        int index = 0;
        for (const ScaleZone& z : ParseZoneList(d->Zonas)) {
            if (waist <= z.upper)
                break;
            ++index;
        }
        const QString expected = RiesgoCinturaTexto(true, waist);
        // The names follow the order of the zones. A change in the number or order of the zones
        // needs the same change here, because index is used without a bounds check.
        const char* names[] = {"Bajo", "Normal", "Alto"};
        EXPECT_EQ(QString::fromUtf8(names[index]), expected) << waist;
    }
    // The risk record's waist when no other record has one.
    st.RegBioimpedancia.clear();
    d = SetUpScale(InputsOf(st, QStringLiteral("RsC")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value, 90);
    // The anthropometry record's own waist keeps its stored state.
    st.RegAntropometria = QStringLiteral("|Cintura:85|RiesgoCintura:Bajo|");
    d = SetUpScale(InputsOf(st, QStringLiteral("RsC")));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Bajo"));
}

TEST(RiskScalesTest, CardiovascularRiskClampedAndSubtitled)
{
    PatientPageState st = PatientOf(true, 60);
    st.RegRiesgo = QStringLiteral("|Riesgo:70|");
    const auto d = SetUpScale(InputsOf(st, QStringLiteral("Rcv")));
    ASSERT_TRUE(d);
    // 70 is held at the scale's end, 55. Both texts are made from the held value, not from the
    // stored one.
    EXPECT_EQ(d->Value, 55);
    EXPECT_EQ(d->ValueText, QStringLiteral("55%"));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: ") + RiesgoCardiovascularTexto(55));
    EXPECT_EQ(d->Subtitle, QStringLiteral("Riesgo de Cardiopatia a 10 años"));
}

TEST(RiskScalesTest, BasalMetabolismLowersMinToTheMeasurement)
{
    PatientPageState st = PatientOf(true, 40);
    st.RegBioimpedancia = QStringLiteral("|MB:1000|Peso:70|Altura:175|");
    st.RegCalorimetria = QStringLiteral("|MBC:1000|Peso:70|Altura:175|");
    const int hb = HarrisBenedict(true, 70, 175, 40);
    ASSERT_GT(0.7 * hb, 1000); // the prediction places Min above the measurement

    // With Min left at 0.7 of the prediction, the measured 1000 would lie off the scale. Min
    // therefore comes down to meet it, and the state still reads low.
    auto d = SetUpScale(InputsOf(st, QStringLiteral("MB")));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Min, 1000);
    EXPECT_EQ(d->Value, 1000);
    EXPECT_EQ(d->ValueText, QStringLiteral("1.000 kcal"));
    EXPECT_EQ(d->StatusText, QStringLiteral("Estado: Bajo"));
    d = SetUpScale(InputsOf(st, QStringLiteral("MBC")));
    ASSERT_TRUE(d);
    // The measured-calorimetry scale sets its Min below the reading, at 900, and writes the number
    // without a thousands separator.
    EXPECT_EQ(d->Min, 900);
    EXPECT_EQ(d->ValueText, QStringLiteral("1000 kcal"));
}

TEST(RiskScalesTest, HeartRateZonesFromTheMaximum)
{
    PatientPageState st = PatientOf(true, 40);
    st.RegPlanDeEjercicios = QStringLiteral("|FCM:180|Id:1|");
    // InputsOf keeps a pointer to st rather than a copy, so st must outlive in and any change to
    // it shows in the next set-up.
    ScaleInputs in = InputsOf(st, QStringLiteral("PPM"));
    in.modoCompacto = false;
    auto d = SetUpScale(in);
    ASSERT_TRUE(d);
    // The zone bounds are tenths of the maximum of 180, from 60% (108) to 100%. Min is 40%, or 72,
    // and the value is the middle of the first zone: (108 + 126) / 2 = 117.
    EXPECT_EQ(d->Value, 117);
    EXPECT_EQ(d->Min, 72);
    EXPECT_EQ(d->Max, 180);
    EXPECT_EQ(d->ValueText, QStringLiteral("Entre 108 y 126 p.p.m."));
    EXPECT_EQ(BoundsOf(*d), (std::vector<double>{108, 126, 144, 162, 180}));
    in.modoCompacto = true;
    EXPECT_EQ(SetUpScale(in)->ValueText, QStringLiteral("108 - 126"));
    // A dictionary text is never read as a format string.
    in.tra = [](const QString& key) { return key == QStringLiteral("%.0f - %.0f") ? QStringLiteral("%s %n %.0f") : key; };
    // Only the "%.0f" of the translated text is filled, with the first number. "%s" and "%n" come
    // out as plain characters, and 126 has no place left to go.
    EXPECT_EQ(SetUpScale(in)->ValueText, QStringLiteral("%s %n 108"));
}

// The keyword starts with an identifier and the value, followed by optional named fields for the
// scale, the reference range and the unit.
TEST(RiskScalesTest, ControlValueScale)
{
    PatientPageState st = PatientOf(true, 40);
    struct Case
    {
        const char* helpKeyword;
        double min, max;
        std::vector<int> colours;
        bool hints;
    };
    const Case cases[] = {
        // Neither scale bounds nor reference: 0..100 grey.
        {"17000001|40|", 0, 100, {Grey}, false},
        // A value beyond 100 widens the scale to 1.1 times it.
        {"17000001|200|", 0, 220, {Grey}, false},
        {"17000002|95|Id:17000002|EscMin:50|EscMax:150|RefMin:70|RefMax:110|Formato:0|Unidad:mg/dl|", 50, 150,
         {Red, Green, Red}, true},
    };
    for (const Case& c : cases) {
        ScaleInputs in = InputsOf(st, QStringLiteral("17000001"));
        in.helpKeyword = QString::fromUtf8(c.helpKeyword);
        const auto d = SetUpScale(in);
        ASSERT_TRUE(d) << c.helpKeyword;
        EXPECT_DOUBLE_EQ(d->Min, c.min) << c.helpKeyword;
        // Compared with a tolerance, since 1.1 has no exact binary form and 200 x 1.1 need not be
        // exactly 220.
        EXPECT_NEAR(d->Max, c.max, 1e-9) << c.helpKeyword;
        EXPECT_EQ(ColoursOf(*d), c.colours) << c.helpKeyword;
        EXPECT_EQ(!d->Hints.isEmpty(), c.hints);
        EXPECT_TRUE(d->StatusText.isEmpty());
    }
    ScaleInputs in = InputsOf(st, QStringLiteral("17000002"));
    // Uses the third row by its index, so reordering the cases would change what is tested here.
    in.helpKeyword = QString::fromUtf8(cases[2].helpKeyword);
    EXPECT_EQ(SetUpScale(in)->ValueText, QStringLiteral("95 mg/dl"));
}

TEST(RiskScalesTest, ZoneListParserAndTicks)
{
    // Each entry is bound, label and colour. Malformed entries are kept with 0 in place of the bad
    // number, so the count stays at four, and the closing bar adds no fifth zone.
    const std::vector<ScaleZone> zones = ParseZoneList(QStringLiteral("18,6:Bajo:255|abc:Medio:32768|30:Alto:rojo|999::0|"));
    ASSERT_EQ(zones.size(), 4u);
    EXPECT_EQ(zones[0].upper, 18.6);
    EXPECT_EQ(zones[0].colour, 255);
    EXPECT_EQ(zones[1].upper, 0);   // not a number
    EXPECT_EQ(zones[2].colour, 0);  // not an integer: black
    EXPECT_TRUE(zones[3].label.isEmpty());

    struct TickCase
    {
        double min, max, step;
        std::vector<double> first;
    };
    // Each row lists only the first ticks expected, not the whole series. The span sets the step:
    // 36 - 14 = 22 gives 2, and 2080 - 1120 = 960 gives 200, with the first tick on the multiple
    // 1200.
    const TickCase ticks[] = {
        {0, 1000, 200, {0, 200, 400, 600, 800, 1000}},
        {0.1, 0.5, 0.1, {0, 0.1, 0.2}},
        {14, 36, 2, {14, 16, 18}},
        {1120, 2080, 200, {1200, 1400}},
    };
    for (const TickCase& t : ticks) {
        EXPECT_DOUBLE_EQ(TickStep(t.max - t.min), t.step);
        const std::vector<double> values = TickValues(t.min, t.max);
        // Fewer ticks than listed would make the loop below read past the end.
        ASSERT_GE(values.size(), t.first.size());
        for (size_t i = 0; i < t.first.size(); ++i)
            EXPECT_NEAR(values[i], t.first[i], 1e-6) << t.min << ".." << t.max;
        EXPECT_LE(values.back(), t.max);
    }
}

} // namespace
