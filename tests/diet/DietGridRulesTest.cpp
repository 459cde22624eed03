// The rules of the diet grid without widgets: pixel to cell in both
// orientations, offsets, zone ids, zoom, the selection state machine, the
// placement of an armed group or recipe, typed entry and the note rules.
#include "diet/DietGridGeometry.h"
#include "diet/DietGridPainter.h"
#include "diet/DietGridSelection.h"
#include "diet/DietNotes.h"
#include "diet/DietTypedEntry.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Platos is indexed by day first and meal second, so Platos[d][c] is meal c of day d. Each plate
// starts default-constructed, and the meal in row c takes the enum value c.
TDieta_Q11 dieta(int dias, int comidas)
{
    TDieta_Q11 d;
    for (int c = 0; c < comidas; ++c)
        d.Comidas.push_back(tComidaQ11(c));
    d.Platos.assign(size_t(dias), std::vector<tPlato>(size_t(comidas)));
    return d;
}

// Cells are 100 wide and 50 high and the grid is 7 by 5, so a swap of axes changes the expected
// numbers instead of passing unnoticed.
DietGridGeometry geo(bool vertical, int dias = 7, int comidas = 5)
{
    DietGridGeometry g;
    g.vertical = vertical;
    g.nDias = dias;
    g.nComidas = comidas;
    g.celdaAncho = 100;
    g.celdaAlto = 50;
    return g;
}

int seleccionadas(const TDieta_Q11& d)
{
    int n = 0;
    for (const auto& dia : d.Platos)
        for (const tPlato& p : dia)
            n += p.Selected;
    return n;
}

