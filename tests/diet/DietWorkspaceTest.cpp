// The diet window's caches rebuild by themselves when what they were built
// from changed (bank rows, the diet's exclusions, the settings), and the
// recalculation keeps each day's error apart from the module's own results.
#include "diet/DietWorkspace.h"
#include "diet/GeneratorBank.h"

#include <gtest/gtest.h>

namespace {

const std::vector<tComidaQ11> Comidas{cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11};

class DietWorkspaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vm.Dieta = GeneratorBank::diet(5, Comidas, {groups()[0], groups()[1], groups()[2]});
        vm.CCA = bank.premises(false);
        vm.HayQueCalcularTotalesDias = true;
    }
    const QList<int>& groups() const { return bank.bank.groupIds; }

    GeneratorBank bank{60, 3};
    TVM_Q11& vm = *bank.vm;
};

} // namespace

TEST_F(DietWorkspaceTest, CachesFollowTheDietTheSettingsAndTheBank)
{
    DietCaches caches(vm);
    DietSettings settings;
    const int grupo = groups()[0];
    EXPECT_FALSE(caches.exclusiones(settings).recetasDeGrupo(grupo).empty());
    EXPECT_EQ(caches.construcciones(), 1);
    caches.exclusiones(settings);
    EXPECT_EQ(caches.construcciones(), 1); // nothing changed: no rebuild

    vm.Dieta.Exclusiones = QStringLiteral(".G%1.").arg(grupo);
    EXPECT_TRUE(caches.exclusiones(settings).recetasDeGrupo(grupo).empty());
    EXPECT_EQ(caches.construcciones(), 2);

    caches.exclusionesSiempre = QStringLiteral(".G%1.").arg(groups()[1]);
    EXPECT_TRUE(caches.exclusiones(settings).recetasDeGrupo(groups()[1]).empty());
    EXPECT_EQ(caches.construcciones(), 3);

    settings.exclusiones.BtnChkExcPorEstacionalidad = false;
    caches.exclusiones(settings);
    EXPECT_EQ(caches.construcciones(), 4);

    // A recipe written to the bank: the recipe facts and the tables are read again.
    const int antes = caches.recetas().size();
    vm.PostRow(BankSchema::TagRec, {{QStringLiteral("Id"), 1999001},
                                    {QStringLiteral("Nombre"), QStringLiteral("Nueva")},
                                    {QStringLiteral("GrMin"), 50},
                                    {QStringLiteral("GrMax"), 150}});
    EXPECT_EQ(caches.recetas().size(), antes + 1);
    caches.exclusiones(settings);
    EXPECT_EQ(caches.construcciones(), 5);
}

TEST_F(DietWorkspaceTest, RecalculationOfADayLeavesTheOtherDaysErrors)
{
    // Fill the diet with the generator so that the days differ.
    DietCaches caches(vm);
    {
        GeneratorRun run(vm, caches, DietSettings{}, GeneratorMode::Flex, 1, 9);
        for (int i = 0; i < 20 && run.step(200); ++i) {
        }
        run.stop();
    }
    PremiseEvaluator dias;
    Recalcular(vm, dias, 0, true, false);
    const auto all = vm.UltErrorDia;
    const double whole = vm.UltErrorMax();
    // A change on day 2 recalculated for day 2 only.
    vm.Dieta.Platos[1][0].Gramos += 300;
    Recalcular(vm, dias, 2, true, false);
    for (int d = 0; d < 5; ++d)
        EXPECT_DOUBLE_EQ(vm.UltErrorDia[size_t(d)], all[size_t(d)]) << d;
    // The whole diet: every day measured again, the module holds the whole diet's figures.
    Recalcular(vm, dias, 0, true, false);
    EXPECT_NE(vm.UltErrorDia[1], all[1]);
    EXPECT_EQ(vm.LastDia(), 0);
    EXPECT_NE(vm.UltErrorMax(), whole);
    EXPECT_DOUBLE_EQ(AciertoDe(vm, false, 0), Acierto(vm.UltErrorMax()));
    EXPECT_DOUBLE_EQ(AciertoDe(vm, true, 2), Acierto(vm.UltErrorDia[1]));
}
