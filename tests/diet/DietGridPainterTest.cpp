// One painted cell of each state on the recording canvas with the fixed
// metrics (12-pixel font: characters 6 wide, lines 12 high, so a cell is
// 113 x 65 and icons are 17 pixels), and the zones of the bars and corner.
#include "diet/DietGridPainter.h"

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <gtest/gtest.h>

namespace {

using Kind = CanvasRecord::Kind;

// A grid of 3 days by 4 meals on which tests paint single cells. The context points at the
// fixture's own diet and bank, so a test changes a plate or an option and paints again with no
// further setup. The zone list outlives each paint, and a test that must start from none empties
// it itself.
struct CellFixture : ::testing::Test
{
    TDieta_Q11 dieta;
    DietGridBank bank;
    DietGridPaintContext ctx;
    tFocos focos;

    CellFixture()
    {
        // Meals 1 and 2 are equal and adjacent, so they form the one run of more than one meal
        // that the meals bar test relies on.
        dieta.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};
        dieta.Platos.assign(3, std::vector<tPlato>(4));
        DietGridRecipe r;
        r.Nombre = QStringLiteral("Lentejas");
        r.Protidos = 9;
        r.Glucidos = 20;
        r.Lipidos = 1;
        r.kcalorias = 130;
        r.Color = 0x00A0FF;
        bank.addRecipe(10, r);
        // The same record is added again with only the name changed, so recipes 11 and 12 keep the
        // nutrients and colour of recipe 10.
        r.Nombre = QStringLiteral("Garbanzos estofados con espinacas y huevo duro de corral");
        bank.addRecipe(11, r);
        r.Nombre = QStringLiteral("> Correr suave");
        bank.addRecipe(12, r);
        bank.addGroup(5, QStringLiteral("Legumbres"));
        bank.addGroup(GrupoEjercicioFisico, QStringLiteral("> Ejercicio"));
        ctx.dieta = &dieta;
        ctx.bank = &bank;
        ctx.geo.nDias = 3;
        ctx.geo.nComidas = 4;
        ctx.geo.celdaAncho = 113;
        ctx.geo.celdaAlto = 65;
        ctx.font.setPixelSize(12);
    }
    // The defaults match those of pinta(), so a change made through plato() is seen by the next
    // pinta() without naming the cell.
    tPlato& plato(int d = 1, int c = 2) { return dieta.Platos[size_t(d)][size_t(c)]; }

    RecordingCanvas pinta(int d = 1, int c = 2)
    {
        // A new canvas for each call, so the records belong to one paint only. It has the size of
        // the whole grid, not of one cell, and recorded positions are therefore those of the
        // bitmap.
        RecordingCanvas canvas(ctx.geo.bitmapSize());
        DietGridPaint::PintarCelda(canvas, ctx, d, c, focos);
        return canvas;
    }
    static QStringList texts(const RecordingCanvas& c) { return c.texts(); }
    // The icon images drawn, with whether each one is the faded form.
    static QList<std::pair<QString, bool>> icons(const RecordingCanvas& c)
    {
        static const QStringList names = {"Dieta_Nota", "Dieta_NotaPie", "Dieta_NotaReceta", "Dieta_Candado",
                                          "Dieta_Alerta", "Dieta_AlertaTresmo"};
        // A recorded image carries no name, so it is compared with each known icon rendered at the
        // same size, in normal and faded form. The side comes from the drawn rectangle because
        // another size would never compare equal.
        auto identify = [](const CanvasRecord& r) -> std::pair<QString, bool> {
            const int L = int(r.rect.width());
            for (const QString& n : names)
                for (bool disabled : {false, true})
                    if (r.image == DlgVectorRenders()->Icon(n, L, L, disabled))
                        return {n, disabled};
            // An image that matches no known icon gives an empty name, so it still takes a place
            // in the list and makes the comparison fail instead of going unnoticed.
            return {};
        };
        QList<std::pair<QString, bool>> out;
        for (const CanvasRecord& r : c.recordsOf(Kind::Image))
            out.append(identify(r));
        return out;
    }
};

