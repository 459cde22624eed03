// The clinical statistics over a real data file: the cache file of the
// extracts (owner-only, rebuilt when unreadable), the periods and their
// steps, visits against controls, the differences and the classes.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "patients/UnitModBio.h"
#include "practice/ClinicalStatistics.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"

#include <QFile>

namespace {

using namespace clinical;

TEST(ClinicalPeriods, BoundsAndSteps)
{
    const TDateTime wed = EncodeDate(2024, 5, 15);
    EXPECT_EQ(PeriodOf(Semana, wed).first, EncodeDate(2024, 5, 13));
    EXPECT_EQ(PeriodOf(Semana, wed).last, EncodeDate(2024, 5, 19));
    EXPECT_EQ(PeriodOf(Trimestre, wed).first, EncodeDate(2024, 4, 1));
    EXPECT_EQ(PeriodOf(Trimestre, wed).last, EncodeDate(2024, 6, 30));
    // "Día" takes every hour of its day; the last day of a month is whole.
    EXPECT_TRUE(PeriodOf(Dia, wed).contains(EncodeDateTime(2024, 5, 15, 23, 59, 0, 0)));
    EXPECT_FALSE(PeriodOf(Dia, wed).contains(EncodeDate(2024, 5, 16)));
    EXPECT_TRUE(PeriodOf(Mes, wed).contains(EncodeDateTime(2024, 5, 31, 10, 0, 0, 0)));
    EXPECT_TRUE(PeriodOf(Todo, wed).contains(EncodeDate(1950, 1, 1)));

    // Years step by calendar year.
    EXPECT_EQ(StepPeriod(Anio, EncodeDate(2024, 12, 30), 1), EncodeDate(2025, 12, 30));
    EXPECT_EQ(StepPeriod(Anio, EncodeDate(2024, 2, 29), 1), EncodeDate(2025, 2, 28));
    EXPECT_EQ(StepPeriod(Anio, EncodeDate(2024, 2, 29), -1), EncodeDate(2023, 2, 28));
    EXPECT_EQ(StepPeriod(Mes, wed, 1), EncodeDate(2024, 6, 1));
    EXPECT_EQ(StepPeriod(Mes, wed, -1), EncodeDate(2024, 4, 30));
    EXPECT_EQ(StepPeriod(Trimestre, wed, 1), EncodeDate(2024, 8, 1));
    EXPECT_EQ(StepPeriod(Semana, wed, -1), EncodeDate(2024, 5, 8));
    EXPECT_EQ(PeriodText(Mes, u"Mes"_qs, PeriodOf(Mes, wed)), u"Mes (01/05/2024 .. 31/05/2024)."_qs);
}

TEST(ClinicalPeriods, ChangeClasses)
{
    for (const auto& [d, cambio, tendencia] : {std::tuple{-1.5, 4, 1}, {0.5, 5, 2}, {-0.8, 4, 2}, {0.81, 5, 3},
                                               {-16.0, 1, 1}, {-10.5, 2, 1}, {-5.0, 4, 1}, {12.0, 7, 3}}) {
        EXPECT_EQ(ClaseCambio(d), cambio) << d;
        EXPECT_EQ(ClaseTendencia(d), tendencia) << d;
    }
}

class ClinicalStatisticsTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }
    void post(qint64 id, const QString& campos) { ASSERT_TRUE(data().PostRecord(id, campos)); }
    static QString f(TDateTime v) { return FloatToStrComma(v); }
    QString path() const { return CachePath(root.path()); }

    Extracts load(bool refresh = false)
    {
        Extracts ex;
        EXPECT_TRUE(CargarDatos(data(), path(), refresh, ex));
        return ex;
    }
    stats::FrameTable run(const Extracts& ex, int estilo, int periodo = Todo, TDateTime ref = 0, bool ocultar = true)
    {
        Request r;
        r.estilo = estilo;
        r.period = PeriodOf(periodo, ref);
        r.ocultarMonoCitas = ocultar;
        r.today = EncodeDate(2026, 6, 1);
        r.bio = &bio;
        return Calcular(ex, r);
    }
    TBio bio;

    void seed()
    {
        // Ana (man, 1980): weights 80 then 78,5 on two days; a BIA and a saved diet.
        post(12000001, u"Nombre:Ana|Sexo:1|FechaNacimiento:%1|"_qs.arg(f(EncodeDate(1980, 1, 1))));
        post(13000001, u"Ref:12000001|Fecha:%1|Tabla:Antropometria|Peso:80|IMC:26|"_qs.arg(
                           f(EncodeDateTime(2024, 3, 10, 9, 0, 0, 0))));
        post(13000002, u"Ref:12000001|Fecha:%1|Tabla:BioImpedancia|Peso:78,5|MasaGrasa:15,7|IMC:25,5|"_qs.arg(
                           f(EncodeDateTime(2024, 5, 31, 10, 0, 0, 0))));
        post(13000003, u"Ref:12000001|Fecha:%1|Tabla:Fichero|File:DIETA.VM11D|"_qs.arg(
                           f(EncodeDateTime(2024, 5, 31, 11, 0, 0, 0))));
        // Eva (sex 0: neither 1 nor 2): 80 then 80,5 on one day each.
        post(12000002, u"Nombre:Eva|Sexo:0|FechaNacimiento:%1|"_qs.arg(f(EncodeDate(1990, 1, 1))));
        post(13000004, u"Ref:12000002|Fecha:%1|Tabla:Antropometria|Peso:80|"_qs.arg(f(EncodeDate(2024, 1, 5))));
        post(13000005, u"Ref:12000002|Fecha:%1|Tabla:Antropometria|Peso:80,5|"_qs.arg(f(EncodeDate(2024, 2, 5))));
        // Money.
        post(15000001, u"Ref:12000001|Fecha:%1|Debe:100|Paga:60|"_qs.arg(f(EncodeDate(2024, 2, 10))));
        post(15000002, u"Fecha:0|Debe:50|Paga:50|"_qs);
    }
};

