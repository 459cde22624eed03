#include "diet/MealSlots.h"

#include "core/DateText.h"

#include <gtest/gtest.h>

using namespace MealSlots;

namespace {

QString tra(const QString& s)
{
    return s == QLatin1String("Libre") ? QStringLiteral("Free") : s;
}

// Columns of slots 0, 2, 2 and 4; every cell names its old column in Gramos.
TDieta_Q11 dietOfSlots024(int days = 2)
{
    TDieta_Q11 d;
    d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};
    d.ComidasTextos = QStringLiteral("|||Comida||Cena ligera|");
    d.Platos.assign(size_t(days), std::vector<tPlato>(4));
    for (auto& day : d.Platos)
        for (size_t j = 0; j < 4; ++j) {
            day[j].Gramos = int(j) + 1;
            day[j].Nota = QStringLiteral("n%1").arg(j);
            day[j].PremisasPlato[3].Objetivo = float(j);
        }
    return d;
}

std::vector<int> gramsOfDay(const TDieta_Q11& d, int day)
{
    std::vector<int> g;
    for (const tPlato& p : d.Platos[size_t(day)])
        g.push_back(p.Gramos);
    return g;
}

TEST(MealSlots, Names)
{
    const QString textos = QStringLiteral("| Merendola ||Comida|");
    EXPECT_EQ(GetNombreComida(textos, 0, tra), QStringLiteral("Merendola"));
    EXPECT_EQ(GetNombreComida(textos, 1, tra), QStringLiteral("Media mañana"));
    EXPECT_EQ(GetNombreComida(textos, 2, tra), QStringLiteral("Comida"));
    EXPECT_EQ(GetNombreComida(textos, 5, tra), QStringLiteral("Noche"));
    EXPECT_EQ(GetNombreComida(textos, 7, tra), QStringLiteral("Free"));
    EXPECT_EQ(GetNombreComida({}, 3, tra), QStringLiteral("Merienda"));

    // Renaming to what it shows changes nothing; empty restores the default;
    // "|" and line breaks are dropped.
    EXPECT_EQ(renameSlot(textos, 2, QStringLiteral("COMIDA"), tra), QStringLiteral("|Merendola||Comida||||||||||"));
    EXPECT_EQ(renameSlot(textos, 2, QString(), tra), QStringLiteral("|Merendola||||||||||||"));
    EXPECT_EQ(renameSlot(textos, 7, QStringLiteral("Pre|en\r\ntreno"), tra),
              QStringLiteral("|Merendola||Comida|||||Preentreno|||||"));
    EXPECT_EQ(GetNombreComida(renameSlot(textos, 7, QStringLiteral("  "), tra), 7, tra), QStringLiteral("Free"));
}

TEST(MealSlots, DayNames)
{
    const auto weekday = [](TDateTime t) { return LongDayName(DayOfTheWeek(t) % 7 + 1); };
    EXPECT_EQ(GetNombreDia(2, 0, QStringLiteral("Día"), weekday), QStringLiteral("Día 3"));
    const TDateTime monday = EncodeDate(2027, 1, 4);
    ASSERT_EQ(DayOfTheWeek(monday), 1);
    EXPECT_EQ(GetNombreDia(2, monday, QStringLiteral("Día"), weekday), QStringLiteral("Día 3: ") + weekday(monday + 2));
    EXPECT_EQ(DayOfTheWeek(monday + 2), 3);
}

TEST(MealSlots, EditorEntriesOfSlots024)
{
    const TDieta_Q11 d = dietOfSlots024();
    const auto enUso = ComidasEnUso(d);
    EXPECT_EQ(NumComidasEnUso(enUso), 3);
    std::vector<tElemento> e = Llenar(enUso, d.ComidasTextos, tra);
    ASSERT_EQ(e.size(), 14u);
    int used = 0, available = 0;
    for (const tElemento& x : e)
        if (!x.EsFinal)
            (x.EnUso ? used : available)++;
    EXPECT_EQ(used, 3);
    EXPECT_EQ(available, 9);
    EXPECT_EQ(e[1].Nombre, QStringLiteral("Comida"));
    EXPECT_EQ(e[3].NcOrigen, InUseMarker);

    Recolocar(e, 338);
    EXPECT_EQ(e[2].Pd, QPoint(0, 60));
    EXPECT_EQ(e[4].Pd, QPoint(338 - 150, 0)) << "first available slot";
    EXPECT_EQ(entryAt(e, QPoint(10, 65)), 2);
    EXPECT_EQ(entryAt(e, QPoint(160, 5)), -1);
}