TEST_F(CellFixture, FreeDayShowsOnlyItsPlateNoteIconAndLibre)
{
    // The recipe and the alert are set as well, to show that the free day wins over both: no
    // recipe text, no alert icon and no alert zone. The note icon is faded because the plate has
    // no note.
    plato().DiaLibre = true;
    plato().Receta = 10;
    plato().Alerta = QStringLiteral("alerta");
    const RecordingCanvas c = pinta();
    EXPECT_EQ(texts(c), QStringList({"Libre"}));
    EXPECT_EQ(icons(c), (QList<std::pair<QString, bool>>{{"Dieta_Nota", true}}));
    const QColor fondo = c.recordsOf(Kind::FillPath).at(0).colour;
    EXPECT_EQ(fondo, ColorToQColor(ColorWithHueOf(HlsToColor(0, 225, 64), Colors::clRed)));
    EXPECT_EQ(focos.Count(), 0) << "no alert zone on a free day";
}

TEST_F(CellFixture, NoteIconsAndTheirZones)
{
    // The leading mark chooses the footnote icon and is left out of the zone's text. Alerta stays
    // empty on purpose: its icon is still drawn, but faded and without a zone, so four icons give
    // only two zones.
    plato().Nota = QStringLiteral("<NotaAlPie>Sin sal");
    plato().Receta = 10;
    plato().Gramos = 150;
    plato().Bloqueado = 1;
    plato().AlertaTresmo = QStringLiteral("interacción");
    RecordingCanvas c = pinta();
    const auto ic = icons(c);
    ASSERT_EQ(ic.size(), 4);
    EXPECT_EQ(ic[0], std::make_pair(QStringLiteral("Dieta_NotaPie"), false));
    EXPECT_EQ(ic[1], std::make_pair(QStringLiteral("Dieta_Candado"), false));
    EXPECT_EQ(ic[2], std::make_pair(QStringLiteral("Dieta_Alerta"), true));
    EXPECT_EQ(ic[3], std::make_pair(QStringLiteral("Dieta_AlertaTresmo"), false));
    // Cell (day 1, meal 2) starts at (113, 130); icon column x = 113 + 107 - 7 - 17, y = 130 + 7 + k * 12.
    EXPECT_EQ(c.recordsOf(Kind::Image).at(3).rect, QRectF(196, 137 + 36, 17, 17));
    ASSERT_EQ(focos.Count(), 2);
    EXPECT_EQ(focos.Zonas[0].Id, 20301);
    EXPECT_EQ(focos.Zonas[0].Tx, QStringLiteral("Sin sal"));
    // The icon is at 196, 137 and 17 wide. Its 10 % is 1.7 and its 90 % is 15.3, so the zone runs
    // from 197.7 to 211.3 across, rounded to 198 and 211, which leaves 13 pixels.
    EXPECT_EQ(focos.Zonas[0].r, QRect(198, 139, 13, 13)) << "the inner 10 % .. 90 % of the icon";
    EXPECT_EQ(focos.Zonas[1].Id, 20304);
    // Repainting does not multiply the zones.
    pinta();
    // The list was not emptied before this second paint, so the cell has to replace its earlier
    // zones and not append to them.
    EXPECT_EQ(focos.Count(), 2);
    // The first text is the group line, so it is skipped. The rest is one sentence broken over
    // lines, and joining them with spaces keeps the check independent of where the breaks fall.
    EXPECT_EQ(texts(c).mid(1).join(u' '), QStringLiteral("150 g. de Lentejas"));

    plato().Nota = QStringLiteral("Recetas alternativas: Arroz;");
    EXPECT_EQ(icons(pinta()).at(0), std::make_pair(QStringLiteral("Dieta_NotaReceta"), false));
    plato().Nota.clear();
    // Zone 20301 is still listed from the earlier paints. Emptying the list first makes the search
    // below answer for this paint alone.
    focos.Empty();
    EXPECT_EQ(icons(pinta()).at(0), std::make_pair(QStringLiteral("Dieta_Nota"), true));
    EXPECT_EQ(focos.BuscarPorId(20301), -1) << "an empty note has no zone";
    ctx.registrarZonas = false;
    // The note is filled in again so that a zone would be due; only the flag set above holds it
    // back.
    plato().Nota = QStringLiteral("x");
    focos.Empty();
    pinta();
    EXPECT_EQ(focos.Count(), 0) << "no zones while the generator runs";
}

