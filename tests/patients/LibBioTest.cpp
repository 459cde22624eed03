#include "patients/UnitLibBio.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "patients/UnitModBio.h"

#include <gtest/gtest.h>

namespace {
std::string s(const QString& text) { return text.toStdString(); }
} // namespace

TEST(LibBio, ActivityEnergy)
{
    struct Case { bool man; int level, basal, extra, extra2; };
    const Case cases[] = {
        {true, 4, 1800, 1980, 1980}, {false, 4, 1800, 1476, 1476}, {true, 1, 1800, 0, 540},
        {false, 1, 1800, 0, 540},    {true, 2, 1800, 990, 990},    {false, 2, 1800, 1008, 1008},
        {true, 3, 1800, 1404, 1404}, {false, 3, 1800, 1152, 1152}, {true, 0, 1800, 0, 0},
        {true, 5, 1800, 0, 0},       {true, -1, 1800, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConsumoPorActividad(c.man, c.level, c.basal), c.extra) << c.man << " " << c.level;
        EXPECT_EQ(ConsumoPorActividad2(c.man, c.level, c.basal), c.extra2) << c.man << " " << c.level;
    }
    EXPECT_STREQ(NombresNivelesActividad()[0], "Sin Actividad");
    EXPECT_STREQ(NombresNivelesActividad()[ActividadPesada], "Actividad Pesada");
}

TEST(LibBio, WholeYearsGiveOneAnswerEverywhere)
{
    const TDateTime leap = EncodeDate(2000, 2, 29);
    EXPECT_EQ(AnyosEntreFechas(leap, EncodeDate(2001, 2, 28)), 0);
    EXPECT_EQ(AnyosEntreFechas(leap, EncodeDate(2001, 3, 1)), 1);
    EXPECT_EQ(AnyosEntreFechas(EncodeDate(2001, 3, 1), leap), 0);
    EXPECT_EQ(AnyosEntreFechas(leap, 1e12), 0); // cannot be decoded

    // The core's age, the body-composition module's age and this one agree on
    // every pair: births across a leap cycle against days around birthdays.
    for (int day = 0; day < 4 * 366; day += 7) {
        const TDateTime birth = EncodeDate(1996, 1, 1) + day;
        for (int offset = -400; offset < 30 * 366; offset += 13) {
            const TDateTime date = birth + offset;
            const int years = CalculaEdad(birth, date);
            ASSERT_EQ(AnyosEntreFechas(birth, date), years) << birth << " " << date;
            ASSERT_EQ(Bio().Edad(birth, date), years) << birth << " " << date;
        }
    }
}

TEST(LibBio, FraminghamRisk)
{
    // Wilson et al. 1998, Circulation 97:1837-1847, score sheets with total
    // cholesterol categories: points per factor and the 10-year CHD risk of the
    // point total. Each row adds the published points of its factors.
    struct Case { bool man, diabetes, smoker; double age, total, hdl, systolic, diastolic; int points, risk; };
    const Case published[] = {
        {true, false, false, 34, 199, 44, 129, 84, -1 + 0 + 1 + 0, 3},
        {false, true, true, 60, 280, 30, 165, 105, 8 + 4 + 2 + 3 + 5 + 3, 27},
        {true, false, true, 55, 250, 39, 146, 88, 4 + 2 + 2 + 1 + 2, 31},
        {false, false, false, 45, 210, 55, 118, 78, 3 + 1 + 0 - 3, 2},
        {true, false, false, 70, 150, 60, 119, 79, 7 - 3 - 2 + 0, 4},
        {true, false, false, 30, 150, 65, 110, 70, -1 - 3 - 2 + 0, 2},
        {false, false, false, 30, 150, 60, 110, 70, -9 - 2 - 3 - 3, 1},
        {true, true, true, 65, 280, 30, 170, 110, 6 + 2 + 2 + 3 + 2 + 3, 53},
        {true, false, false, 40, 180, 47, 118, 92, 1 + 0 + 0 + 2, 5},     // the worse of the two pressures
        {false, false, true, 50, 245, 46, 135, 70, 6 + 2 + 1 + 1 + 0, 10}, // high normal: 0 for women
        {true, false, false, 50, 200, 45, 130, 80, 3 + 1 + 0 + 1, 8},     // each band holds its lower limit
        {false, false, false, 40, 160, 35, 120, 80, 0 + 0 + 2 + 0, 3},
    };
    for (const Case& c : published)
        EXPECT_EQ(RiesgoFramingham(c.man, c.diabetes, c.smoker, c.age, c.total, c.hdl, c.systolic, c.diastolic),
                  c.risk)
            << c.man << " " << c.age << " points " << c.points;

    struct Text { int risk; const char* text; };
    const Text texts[] = {{0, "Bajo"}, {4, "Bajo"}, {5, "Medio"}, {14, "Medio"}, {15, "Alto"}, {24, "Alto"},
                          {25, "Máximo"}};
    for (const Text& t : texts)
        EXPECT_EQ(s(RiesgoCardiovascularTexto(t.risk)), t.text) << t.risk;
}

TEST(LibBio, MortalityRiskByBodyMassIndex)
{
    struct Case { bool man; double imc, risk; };
    const Case cases[] = {
        {true, 22.5, 1.05}, {true, 25, 1.1}, {true, 45, 2.5}, {true, 40, 2.5}, {true, 10, 1.5},
        {true, 0, 0},       {true, 15, 1.5}, {true, 17.5, 1.25}, {false, 27.5, 1.05}, {false, 37, 1.82},
        {false, 40, 2.3},   {false, 14.9, 1.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RiesgoMortalidadIMC(c.man, c.imc), c.risk, 1e-12) << c.man << " " << c.imc;

    struct Text { double imc; const char* text; };
    const Text texts[] = {
        {-3, ""},          {14.4, ""},         {14.6, "Moderado"}, {19.4, "Moderado"}, {19.6, "Muy Bajo"},
        {24.5, "Muy Bajo"}, {25.5, "Bajo"},    {34.5, "Moderado"}, {35, "Alto"},       {40.4, "Alto"},
        {40.5, "Alto"},    {40.6, "Muy Alto"},
    };
    for (const Text& t : texts)
        EXPECT_EQ(s(RiesgoMortalidadIMCTexto(t.imc)), t.text) << t.imc;

    EXPECT_EQ(s(RiesgoIMCTexto(1)), "Bajo");
    EXPECT_EQ(s(RiesgoIMCTexto(1.01)), "Medio");
    EXPECT_EQ(s(RiesgoIMCTexto(2)), "Medio");
    EXPECT_EQ(s(RiesgoIMCTexto(2.01)), "Alto");
}
