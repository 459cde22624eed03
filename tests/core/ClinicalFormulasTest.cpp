#include "core/ClinicalFormulas.h"
#include "core/DateText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
std::string s(const QString& text) { return text.toStdString(); }

// The published equations, written out independently of the tables.
double siri(double density) { return 495 / density - 450; }
double round2(double v) { return std::nearbyint(v * 100) / 100; }
} // namespace

TEST(ClinicalFormulas, BodyMassIndexAndItsClasses)
{
    EXPECT_EQ(CalculaIMC(70, 0), 0);
    EXPECT_NEAR(CalculaIMC(70, 175), 22.857142857, 1e-9);

    // WHO and NIH share the same bands; a value equal to a limit opens the
    // next class (WHO: normal from 18.5, overweight from 25).
    struct Case { double imc; const char* oms; const char* seedo; };
    const Case cases[] = {
        {0, "Bajo Peso", "Bajo Peso"}, {18.49, "Bajo Peso", "Bajo Peso"}, {18.5, "Normo Peso", "Normo Peso"},
        {24.96, "Normo Peso", "Normo Peso"}, {25, "Sobrepeso", "Sobrepeso I"},
        {26.9, "Sobrepeso", "Sobrepeso I"}, {27, "Sobrepeso", "Sobrepeso II"}, {29.9, "Sobrepeso", "Sobrepeso II"},
        {30, "Obesidad I", "Obesidad I"}, {35, "Obesidad II", "Obesidad II"}, {40, "Obesidad III", "Obesidad III"},
        {49.9, "Obesidad III", "Obesidad III"}, {52, "Obesidad III", "Obesidad IV (Extrema)"},
        {120, "Obesidad III", "Obesidad IV (Extrema)"}, {998.9, "Obesidad III", "Obesidad IV (Extrema)"},
        {999, "", ""}, {1000, "", ""}, {-1, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(IMCClasificacionTexto(IMCCriterioOMS, c.imc)), c.oms) << c.imc;
        EXPECT_EQ(s(IMCClasificacionTexto(IMCCriterioNIH, c.imc)), c.oms) << c.imc;
        EXPECT_EQ(s(IMCClasificacionTexto(IMCCriterioSEEDO2000, c.imc)), c.seedo) << c.imc;
    }
    EXPECT_EQ(s(IMCClasificacionTexto(3, 22)), "");
    EXPECT_EQ(s(IMCCriterioNombre(1)), "SEEDO 2000");
}

TEST(ClinicalFormulas, WeightsPulledIntoRange)
{
    EXPECT_NEAR(PesoDeseadoSegunIMC(120, 170), 71.961 + 0.25 * 48.039, 1e-9);
    EXPECT_NEAR(PesoDeseadoSegunIMC(80, 170), 71.961, 1e-9);   // index 27.7
    EXPECT_NEAR(PesoDeseadoSegunIMC(50, 170), 53.754, 1e-9);   // index 17.3
    EXPECT_EQ(PesoDeseadoSegunIMC(65, 170), 65);
    EXPECT_NEAR(PesoEnRangoIMC(120, 170), 71.961, 1e-9);
    EXPECT_NEAR(PesoEnRangoIMC(50, 170), 53.754, 1e-9);
    EXPECT_EQ(PesoEnRangoIMC(65, 170), 65);
}

