// Reshaping a diet (days, meal rows, weeks) and the commands on selected
// cells, on small diets whose every plate can be told apart.
#include "diet/DietStructure.h"

#include <gtest/gtest.h>

using namespace DietStructure;

namespace {

// Day d, row r holds group 100 * (d + 1) + r + 1 and the same recipe.
TDieta_Q11 makeDiet(int days, int rows)
{
    TDieta_Q11 d;
    for (int r = 0; r < rows; ++r)
        d.Comidas.push_back(tComidaQ11(r % MealSlotCount));
    d.Platos.assign(size_t(days), std::vector<tPlato>(size_t(rows)));
    for (int x = 0; x < days; ++x)
        for (int r = 0; r < rows; ++r) {
            tPlato& p = d.Platos[size_t(x)][size_t(r)];
            p.Grupo = 100 * (x + 1) + r + 1;
            p.Receta = p.Grupo;
            p.Gramos = 50;
        }
    return d;
}

tArrayCCa daysDistribution(int days)
{
    tCcaRegQ11 row;
    row.SetTipo(tcRepartoDias_Q11);
    for (int i = 0; i < days; ++i)
        row.RepDia[size_t(i)] = 10 * (i + 1);
    return {row};
}

// The day each day came from, read from its first plate's group.
std::vector<int> dayOrigins(const TDieta_Q11& d)
{
    std::vector<int> out;
    for (const auto& day : d.Platos)
        out.push_back(day[0].Grupo / 100);
    return out;
}

} // namespace

TEST(DietStructureTest, DuplicatingADayCopiesItsGroupsAndLockedPlatesAndMovesTheDaysAfterIt)
{
    TDieta_Q11 d = makeDiet(7, 3);
    tArrayCCa cca = daysDistribution(7);
    tPlato& locked = d.Platos[2][0];
    locked.Bloqueado = 1;
    locked.Nota = QStringLiteral("kept");
    locked.Resaltar = 1;
    tPlato& loose = d.Platos[2][1];
    loose.Nota = QStringLiteral("dropped");
    loose.Resaltar = 3;
    loose.DiaLibre = false;
    loose.PremisasPlato[1].Objetivo = 2.5f;
    loose.Alerta = QStringLiteral("alert");
    d.Platos[5][2].Selected = true;

    const int nuevo = DuplicaDia(d, cca, 2);
    EXPECT_EQ(nuevo, 3);
    ASSERT_EQ(d.GetNumDias(), 8);
    EXPECT_EQ(dayOrigins(d), (std::vector<int>{1, 2, 3, 3, 4, 5, 6, 7}));
    // The locked plate comes whole; the unlocked one keeps group and premise values.
    const tPlato& l = d.Platos[3][0];
    EXPECT_EQ(l.Receta, 301);
    EXPECT_EQ(l.Nota, QStringLiteral("kept"));
    EXPECT_EQ(l.Resaltar, 1);
    const tPlato& u = d.Platos[3][1];
    EXPECT_EQ(u.Grupo, 302);
    EXPECT_EQ(u.Receta, 0);
    EXPECT_EQ(u.Gramos, 0);
    EXPECT_TRUE(u.Nota.isEmpty());
    EXPECT_EQ(u.Resaltar, 0);
    EXPECT_EQ(u.PremisasPlato[1].Objetivo, 2.5f);
    EXPECT_TRUE(u.Alerta.isEmpty());
    // The source day is untouched; the alerts of copies are emptied.
    EXPECT_EQ(d.Platos[2][1].Nota, QStringLiteral("dropped"));
    // The selection stays with the position, not with the plate.
    EXPECT_TRUE(d.Platos[5][2].Selected);
    EXPECT_FALSE(d.Platos[6][2].Selected);
    // Per-day distribution values moved with their days: day 4..7 -> 5..8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cca[0].RepDia[size_t(i)], std::vector<double>({10, 20, 30, 30, 40, 50, 60, 70})[size_t(i)]) << i;
    EXPECT_EQ(d.CCA, cca);
}

TEST(DietStructureTest, DuplicatingAndDeletingMealRows)
{
    TDieta_Q11 d = makeDiet(2, 3);
    tArrayCCa cca;
    d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11};
    d.Platos[0][1].Bloqueado = 1;
    EXPECT_EQ(DuplicaComida(d, cca, 1), 2);
    ASSERT_EQ(d.GetNumPlatos(), 4);
    EXPECT_EQ(d.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11}));
    for (const auto& day : d.Platos) {
        EXPECT_EQ(day[2].Grupo, 0);
        EXPECT_EQ(day[2].Bloqueado, 0);
        EXPECT_EQ(day[3].Grupo % 100, 3);
    }
    EXPECT_EQ(EliminarComida(d, cca, 0), 0);
    EXPECT_EQ(d.Comidas, (TArrayComidas_Q11{cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11}));
    EXPECT_EQ(d.Platos[1][0].Grupo, 202);
    // The last row deleted: the active row moves to the new last one.
    EXPECT_EQ(EliminarComida(d, cca, 2), 1);
}