TEST(MealSlots, DraggingMovesTheEntriesBetween)
{
    const TDieta_Q11 d = dietOfSlots024();
    std::vector<tElemento> e = Llenar(ComidasEnUso(d), d.ComidasTextos, tra);
    // Cena (entry 2) dragged onto Desayuno (entry 0).
    dragOnto(e, 2, 0);
    std::vector<tElemento> orden = newOrder(e);
    ASSERT_EQ(orden.size(), 3u);
    EXPECT_EQ(orden[0].NcOrigen, 4);
    EXPECT_EQ(orden[1].NcOrigen, 0);
    EXPECT_EQ(orden[2].NcOrigen, 2);

    // An available slot (Noche, origin 5) dragged onto the "En Uso" marker joins.
    const int noche = 4 + 2; // available entries: 1, 3, 5, ...
    ASSERT_EQ(e[size_t(noche)].NcOrigen, 5);
    dragOnto(e, noche, 3);
    orden = newOrder(e);
    ASSERT_EQ(orden.size(), 4u);
    EXPECT_EQ(orden[3].NcOrigen, 5);

    // Applied: the dinner columns come first as slot 0 with their name and shares.
    TDieta_Q11 applied = d;
    tArrayCCa cca(1);
    cca[0].Nut.Id = 1;
    cca[0].SetTipo(tcRepartoComidas_Q11);
    cca[0].RepCom = {25, 0, 40, 0, 35};
    applyEditor(applied, cca, e, false);
    EXPECT_EQ(applied.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cMediaTarde_Q11}));
    EXPECT_EQ(gramsOfDay(applied, 0), (std::vector<int>{4, 1, 2, 3, 0}));
    EXPECT_EQ(GetNombreComida(applied.ComidasTextos, 0, tra), QStringLiteral("Cena ligera"));
    EXPECT_EQ(cca[0].RepCom, (std::array<double, MealSlotCount>{35, 25, 40}));

    // Everything moved out leaves no meal.
    for (int i = 0; i < 14; ++i)
        if (!e[size_t(i)].EsFinal && e[size_t(i)].EnUso)
            dragOnto(e, i, 13);
    EXPECT_FALSE(hasSlotInUse(e));
}

TEST(MealSlots, RebuildOfTheColumns)
{
    const TDieta_Q11 old = dietOfSlots024();
    const auto entry = [](int origen, const char* nombre) {
        tElemento e;
        e.NcOrigen = origen;
        e.Nombre = QString::fromUtf8(nombre);
        e.EnUso = true;
        return e;
    };

    // Cena first, then Desayuno, Media mañana (no columns before), Almuerzo dropped.
    Rebuild r = rebuildColumns(old, {entry(4, "Cena ligera"), entry(0, "Desayuno"), entry(1, "Media mañana")}, false);
    EXPECT_EQ(r.diet.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11}));
    EXPECT_EQ(gramsOfDay(r.diet, 1), (std::vector<int>{4, 1, 0}));
    EXPECT_EQ(r.diet.Platos[0][0].Nota, QStringLiteral("n3"));
    EXPECT_EQ(r.diet.ComidasTextos, QStringLiteral("|Cena ligera|Desayuno|Media mañana|"));
    EXPECT_EQ(GetNombreComida(r.diet.ComidasTextos, 0, tra), QStringLiteral("Cena ligera"));
    EXPECT_EQ(r.newSlot[4], 0);
    EXPECT_EQ(r.newSlot[2], -1);
    EXPECT_EQ(r.newSlot[1], 2);
    EXPECT_EQ(r.diet.Platos[0][0].PremisasPlato[3].Objetivo, 0) << "targets travel only in sports mode";

    // Both columns of a slot keep their order; sports targets travel.
    r = rebuildColumns(old, {entry(2, "Comida")}, true);
    EXPECT_EQ(r.diet.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cDesayuno_Q11}));
    EXPECT_EQ(gramsOfDay(r.diet, 0), (std::vector<int>{2, 3}));
    EXPECT_EQ(r.diet.Platos[1][1].PremisasPlato[3].Objetivo, 2.f);

    // A free day stays free when an empty column comes first.
    TDieta_Q11 free = old;
    for (tPlato& p : free.Platos[1])
        p.DiaLibre = true;
    r = rebuildColumns(free, {entry(5, "Noche"), entry(0, "Desayuno")}, false);
    EXPECT_TRUE(r.diet.Platos[1][0].DiaLibre);
    EXPECT_FALSE(r.diet.Platos[0][0].DiaLibre);
    EXPECT_EQ(r.diet.DiasEnUso(), 1);
}