TEST_F(ClinicalStatisticsTest, CacheIsOwnerOnlyAndRebuiltWhenUnreadable)
{
    seed();
    const Extracts ex = load();
    EXPECT_EQ(ex.pac.size(), 2u);
    EXPECT_EQ(ex.his.size(), 5u);
    EXPECT_EQ(ex.apu.size(), 2u);
    EXPECT_NEAR(ex.his[1].mg, 15.7, 1e-9); // "MasaGrasa" read as MG
    EXPECT_EQ(QFile::permissions(path()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_TRUE(QFile::exists(path()));

    // A new record is not seen until the extracts are refreshed.
    post(12000003, u"Nombre:Nuevo|Sexo:2|"_qs);
    EXPECT_EQ(load().pac.size(), 2u);
    EXPECT_EQ(load(true).pac.size(), 3u);

    // A damaged file is rebuilt without a message.
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("not a database at all, just some bytes to break it");
    }
    Extracts broken;
    EXPECT_FALSE(LoadExtracts(path(), broken));
    EXPECT_EQ(load().pac.size(), 3u);
    EXPECT_TRUE(LoadExtracts(path(), broken));
}

TEST_F(ClinicalStatisticsTest, VisitsControlsAndMoney)
{
    seed();
    const Extracts ex = load();
    const auto row = [](const stats::FrameTable& t, int year) -> std::vector<double> {
        for (const auto& r : t.rows)
            if (int(r[0]) == year)
                return r;
        return {};
    };
    // Visits: Ana on two days (two records on 31/05 make one), Eva on two.
    const auto visitas = run(ex, 12);
    ASSERT_EQ(visitas.rows.size(), 1u);
    EXPECT_EQ(row(visitas, 2024)[13], 4);
    EXPECT_EQ(row(visitas, 2024)[5], 1);
    // Controls: the BIA and the saved diet, not the anthropometry.
    const auto controles = run(ex, 11);
    EXPECT_EQ(row(controles, 2024)[13], 2);
    EXPECT_EQ(row(controles, 2024)[5], 2);
    // A month period holds the whole last day.
    EXPECT_EQ(row(run(ex, 11, Mes, EncodeDate(2024, 5, 1)), 2024)[13], 2);
    // Billing takes every entry with a date, ignoring the period.
    const auto debe = run(ex, 13, Mes, EncodeDate(2030, 1, 1));
    ASSERT_EQ(debe.rows.size(), 1u);
    EXPECT_EQ(row(debe, 2024)[2], 100);
    EXPECT_EQ(row(run(ex, 14), 2024)[13], 60);
}

TEST_F(ClinicalStatisticsTest, DifferencesAndClasses)
{
    seed();
    const Extracts ex = load();
    // Weight differences: Ana 80 -> 78,5; Eva 80 -> 80,5 with sex 0.
    const auto peso = run(ex, 21);
    ASSERT_EQ(peso.rows.size(), 2u);
    EXPECT_EQ(peso.rows[0][0], 12000001);
    EXPECT_EQ(peso.rows[0][2], 1);
    EXPECT_EQ(peso.rows[0][3], 78.5);
    EXPECT_EQ(peso.rows[0][4], 80);
    EXPECT_EQ(peso.rows[1][2], 0);
    // One weight in the period: equal values, left out when hiding patients without change.
    EXPECT_EQ(run(ex, 21, Mes, EncodeDate(2024, 5, 1)).rows.size(), 0u);
    EXPECT_EQ(run(ex, 21, Mes, EncodeDate(2024, 5, 1), false).rows.size(), 1u);

    // Change in kg (33) and weight trend (35): men in row 0, anyone else in row 1.
    const auto kg = run(ex, 33);
    EXPECT_EQ(kg.rows[0][4], 1); // -1,5 kg
    EXPECT_EQ(kg.rows[0][9], 1);
    EXPECT_EQ(kg.rows[1][5], 1); // +0,5 kg, sex 0 among the women
    const auto trend = run(ex, 35);
    EXPECT_EQ(trend.rows[0][1], 1);
    EXPECT_EQ(trend.rows[1][2], 1);
    // BMI state: the latest value (25,5) counts once, in the men's row.
    const auto imc = run(ex, 31);
    double counted = 0;
    for (int k = 1; k <= 8; ++k)
        counted += imc.rows[0][size_t(k)];
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(imc.rows[0][9], 1);
    EXPECT_EQ(imc.rows[1][9], 0);
    // Body-fat state of a man of 44 at 20 % (15,7 of 78,5): "Saludable" (class 2).
    const auto mg = run(ex, 32);
    EXPECT_EQ(mg.rows[0][2], 1);
    // A group node computes nothing.
    EXPECT_FALSE(run(ex, 0).active);
}

} // namespace