TEST(DietStructureTest, SizeLimits)
{
    const struct
    {
        int days, rows;
        bool addDay, addWeek, addRow, delDay, delWeek, delRow;
    } cases[] = {
        {1, 1, true, true, true, false, false, false},
        {40, 5, true, false, false, true, true, true},   // 40 days allow at most 5 rows
        {31, 5, true, true, true, true, true, true},     // 31 days allow a sixth row
        {31, 6, false, false, true, true, true, true},   // 6 rows allow no 32nd day
        {42, 5, false, false, false, true, true, true},
        {35, 5, true, true, false, true, true, true},
        {36, 5, true, false, false, true, true, true},
        {24, 30, true, true, false, true, true, true},
        {25, 30, true, false, false, true, true, true},
        {7, 3, true, true, true, true, false, true},
    };
    for (const auto& c : cases) {
        const TDieta_Q11 d = makeDiet(c.days, c.rows);
        SCOPED_TRACE(testing::Message() << c.days << " x " << c.rows);
        EXPECT_EQ(PuedeAnadirDia(d), c.addDay);
        EXPECT_EQ(PuedeAnadirSemana(d), c.addWeek);
        EXPECT_EQ(PuedeAnadirComida(d), c.addRow);
        EXPECT_EQ(PuedeEliminarDia(d), c.delDay);
        EXPECT_EQ(PuedeEliminarSemana(d), c.delWeek);
        EXPECT_EQ(PuedeEliminarComida(d), c.delRow);
    }
    // 31 days: a sixth row, then no 32nd day.
    TDieta_Q11 d = makeDiet(31, 5);
    tArrayCCa cca;
    DuplicaComida(d, cca, 4);
    EXPECT_EQ(d.GetNumPlatos(), 6);
    EXPECT_FALSE(PuedeAnadirDia(d));
    // The only day and the only row cannot go, even asked directly.
    TDieta_Q11 one = makeDiet(1, 1);
    const TDieta_Q11 before = one;
    DietaEdit(one, cca, deKillDay, 0);
    DietaEdit(one, cca, deKillFood, 0);
    EXPECT_EQ(one, before);
}

TEST(DietStructureTest, WeekCommands)
{
    tArrayCCa cca;
    TDieta_Q11 ten = makeDiet(10, 2);
    EliminarSemana(ten, cca);
    EXPECT_EQ(dayOrigins(ten), (std::vector<int>{1, 2, 3}));

    TDieta_Q11 three = makeDiet(3, 2);
    three.Platos[1][0].Bloqueado = 1;
    DuplicarSemana(three, cca);
    EXPECT_EQ(dayOrigins(three), (std::vector<int>{1, 2, 3, 1, 1, 1, 1, 1, 2, 3}));
    // Unlocked plates of the new days keep only their groups; locked ones stay whole.
    EXPECT_EQ(three.Platos[3][0].Receta, 0);
    EXPECT_EQ(three.Platos[8][0].Receta, 201);
    EXPECT_EQ(three.Platos[8][1].Receta, 0);

    TDieta_Q11 seven = makeDiet(7, 1);
    DuplicarSemana(seven, cca);
    EXPECT_EQ(dayOrigins(seven), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(DietStructureTest, FreeDayLockHighlightAndDelete)
{
    TDieta_Q11 d = makeDiet(2, 3);
    d.Platos[0][1].Bloqueado = 1;
    d.Platos[0][2].Nota = QStringLiteral("n");
    DiaLibre(d, 0);
    for (const tPlato& p : d.Platos[0]) {
        EXPECT_TRUE(p.DiaLibre);
        EXPECT_EQ(p.Grupo, 0);
        EXPECT_EQ(p.Bloqueado, 0);
        EXPECT_TRUE(p.Nota.isEmpty());
    }
    DiaLibre(d, 0);
    for (const tPlato& p : d.Platos[0]) {
        EXPECT_FALSE(p.DiaLibre);
        EXPECT_EQ(p.Grupo, 0);
    }
    EXPECT_EQ(d.Platos[1][0].Grupo, 201);

    // Lock: a mixed selection locks all, a second run unlocks all.
    TDieta_Q11 s = makeDiet(2, 2);
    EXPECT_EQ(PlanBloquear(s), Cambio::Nada);
    s.Platos[0][0].Selected = s.Platos[1][1].Selected = true;
    s.Platos[1][1].Bloqueado = 1;
    ASSERT_EQ(PlanBloquear(s), Cambio::Activar);
    AplicarBloquear(s, true);
    EXPECT_EQ(s.Platos[0][0].Bloqueado, 1);
    ASSERT_EQ(PlanBloquear(s), Cambio::Desactivar);
    AplicarBloquear(s, false);
    EXPECT_EQ(s.Platos[1][1].Bloqueado, 0);
    EXPECT_EQ(s.Platos[0][1].Bloqueado, 0);

    // Highlight flips bit 0 only.
    s.Platos[0][0].Resaltar = 6;
    ASSERT_EQ(PlanResaltar(s), Cambio::Activar);
    AplicarResaltar(s, true);
    EXPECT_EQ(s.Platos[0][0].Resaltar, 7);
    ASSERT_EQ(PlanResaltar(s), Cambio::Desactivar);
    AplicarResaltar(s, false);
    EXPECT_EQ(s.Platos[0][0].Resaltar, 6);

    // Delete: recipes first, groups second, locked plates never.
    s.Platos[1][1].Bloqueado = 1;
    ASSERT_EQ(PlanBorrar(s), Borrado::Recetas);
    AplicarBorrar(s, Borrado::Recetas);
    EXPECT_EQ(s.Platos[0][0].Receta, 0);
    EXPECT_EQ(s.Platos[0][0].Grupo, 101);
    EXPECT_EQ(s.Platos[1][1].Receta, 202);
    ASSERT_EQ(PlanBorrar(s), Borrado::Grupos);
    AplicarBorrar(s, Borrado::Grupos);
    EXPECT_EQ(s.Platos[0][0].Grupo, 0);
    EXPECT_EQ(s.Platos[1][1].Grupo, 202);
    EXPECT_EQ(PlanBorrar(s), Borrado::Nada);
}
