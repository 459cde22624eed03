#include "patients/UnitModBio.h"

#include "core/ClinicalFormulas.h"
#include "core/ColourValues.h"
#include "core/DateText.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {
std::string s(const QString& text) { return text.toStdString(); }
TBio& bio() { return Bio(); }
} // namespace

TEST(ModBio, WeightsAndIndexes)
{
    EXPECT_EQ(bio().IMC(70, 0), 0);
    EXPECT_EQ(bio().IMC(70, -175), 0);
    EXPECT_NEAR(bio().IMC(70, 175), 22.857142857, 1e-9);
    EXPECT_NEAR(bio().PesoIdeal(175), 66.7625, 1e-9);
    EXPECT_NEAR(bio().PesoMinRec(175), 56.9625, 1e-9);
    EXPECT_NEAR(bio().PesoMaxRec(175), 76.5625, 1e-9);

    EXPECT_NEAR(bio().PesoIdealSegunPorGrasa(80, 20, 15), 6000.0 / 85, 1e-9);
    EXPECT_EQ(bio().PesoIdealSegunPorGrasa(80, 0, 15), 0);
    EXPECT_EQ(bio().PesoIdealSegunPorGrasa(80, 20, 100), 0); // a divisor of 0

    EXPECT_NEAR(bio().MB(true, 70, 175, 30), 1696.4, 1e-9); // not rounded, unlike HarrisBenedict
    EXPECT_NEAR(bio().MB(false, 60, 165, 40), 1340, 1e-9);

    EXPECT_FLOAT_EQ(bio().IMLG(50, 175), 50 / (1.75f * 1.75f));
    EXPECT_EQ(bio().IMLG(0, 175), 0);
    EXPECT_NEAR(bio().IndiceMM(30, 175), 30 / 3.0625, 1e-9);
    EXPECT_EQ(bio().IndiceMM(30, 0), 0);
    EXPECT_EQ(bio().IndiceMM(0, 175), 0);
}

TEST(ModBio, WaterAndMuscleEquations)
{
    EXPECT_NEAR(bio().ECW_by_R5(600, 175, 70), 0.284 * 30625 / 600 + 0.112 * 70 - 6.115, 1e-9);
    EXPECT_EQ(bio().ECW_by_R5(0, 175, 70), 0);
    EXPECT_EQ(bio().ECW_by_R5(600, 175, 0), 0);
    // The reactance is taken without its sign.
    const double ecw = 0.174 * 30625 / 500 + 0.0068 * 30625 / 60 + 2.196;
    EXPECT_NEAR(bio().ECW_by_R50_X50(500, -60, 175), ecw, 1e-9);
    EXPECT_NEAR(bio().ECW_by_R50_X50(500, 60, 175), ecw, 1e-9);
    EXPECT_EQ(bio().ECW_by_R50_X50(500, 0, 175), 0);

    // Janssen et al. 2000 (J Appl Physiol 89:465), skeletal muscle mass by
    // bio-impedance: SM = 0.401 Ht²/R + 3.825 sex - 0.071 age + 5.102, Ht in
    // cm, R in ohms, sex 1 for men. Values worked out from that equation.
    struct Case { double height, r, age; bool man; double kg; };
    const Case published[] = {
        {180, 450, 40, true, 28.872 + 3.825 - 2.84 + 5.102},
        {180, 450, 40, false, 28.872 - 2.84 + 5.102},
        {160, 640, 70, false, 16.04 - 4.97 + 5.102},
    };
    for (const Case& c : published)
        EXPECT_NEAR(bio().SkeletalMuscleMassKg(c.height, c.r, c.age, c.man), c.kg, 1e-9) << c.height << " " << c.r;
    EXPECT_EQ(bio().SkeletalMuscleMassKg(180, 0, 40, true), 0);
    EXPECT_EQ(bio().SkeletalMuscleMassKg(180, 450, 0.5, true), 0);
    EXPECT_EQ(bio().SkeletalMuscleMassKg(99.9, 450, 40, true), 0);
    EXPECT_NE(bio().SkeletalMuscleMassKg(100, 450, 1, true), 0);
}