TEST_F(CellFixture, NamesGroupsExercisesAndMissingRecipes)
{
    plato().Grupo = 5;
    plato().Receta = 11;
    plato().Gramos = 200;
    QStringList t = texts(pinta());
    ASSERT_GE(t.size(), 3);
    EXPECT_EQ(t.first(), QStringLiteral("Legumbres"));
    EXPECT_EQ(t.mid(1), QStringList({"200 g. de", "Garbanzos..."})) << "the last line that fits ends in ...";
    // Split at syllable marks with "-" when a word does not fit the line.
    RecordingCanvas p(QSize(200, 100));
    // ParrafoGuiones is called here directly, without PintarCelda, so the test has to give the
    // canvas its font.
    p.setFont(ctx.font);
    // The 72 pixels hold 12 characters of 6. "1 g. de Es-" takes 11, or 66 pixels, while one more
    // syllable, "1 g. de Espi-", would take 13, or 78, so the word breaks after "Es".
    EXPECT_EQ(ParrafoGuiones(p, TRect{0, 0, 72, 40}, QStringLiteral("1 g. de Espinacas"), Qt::black), 22);
    EXPECT_EQ(p.texts(), QStringList({"1 g. de Es-", "pinacas"}));

    // For an exercise the "> " before both names is dropped and no amount is written, although
    // Gramos still holds 200 from above.
    plato().Grupo = GrupoEjercicioFisico;
    plato().Receta = 12;
    t = texts(pinta());
    EXPECT_EQ(t, QStringList({"Ejercicio", "Correr suave"}));

    // Neither id is in the bank. The text then shows the id itself and the amount is kept, unlike
    // the default plate below, which reads as having no group and no recipe.
    plato().Grupo = 99;
    plato().Receta = 77;
    plato().Gramos = 100;
    t = texts(pinta());
    EXPECT_EQ(t.first(), QStringLiteral("<grupo.99>"));
    EXPECT_EQ(t.mid(1).join(u' '), QStringLiteral("100 g. de <receta.77>"));

    plato() = tPlato();
    EXPECT_EQ(texts(pinta()), QStringList({"<sin grupo>", "<sin receta>"}));
    ctx.opciones.ModoAbreviado = true;
    EXPECT_EQ(texts(pinta()), QStringList({"<sin grupo>"})) << "abbreviated: the group text stays as the line";
}

TEST_F(CellFixture, NutrientViewHighlightAndPremisesWarning)
{
    ctx.opciones.SoloNutrientes = true;
    EXPECT_TRUE(texts(pinta()).isEmpty()) << "a cell without recipe shows only its plate and icons";
    plato().Receta = 10;
    // The bank's figures are for 100 g, so a portion of 200 g doubles them in the texts: 9, 20, 1
    // and 130 become 18, 40, 2 and 260.
    plato().Gramos = 200;
    const RecordingCanvas c = pinta();
    // Grams of each nutrient in the portion; texts cut to the room beside the bars.
    const QStringList t = texts(c);
    ASSERT_EQ(t.size(), 4);
    EXPECT_TRUE(t[0].startsWith(QStringLiteral(" 18 g. Pr"))) << t[0].toStdString();
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 40 g. "))) << t[1].toStdString();
    EXPECT_TRUE(t[2].startsWith(QStringLiteral(" 2 g. L"))) << t[2].toStdString();
    EXPECT_TRUE(t[3].startsWith(QStringLiteral(" 260 k"))) << t[3].toStdString();
    const auto bars = c.recordsOf(Kind::FillRect);
    ASSERT_EQ(bars.size(), 4u);
    // The room for a bar is the plate's 107 pixels less two margins of 7 and the 17 of the icon
    // column, which is 76. Bars use the figures for 100 g, not those of the portion: proteins give
    // 9 * 76 / 100 = 6.84, so 7 pixels, and energy 130 * 76 / 1000 = 9.88, so 10.
    const int B = 107 - 14 - 17;
    EXPECT_EQ(bars[0].rect.width(), std::round(9.0 * B / 100));
    EXPECT_EQ(bars[3].rect.width(), std::round(130.0 * B / 1000));
    EXPECT_EQ(bars[0].colour.alpha(), 100);

    ctx.opciones.SoloNutrientes = false;
    plato().Resaltar = 1;
    const RecordingCanvas h = pinta();
    EXPECT_EQ(h.recordsOf(Kind::StrokePolyline).size(), 3u);
    EXPECT_EQ(h.recordsOf(Kind::StrokePolyline).at(0).colour, QColor(0, 0, 0, 90));

    ctx.opciones.EsModoDeportivo = true;
    // Desvio is given ready made, (27.5 - 30) / 30 being -8.333 %. In the text a whole number has
    // no decimals and others have two, hence 30, 27.50 and -8.33. Only this entry is filled, and
    // only it is listed.
    plato().PremisasPlato[1].Objetivo = 30;
    plato().PremisasPlato[1].Obtenido = 27.5;
    plato().PremisasPlato[1].Desvio = -8.333;
    focos.Empty();
    const RecordingCanvas w = pinta();
    EXPECT_EQ(w.count(Kind::FillPolygon), 1);
    const int z = focos.BuscarPorId(GridZone::AvisoPremisas);
    ASSERT_GE(z, 0);
    EXPECT_EQ(focos.Zonas[z].Tx, QStringLiteral("Premisas Ingesta\r\nPrótidos: Objetivo = 30 g. / Real = 27.50 g. / "
                                                "Error = -8.33%"));
}

