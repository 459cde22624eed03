/*
 * Checks the diet's data model: how a premise row encodes its kind, how days are counted, and that
 * copying a diet gives independent values. A row has no separate kind to ask for; the three Es...
 * queries read it from Min, and SetTipo writes the matching marker there together with Hora. The
 * counting and copying tests build their diets with one helper, as vectors of days that hold
 * vectors of plates.
 */
#include "diet/DietModel.h"

#include "core/Errors.h"

#include <gtest/gtest.h>

namespace {

TDieta_Q11 weekDiet(int days, int columns)
{
    TDieta_Q11 d;
    d.Comidas.assign(columns, cAlmuerzo_Q11);
    d.Platos.assign(days, std::vector<tPlato>(columns));
    return d;
}

} // namespace

TEST(DietModel, PremiseKindIsCodedInMin)
{
    // Values below 1000000000 are real lower bounds, even 999999999.5. From there on Min is a
    // marker, and 1000000000 and 1000000007 belong to no kind.
    struct Case { double min; bool rango; bool comidas; bool dias; };
    const Case cases[] = {
        {0, true, false, false},
        {999999999.5, true, false, false},
        {1000000000, false, false, false},
        {1000000001, false, true, false},
        {1000000003, false, true, false},
        {1000000005, false, true, false},
        {1000000006, false, false, true},
        {1000000007, false, false, false},
    };
    for (const Case& c : cases) {
        tCcaRegQ11 r;
        r.Min = c.min;
        EXPECT_EQ(r.EsRangoNutriente(), c.rango) << c.min;
        EXPECT_EQ(r.EsRepartoComidas(), c.comidas) << c.min;
        EXPECT_EQ(r.EsRepartoDias(), c.dias) << c.min;
    }
}

TEST(DietModel, SetTipoSetsMarkersAndRejectsUnknownKinds)
{
    tCcaRegQ11 r;
    r.SetTipo(tcRepartoDias_Q11);
    EXPECT_TRUE(r.EsRepartoDias());
    EXPECT_EQ(r.Hora, 6);
    r.SetTipo(tcRepartoComidas_Q11);
    EXPECT_EQ(r.Min, 1000000005.0);
    EXPECT_EQ(r.Hora, 5);
    r.SetTipo(tcRangoNutriente_Q11);
    // The marker has to leave Min here, or the row would still read as a meal distribution.
    EXPECT_EQ(r.Min, 0.0);
    EXPECT_EQ(r.Hora, -1);
    EXPECT_TRUE(r.EsRangoNutriente());

    r.Min = 250; // a real lower bound survives the change to a range row
    r.SetTipo(tcRangoNutriente_Q11);
    EXPECT_EQ(r.Min, 250.0);

    try {
        r.SetTipo(static_cast<tTipoCcaQ11>(7));
        // Reached only if SetTipo accepts the value 7 without throwing.
        FAIL() << "no exception";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TipoCCa desconocido vm2777"));
    }
}

TEST(DietModel, DayCounts)
{
    TDieta_Q11 empty;
    EXPECT_EQ(empty.GetNumDias(), 0);
    EXPECT_EQ(empty.DiasEnUso(), 0);

    TDieta_Q11 d = weekDiet(7, 4);
    EXPECT_EQ(d.GetNumDias(), 7);
    EXPECT_EQ(d.GetNumPlatos(), 4);
    d.Platos[2][0].DiaLibre = true;
    d.Platos[4][1].DiaLibre = true; // only the first cell of a day counts
    EXPECT_EQ(d.DiasEnUso(), 6);
}

TEST(DietModel, CopiesShareNothing)
{
    TDieta_Q11 a = weekDiet(2, 3);
    a.CCA.resize(1);
    a.CCA[0].RepCom[3] = 20;
    a.Platos[1][2].Receta = 156;
    a.Platos[1][2].Nota = QStringLiteral("con limón");
    a.Platos[1][2].PremisasPlato[0].Objetivo = 500;

    TDieta_Q11 b = a;
    EXPECT_EQ(a, b);
    b.CCA[0].RepCom[3] = 30;
    b.Comidas[0] = cCena_Q11;
    b.Platos[1][2].Receta = 7;
    b.Platos[1][2].Nota += QStringLiteral("!");
    b.Platos[1][2].BorrarPremisas();
    // Lengthens one day of the copy only, to show that the inner vectors are separate too.
    b.Platos[0].push_back(tPlato{});

    EXPECT_EQ(a.CCA[0].RepCom[3], 20.0);
    EXPECT_EQ(a.Comidas[0], cAlmuerzo_Q11);
    EXPECT_EQ(a.Platos[1][2].Receta, 156);
    EXPECT_EQ(a.Platos[1][2].Nota, QStringLiteral("con limón"));
    EXPECT_EQ(a.Platos[1][2].PremisasPlato[0].Objetivo, 500.0f);
    EXPECT_EQ(a.Platos[0].size(), 3u);
}