TEST(MealSlots, PremisesFollowTheirMeals)
{
    std::array<int, MealSlotCount> nuevo;
    nuevo.fill(-1);
    nuevo[4] = 0;
    nuevo[0] = 1;
    tArrayCCa cca(4);
    cca[0].Nut.Id = 1;
    cca[0].SetTipo(tcRepartoComidas_Q11);
    cca[0].RepCom = {25, 0, 40, 0, 35};
    cca[1].Nut.Id = 2;
    cca[1].Hora = 2; // carbohydrate at lunch, which is dropped
    cca[2].Nut.Id = 3;
    cca[2].Hora = 0; // the whole day, written as 0
    cca[3].Nut.Id = 4;
    cca[3].SetTipo(tcRepartoDias_Q11);
    cca[3].RepDia[3] = 7;
    remapPremises(cca, nuevo);
    ASSERT_EQ(cca.size(), 3u);
    EXPECT_EQ(cca[0].RepCom, (std::array<double, MealSlotCount>{35, 25}));
    EXPECT_EQ(cca[1].Nut.Id, 3);
    EXPECT_EQ(cca[1].Hora, 0);
    EXPECT_EQ(cca[2].Nut.Id, 4);
    EXPECT_EQ(cca[2].RepDia[3], 7);
    EXPECT_EQ(cca[2].Hora, CcaMarker::HoraRepartoDias) << "distribution markers are not slots";
}

// Range rows with Hora -1 or 0 hold for the whole day and never move; rows
// with Hora 1..11 are the share of that slot and follow it.
TEST(MealSlots, WholeDayRowsStayWhenMealsMove)
{
    struct Move
    {
        const char* name;
        std::array<int, MealSlotCount> newSlot; // old slot -> new slot, -1 dropped
        std::vector<std::pair<int, int>> rowsAfter; // (nutrient id, Hora)
    };
    // Rows before: energy for the day (-1), protein for the day written as 0,
    // fat share of dinner (4) and fibre share of mid-morning (1).
    const auto d = [](std::initializer_list<int> l) {
        std::array<int, MealSlotCount> a;
        a.fill(-1);
        int k = 0;
        for (int v : l)
            a[size_t(k++)] = v;
        return a;
    };
    const std::vector<Move> moves = {
        // dinner above breakfast: slot 4 -> 0 (no share row can name slot 0)
        {"dinner first", d({1, 2, 3, 4, 0}), {{1, -1}, {2, 0}, {5, 2}}},
        // breakfast dropped, the others move up by one
        {"breakfast dropped", d({-1, 0, 1, 2, 3}), {{1, -1}, {2, 0}, {4, 3}}},
        // a share row moved: mid-morning after lunch
        {"share row moved", d({0, 2, 1, 3, 4}), {{1, -1}, {2, 0}, {4, 4}, {5, 2}}},
    };
    for (const Move& m : moves) {
        tArrayCCa cca(4);
        cca[0].Nut.Id = 1;
        cca[0].Hora = CcaMarker::HoraDia;
        cca[0].Min = 1800;
        cca[0].Max = 2200;
        cca[1].Nut.Id = 2;
        cca[1].Hora = 0;
        cca[2].Nut.Id = 4;
        cca[2].Hora = 4;
        cca[3].Nut.Id = 5;
        cca[3].Hora = 1;
        remapPremises(cca, m.newSlot);
        std::vector<std::pair<int, int>> got;
        for (const tCcaRegQ11& r : cca)
            got.emplace_back(r.Nut.Id, r.Hora);
        EXPECT_EQ(got, m.rowsAfter) << m.name;
        EXPECT_EQ(cca[0].Min, 1800) << m.name;
        EXPECT_EQ(cca[0].Max, 2200) << m.name;
    }
}

} // namespace