TEST_F(CellFixture, BarsAndCornerRegisterTheirZones)
{
    ctx.nombreComida = [this](int k) { return k == 0 ? QStringLiteral("Desayuno") : k < 3 ? QStringLiteral("Comida") : QStringLiteral("Cena"); };
    // This canvas serves to measure texts, so one pixel is enough, but the font must be set before
    // the widths are asked for.
    RecordingCanvas medida(QSize(1, 1));
    medida.setFont(ctx.font);
    // "Desayuno" is 8 characters, or 48 pixels, so the minimum of 100 applies. As a double, 100 *
    // 1.1 lies slightly above 110, and rounding up therefore gives 111.
    const int b = DietGridPaint::AnchoBarraComidasHorizontal(medida, ctx, false);
    EXPECT_EQ(b, 111) << "at least 100, times 1.1, rounded up";
    EXPECT_EQ(DietGridPaint::AnchoBarraComidasHorizontal(medida, ctx, true), 3 * 18 + 3);
    RecordingCanvas barra(QSize(b, 4 * 65));
    DietGridPaint::PintaBarraComidas(barra, ctx, b, focos, -1);
    QList<int> ids;
    for (const tZona& z : focos.Zonas)
        ids << z.Id;
    // A run takes the index of its last meal: meals 1 and 2 share the pair 1002 and 2. Each pair
    // is the index plus 1000, then the index alone.
    EXPECT_EQ(ids, QList<int>({1000, 0, 1002, 2, 1003, 3})) << "one pair per run of equal meals";
    EXPECT_EQ(barra.texts(), QStringList({"Desayuno", "Comida", "Cena"}));

    ctx.geo.celdaAncho = 200;
    RecordingCanvas dias(DietGridPaint::TamanoBarraDias(medida, ctx, false));
    EXPECT_EQ(dias.size(), QSize(600, 12 + 15 + 2));
    ctx.aciertoDia = [](int n) { return n == 2 ? 40.0 : 100.0; };
    // The 0 picks the hovered zone by its place in the list, since no day zone has the id 0 and
    // yet one outline is expected below.
    DietGridPaint::PintaBarraDias(dias, ctx, false, focos, 0);
    ids.clear();
    for (const tZona& z : focos.Zonas)
        ids << z.Id;
    // The list was not emptied after the meals bar, so painting a bar replaces what it held. Day
    // ids start at 1 and share values such as 2 and 1002 with the meal ids, so one list could not
    // tell the two bars apart.
    EXPECT_EQ(ids, QList<int>({1, 1001, 2, 1002, 3, 1003}));
    EXPECT_TRUE(dias.texts().contains(QStringLiteral("40%")));
    EXPECT_TRUE(dias.texts().contains(QStringLiteral("Día 1"))) << "no start date: no weekday";
    EXPECT_EQ(dias.recordsOf(Kind::StrokePolyline).size(), 1u) << "the hovered zone is outlined";

    RecordingCanvas esquina(QSize(110, 29));
    DietGridPaint::PintaEsquina(esquina, ctx, false, false, focos, -1);
    EXPECT_EQ(focos.Count(), 2);
    ctx.geo.vertical = true;
    DietGridPaint::PintaEsquina(esquina, ctx, false, false, focos, -1);
    EXPECT_EQ(focos.Count(), 1) << "the top-right arrow only in the horizontal layout";
}