TEST(ClinicalFormulas, HarrisBenedictAndPortions)
{
    EXPECT_EQ(HarrisBenedict(true, 70, 175, 30), 1696);  // 1696.4
    EXPECT_EQ(HarrisBenedict(false, 60, 165, 40), 1340); // 655 + 576 + 297 - 188
    EXPECT_EQ(HarrisBenedict(true, 80, 180, 50), int(std::lround(66.4 + 13.7 * 80 + 5 * 180 - 6.8 * 50)));

    struct Case { int max, min, kcal, grams; };
    const Case cases[] = {
        {200, 100, 1750, 150}, {200, 100, 0, 200}, {200, 100, 1000, 128}, {200, 100, 3500, 200},
        {200, 100, 7000, 200}, // capped at the largest portion
        {200, 100, -500, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GramosMaxSegunKcal(c.max, c.min, c.kcal), c.grams) << c.kcal;
}

TEST(ClinicalFormulas, AgeInWholeYears)
{
    const TDateTime leap = EncodeDate(2000, 2, 29);
    struct Case { TDateTime birth, date; int years; };
    const Case cases[] = {
        {leap, EncodeDate(2001, 2, 28), 0}, {leap, EncodeDate(2001, 3, 1), 1}, {leap, EncodeDate(2004, 2, 28), 3},
        {leap, EncodeDate(2004, 2, 29), 4}, {EncodeDate(1980, 6, 15), EncodeDate(2024, 6, 15), 44},
        {EncodeDate(1980, 6, 15), EncodeDate(2024, 6, 14), 43}, {0, EncodeDate(2024, 1, 1), 0},
        {EncodeDate(2024, 1, 2), EncodeDate(2024, 1, 1), 0}, {EncodeDate(1980, 6, 15), 0, 0},
        {EncodeDate(1980, 6, 15), 1e12, 0}, {EncodeDate(1980, 6, 15) + 0.75, EncodeDate(2024, 6, 15), 44},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalculaEdad(c.birth, c.date), c.years) << c.birth << " to " << c.date;
}

TEST(ClinicalFormulas, WaistRisk)
{
    struct Case { bool man; double waist; const char* risk; };
    const Case cases[] = {
        {true, 95.5, "Normal"}, {true, 94.5, "Bajo"}, {true, 102.5, "Normal"}, {true, 102.6, "Alto"},
        {false, 90.4, "Normal"}, {false, 90.6, "Alto"}, {false, 82.5, "Bajo"}, {false, 83, "Normal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(RiesgoCinturaTexto(c.man, c.waist)), c.risk) << c.man << " " << c.waist;
    EXPECT_DOUBLE_EQ(MusculoDesdeMLG(50), 36.93);
}

TEST(ClinicalFormulas, IdealAndClassOfBodyFat)
{
    struct Ideal { int age; double man, woman; };
    const Ideal ideals[] = {
        {0, 14.5, 17}, {4, 14.5, 17}, {5, 15, 17.5}, {10, 17, 21}, {11, 16.5, 21}, {16, 14.5, 22},
        {18, 13.5, 24.5}, {19, 14, 27}, {39, 14, 27}, {40, 16, 28.5}, {59, 16, 28.5}, {60, 19, 30}, {-3, 19, 30},
    };
    for (const Ideal& c : ideals) {
        EXPECT_EQ(FatIdealRatioPorEdad(true, c.age), c.man) << c.age;
        EXPECT_EQ(FatIdealRatioPorEdad(false, c.age), c.woman) << c.age;
    }

    struct Class { bool man; int age; double fat; const char* state; };
    const Class classes[] = {
        {true, 30, 22, "Alto"}, {false, 10, 12.7, "Bajo"}, {false, 10, 12.8, "Saludable"},
        {true, 3, 7.19, "Bajo"}, {true, 3, 7.2, "Saludable"}, {true, 3, 19.73, "Saludable"},
        {true, 3, 19.74, "Obesidad"}, {true, 19, 30, "Obesidad"}, {true, 20, 7.9, "Bajo"},
        {true, 20, 8, "Saludable"}, {true, 20, 20, "Alto"}, {true, 20, 25, "Obesidad"},
        {false, 45, 33.9, "Saludable"}, {false, 45, 34, "Alto"}, {false, 65, 41.9, "Alto"},
        {false, 65, 42, "Obesidad"}, {true, -1, 29, "Alto"}, {true, 30, 0, ""},
    };
    for (const Class& c : classes)
        EXPECT_EQ(s(FatRatioEstadoPorEdad(c.man, c.age, c.fat)), c.state) << c.man << " " << c.age << " " << c.fat;
}

TEST(ClinicalFormulas, SkinfoldBodyFat)
{
    // Durnin-Womersley density with Siri, from the published coefficients.
    EXPECT_DOUBLE_EQ(GrasaPorPliegues(false, 25, 10, 10, 10, 10), 23.67);
    EXPECT_DOUBLE_EQ(GrasaPorPliegues(true, 45, 12, 20, 6, 22),
                     round2(siri(1.1620 - 0.0700 * std::log10(60.0))));
    EXPECT_DOUBLE_EQ(GrasaPorPliegues(true, 16, 8, 9, 4, 9), round2(siri(1.1620 - 0.0630 * std::log10(30.0))));
    EXPECT_DOUBLE_EQ(GrasaPorPliegues(false, 55, 20, 20, 10, 20),
                     round2(siri(1.1339 - 0.0645 * std::log10(70.0))));
    EXPECT_DOUBLE_EQ(GrasaPorPliegues(true, 35, 10, 15, 5, 15), round2(siri(1.1422 - 0.0544 * std::log10(45.0))));

    // Slaughter for children.
    struct Case { bool boy; double age, triceps, subscapular, fat; };
    const Case cases[] = {
        {true, 10, 10, 8, 17.49}, {false, 10, 10, 8, 17.23}, {true, 13, 10, 8, 15.79}, {true, 15, 10, 8, 13.69},
        {true, 11.5, 10, 8, 15.79}, {true, 15.9, 10, 8, 13.69}, {true, 8, 20, 20, 32.92}, {false, 8, 20, 20, 31.54},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GrasaPorPliegues(c.boy, c.age, c.triceps, c.subscapular, 5, 5), c.fat) << c.age;

    EXPECT_EQ(GrasaPorPliegues(true, 30, 10, 0, 10, 10), 0);
    EXPECT_EQ(GrasaPorPliegues(true, 0.5, 10, 10, 10, 10), 0);
    EXPECT_EQ(GrasaPorPliegues(true, 30, 0.1, 0.1, 0.2, 0.2), 0); // log10 of 0.6 is not positive
}
