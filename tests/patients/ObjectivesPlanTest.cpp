// The objectives plan: the new plan, the recomputation on every post and the
// week-by-week weights.
#include "patients/ObjectivesPlan.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The patient's records, newest first, searched as the current patient is.
class FakeSources : public PlanSources
{
public:
    QStringList records;
    Hit buscaValor(const QString& item, const QString& kind, TDateTime desde, TDateTime hasta) override
    {
        for (const QString& r : records) {
            const QString value = GetRegStr(r, item);
            const TDateTime day = std::floor(StrToFloatAny(GetRegStr(r, QStringLiteral("Fecha")), 0));
            if (value.isEmpty())
                continue;
            if (!kind.isEmpty() && GetRegStr(r, QStringLiteral("Tabla")).compare(kind, Qt::CaseInsensitive) != 0)
                continue;
            if (desde != 0 && (day < desde || day > hasta))
                continue;
            return {StrToFloatAny(value, 0), r};
        }
        return {};
    }
};

constexpr TDateTime Today = 46300.5;

class ObjectivesPlanTest : public ::testing::Test
{
protected:
    ObjectivesPlanTest()
    {
        context.sources = &sources;
        context.hombre = true;
        context.nacimiento = EncodeDate(1980, 1, 1);
    }
    FakeSources sources;
    PlanContext context;
};

TEST_F(ObjectivesPlanTest, NewPlanForAnObesePatientAimsAtTheBmiRange)
{
    sources.records << QStringLiteral("|Tabla:PesoIdeal|Fecha:46200|Peso:120|Altura:170|");
    const PlanLoad load = NuevoPlanDeObjetivos(context, Today, QStringLiteral("12000001"));
    ASSERT_TRUE(load.ok);
    const PlanDeObjetivos p = PlanDeObjetivos::FromReg(load.reg);
    EXPECT_NEAR(p.PesoDeseado, 71.961 + 0.25 * (120 - 71.961), 0.001);
    EXPECT_EQ(RoundToDigits(p.PesoDeseado, -2), 83.97);
    EXPECT_EQ(p.Ref, QStringLiteral("12000001"));
    EXPECT_DOUBLE_EQ(p.PesoInicial, 120);
    EXPECT_EQ(p.PesoMo, QString());
    EXPECT_DOUBLE_EQ(p.GramosPorSemana, 800);
    EXPECT_DOUBLE_EQ(p.SemanasPlan, 4);
    EXPECT_EQ(p.EvolucionPlan, QStringLiteral("~119,200~118,400~117,600~116,800~"));
    EXPECT_EQ(p.KcBasalMo, QStringLiteral("Cálculo según \"Harris Benedict\""));
    EXPECT_EQ(p.KcDietaMO, QStringLiteral("Cálculo Automático"));
    EXPECT_DOUBLE_EQ(p.KcDieta, p.KcBasalObj + p.KcActividadObj + p.KcEspecialObj);
}

TEST_F(ObjectivesPlanTest, NewPlanWithoutWeightOrHeightIsRefused)
{
    context.tra = [](const QString& key, const QString& def) { return key == QStringLiteral("506") ? def : key; };
    sources.records << QStringLiteral("|Tabla:PesoIdeal|Fecha:46200|Peso:70|");
    PlanLoad load = NuevoPlanDeObjetivos(context, Today, QStringLiteral("12000001"));
    EXPECT_FALSE(load.ok);
    EXPECT_TRUE(load.reg.isEmpty());
    EXPECT_TRUE(load.message.startsWith(QStringLiteral("Deberá crear primero un \"Control de Peso\"")));
    sources.records = {QStringLiteral("|Tabla:PesoIdeal|Fecha:46200|Altura:170|")};
    EXPECT_FALSE(NuevoPlanDeObjetivos(context, Today, {}).ok);
}