TEST(ModBio, ReferenceBandsOfBoneWaterAndCellWater)
{
    struct Bone { bool man; double weight, kg; };
    const Bone bones[] = {
        {true, 64.9, 2.66}, {true, 65, 3.29}, {true, 94.9, 3.29}, {true, 95, 3.69},
        {false, 49.9, 1.95}, {false, 50, 2.40}, {false, 74.9, 2.40}, {false, 75, 2.95},
    };
    for (const Bone& b : bones)
        EXPECT_EQ(bio().MasaOseaDeReferencia(b.man, b.weight), b.kg) << b.man << " " << b.weight;

    double low = 0, healthy = 0;
    bio().TBWRatioCortes(true, low, healthy);
    EXPECT_EQ(low, 50);
    EXPECT_EQ(healthy, 65);
    bio().TBWRatioCortes(false, low, healthy);
    EXPECT_EQ(low, 45);
    EXPECT_EQ(healthy, 60);

    struct Water { bool man; int age; double icw; };
    const Water waters[] = {
        {true, 14, 0}, {true, 15, 61.0}, {true, 24, 61.0}, {true, 25, 60.5}, {true, 64, 56.1},
        {true, 120, 48.3}, {true, 121, 0}, {false, 15, 55.6}, {false, 50, 52.9}, {false, 85, 43.7},
    };
    for (const Water& w : waters) {
        EXPECT_EQ(bio().AICNormalReferenceValue(w.man, w.age), w.icw) << w.man << " " << w.age;
        EXPECT_NEAR(bio().AECNormalReferenceValue(w.man, w.age), w.icw == 0 ? 0 : 100 - w.icw, 1e-9);
    }
}

TEST(ModBio, FatCutOffsByAge)
{
    // Below 5 none; 5 to 18 the children's percentiles P2, P85, P95 rounded
    // half to even (a girl of 7: P85 24.5 gives 24, a girl of 5: 21.5 gives 22);
    // 19 its own row; from 20 the adult table.
    struct Case { bool man; int age; int low, healthy, high; };
    const Case cases[] = {
        {true, 4, 0, 0, 0},     {false, -1, 0, 0, 0},   {false, 5, 14, 22, 24}, {true, 5, 12, 19, 21},
        {false, 7, 15, 24, 28}, {true, 8, 13, 21, 26},  {true, 18, 10, 20, 24}, {false, 18, 15, 31, 35},
        {true, 19, 8, 19, 23},  {false, 19, 18, 31, 36}, {true, 20, 7, 19, 24},  {true, 39, 7, 19, 24},
        {true, 40, 10, 21, 27}, {true, 60, 12, 24, 29}, {false, 20, 20, 32, 38}, {false, 59, 22, 33, 39},
        {false, 60, 23, 35, 41},
    };
    for (const Case& c : cases) {
        int low = -1, healthy = -1, high = -1;
        bio().FATRatio2EstadoCortes(c.man, c.age, low, healthy, high);
        EXPECT_EQ(low, c.low) << c.man << " " << c.age;
        EXPECT_EQ(healthy, c.healthy) << c.man << " " << c.age;
        EXPECT_EQ(high, c.high) << c.man << " " << c.age;
    }
}

