/*
 * Checks how premise rows are built and kept in a plain array: loading a nutrient's descriptor
 * from the catalogue, then adding, finding, removing and sorting rows. Functions that need the
 * catalogue take the test bank's database, while CcaFind and CcaKill work on the array alone. A
 * row is identified by its nutrient and its hour, and the hour also tells range, per-meal and
 * per-day rows apart.
 */
#include "diet/PremiseRows.h"

#include "diet/NutrientTestBank.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

namespace {

class PremiseRowsTest : public ::testing::Test
{
protected:
    db::Database& database() { return bank.vm->database(); }
    NutrientTestBank bank;
};

} // namespace

// Energy gets a fixed end of 5000 and percentage nutrients 100. Others use their own end, as
// calcium's 1200, or 1000 when they have none. An id the catalogue lacks gets 0 and empty texts.
TEST_F(PremiseRowsTest, CargaNutrienteScaleEnds)
{
    struct Case { int id; double finEscala; const char* campo; };
    const Case cases[] = {
        {1, 5000, "kcalorias"},  // energy
        {2, 100, "Protidos"},    // percentage nutrients
        {9, 100, "GrasasMonoInSatur"},
        {20, 1200, "Calcio"},    // its own end
        {21, 1000, "Hierro"},    // none of its own
        {85, 100, "ProteinasAnimales"},
        {4242, 0, ""},           // not in the catalogue
    };
    for (const Case& c : cases) {
        tRegNut n;
        n.Id = c.id;
        // The old name and record number show that loading overwrites or empties a used
        // descriptor.
        n.Nombre = QStringLiteral("viejo");
        n.RecNoInRec = 5;
        CargaNutriente(database(), n);
        EXPECT_EQ(n.FinEscala, c.finEscala) << c.id;
        EXPECT_EQ(n.Campo, QString::fromUtf8(c.campo)) << c.id;
        EXPECT_EQ(n.RecNoInRec, -1);
        EXPECT_EQ(n.Recomendado, c.finEscala == 0 ? 0.0 : (c.id == 85 ? 0.0 : 10.0)) << c.id;
        EXPECT_EQ(n.Nombre.isEmpty(), c.finEscala == 0) << c.id;
    }
    // A closed bank leaves the descriptor as it is.
    bank.vm->CloseBDA();
    tRegNut n;
    n.Id = 1;
    n.Campo = QStringLiteral("x");
    CargaNutriente(database(), n);
    EXPECT_EQ(n.Campo, QStringLiteral("x"));
    EXPECT_EQ(n.RecNoInRec, -1);
}

// Adding returns the row's index, which stays the same when an existing row is replaced.
TEST_F(PremiseRowsTest, AddFindKillAndFindOrCreate)
{
    tArrayCCa cca;
    EXPECT_EQ(CcaAdd(database(), cca, 1, -1, 1500, 2000), 0);
    EXPECT_EQ(CcaAdd(database(), cca, 2, -1, 10, 20), 1);
    cca[0].RepCom[3] = 25;
    cca[0].Real = 1234;
    // Same nutrient and hour: replaced in place, targets cleared.
    EXPECT_EQ(CcaAdd(database(), cca, 1, -1, 1800, 2200), 0);
    ASSERT_EQ(cca.size(), 2u);
    EXPECT_EQ(cca[0].Min, 1800);
    EXPECT_EQ(cca[0].RepCom[3], 0);
    EXPECT_EQ(cca[0].Nut.Campo, QStringLiteral("kcalorias"));

    EXPECT_EQ(CcaFind(cca, 2, tcRangoNutriente_Q11), 1);
    EXPECT_EQ(CcaFind(cca, 2, tcRepartoComidas_Q11), -1);

    // An existing range row is returned unchanged.
    const tCcaRegQ11 before = cca[1];
    EXPECT_EQ(CcaFindOrCreate(database(), cca, 2, tcRangoNutriente_Q11), 1);
    EXPECT_EQ(cca[1], before);

    struct Case { tTipoCcaQ11 tipo; int hora; double min, max; };
    // A new per-meal or per-day row carries its hour in Min as well: 1000000000 + 5 or + 6. A new
    // range row starts free.
    const Case cases[] = {{tcRepartoComidas_Q11, 5, 1000000005, 0}, {tcRepartoDias_Q11, 6, 1000000006, 0},
                          {tcRangoNutriente_Q11, -1, 0, 999999}};
    for (const Case& c : cases) {
        const int i = CcaFindOrCreate(database(), cca, 3, c.tipo);
        EXPECT_EQ(cca[size_t(i)].Hora, c.hora);
        EXPECT_EQ(cca[size_t(i)].Min, c.min);
        EXPECT_EQ(cca[size_t(i)].Max, c.max);
        EXPECT_EQ(CcaFind(cca, 3, c.tipo), i);
    }
    // Two rows from before plus one of each kind for nutrient 3.
    EXPECT_EQ(cca.size(), 5u);

    CcaKill(cca, 0);
    // An index past the end is ignored, so only the first row goes and nutrient 2 moves to the
    // front.
    CcaKill(cca, 99);
    ASSERT_EQ(cca.size(), 4u);
    EXPECT_EQ(cca[0].Nut.Id, 2);
}

// Within one nutrient the range row comes first, then per-meal, then per-day. The id missing from
// the catalogue goes last.
TEST_F(PremiseRowsTest, ReorderFollowsTheCatalogueThenKinds)
{
    tArrayCCa cca;
    CcaFindOrCreate(database(), cca, 20, tcRepartoDias_Q11);
    CcaFindOrCreate(database(), cca, 4242, tcRangoNutriente_Q11); // not in the catalogue
    CcaFindOrCreate(database(), cca, 2, tcRepartoComidas_Q11);
    CcaFindOrCreate(database(), cca, 20, tcRangoNutriente_Q11);
    CcaFindOrCreate(database(), cca, 1, tcRangoNutriente_Q11);
    CcaFindOrCreate(database(), cca, 2, tcRangoNutriente_Q11);
    CcaReorden(database(), cca);
    std::vector<std::pair<int, int>> order; // nutrient, hour
    for (const tCcaRegQ11& r : cca)
        order.emplace_back(r.Nut.Id, r.Hora);
    const std::vector<std::pair<int, int>> expected{{1, -1}, {2, -1}, {2, 5}, {20, -1}, {20, 6}, {4242, -1}};
    EXPECT_EQ(order, expected);
}

// Nutrient 3 already has a row, so the call adds just the six others behind it in a fixed order.
TEST_F(PremiseRowsTest, PieChartRowsAreAddedFreeOnce)
{
    tArrayCCa cca;
    CcaAdd(database(), cca, 3, -1, 45, 55);
    AnadirPremisasParaGraficoPastel_TRV(database(), cca, false);
    std::vector<int> ids;
    for (const tCcaRegQ11& r : cca)
        ids.push_back(r.Nut.Id);
    EXPECT_EQ(ids, (std::vector<int>{3, 2, 4, 9, 8, 7, 269}));
    EXPECT_EQ(cca[0].Min, 45); // the existing row keeps its limits
    EXPECT_EQ(cca[1].Max, 999999);

    // The second call repeats none of the seven rows and adds three more because of the flag.
    AnadirPremisasParaGraficoPastel_TRV(database(), cca, true);
    EXPECT_EQ(cca.size(), 10u);
    EXPECT_EQ(cca.back().Nut.Id, 87);
}