TEST_F(ObjectivesPlanTest, PaceAndEvolution)
{
    struct Case
    {
        double inicial, deseado, gramos, semanas;
        double gramosAfter, semanasAfter;
        const char* evolucion;
    };
    const Case cases[] = {
        // A loss clamps at the desired weight.
        {80, 78.5, 800, 4, 800, 4, "~79,200~78,500~78,500~78,500~"},
        // A gain.
        {60, 61.5, 500, 2, 500, 2, "~60,500~61,000~"},
        // A difference of exactly 1 kg clears the pace.
        {80, 81, 500, 6, 0, 0, "~"},
        {80, 79, 500, 6, 0, 0, "~"},
        // A larger difference without a pace gets the defaults.
        {80, 75, 0, 0, 800, 4, "~79,200~78,400~77,600~76,800~"},
    };
    for (const Case& c : cases) {
        PlanDeObjetivos p;
        p.Fecha = Today;
        p.Altura = 175;
        p.PesoInicial = c.inicial;
        p.PesoDeseado = c.deseado;
        p.GramosPorSemana = c.gramos;
        p.SemanasPlan = c.semanas;
        CalculaPlanDeObjetivos(p, context);
        EXPECT_DOUBLE_EQ(p.GramosPorSemana, c.gramosAfter) << c.inicial << " -> " << c.deseado;
        EXPECT_DOUBLE_EQ(p.SemanasPlan, c.semanasAfter) << c.inicial << " -> " << c.deseado;
        EXPECT_EQ(p.EvolucionPlan, QString::fromUtf8(c.evolucion)) << c.inicial << " -> " << c.deseado;
    }
}

TEST_F(ObjectivesPlanTest, TypedDietKcalSurvivesTargetChanges)
{
    sources.records << QStringLiteral("|Tabla:PesoIdeal|Fecha:46200|Peso:90|Altura:175|");
    PlanDeObjetivos p = PlanDeObjetivos::FromReg(NuevoPlanDeObjetivos(context, Today, {}).reg);
    const double automatic = p.KcDieta;
    // The automatic value follows a change of the target activity.
    p.ActividadFisicaObj = 3;
    CalculaPlanDeObjetivos(p, context);
    EXPECT_GT(p.KcDieta, automatic);
    EXPECT_DOUBLE_EQ(p.KcDieta, p.KcBasalObj + p.KcActividadObj + p.KcEspecialObj);
    // A typed value stays.
    p.KcDieta = 1500;
    p.KcDietaMO = QStringLiteral("E");
    p.ActividadFisicaObj = 4;
    CalculaPlanDeObjetivos(p, context);
    EXPECT_DOUBLE_EQ(p.KcDieta, 1500);
    EXPECT_EQ(p.KcDietaMO, QStringLiteral("E"));
}

TEST_F(ObjectivesPlanTest, CurrentValuesFromTheNewestRecords)
{
    sources.records << QStringLiteral("|Tabla:BioImpedancia|Fecha:46250|Peso:80|Altura:180|MasaGrasa:20|ACT:44|MB:1750|")
                    << QStringLiteral("|Tabla:Calorimetría|Fecha:46240|MBC:1800|");
    PlanDeObjetivos p;
    p.Fecha = Today;
    CalculaPlanDeObjetivos(p, context);
    EXPECT_DOUBLE_EQ(p.Altura, 180);
    EXPECT_DOUBLE_EQ(p.PesoInicial, 80);
    EXPECT_TRUE(p.PesoMo.endsWith(ShortDateText(46250))) << p.PesoMo.toStdString();
    EXPECT_DOUBLE_EQ(p.PorFat, 25);
    EXPECT_DOUBLE_EQ(p.PorFFM, 75);
    EXPECT_DOUBLE_EQ(p.PorACT, 55);
    EXPECT_DOUBLE_EQ(p.KcBasal, 1800); // the calorimetry comes first
    EXPECT_GT(p.PorFatObj, 0);
    EXPECT_DOUBLE_EQ(p.PorACTObj, (100 - p.PorFatObj) * 0.7386);
    EXPECT_EQ(p.Edad, 46);
}