TEST(DietGridGeometry, PixelToCellInBothOrientationsWithOffsets)
{
    // ox and oy are scroll offsets, zero or negative. A screen point is (column, row), while a
    // model point is (day, meal).
    struct Case { bool vertical; double x, y, ox, oy; QPoint screen; QPoint model; };
    const Case cases[] = {
        {false, 0, 0, 0, 0, {0, 0}, {0, 0}},
        {false, 250, 120, 0, 0, {2, 2}, {2, 2}},
        {false, 250, 120, -100, -50, {3, 3}, {3, 3}},
        {true, 250, 120, 0, 0, {2, 2}, {2, 2}},
        {true, 150, 20, 0, -100, {1, 2}, {2, 1}},     // row 2 is day 2, column 1 meal 1
        {true, 99, 49, 0, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const DietGridGeometry g = geo(c.vertical);
        // The offset is subtracted before dividing by the cell size: x 250 with offset -100 is 350
        // in the grid, column 3, and y 120 with offset -50 is 170, row 3.
        const QPoint s = g.pixelACelda(c.x, c.y, c.ox, c.oy);
        EXPECT_EQ(s, c.screen) << c.x << "," << c.y;
        EXPECT_EQ(g.aModelo(s), c.model);
        // aPantalla has to undo aModelo. Both keep the order when days run across, and both swap
        // the two coordinates when vertical.
        EXPECT_EQ(g.aPantalla(c.model.x(), c.model.y()), s);
    }
    DietGridGeometry cero = geo(false);
    // Only the column falls back to 0 here; the row still comes from the height, 120 / 50 = 2.
    cero.celdaAncho = 0;
    EXPECT_EQ(cero.pixelACelda(500, 120, 0, 0), QPoint(0, 2)) << "a zero cell width gives column 0";
    EXPECT_EQ(geo(false).bitmapSize(), QSize(700, 250));
    EXPECT_EQ(geo(true).bitmapSize(), QSize(500, 350));
    // The arguments are day 3 and meal 1. Vertical puts the day on the rows, so x is 1 * 100 and y
    // is 3 * 50.
    EXPECT_EQ(geo(true).origenCelda(3, 1), QPoint(100, 150));
}

TEST(DietGridGeometry, CellSizeFromFontAndOffsetClamping)
{
    // The width is 18 times the 6 pixel character plus 5, which gives 113; the abbreviated form
    // gives 12 * 6 + 5 = 77.
    EXPECT_EQ(TamanoCelda(6, 12, false), QSize(113, 65));
    EXPECT_EQ(TamanoCelda(6, 12, true), QSize(77, 46)) << "abbreviated: 12 M wide, not 18";
    // The offset stays between view minus content and 0, here 300 - 700 = -400. When the content
    // is the smaller one that bound turns positive, so 0 wins.
    EXPECT_EQ(ClampOffset(10, 300, 700), 0);
    EXPECT_EQ(ClampOffset(-1000, 300, 700), -400);
    EXPECT_EQ(ClampOffset(-50, 300, 700), -50);
    EXPECT_EQ(ClampOffset(-50, 800, 700), 0) << "content smaller than the image";
}

TEST(DietGridGeometry, ZoneIdsRoundTrip)
{
    // An id is (day + 1) * 10000 + (meal + 1) * 100 + kind. Day 30, meal 11 and kind 4 give
    // 311204.
    EXPECT_EQ(GridZone::IdCelda(0, 0, GridZone::Nota), 10101);
    EXPECT_EQ(GridZone::IdCelda(30, 11, GridZone::AlertaTresmo), 311204);
    for (int d : {0, 6, 41})
        for (int c : {0, 5, 11})
            for (int k : {GridZone::Nota, GridZone::Alerta, GridZone::AlertaTresmo}) {
                const auto dec = GridZone::Decode(GridZone::IdCelda(d, c, k));
                // This must be an ASSERT, because the lines below dereference the optional.
                ASSERT_TRUE(dec);
                EXPECT_EQ(dec->dia, d);
                EXPECT_EQ(dec->comida, c);
                EXPECT_EQ(dec->kind, k);
            }
    EXPECT_FALSE(GridZone::Decode(GridZone::AvisoPremisas));
    EXPECT_FALSE(GridZone::Decode(10102)) << "kind 2 (the lock) has no zone";
}

TEST(DietGridGeometry, ZoomStepsAndLimits)
{
    struct Case { int size, delta, expected; };
    // Steps are 1 up to size 12 and 2 above it, within 8 to 16. Going down from 12 already takes
    // the larger step, so 11 up and then down ends at 10. A delta of 0 returns to 10 from whatever
    // size is passed.
    const Case cases[] = {{10, 1, 11}, {10, -1, 9}, {11, 1, 12}, {12, 1, 14}, {12, -1, 10},
                          {16, 1, 16}, {15, 1, 16}, {8, -1, 8},  {14, 0, 10}, {9, -1, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(SiguienteTamanoZoom(c.size, c.delta), c.expected) << c.size << " " << c.delta;
}

TEST(DietGridGeometry, MealNameShortening)
{
    // Each character measures 6, so a width of 42 holds exactly seven, the length of "Media ."
    // with its dot. The dot is the shortest result and is returned even where it does not fit, as
    // with width 3.
    auto w = [](const QString& s) { return 6.0 * s.size(); };
    EXPECT_EQ(AcortaNombreComida(QStringLiteral("Cena"), 60, w), QStringLiteral("Cena"));
    EXPECT_EQ(AcortaNombreComida(QStringLiteral("Media mañana"), 42, w), QStringLiteral("Media ."));
    EXPECT_EQ(AcortaNombreComida(QStringLiteral("Desayuno"), 3, w), QStringLiteral("."));
}

TEST(DietGridGeometry, KeysMoveAndClampTheActiveCell)
{
    const DietGridGeometry g = geo(false, 7, 5); // 7 columns, 5 rows
    const QSize vis(300, 100);                    // 3 columns, 2 rows per page
    struct Case { QPoint from; int key; QPoint to; };
    // Page keys and End move by what is visible: End goes 3 columns on, from 1 to 4, and PageUp
    // goes 2 rows back, from 4 to 2. A key the grid does not know, such as 65, leaves the cell
    // where it was.
    const Case cases[] = {
        {{6, 2}, GridKey::Right, {6, 2}}, // right on the last day does nothing
        {{0, 0}, GridKey::Left, {0, 0}},
        {{1, 1}, GridKey::Down, {1, 2}},
        {{1, 1}, GridKey::End, {4, 1}},
        {{5, 1}, GridKey::End, {6, 1}},   // End stops at the last day
        {{1, 4}, GridKey::PageUp, {1, 2}},
        {{-1, -1}, GridKey::Down, {0, 1}}, // no active cell: from the first
        {{2, 2}, 65, {2, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DestinoTecla(g, c.from, c.key, vis), c.to) << c.key;
    // Column 4 ends at 500 and the view is 300 wide, so the smallest scroll that shows it whole is
    // 300 - 500 = -200. The next case scrolls back to 0 for column 0 and down to 100 - 200 = -100
    // for row 3. A cell already in view leaves the offsets alone.
    EXPECT_EQ(OffsetsParaVer(g, {4, 0}, {0, 0}, vis), QPointF(-200, 0));
    EXPECT_EQ(OffsetsParaVer(g, {0, 3}, {-200, 0}, vis), QPointF(0, -100));
    EXPECT_EQ(OffsetsParaVer(g, {1, 0}, {0, 0}, vis), QPointF(0, 0));
}

TEST(DietGridSelection, ShiftRectangleToggleAndActiveCell)
{
    // Clicks and the active cell are in screen coordinates, while Rectangular answers in model
    // coordinates. Running both orientations shows whether the two get mixed up.
    for (bool vertical : {false, true}) {
        TDieta_Q11 d = dieta(7, 5);
        const DietGridGeometry g = geo(vertical);
        QPoint activa(-1, -1);
        bool sel = false;
        // Shift without an active cell toggles like a plain click.
        DietGridSel::ClickCelda(d, g, {1, 1}, true, activa, sel);
        EXPECT_TRUE(sel);
        EXPECT_EQ(activa, QPoint(1, 1));
        // Shift towards the upper left selects the rectangle; Activa goes to its lower right.
        const auto changed = DietGridSel::ClickCelda(d, g, {3, 2}, true, activa, sel);
        // ClickCelda returns just the cells whose state changed: columns 1 to 3 by rows 1 to 2 are
        // six, and (1, 1) was selected before.
        EXPECT_EQ(changed.size(), 5u) << "six cells, one already selected";
        EXPECT_EQ(seleccionadas(d), 6);
        EXPECT_EQ(activa, QPoint(3, 2));
        QPoint a, b;
        EXPECT_TRUE(DietGridSel::Rectangular(d, a, b));
        const QPoint m1 = g.aModelo({1, 1}), m2 = g.aModelo({3, 2});
        EXPECT_EQ(a, QPoint(std::min(m1.x(), m2.x()), std::min(m1.y(), m2.y())));
        EXPECT_EQ(b, QPoint(std::max(m1.x(), m2.x()), std::max(m1.y(), m2.y())));
        // Shift on the active cell itself toggles it off.
        DietGridSel::ClickCelda(d, g, {3, 2}, true, activa, sel);
        EXPECT_FALSE(sel);
        EXPECT_EQ(activa, QPoint(-1, -1));
        EXPECT_FALSE(DietGridSel::Rectangular(d, a, b)) << "a hole in the box";
        EXPECT_EQ(DietGridSel::Vaciar(d).size(), 5u);
        // An empty selection does not count as a rectangle.
        EXPECT_FALSE(DietGridSel::Rectangular(d, a, b));
    }
}

TEST(DietGridSelection, SelectAllSkipsFreeDaysAndHeadersToggleLines)
{
    TDieta_Q11 d = dieta(3, 2);
    for (tPlato& p : d.Platos[2])
        p.DiaLibre = true;
    // Every cell of the two working days is selected, so the only unselected ones lie on the free
    // day.
    d.Platos[0][0].Selected = d.Platos[0][1].Selected = d.Platos[1][0].Selected = d.Platos[1][1].Selected = true;
    DietGridSel::SeleccionarTodo(d);
    EXPECT_EQ(seleccionadas(d), 0) << "unselected cells only on free days: deselect all";
    DietGridSel::SeleccionarTodo(d);
    // Free days are ignored when choosing between selecting and deselecting, but not when
    // selecting: starting from none, all 3 * 2 cells are taken, including those of the free day.
    EXPECT_EQ(seleccionadas(d), 6);

    TDieta_Q11 e = dieta(5, 4);
    QPoint activa(-1, -1);
    DietGridSel::ClickDia(e, 1, false, activa);
    // A header click marks a whole line, so the coordinate that has no meaning is -1: (day, -1)
    // for a day and (-1, row) for a meal row.
    EXPECT_EQ(activa, QPoint(1, -1));
    DietGridSel::ClickDia(e, 3, true, activa);
    EXPECT_EQ(seleccionadas(e), 12) << "days 1 to 3";
    EXPECT_EQ(activa, QPoint(3, -1));
    DietGridSel::ClickDia(e, 3, false, activa);
    // A plain click on a selected day takes its 4 cells off, 12 - 4 = 8, and leaves no active
    // line.
    EXPECT_EQ(seleccionadas(e), 8);
    EXPECT_EQ(activa, QPoint(-1, -1));
    DietGridSel::Vaciar(e);
    DietGridSel::ClickFilaComida(e, 2, false, activa);
    EXPECT_EQ(activa, QPoint(-1, 2));
    DietGridSel::ClickFilaComida(e, 0, true, activa);
    EXPECT_EQ(seleccionadas(e), 15);
    // After a Shift range the active line is the higher end, not the one clicked: rows 0 to 2
    // leave row 2 active.
    EXPECT_EQ(activa, QPoint(-1, 2));

    TDieta_Q11 f = dieta(1, 5);
    f.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};
    // The result holds the first and last index of the run of equal neighbouring meals around the
    // given row, both inclusive. A meal with no equal neighbour is a run of one.
    EXPECT_EQ(DietGridSel::RachaComidas(f, 2), QPoint(1, 3));
    EXPECT_EQ(DietGridSel::RachaComidas(f, 4), QPoint(4, 4));
}

TEST(DietGridSelection, PlacementRules)
{
    tPlato armadoGrupo;
    armadoGrupo.Selected = true;
    armadoGrupo.Grupo = 7;
    tPlato armadoReceta;
    armadoReceta.Selected = true;
    armadoReceta.Receta = 55;
    // Group membership is passed in as a function, so the placement rules need no bank. This one
    // accepts recipe 55 in group 7 and nothing else.
    const DietGridSel::EnGrupo enGrupo = [](int g, int r) { return g == 7 && r == 55; };

    // The target cell starts with these fields filled, so that whatever placing a group leaves
    // behind would show.
    tPlato p;
    p.Grupo = 3;
    p.Receta = 9;
    p.Gramos = 120;
    p.Bloqueado = 1;
    p.Nota = QStringLiteral("x");
    p.Resaltar = 1;
    p.Alerta = QStringLiteral("a");
    EXPECT_EQ(DietGridSel::CaptionColocar(armadoGrupo), QStringLiteral("Asigna Grupo"));
    // Placing a group starts the cell afresh: recipe, grams, lock, note, highlight and alert all
    // go. Placing a recipe instead locks the cell.
    DietGridSel::Colocar(p, armadoGrupo, enGrupo);
    EXPECT_EQ(p.Grupo, 7);
    EXPECT_EQ(p.Receta, 0);
    EXPECT_EQ(p.Gramos, 0);
    EXPECT_EQ(p.Bloqueado, 0);
    EXPECT_TRUE(p.Nota.isEmpty() && p.Alerta.isEmpty() && p.Resaltar == 0);

    EXPECT_EQ(DietGridSel::CaptionColocar(armadoReceta), QStringLiteral("Asigna Receta"));
    DietGridSel::Colocar(p, armadoReceta, enGrupo);
    EXPECT_EQ(p.Grupo, 7) << "the recipe belongs to the cell's group";
    EXPECT_EQ(p.Receta, 55);
    EXPECT_EQ(p.Bloqueado, 1);
    p.Grupo = 8;
    DietGridSel::Colocar(p, armadoReceta, enGrupo);
    EXPECT_EQ(p.Grupo, 0) << "a recipe outside the group clears the group";

    tPlato nada;
    EXPECT_TRUE(DietGridSel::CaptionColocar(nada).isEmpty());
    EXPECT_TRUE(DietGridSel::MantieneArmado(Qt::ControlModifier));
    EXPECT_FALSE(DietGridSel::MantieneArmado(Qt::NoModifier));
    // The modifiers must be exactly Ctrl; adding Shift drops the armed plate.
    EXPECT_FALSE(DietGridSel::MantieneArmado(Qt::ControlModifier | Qt::ShiftModifier));
}

TEST(DietTypedEntry, AcceptedCharactersTargetsGramsAndNumbers)
{
    for (QChar c : QStringLiteral(" 09AzÑñ\r"))
        EXPECT_TRUE(TypedEntry::Aceptada(c)) << int(c.unicode());
    for (QChar c : QStringLiteral("áé.-+/\t"))
        EXPECT_FALSE(TypedEntry::Aceptada(c)) << int(c.unicode());
    EXPECT_FALSE(TypedEntry::Aceptada(QChar()));

    tArrayCCa cca;
    // With no premise rows the target falls back to 3500.
    EXPECT_EQ(TypedEntry::KcObjetivo(cca), 3500);
    cca.push_back({});
    cca[0].Min = 1800;
    cca[0].Max = 2200;
    EXPECT_EQ(TypedEntry::KcObjetivo(cca), 2000);
    cca[0].Min = 6000;
    cca[0].Max = 8000;
    // The midpoint would be 7000, and the target is capped at 5000.
    EXPECT_EQ(TypedEntry::KcObjetivo(cca), 5000);
    // Midpoints on a half go to the even whole kcal, as every rounding does.
    for (const auto& [min, max, kc] : {std::tuple{2000, 2001, 2000}, std::tuple{2001, 2002, 2002}}) {
        cca[0].Min = min;
        cca[0].Max = max;
        EXPECT_EQ(TypedEntry::KcObjetivo(cca), kc) << min << "-" << max;
    }

    tPlato p;
    p.Grupo = 4;
    TypedEntry::AplicaReceta(p, 12, 0, 100, 151);
    // With no grams proposed and none in the cell, the middle of 100 and 151 is used. That is
    // 125.5, cut down to 125 and not taken to the even 126.
    EXPECT_EQ(p.Gramos, 125);
    EXPECT_EQ(p.Bloqueado, 1);
    TypedEntry::AplicaReceta(p, 13, 80, 100, 151);
    EXPECT_EQ(p.Gramos, 80);
    TypedEntry::AplicaReceta(p, 14, 0, 100, 151);
    EXPECT_EQ(p.Gramos, 80) << "grams kept when the finder proposes none";

    // Comparing with 0.0 also proves there is a value, since an empty optional equals no number.
    // Empty text therefore means zero, while text that is no finite number gives no value and is
    // not clamped.
    EXPECT_EQ(TypedEntry::ValorDeTexto(QString(), 0, 9999), 0.0);
    EXPECT_EQ(TypedEntry::ValorDeTexto(QStringLiteral("0"), 0, 9999), 0.0);
    EXPECT_EQ(TypedEntry::ValorDeTexto(QStringLiteral("250"), 0, 9999), 250.0);
    EXPECT_EQ(TypedEntry::ValorDeTexto(QStringLiteral("12000"), 0, 9999), 9999.0);
    EXPECT_EQ(TypedEntry::ValorDeTexto(QStringLiteral("-5"), 0, 9999), 0.0);
    EXPECT_FALSE(TypedEntry::ValorDeTexto(QStringLiteral("doce"), 0, 9999));
    EXPECT_FALSE(TypedEntry::ValorDeTexto(QStringLiteral("inf"), 0, 9999));
}

TEST(DietNotes, StorageRules)
{
    EXPECT_EQ(DietNotes::Guardar(QStringLiteral("  texto \n"), false), QStringLiteral("texto"));
    EXPECT_EQ(DietNotes::Guardar(QStringLiteral("texto"), true), QStringLiteral("<NotaAlPie>texto"));
    // Trimming comes before the test for emptiness, so blanks alone store nothing even with the
    // footnote flag set.
    EXPECT_EQ(DietNotes::Guardar(QStringLiteral("   "), true), QString()) << "no mark on an empty note";
    const DietNotes::Edicion e = DietNotes::Abrir(QStringLiteral("<notaalpie>Sin sal"));
    EXPECT_TRUE(e.alPie);
    EXPECT_EQ(e.texto, QStringLiteral("Sin sal"));
    EXPECT_FALSE(DietNotes::Abrir(QStringLiteral("Sin sal")).alPie);
}

TEST(DietNotes, AlternativeToggle)
{
    const QString h = QStringLiteral("Recetas Alternativas");
    QString m = DietNotes::AlternarAlternativa(QString(), h, QStringLiteral("Arroz"));
    EXPECT_EQ(m, QStringLiteral("Recetas Alternativas: Arroz;"));
    m = DietNotes::AlternarAlternativa(m, h, QStringLiteral("Pasta"));
    EXPECT_EQ(m, QStringLiteral("Recetas Alternativas: Arroz; Pasta;"));
    EXPECT_EQ(DietNotes::AlternarAlternativa(m, h, QStringLiteral("Pasta")), QStringLiteral("Recetas Alternativas: Arroz;"));
    // Presence and removal follow the same rule: letter case does not matter.
    EXPECT_EQ(DietNotes::AlternarAlternativa(QStringLiteral("Recetas Alternativas: ARROZ;"), h, QStringLiteral("Arroz")),
              QString()) << "removing the only alternative empties the note";
    // Adding and then removing must give back the user's own text, so whatever was put between the
    // note and the heading has to go as well.
    const QString twice = DietNotes::AlternarAlternativa(DietNotes::AlternarAlternativa(QStringLiteral("Nota"), h, QStringLiteral("Sopa")), h,
                                                         QStringLiteral("Sopa"));
    EXPECT_EQ(twice, QStringLiteral("Nota"));
}

TEST(DietNotes, AlternativesRankedByMacronutrientDistance)
{
    DietGridBank bank;
    // Every recipe made here is linked to group 5, including recipe 7, which is linked to group 6
    // further down as well.
    auto rec = [&](int id, const char* name, int ing, double p, double g, double l, double sat = 0) {
        DietGridRecipe r;
        r.Nombre = QString::fromUtf8(name);
        r.IdIngrediente = ing;
        r.Protidos = p;
        r.Glucidos = g;
        r.Lipidos = l;
        r.GrasasSatur = sat;
        bank.addRecipe(id, r);
        bank.addLink(5, id);
    };
    rec(1, "Lentejas", 100, 9, 20, 1);
    rec(2, "Garbanzos", 101, 9, 21, 3);   // error 3
    rec(3, "Alubias", 102, 8, 20, 1, 1);  // error 2
    rec(4, "Lentejas con arroz", 100, 9, 20, 1); // same main ingredient
    rec(5, "Excluida", 103, 9, 20, 1);
    rec(6, "Lejana", 104, 30, 60, 20);
    bank.addLink(5, 77); // not in the bank
    rec(7, "Otro grupo", 105, 9, 20, 1);
    bank.addLink(6, 7);
    // The error adds the absolute differences from recipe 1, saturated fat included: Alubias has 1
    // in protein and 1 in saturated fat, so 2. The predicate drops recipe 5, and link 77 is
    // skipped because it has no recipe.
    const auto list = DietNotes::Alternativas(bank, 1, 5, [](int id) { return id == 5; });
    QStringList names;
    for (const auto& a : list)
        names << a.nombre;
    EXPECT_EQ(names, QStringList({"Otro grupo", "Alubias", "Garbanzos", "Lejana"}))
        << "recipe 7 is linked to group 5 too; the cell's own recipe and its main ingredient left out";
    EXPECT_DOUBLE_EQ(list[1].error, 2);
    EXPECT_TRUE(DietNotes::Alternativas(bank, 999, 5, {}).isEmpty()) << "a recipe missing from the bank";
    EXPECT_TRUE(DietNotes::Alternativas(bank, 0, 5, {}).isEmpty());
}

TEST(DietGridColours, ScoreRamp)
{
    EXPECT_EQ(Error2Color(10), Colors::clBlack);
    EXPECT_EQ(Error2Color(50), Colors::clRed);
    EXPECT_EQ(Error2Color(75), TColor(0x0080FF));
    EXPECT_EQ(Error2Color(100), Colors::clGreen);
    // Half black and half red at 37.5 fits a blend running from 25 to 50, which is why 10 is still
    // plain black.
    EXPECT_EQ(Error2Color(37.5), TColor(MixColor(int(Colors::clBlack), 50, int(Colors::clRed))));
}

} // namespace