TEST_F(CellFixture, EmptyDietPaintsNothing)
{
    dieta.Platos.clear();
    // The meal count stays at 4, so with no days the painter must not reach into the empty Platos
    // just because there are meals.
    ctx.geo.nDias = 0;
    RecordingCanvas c(QSize(10, 10));
    DietGridPaint::PintarCeldas(c, ctx, focos);
    EXPECT_EQ(c.records().size(), 0u);
    EXPECT_EQ(focos.Count(), 0);
}

// The cell pictures' painter against the plain one, with the real fonts on
// images: a first paint of a view that cuts cells (cells painted straight,
// repeated ones copied from the first), repaints after selecting, locking
// and changing cells and after undoing that (copied from a cell that still
// shows the same), a scroll, the abbreviated cells and the whole bitmap.
// Repetition marks reach above their cells and must stay clipped to them.
struct CellCacheFixture : ::testing::Test
{
    TDieta_Q11 dieta;
    DietGridBank bank;
    DietGridPaintContext ctx;
    // Shared by the cache and the plain painter's canvas, so both measure texts alike and can be
    // compared pixel by pixel. It must be declared before the cache, which is built from it.
    std::shared_ptr<const FontMetricsSource> metrics = std::make_shared<QtFontMetrics>();
    DietGridCellCache cache{metrics};
    tFocos focos;