TEST_F(ObjectivesPlanTest, WithoutAFatSourceTheDesiredWeightFallsToTheBmiRange)
{
    sources.records << QStringLiteral("|Tabla:PesoIdeal|Fecha:46200|Peso:95|Altura:170|");
    PlanDeObjetivos p;
    p.Fecha = Today;
    p.ActividadFisica = 5; // the exercise plan, but there is none
    CalculaPlanDeObjetivos(p, context);
    EXPECT_DOUBLE_EQ(p.PorFat, 0);
    EXPECT_DOUBLE_EQ(p.PorFFM, 0);
    EXPECT_DOUBLE_EQ(p.PorFatObj, 0);
    EXPECT_DOUBLE_EQ(p.PorFFMObj, 0);
    EXPECT_DOUBLE_EQ(p.PorACTObj, 0);
    EXPECT_NEAR(p.PesoDeseado, 24.9 * 1.7 * 1.7, 1e-9);
    EXPECT_DOUBLE_EQ(p.KcActividad, 0);
    EXPECT_EQ(p.ActividadFisicaTexto, QStringLiteral("Según Plan de Ejercicios"));
}

TEST_F(ObjectivesPlanTest, StoredPlanLoadsWithItsWeightAsInitialWeightAndRoundTrips)
{
    const QString stored = QStringLiteral("|Tabla:PlanDieta4|Fecha:46200|Peso:82,5|Altura:175|PesoDeseado:75|"
                                          "SitEspTexto:a<13><10>b|Otro:x|");
    const PlanLoad load = CargaPlanDeObjetivos(stored, context);
    const PlanDeObjetivos p = PlanDeObjetivos::FromReg(load.reg);
    EXPECT_DOUBLE_EQ(p.PesoInicial, 82.5);
    EXPECT_FALSE(load.reg.contains(QStringLiteral("|Otro:")));
    EXPECT_FALSE(load.reg.contains(QStringLiteral("|Peso:")));
    EXPECT_TRUE(load.reg.startsWith(QStringLiteral("|Fecha:46200|Edad:")));
    EXPECT_EQ(PlanDeObjetivos::FromReg(p.ToReg()).ToReg(), p.ToReg());
    // A stored plan without a height anywhere is left as it is.
    PlanDeObjetivos empty = PlanDeObjetivos::FromReg(QStringLiteral("|PesoInicial:80|"));
    CalculaPlanDeObjetivos(empty, context);
    EXPECT_EQ(empty.EvolucionPlan, QString());
}

TEST_F(ObjectivesPlanTest, EmptyFieldsStayEmptyWhenWrittenBack)
{
    PlanDeObjetivos p = PlanDeObjetivos::FromReg(
        QStringLiteral("|Fecha:46200|Edad:0|Hombre:|Altura:|KcEspecial:|SitEspecial:0|PesoInicial:80|"));
    p.KcDieta = 1500; // given a value after it was read empty
    const QString reg = p.ToReg();
    const struct
    {
        const char* item;
        const char* written;
    } cases[] = {
        {"Altura", ""},          // empty number
        {"KcEspecial", ""},
        {"Hombre", ""},          // empty yes/no
        {"PesoDeseado", ""},     // absent: empty as well
        {"SitEspecialObj", ""},  // absent whole number
        {"Edad", "0"},           // a stored 0 stays 0
        {"SitEspecial", "0"},
        {"PesoInicial", "80"},
        {"KcDieta", "1500"},
        {"Fecha", "46200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        const QString item = QStringLiteral("|") + QString::fromLatin1(c.item) + u':';
        ASSERT_TRUE(reg.contains(item)) << reg.toStdString();
        EXPECT_TRUE(reg.contains(item + QString::fromLatin1(c.written) + u'|')) << reg.toStdString();
    }
    EXPECT_EQ(PlanDeObjetivos::FromReg(reg).ToReg(), reg);
}

} // namespace