TEST(ModBio, FatClassAtAndBetweenCutOffs)
{
    // A value equal to a cut-off is the lower class; a value above it, even
    // by a fraction, the next one. A man of 30: 7, 19, 24; a woman of 30:
    // 20, 32, 38.
    struct Case { bool man; int age; double fat; const char* state; };
    const Case cases[] = {
        {true, 30, 7, "Bajo"},         {true, 30, 7.5, "Saludable"}, {true, 30, 19, "Saludable"},
        {true, 30, 19.5, "Alto"},      {true, 30, 24, "Alto"},       {true, 30, 24.5, "Obesidad"},
        {false, 30, 20, "Bajo"},       {false, 30, 20.5, "Saludable"}, {false, 30, 32, "Saludable"},
        {false, 30, 32.5, "Alto"},     {false, 30, 38, "Alto"},      {false, 30, 38.5, "Obesidad"},
        {true, 4, 12, "N.C."},         {false, 5, 14, "Bajo"},       {false, 5, 14.01, "Saludable"},
        {false, 5, 22, "Saludable"},   {false, 5, 24, "Alto"},       {false, 5, 24.01, "Obesidad"},
        {true, 18, 24, "Alto"},        {true, 19, 8, "Bajo"},        {true, 19, 8.5, "Saludable"},
        {true, 19, 23, "Alto"},        {true, 19, 23.5, "Obesidad"}, {true, 45, 10.5, "Saludable"},
        {false, 65, 41, "Alto"},       {false, 65, 41.5, "Obesidad"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(bio().FATRatio2EstadoTexto(c.fat, c.man, c.age)), c.state) << c.man << " " << c.age << " " << c.fat;

    // One adult table: the core's classification (its class changes at the
    // whole percent above each cut-off) agrees on every whole percent.
    for (bool man : {true, false})
        for (int age = EdadAdultoGrasa; age <= 90; ++age)
            for (int fat = 1; fat <= 60; ++fat)
                ASSERT_EQ(bio().FATRatio2EstadoTexto(fat, man, age), FatRatioEstadoPorEdad(man, age, fat))
                    << man << " " << age << " " << fat;
}

TEST(ModBio, PhysiqueClasses)
{
    // A man of 30: fat cut-offs 7 and 19; muscle low up to 8.6, medium up to 16.6.
    struct Case { double muscle, fat; int number; const char* name; };
    const Case cases[] = {
        {8.6, 7, 7, "Delgado"},          {8.61, 7, 8, "Delgado y Musculado"}, {16.6, 7, 8, "Delgado y Musculado"},
        {16.7, 7, 9, "Muy Musculado"},   {8.6, 7.5, 4, "Falta de Ejercicio"}, {8.6, 15, 4, "Falta de Ejercicio"},
        {12, 19, 5, "Estándar"},         {20, 19, 6, "Estándar Musculado"},   {5, 22, 1, "Obesidad Oculta"},
        {20, 19.5, 3, "Obesidad de Constitución Fuerte"},                      {12, 30, 2, "Obesidad"},
        {17, 30, 3, "Obesidad de Constitución Fuerte"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(bio().ComplexionFisica(true, 30, c.muscle, c.fat, false, false)), c.name) << c.muscle << " " << c.fat;
        EXPECT_EQ(bio().ComplexionFisica(true, 30, c.muscle, c.fat, true, true), QString::number(c.number));
    }
    EXPECT_EQ(s(bio().ComplexionFisica(true, 30, 12, 15, true, false)),
              "Los individuos de esta tipología tienen los índices de la masa grasa y la masa muscular adecuados.");
    EXPECT_EQ(s(bio().EstadoFisiologico(true, 30, 12, 15, true, true)), "Niveles medios de grasa y masa muscular");
    EXPECT_EQ(s(bio().EstadoFisiologico(true, 30, 12, 15, false, false)), "Estándar");

    // Without fat cut-offs (under 5) there is no class, rather than "obesity".
    EXPECT_EQ(s(bio().ComplexionFisica(false, 3, 12, 15, false, false)), "N.C.");
    EXPECT_EQ(s(bio().ComplexionFisica(false, 3, 12, 15, false, true)), "0");
    EXPECT_EQ(s(bio().EstadoFisiologico(false, 3, 12, 15, false, true)), "N.C.");

    EXPECT_EQ(s(bio().EstadoFisiologicoxIndex(3, false)), "Obesidad de<13>Constitución<13>Fuerte");
    EXPECT_EQ(s(bio().EstadoFisiologicoxIndex(3, true)), "Obesidad de<13>Constitución<13>Fuerte");
    EXPECT_EQ(s(bio().EstadoFisiologicoxIndex(0, false)), "- - -");
    EXPECT_EQ(s(bio().EstadoFisiologicoxIndex(10, false)), "- - -");
    EXPECT_STREQ(NombresComplexionConMarcas()[7], "Delgado y<13>Musculado");
}

TEST(ModBio, BodyMassClassesAreTheProgramsOneTable)
{
    struct Case { double imc; tCriterioImc criterion; const char* name; };
    const Case cases[] = {
        {22, CimcOMS, "Normo Peso"}, {25, CimcOMS, "Sobrepeso"}, {25, CimcNIH, "Sobrepeso"},
        {28, CimcSEEDO, "Sobrepeso II"}, {30, CimcNIH, "Obesidad I"}, {18.5, CimcSEEDO, "Normo Peso"},
        {55, CimcSEEDO, "Obesidad IV (Extrema)"}, {1000, CimcOMS, ""}, {1000, CimcSEEDO, ""}, {1000, CimcNIH, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s(bio().IMC2EstadoTexto(c.imc, c.criterion)), c.name) << c.imc << " " << c.criterion;
        EXPECT_EQ(bio().IMC2EstadoTexto(c.imc, c.criterion), IMCClasificacionTexto(c.criterion, c.imc));
    }

    const auto& oms = bio().CortesImc[CimcOMS];
    EXPECT_EQ(oms[2].ValorHasta, 30);
    EXPECT_EQ(s(oms[2].TextoOriginal), "Sobrepeso");
    EXPECT_EQ(oms[2].ColorPuro, RgbColour(163, 81, 0)); // orange (204, 102, 0) 20 % towards black
    EXPECT_EQ(oms[5].ValorHasta, 999);
    EXPECT_EQ(oms[6].ValorHasta, 0);
    EXPECT_TRUE(oms[6].TextoOriginal.isEmpty());
    const auto& seedo = bio().CortesImc[CimcSEEDO];
    EXPECT_EQ(seedo[0].ColorPuro, RgbColour(0, 0, 128));
    EXPECT_EQ(seedo[3].ColorPuro, RgbColour(206, 45, 0)); // (orange half-way to red) 10 % towards black
    EXPECT_EQ(seedo[5].ColorPuro, RgbColour(178, 0, 178));
    EXPECT_EQ(seedo[7].ValorHasta, 999);
    // A class has the same colour under every criterion.
    EXPECT_EQ(oms[4].ColorPuro, seedo[5].ColorPuro); // "Obesidad II"

    EXPECT_EQ(s(bio().IMCCriterioTexto(0)), "OMS/WHO");
    EXPECT_EQ(s(bio().IMCCriterioTexto(1)), "SEEDO 2000");
    EXPECT_EQ(s(bio().IMCCriterioTexto(2)), "NIH");
    EXPECT_EQ(s(bio().IMCCriterioTexto(5)), "<5>");
}

TEST(ModBio, MuscleScoreOfOlderModels)
{
    const QString mc780 = QStringLiteral("{0,16,~0,1,~1,1,~2,1,MO,\"MC-780\",ID,\"0000000000000001\",mS,12");
    struct Case { int score, mapped; };
    const Case cases[] = {{-4, 1}, {-3, 4}, {-1, 10}, {0, 12}, {1, 15}, {4, 24}, {5, 5}, {-5, -5}};
    for (const Case& c : cases)
        EXPECT_EQ(bio().Im2mc180(mc780, c.score), c.mapped) << c.score;
    for (const char* model : {"MC-190", "MC-580", "MC-980", "MC-180"})
        EXPECT_EQ(bio().Im2mc180(QStringLiteral("MO,") + QLatin1String(model), -2), 7) << model;
    EXPECT_EQ(bio().Im2mc180(QStringLiteral("MO,\"BC-418\""), -2), -2);
    EXPECT_EQ(bio().Im2mc180(QStringLiteral("MO,\"mc-780\""), -2), -2); // the model name is case-sensitive
}

TEST(ModBio, AgesAndAgeTexts)
{
    const TDateTime leap = EncodeDate(2000, 2, 29);
    EXPECT_EQ(bio().Edad(leap, EncodeDate(2001, 2, 28)), 0);
    EXPECT_EQ(bio().Edad(leap, EncodeDate(2001, 3, 1)), 1);
    EXPECT_EQ(bio().Edad(0, EncodeDate(2001, 3, 1)), 0);
    EXPECT_EQ(bio().Edad(leap, 0), 0);

    dataset::DataSet ds;
    ds.addFieldDef(QStringLiteral("Edad"), dataset::FieldType::Float);
    ds.createDataSet();
    ds.append();
    dataset::Field& field = ds.fieldByName(u"Edad");
    field.setAsFloat(7);
    EXPECT_EQ(bio().Edad(leap, EncodeDate(2001, 2, 28), &field), 0);
    EXPECT_EQ(field.asFloat(), 7); // an age of 0 leaves the field alone
    EXPECT_EQ(bio().Edad(leap, EncodeDate(2024, 3, 1), &field), 24);
    EXPECT_EQ(field.asFloat(), 24);

    const TDateTime born = EncodeDate(2020, 1, 15);
    struct Case { TDateTime now; const char* text; };
    const Case cases[] = {
        {EncodeDate(2020, 3, 20), "2 meses"},
        {EncodeDate(2020, 3, 10), "1 mes"},
        {born, "recién nacido"},
        {EncodeDate(2021, 1, 15), "1 año"},
        {EncodeDate(2021, 2, 15), "1 año y 1 mes"},
        {EncodeDate(2022, 4, 20), "2 años y 3 meses"},
        {EncodeDate(2037, 12, 31), "17 años y 11 meses"},
        {EncodeDate(2038, 6, 20), "18 años"},
        {EncodeDate(2020, 1, 14), "- - -"},
        {0, "- - -"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(bio().EdadTxt(born, c.now)), c.text) << c.now;
    EXPECT_EQ(s(bio().EdadTxt(0, EncodeDate(2020, 3, 20))), "- - -");
    EXPECT_EQ(s(bio().EdadTxt(leap, EncodeDate(2001, 2, 28))), "11 meses");
}

TEST(ModBio, PhaseAngleRanges)
{
    struct Case { bool man; int age; double angle; const char* state; };
    const Case cases[] = {
        {true, 30, 6.6, "Bajo"},        {true, 30, 6.9, "Estándar"}, {true, 38, 7.4, "Estándar"},
        {true, 38, 7.41, "Alto"},       {true, 39, 6.8, "Estándar"}, {false, 12, 6.13, "Estándar"},
        {false, 12, 6.14, "Alto"},      {false, 0, 3.1, "Bajo"},     {true, 999, 4.5, "Estándar"},
        {true, 1000, 0.1, "Alto"}, // past the last band the range is 0 to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(bio().AnguloDeFase50_2023.EstadoSegunAnguloDeFase50(c.man, c.age, c.angle)), c.state)
            << c.man << " " << c.age << " " << c.angle;

    tAnguloDeFase50_2023 table;
    double low = -1, high = -1;
    table.RangoSegunEdadySexo(false, 18, low, high);
    EXPECT_EQ(low, 6.1);
    EXPECT_EQ(high, 6.8);
    table.LlenarCortesTRV();
    EXPECT_EQ(table.CortesHombres.size(), 12u);
    EXPECT_EQ(table.CortesMujeres.size(), 12u);

    // Vector-analysis reference: the value of the last age limit exceeded.
    struct Ref { bool man; int age; double angle; };
    const Ref refs[] = {{true, 18, 0}, {true, 19, 6.82}, {true, 20, 6.82}, {true, 21, 6.89},
                        {true, 71, 5.11}, {false, 45, 5.96}, {false, 70, 5.51}};
    for (const Ref& r : refs)
        EXPECT_EQ(bio().BIVA.Ref_AF_SegunSexoyEdad(r.man, r.age), r.angle) << r.man << " " << r.age;
    EXPECT_NEAR(bio().BIVA.CalculaResAltura(500, 1.75), 500 / 1.75, 1e-9);
    EXPECT_NEAR(bio().BIVA.CalculaReaAltura(-60, 1.75), -60 / 1.75, 1e-9);
    EXPECT_EQ(bio().BIVA.CalculaResAltura(500, 0), 0);
    EXPECT_EQ(bio().BIVA.CalculaReaAltura(0, 1.75), 0);
}

TEST(ModBio, PhaseAngleIsTheArcTangentOfReactanceOverResistance)
{
    // A reading with R 392 and X -68.8: arctan gives -9.95 degrees (-10.0 to one
    // decimal); the straight ratio X / R in degrees would give -10.06.
    EXPECT_NEAR(PhaseAngleDegrees(392, -68.8), std::atan(-68.8 / 392) * 180 / std::numbers::pi, 1e-12);
    EXPECT_NEAR(std::round(PhaseAngleDegrees(392, -68.8) * 10) / 10, -10.0, 1e-12);
    EXPECT_NEAR(PhaseAngleDegrees(1, std::tan(10 * std::numbers::pi / 180)), 10, 1e-9);
    EXPECT_NEAR(PhaseAngleDegrees(500, 500), 45, 1e-9);
    EXPECT_EQ(PhaseAngleDegrees(0, -60), 0);
    EXPECT_EQ(PhaseAngleDegrees(500, 0), 0);
}

TEST(ModBio, SportNutritionMuscleQualityAndMuscleForHeight)
{
    struct Sport { bool man; int age; int low, ideal, high; };
    const Sport sports[] = {
        {true, 0, 0, 0, 0},      {false, 5, 14, 22, 24}, {true, 30, 9, 15, 50},  {true, 31, 11, 17, 50},
        {true, 51, 12, 19, 50},  {false, 30, 14, 21, 50}, {false, 50, 15, 23, 50}, {false, 80, 16, 25, 50},
    };
    for (const Sport& c : sports) {
        int low = -1, ideal = -1, high = -1;
        bio().FatRatioSportNutrition.CortesSegunSexoyEdad(c.man, c.age, low, ideal, high);
        EXPECT_EQ(low, c.low) << c.man << " " << c.age;
        EXPECT_EQ(ideal, c.ideal) << c.man << " " << c.age;
        EXPECT_EQ(high, c.high) << c.man << " " << c.age;
    }
    int low = 0, ideal = 0, high = 0;
    EXPECT_EQ(bio().FatRatioSportNutrition.IdealSegunSexoyEdad(true, 30, low, ideal, high), 12);
    EXPECT_EQ(s(bio().FatRatioSportNutrition.TextoSegunSexoyEdad(9, true, 30)), "Bajo");
    EXPECT_EQ(s(bio().FatRatioSportNutrition.TextoSegunSexoyEdad(15, true, 30)), "Saludable");
    EXPECT_EQ(s(bio().FatRatioSportNutrition.TextoSegunSexoyEdad(50, true, 30)), "Alto");
    EXPECT_EQ(s(bio().FatRatioSportNutrition.TextoSegunSexoyEdad(50.1, true, 30)), "Obesidad");
    EXPECT_EQ(s(bio().FatRatioSportNutrition.TextoSegunSexoyEdad(20, true, 0)), "N.C.");

    bio().MuscleQuality.CortesSegunSexoyEdad(true, 17, low, ideal);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(ideal, 0);
    bio().MuscleQuality.CortesSegunSexoyEdad(true, 30, low, ideal);
    EXPECT_EQ(low, 48);
    EXPECT_EQ(ideal, 73);
    bio().MuscleQuality.CortesSegunSexoyEdad(false, 80, low, ideal);
    EXPECT_EQ(low, 22);
    EXPECT_EQ(ideal, 49);
    bio().MuscleQuality.CortesSegunSexoyEdad(false, 200, low, ideal); // past the last row: left as they were
    EXPECT_EQ(low, 22);
    EXPECT_EQ(ideal, 49);
    EXPECT_EQ(s(bio().MuscleQuality.TextoSegunSexoyEdad(47, true, 30)), "Bajo");
    EXPECT_EQ(s(bio().MuscleQuality.TextoSegunSexoyEdad(47.5, true, 30)), "Estándar");
    EXPECT_EQ(s(bio().MuscleQuality.TextoSegunSexoyEdad(73, true, 30)), "Estándar");
    EXPECT_EQ(s(bio().MuscleQuality.TextoSegunSexoyEdad(74, true, 30)), "Alto");
    EXPECT_EQ(s(bio().MuscleQuality.TextoSegunSexoyEdad(74, true, 17)), "");

    double lowKg = 0, highKg = 0;
    bio().MasaMuscularIdeal.CortesSegunSexoyAltura(true, 180, lowKg, highKg);
    EXPECT_NEAR(lowKg, 54.8856, 1e-9);
    EXPECT_NEAR(highKg, 69.5628, 1e-9);
    bio().MasaMuscularIdeal.CortesSegunSexoyAltura(false, 160, lowKg, highKg);
    EXPECT_NEAR(lowKg, 35.328, 1e-9);
    EXPECT_NEAR(highKg, 44.7232, 1e-9);
    EXPECT_EQ(s(bio().MasaMuscularIdeal.TextoSegunSexoyAltura(lowKg - 0.01, false, 160)), "Bajo");
    EXPECT_EQ(s(bio().MasaMuscularIdeal.TextoSegunSexoyAltura(lowKg, false, 160)), "Estándar");
    EXPECT_EQ(s(bio().MasaMuscularIdeal.TextoSegunSexoyAltura(highKg, false, 160)), "Alto");
}

namespace {

// One body-fat value of a manual reading through every place that classes
// it: the percentage every section, chart and report reads from the record,
// the class text, the physique class and the healthy range of the one adult
// table. A woman of 41 with 33 % typed (the fat mass derived from it, 22.61 kg
// of 68.5 kg, gives 33.007 %) is "Saludable" everywhere: a value equal to a
// cut-off lies in the lower class.
TEST(ModBio, OneBodyFatValueHasOneClassEverywhere)
{
    const TBio& bio = Bio();
    struct Case
    {
        const char* reg;
        double percent;
        const char* clase;
        double inside;
    };
    const Case cases[] = {
        {"|Peso:68,5|MG:22,61|PorFAT:33|", 33, "Saludable", 28},    // typed: the record's own percentage
        {"|Peso:68,5|MG:22,61|PorFAT:33,5|", 33.5, "Alto", 36},     // above the cut-off: the next class
        {"|Peso:50|MG:11|", 22, "Bajo", 15},                         // no percentage stored: the fat mass over the weight
    };
    // Without any body fat (no reading yet) there is no class.
    EXPECT_EQ(bio.FATRatio2EstadoTexto(0, false, 41), QStringLiteral("N.C."));
    const std::array<int, 3> cortes = CortesGrasaAdulto(false, 41);
    EXPECT_EQ(cortes[0], 22);
    EXPECT_EQ(cortes[1], 33);
    for (const Case& c : cases) {
        const double p = PorcentajeGrasaDeRegistro(QString::fromLatin1(c.reg));
        EXPECT_DOUBLE_EQ(p, c.percent) << c.reg;
        EXPECT_EQ(bio.FATRatio2EstadoTexto(p, false, 41), QString::fromLatin1(c.clase)) << c.reg;
        int bajo = 0, saludable = 0, alto = 0;
        bio.FATRatio2EstadoCortes(false, 41, bajo, saludable, alto);
        EXPECT_EQ(QList<int>({bajo, saludable, alto}), QList<int>({cortes[0], cortes[1], cortes[2]}));
        // The physique class takes the same fat class: that of a value well
        // inside the band.
        EXPECT_EQ(bio.ComplexionFisica(false, 41, 10, p, false, true),
                  bio.ComplexionFisica(false, 41, 10, c.inside, false, true))
            << c.reg;
        EXPECT_EQ(bio.TextoGrasa(false, p, false, 41), QString::fromLatin1(c.clase)) << c.reg;
    }

    // The installation's sport-nutrition option moves every place to its
    // bands at once: the cut-offs, the class and the physique class.
    int bajo = 0, ideal = 0, alto = 0;
    bio.FatRatioSportNutrition.CortesSegunSexoyEdad(false, 41, bajo, ideal, alto);
    int b = 0, s = 0, a = 0;
    bio.CortesGrasa(true, false, 41, b, s, a);
    EXPECT_EQ(QList<int>({b, s, a}), QList<int>({bajo, ideal, alto}));
    EXPECT_EQ(bio.TextoGrasa(true, 33, false, 41), QStringLiteral("Alto"));
    EXPECT_EQ(bio.TextoGrasa(true, ideal, false, 41), QStringLiteral("Saludable"));
    EXPECT_EQ(bio.TextoGrasa(true, 0, false, 41), QStringLiteral("N.C."));
    EXPECT_EQ(bio.ComplexionFisica(false, 41, 10, 33, false, true, true),
              bio.ComplexionFisica(false, 41, 10, (ideal + alto) / 2.0 + 0.5, false, true, true));
    EXPECT_NE(bio.ComplexionFisica(false, 41, 10, 33, false, true, true),
              bio.ComplexionFisica(false, 41, 10, 33, false, true, false));
}

} // namespace