    CellCacheFixture()
    {
        CargaIconosVectoriales();
        const char* names[] = {"Garbanzos estofados con espinacas", "Arroz blanco", "Pechuga de pavo con judías verdes",
                               "Yogur natural"};
        for (int i = 0; i < 4; ++i) {
            DietGridRecipe r;
            r.Nombre = QString::fromUtf8(names[i]);
            r.Color = 0x00A0FF + i * 0x203000;
            bank.addRecipe(100 + i, r);
            bank.addGroup(10 + i, QStringLiteral("Grupo de platos %1").arg(i));
        }
        for (int c = 0; c < 6; ++c)
            dieta.Comidas.push_back(tComidaQ11(c / 2));
        dieta.Platos.assign(8, std::vector<tPlato>(6));
        for (int d = 0; d < 8; ++d)
            for (int c = 0; c < 6; ++c) {
                tPlato& p = dieta.Platos[size_t(d)][size_t(c)];
                // Contents depend only on d + c, so cells on one diagonal show the same and give
                // the cache repeats to copy. Cells (0, 1) and (1, 0) both have group 11, recipe
                // 101, 110 g and a lock. The periods 4, 3, 2 and 5 keep different diagonals
                // different, as d + c never passes 12.
                p.Grupo = 10 + (d + c) % 4;
                p.Receta = 100 + (d + c) % 4;
                p.Gramos = 100 + 10 * ((d + c) % 3);
                p.Bloqueado = (d + c) % 2;
                p.Nota = (d + c) % 5 == 0 ? QStringLiteral("Sin sal") : QString();
                p.Selected = d == 2;
            }
        // From here single plates get the states the pattern lacks: footnote, alert, highlight, no
        // recipe, an untouched plate, a premise and a whole free day. They all lie within the view
        // of the first paint.
        dieta.Platos[1][1].Nota = QStringLiteral("<NotaAlPie>Tomar templado");
        dieta.Platos[1][2].Alerta = QStringLiteral("Gluten");
        dieta.Platos[2][3].Resaltar = 1;
        dieta.Platos[3][0].Receta = 0;
        dieta.Platos[3][1] = tPlato{};
        dieta.Platos[4][2].PremisasPlato[0].Objetivo = 300;
        for (tPlato& p : dieta.Platos[5]) {
            p = tPlato{};
            p.DiaLibre = true;
        }
        ctx.dieta = &dieta;
        ctx.bank = &bank;
        ctx.geo.nDias = 8;
        ctx.geo.nComidas = 6;
        ctx.font.setPointSize(10);
        ctx.opciones.MostrarRepeticiones = true;
        ctx.opciones.EsModoDeportivo = true;
        ctx.recetaRepetida = [](int receta) { return receta == 101 ? QStringLiteral("2") : QString(); };
        tamano();
    }
    // The cell size follows from the font and the abbreviated option, so this has to be called
    // again after either changes, and a bitmap made earlier no longer has the right size.
    void tamano()
    {
        const QSize cell = TamanoCelda(int(metrics->width(ctx.font, QStringLiteral("M"))),
                                       int(metrics->height(ctx.font)), ctx.opciones.ModoAbreviado);
        ctx.geo.celdaAncho = cell.width();
        ctx.geo.celdaAlto = cell.height();
    }
    QImage plain()
    {
        QImage image(ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
        // The background colour here differs from the magenta under the cached painter, so a pixel
        // that painter leaves out shows up as a difference.
        image.fill(Palette().ColorFondo);
        ImageCanvas canvas(image, metrics);
        // Zones of the reference go to a list of its own, so checking does not disturb the
        // fixture's.
        tFocos z;
        DietGridPaint::PintarCeldas(canvas, ctx, z);
        return canvas.takeImage();
    }
    // Every cell that meets the view shows what the plain painter paints.
    void expectCellsInView(const QImage& bitmap, const QRect& view, const char* step)
    {
        const QImage reference = plain();
        ASSERT_EQ(bitmap.size(), reference.size()) << step;
        int seen = 0;
        for (int d = 0; d < ctx.geo.nDias; ++d)
            for (int c = 0; c < ctx.geo.nComidas; ++c) {
                const QRect box(ctx.geo.origenCelda(d, c), QSize(ctx.geo.celdaAncho, ctx.geo.celdaAlto));
                // A null view stands for the whole grid. A cell that the view only cuts is still
                // compared in full, so the cache has to paint it whole and not just the visible
                // part.
                if (!view.isNull() && !view.intersects(box))
                    continue;
                ++seen;
                EXPECT_EQ(bitmap.copy(box), reference.copy(box)) << step << ": cell " << d << ", " << c;
            }
        // Guards against a view that meets hardly any cell, with which the loop would pass without
        // comparing anything.
        EXPECT_GT(seen, 1) << step;
    }
};

// A cell's background and plate copied from the plate rows keep the pixels of
// filling the cell and painting the plate with the canvas: cells of the
// sizes the fonts give and odd ones, at places across the bitmap, in pale
// and dark colours, with the radius the grid uses and others. Plates the
// rows cannot give are left to the canvas.
TEST(DietGridPlates, KeepThePixelsOfPaintingTheBackgroundThenThePlate)
{
    const QSize cells[] = {{127, 117}, {113, 65}, {40, 30}, {9, 11}, {201, 61}, {91, 150}, {148, 137}, {105, 97}};
    const QPoint places[] = {{0, 0}, {13, 7}, {387, 301}, {254, 1}};
    const QColor colours[] = {QColor(255, 230, 206), QColor(30, 60, 140), QColor(200, 255, 200), Qt::black};
    const QColor fondo(250, 248, 240);
    // One object serves all sizes, radii and colours, so rows it keeps for one combination must
    // not turn up in another.
    DietGridPlates plates;
    for (const QSize& size : cells)
        for (int radius : {3, 1, 5})
            for (const QPoint& at : places)
                for (const QColor& colour : colours) {
                    const QRect cell(at, size);
                    // The two points are opposite corners, so the plate is 8 pixels smaller than
                    // the cell each way: 119 x 109 in a cell of 127 x 117, and only 1 x 3 in the
                    // one of 9 x 11.
                    const QRectF plate(QPointF(1, 1), QPointF(size.width() - 7, size.height() - 7));
                    QImage expected(600, 500, QImage::Format_ARGB32_Premultiplied);
                    expected.fill(Qt::magenta);
                    {
                        // The block ends the canvas before the image is compared. The clip holds
                        // clear() to the cell, so the rest stays magenta, and comparing whole
                        // images also catches pixels written outside it.
                        ImageCanvas canvas(expected);
                        canvas.translate(at);
                        canvas.clipRect(QRectF(QPointF(0, 0), size));
                        canvas.clear(fondo);
                        canvas.fillRoundedRect(plate, radius, colour);
                    }
                    QImage copied(600, 500, QImage::Format_ARGB32_Premultiplied);
                    copied.fill(Qt::magenta);
                    if (!plates.pinta(copied, cell, plate, radius, colour, fondo)) {
                        // A refusal is accepted only where the plate is too narrow for its two
                        // corners. With radius 3 the limit is 8, so of these cells only the 9 x 11
                        // one, with a plate 1 wide, may be refused.
                        EXPECT_LT(plate.width(), 2 * radius + 2) << size.width() << "x" << size.height();
                        continue;
                    }
                    EXPECT_EQ(copied, expected) << size.width() << "x" << size.height() << " at " << at.x() << ","
                                                << at.y() << " radius " << radius << " " << colour.name().toStdString();
                }
    QImage bitmap(300, 300, QImage::Format_ARGB32_Premultiplied);
    // Each of the four calls breaks one condition: a plate at half a pixel, a fractional radius, a
    // translucent colour, and a cell reaching 350 in a bitmap of 300.
    EXPECT_FALSE(plates.pinta(bitmap, QRect(0, 0, 100, 80), QRectF(1.5, 1, 90, 70), 3, Qt::white, fondo));
    EXPECT_FALSE(plates.pinta(bitmap, QRect(0, 0, 100, 80), QRectF(1, 1, 90, 70), 2.5, Qt::white, fondo));
    EXPECT_FALSE(plates.pinta(bitmap, QRect(0, 0, 100, 80), QRectF(1, 1, 90, 70), 3, QColor(0, 0, 0, 128), fondo));
    EXPECT_FALSE(plates.pinta(bitmap, QRect(250, 250, 100, 80), QRectF(1, 1, 90, 70), 3, Qt::white, fondo));
}

TEST_F(CellCacheFixture, PaintsWhatThePlainPainterPaints)
{
    QImage bitmap(ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::magenta); // whatever a cell does not paint stays magenta
    // Starting half a cell across and a third of a cell down, the view cuts the cells on all four
    // sides. It meets days 0 to 5 and meals 0 to 4.
    const QRect view(ctx.geo.celdaAncho / 2, ctx.geo.celdaAlto / 3, 5 * ctx.geo.celdaAncho, 4 * ctx.geo.celdaAlto);
    cache.PintarCeldas(bitmap, ctx, focos, view);
    expectCellsInView(bitmap, view, "first paint");
    EXPECT_EQ(cache.size(), 0) << "cells shown twice are copied within the bitmap, keeping no picture";

    dieta.Platos[2][1].Selected = false;
    dieta.Platos[3][2].Selected = true;
    dieta.Platos[1][3].Bloqueado = 1 - dieta.Platos[1][3].Bloqueado;
    dieta.Platos[4][4].Gramos += 5;
    focos.Empty();
    cache.PintarCeldas(bitmap, ctx, focos, view);
    expectCellsInView(bitmap, view, "after changes");

    // The selection and lock changes are undone, but the 5 g added to cell (4, 4) stay, so this
    // paint mixes restored cells with one that keeps its new look.
    dieta.Platos[2][1].Selected = true;
    dieta.Platos[3][2].Selected = false;
    dieta.Platos[1][3].Bloqueado = 1 - dieta.Platos[1][3].Bloqueado;
    focos.Empty();
    cache.PintarCeldas(bitmap, ctx, focos, view);
    expectCellsInView(bitmap, view, "changes undone");

    // The shift brings in days 6 and 7 and meal 5, which the earlier views never met, along with
    // cells already painted. The odd 7 and 5 pixels keep the edges off the cell borders.
    const QRect scrolled = view.translated(2 * ctx.geo.celdaAncho + 7, ctx.geo.celdaAlto + 5);
    cache.PintarVisibles(bitmap, ctx, scrolled);
    expectCellsInView(bitmap, scrolled, "scrolled");

    focos.Empty();
    cache.PintarCeldas(bitmap, ctx, focos);
    expectCellsInView(bitmap, QRect(), "whole bitmap");

    ctx.opciones.ModoAbreviado = true;
    // The new cell size must be in place before the bitmap is made from it. The cache is the same
    // object as before, so nothing it kept for the larger cells may be used here.
    tamano();
    bitmap = QImage(ctx.geo.bitmapSize(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::magenta);
    focos.Empty();
    cache.PintarCeldas(bitmap, ctx, focos, view);
    expectCellsInView(bitmap, view, "abbreviated");
}

} // namespace
