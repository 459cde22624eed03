// The diet grid on screen (offscreen) over the demo bank's weekly diet: both
// orientations, pointer selection and placement with their undo steps and
// calls into the window, wheel zoom, typed entry, and the note editor with
// its alternatives. Leaves screenshots of each state.
#include "diet/ui/UnitDlgEditNota.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/ColourScheme.h"
#include "diet/DemoData.h"
#include "diet/DietFile.h"
#include "diet/UnitVelmora_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/DemoBank.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>

namespace {

QString& demoRoot()
{
    static QTemporaryDir dir;
    static bool seeded = false;
    if (!seeded) {
        DemoData::seedDemoRoot(dir.path(), DemoBankSource());
        seeded = true;
    }
    static QString path = dir.path();
    return path;
}

class FrameGridDieta : public ProgramFixture
{
protected:
    void SetUp() override
    {
        const QString rootPath = demoRoot();
        ProgramFixture::SetUp();
        vm = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11"), rootPath);
        DietFileContext ctx(*vm, rootPath);
        ctx.connectBank(QDir(rootPath).filePath(QStringLiteral("Bancos/") + DemoData::BankName));
        DietDocument doc;
        CargarGuardarDietaABS(doc, ctx, DemoData::DietPath, cgCargar);
        ASSERT_EQ(vm->Dieta.GetNumDias(), 7);

        calls.DownUndo = [this](const QString& s) { undos << s; };
        calls.CalculaYRepinta = [this](int, bool, bool, bool, bool) { ++recalculos; };
        calls.MenuCeldas = [this] { ++menus; };
        calls.SoltarGenerador = [this] { generador = false; };
        calls.GeneradorActivo = [this] { return generador; };
        calls.AjustaValor = [this](double, double, double& v, const QString&, const QString&, QChar key) {
            teclas << key;
            if (!respuestaGramos)
                return false;
            v = *respuestaGramos;
            return true;
        };
        calls.ElegirGrupo = [this](const QString& filtro, const QPoint&) -> std::optional<int> {
            filtros << filtro;
            return std::nullopt;
        };
        calls.ElegirReceta = [this](const DietGridRecipeRequest& r) -> std::optional<DietGridRecipeChoice> {
            peticiones.push_back(r);
            return std::nullopt;
        };
        grid = std::make_unique<TFrameGridDietaABS>();
        grid->SetLlamadas(calls);
        grid->SetModulo(vm.get());
        grid->SetArmado(&armado);
        grid->resize(1200, 640);
        grid->Celdas_Reiniciar(false);
        grid->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        grid.reset();
        vm.reset();
        ProgramFixture::TearDown();
    }

    QPoint centro(int col, int row) const
    {
        return QPoint(col * grid->CeldaAncho() + grid->CeldaAncho() / 2 + int(grid->OffsetHorz()),
                      row * grid->CeldaAlto() + grid->CeldaAlto() / 2 + int(grid->OffsetVert()));
    }
    void pulsa(QWidget* w, const QPoint& at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, m);
        QApplication::sendEvent(w, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, m);
        QApplication::sendEvent(w, &release);
    }
    int seleccionadas() const
    {
        int n = 0;
        for (const auto& d : vm->Dieta.Platos)
            for (const tPlato& p : d)
                n += p.Selected;
        return n;
    }

    std::unique_ptr<TVM_Q11> vm;
    std::unique_ptr<TFrameGridDietaABS> grid;
    DietGridWindowCalls calls;
    tPlato armado;
    QStringList undos;
    int recalculos = 0;
    int menus = 0;
    bool generador = false;
    QList<QChar> teclas;
    QStringList filtros;
    std::vector<DietGridRecipeRequest> peticiones;
    std::optional<double> respuestaGramos;
};

TEST_F(FrameGridDieta, BothOrientationsPaintTheDemoDiet)
{
    const int n = vm->Dieta.GetNumPlatos();
    EXPECT_EQ(grid->nDias(), 7);
    EXPECT_EQ(grid->ImagenCeldas().size(), QSize(grid->CeldaAncho() * 7, grid->CeldaAlto() * n));
    EXPECT_EQ(grid->FocosDias().Count(), 14) << "plus and minus of every day";
    // A cell plate takes the colour of its recipe's family: not the background.
    const QPoint c = centro(0, 0) + QPoint(-grid->CeldaAncho() / 4, 0);
    EXPECT_NE(grid->ImagenCeldas().pixelColor(c), Palette().ColorFondo);
    pulsa(grid->ImaCeldas(), centro(1, 1));
    pulsa(grid->ImaCeldas(), centro(3, 2), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(seleccionadas(), 6);
    SaveScreenshot(grid.get(), QStringLiteral("FrameGridDieta-horizontal-selection"));

    grid->SetModoVertical(true);
    QApplication::processEvents();
    EXPECT_EQ(grid->ImagenCeldas().size(), QSize(grid->CeldaAncho() * n, grid->CeldaAlto() * 7));
    EXPECT_EQ(seleccionadas(), 0) << "turning the grid clears the selection";
    pulsa(grid->ImaCeldas(), centro(1, 2));
    EXPECT_EQ(grid->Activa_Plato(), 2);
    EXPECT_EQ(grid->Activa_Comida(), 1);
    EXPECT_TRUE(vm->Dieta.Platos[2][1].Selected);
    SaveScreenshot(grid.get(), QStringLiteral("FrameGridDieta-vertical"));
}

// The grid keeps cell pictures and the lines of names, and paints only the
// cells in view: what it shows, scrolled or not, and the whole bitmap once
// read, are the pixels the plain painter paints without any of that.
TEST_F(FrameGridDieta, ShowsExactlyWhatThePlainPainterPaints)
{
    // A varied diet: long names broken over lines, notes, locks, alerts,
    // highlight, a selection, a free day, empty cells.
    TDieta_Q11& dieta = vm->Dieta;
    dieta.Platos[0][0].Nota = QStringLiteral("Sin sal");
    dieta.Platos[0][1].Bloqueado = 1;
    dieta.Platos[1][0].Alerta = QStringLiteral("Gluten");
    dieta.Platos[1][1].Resaltar = 1;
    dieta.Platos[2][2].Selected = true;
    dieta.Platos[3][0].Receta = 0;
    dieta.Platos[3][1].Grupo = 0;
    dieta.Platos[3][1].Receta = 0;
    for (tPlato& p : dieta.Platos[4]) {
        p = tPlato{};
        p.DiaLibre = true;
    }
    grid->resize(900, 420); // smaller than the bitmap: part of it out of view
    grid->Celdas_Reiniciar(false);
    QApplication::processEvents();

    // The surface shows the bitmap at its offset; the fade strips at its
    // edges are left out of the comparison.
    const auto shownMatches = [&](const QImage& reference, const char* what) {
        QWidget* celdas = grid->ImaCeldas();
        const QImage shown = celdas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect inner = QRect(QPoint(0, 0), celdas->size()).adjusted(25, 25, -25, -25);
        const QPoint at(-int(grid->OffsetHorz()), -int(grid->OffsetVert()));
        const QImage expected = reference.copy(inner.translated(at)).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.copy(inner), expected) << what;
    };
    const QImage reference = grid->ImagenCeldasSinCache();
    shownMatches(reference, "at the start");
    SaveScreenshot(grid.get(), QStringLiteral("FrameGridDieta-painted-in-view"));

    grid->SetOffsets(-2.0 * grid->CeldaAncho() - 13, -1.0 * grid->CeldaAlto() - 7);
    QApplication::processEvents();
    shownMatches(reference, "scrolled");

    // One cell changed and repainted on its own, in view and out of view.
    dieta.Platos[2][1].Gramos += 15;
    grid->PintarCelda(2, 1);
    dieta.Platos[0][7].Gramos += 15;
    grid->PintarCelda(0, 7);
    QApplication::processEvents();
    const QImage changed = grid->ImagenCeldasSinCache();
    EXPECT_NE(changed, reference);
    shownMatches(changed, "after a cell changed");
    EXPECT_EQ(grid->ImagenCeldas().convertToFormat(QImage::Format_RGB32), changed.convertToFormat(QImage::Format_RGB32))
        << "the whole bitmap once read";

    // Abbreviated cells, another size of the same names.
    DietGridOptions abreviado;
    abreviado.ModoAbreviado = true;
    grid->SetOpciones(abreviado);
    grid->Celdas_Reiniciar(true);
    QApplication::processEvents();
    shownMatches(grid->ImagenCeldasSinCache(), "abbreviated");
    SaveScreenshot(grid.get(), QStringLiteral("FrameGridDieta-painted-abbreviated"));
}

TEST_F(FrameGridDieta, CtrlClicksPlaceTheArmedRecipeAndKeepItArmed)
{
    const int receta = vm->Dieta.Platos[0][0].Receta;
    armado.Selected = true;
    armado.Receta = receta;
    respuestaGramos = 180;
    for (int dia : {1, 2, 3})
        pulsa(grid->ImaCeldas(), centro(dia, 1), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(armado.Selected);
    pulsa(grid->ImaCeldas(), centro(4, 1));
    EXPECT_FALSE(armado.Selected) << "a plain click places and disarms";
    EXPECT_EQ(undos, QStringList({"Asigna Receta", "Gramos", "Asigna Receta", "Gramos", "Asigna Receta", "Gramos",
                                  "Asigna Receta", "Gramos"}));
    EXPECT_EQ(teclas, QList<QChar>(4, u'0')) << "the grams entry opens pre-filled with 0";
    for (int dia : {1, 2, 3, 4}) {
        EXPECT_EQ(vm->Dieta.Platos[size_t(dia)][1].Receta, receta);
        EXPECT_EQ(vm->Dieta.Platos[size_t(dia)][1].Gramos, 180);
        EXPECT_EQ(vm->Dieta.Platos[size_t(dia)][1].Bloqueado, 1);
    }
    EXPECT_GE(recalculos, 4);
}

TEST_F(FrameGridDieta, RightClickMenuWheelZoomAndGeneratorRelease)
{
    pulsa(grid->ImaCeldas(), centro(0, 0));
    pulsa(grid->ImaCeldas(), centro(1, 0), Qt::LeftButton, Qt::ControlModifier);
    generador = true;
    pulsa(grid->ImaCeldas(), centro(1, 0), Qt::RightButton);
    EXPECT_FALSE(generador) << "every press first stops the generator";
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(seleccionadas(), 2) << "a right click on a selected cell keeps the selection";
    pulsa(grid->ImaCeldas(), centro(3, 1), Qt::RightButton);
    EXPECT_EQ(seleccionadas(), 1);
    EXPECT_TRUE(vm->Dieta.Platos[3][1].Selected);

    const int ancho = grid->CeldaAncho();
    grid->RuedaCeldas(1, Qt::ControlModifier);
    EXPECT_EQ(grid->FontSize(), 11);
    EXPECT_GT(grid->CeldaAncho(), ancho);
    for (int k = 0; k < 5; ++k)
        grid->RuedaCeldas(1, Qt::ControlModifier);
    EXPECT_EQ(grid->FontSize(), 16);
    grid->RuedaCeldas(0, Qt::ControlModifier);
    EXPECT_EQ(grid->FontSize(), 10);
    grid->RuedaCeldas(-1, Qt::NoModifier);
    EXPECT_EQ(grid->OffsetVert(), grid->height() - grid->ImaCeldas()->y() >= grid->ImagenCeldas().height() ? 0 : std::max(-50.0, double(grid->ImaCeldas()->height() - grid->ImagenCeldas().height())));
    grid->SetOffsets(-100000, -100000);
    EXPECT_EQ(grid->OffsetHorz(), std::min(0, grid->ImaCeldas()->width() - grid->ImagenCeldas().width()));
}

TEST_F(FrameGridDieta, TypedEntryGramsRecipeFinderAndKeys)
{
    pulsa(grid->ImaCeldas(), centro(2, 1));
    respuestaGramos = 250;
    EXPECT_TRUE(grid->TxtKeyKeyPress(u'2'));
    EXPECT_EQ(teclas, QList<QChar>({u'2'}));
    EXPECT_EQ(vm->Dieta.Platos[2][1].Gramos, 250);
    EXPECT_EQ(vm->Dieta.Platos[2][1].Bloqueado, 1);
    EXPECT_EQ(undos, QStringList({"Gramos"}));

    EXPECT_FALSE(grid->TxtKeyKeyPress(u'á')) << "accented letters are not accepted";
    EXPECT_TRUE(grid->TxtKeyKeyPress(u'\r'));
    ASSERT_EQ(peticiones.size(), 1u);
    EXPECT_EQ(peticiones[0].Receta_Mostrar, vm->Dieta.Platos[2][1].Receta);
    EXPECT_TRUE(peticiones[0].TxtFiltro.isEmpty());
    EXPECT_EQ(peticiones[0].KcObjetivo, 2000) << "the loaded diet's 1800-2200 kcal range, not the default";
    EXPECT_TRUE(grid->TxtKeyKeyPress(u' '));
    EXPECT_TRUE(peticiones[1].MostrarPaneles);
    EXPECT_EQ(peticiones[1].Receta_Mostrar, 0);

    vm->Dieta.Platos[2][1] = tPlato();
    EXPECT_TRUE(grid->TxtKeyKeyPress(u'A'));
    EXPECT_EQ(filtros, QStringList({"A"})) << "an empty cell opens the group selector";

    // Shift+Down selects the two cells as a Shift-click does.
    EXPECT_TRUE(grid->TxtKeyKeyDown(GridKey::Down, Qt::ShiftModifier));
    EXPECT_EQ(seleccionadas(), 2);
    EXPECT_EQ(grid->Activa, QPoint(2, 2));
    for (int k = 0; k < 10; ++k)
        grid->TxtKeyKeyDown(GridKey::Right, Qt::NoModifier);
    EXPECT_EQ(grid->Activa.x(), 6) << "stops at the last day";
}

TEST_F(FrameGridDieta, CornerSelectsAllAndHeaderIconsRunTheWindowActions)
{
    QList<DietGridAction> acciones;
    calls.AccionHabilitada = [](DietGridAction a) { return a != DietGridAction::EliminarDia; };
    calls.EjecutarAccion = [&](DietGridAction a) { acciones << a; };
    grid->SetLlamadas(calls);
    pulsa(grid->ImaEsquina(), QPoint(grid->ImaEsquina()->width() / 2, 2));
    const int total = 7 * vm->Dieta.GetNumPlatos();
    EXPECT_EQ(seleccionadas(), total);
    const tZona mas = grid->FocosDias().Zonas[0];
    ASSERT_EQ(mas.Id, 1);
    pulsa(grid->ImaBarraSuperior(), mas.r.center());
    EXPECT_EQ(acciones, QList<DietGridAction>({DietGridAction::InsertarDia}));
    EXPECT_EQ(seleccionadas(), vm->Dieta.GetNumPlatos()) << "a plain day click selects that day";
    const tZona menos = grid->FocosDias().Zonas[1];
    pulsa(grid->ImaBarraSuperior(), menos.r.center());
    EXPECT_EQ(acciones.size(), 1) << "a disabled action beeps and does nothing";
}

TEST_F(FrameGridDieta, NoteEditorWithAlternatives)
{
    const tPlato p = vm->Dieta.Platos[0][2];
    ASSERT_GT(p.Receta, 0);
    TDlgEditNota dlg;
    int excluida = 0;
    dlg.SetFuente(&grid->Banco(), p.Receta, p.Grupo, [&](int id) { return id == excluida; });
    dlg.Preparar(QStringLiteral("<NotaAlPie>Sin sal"), true);
    EXPECT_TRUE(dlg.CbxNotaAlPie->isChecked());
    EXPECT_EQ(dlg.Memo1->toPlainText(), QStringLiteral("Sin sal"));
    ASSERT_TRUE(dlg.RecetasAlternativasVisibles());
    ASSERT_GT(dlg.Cds_->rowCount(), 1);
    for (int r = 0; r < dlg.Cds_->rowCount(); ++r)
        EXPECT_NE(dlg.Cds_->item(r)->data(Qt::UserRole).toInt(), p.Receta);
    dlg.DbgDblClick(0);
    const QString first = dlg.Cds_->item(0)->text();
    EXPECT_EQ(dlg.NotaActual(), QStringLiteral("<NotaAlPie>Sin sal ") + first + u';');
    dlg.show();
    QApplication::processEvents();
    SaveScreenshot(&dlg, QStringLiteral("DlgEditNota-alternatives"));
    dlg.DbgDblClick(0);
    EXPECT_EQ(dlg.NotaActual(), QStringLiteral("<NotaAlPie>Sin sal"));
    // An excluded recipe leaves the list.
    excluida = dlg.Cds_->item(0)->data(Qt::UserRole).toInt();
    const int before = dlg.Cds_->rowCount();
    dlg.CargaRecetasAlternativas();
    EXPECT_EQ(dlg.Cds_->rowCount(), before - 1);
    dlg.Terminar();
    EXPECT_FALSE(dlg.RecetasAlternativasVisibles());
    dlg.hide();
    // A note that mentions alternatives opens with the list, even from the plain command.
    dlg.Preparar(QStringLiteral("Recetas Alternativas: x;"), false);
    EXPECT_TRUE(dlg.RecetasAlternativasVisibles());
    dlg.Terminar();
    // A cell without recipe gives an empty list, and the next opening refreshes it.
    dlg.SetFuente(&grid->Banco(), 0, p.Grupo, {});
    dlg.Preparar(QString(), true);
    EXPECT_EQ(dlg.Cds_->rowCount(), 0);
    dlg.SetFuente(&grid->Banco(), p.Receta, p.Grupo, {});
    dlg.Preparar(QString(), true);
    EXPECT_GT(dlg.Cds_->rowCount(), 0);
    dlg.Terminar();
}

} // namespace

namespace {

TEST_F(FrameGridDieta, DraggingPansAndHoverShowsTheNoteZone)
{
    vm->Dieta.Platos[0][0].Nota = QStringLiteral("Sin sal");
    grid->Celdas_Reiniciar(false);
    const int z = grid->FocosPlatos().BuscarPorId(GridZone::IdCelda(0, 0, GridZone::Nota));
    ASSERT_GE(z, 0);
    EXPECT_EQ(grid->FocosPlatos().Zonas[z].Tx, QStringLiteral("Sin sal"));
    QWidget* celdas = grid->ImaCeldas();
    const QPoint over = grid->FocosPlatos().Zonas[z].r.center();
    QMouseEvent hover(QEvent::MouseMove, over, celdas->mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(celdas, &hover);
    EXPECT_EQ(celdas->toolTip(), QStringLiteral("Sin sal"));

    const QPoint from(400, 300);
    QMouseEvent press(QEvent::MouseButtonPress, from, celdas->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(celdas, &press);
    for (int k = 1; k <= 4; ++k) {
        const QPoint to = from - QPoint(50 * k, 40 * k);
        QMouseEvent move(QEvent::MouseMove, to, celdas->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(celdas, &move);
    }
    EXPECT_EQ(grid->OffsetHorz(), -200);
    EXPECT_EQ(grid->OffsetVert(), std::max(-160, celdas->height() - grid->ImagenCeldas().height()));
    EXPECT_EQ(celdas->cursor().shape(), Qt::SizeAllCursor);
    QMouseEvent release(QEvent::MouseButtonRelease, from, celdas->mapToGlobal(from), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(celdas, &release);
    EXPECT_EQ(celdas->cursor().shape(), Qt::ArrowCursor);
    SaveScreenshot(grid.get(), QStringLiteral("FrameGridDieta-panned"));
}

// Where more days lie beyond the visible cells a mark with an arrow shows at
// that edge; a click on it scrolls that way (and selects nothing), so the
// last days are reached without a wheel.
TEST_F(FrameGridDieta, ScrollMarksShowWhereMoreDaysLieAndTakeAClick)
{
    grid->resize(520, 400);
    grid->Celdas_Reiniciar(false);
    QApplication::processEvents();
    QWidget* celdas = grid->ImaCeldas();
    ASSERT_TRUE(grid->MarcasDeDesplazamiento() & Qt::RightEdge);
    EXPECT_FALSE(grid->MarcasDeDesplazamiento() & Qt::LeftEdge);
    const QPoint right(celdas->width() - 12, celdas->height() / 2);
    const QColor arrow = celdas->grab().toImage().pixelColor(right);
    EXPECT_GT(arrow.blue(), arrow.red() + 40) << "the right mark shows its arrow";
    SaveScreenshot(grid.get(), QStringLiteral("FrameGridDieta-scroll-marks"));

    const int selected = seleccionadas();
    int clicks = 0;
    while ((grid->MarcasDeDesplazamiento() & Qt::RightEdge) && clicks < 20) {
        pulsa(celdas, right);
        ++clicks;
    }
    EXPECT_GT(clicks, 0);
    EXPECT_LT(clicks, 20);
    EXPECT_EQ(grid->OffsetHorz(), celdas->width() - grid->ImagenCeldas().width()) << "the last day is in view";
    EXPECT_EQ(seleccionadas(), selected);
    ASSERT_TRUE(grid->MarcasDeDesplazamiento() & Qt::LeftEdge);
    const double atEnd = grid->OffsetHorz();
    pulsa(celdas, QPoint(5, celdas->height() / 2));
    EXPECT_GT(grid->OffsetHorz(), atEnd);
}

TEST(FrameGridDietaSinModulo, EmptyGridPaintsWithoutZones)
{
    TFrameGridDietaABS grid;
    grid.resize(400, 300);
    grid.Celdas_Reiniciar(false);
    EXPECT_EQ(grid.nDias(), 0);
    EXPECT_EQ(grid.FocosPlatos().Count(), 0);
    EXPECT_EQ(grid.FocosDias().Count(), 0);
    EXPECT_FALSE(grid.TxtKeyKeyPress(u'A'));
    EXPECT_FALSE(grid.TxtKeyKeyDown(GridKey::Down, Qt::NoModifier));
}

} // namespace

namespace {

TEST_F(FrameGridDieta, MealHeaderSelectsRunsRowsAndPlacesAWholeLine)
{
    QWidget* barra = grid->ImaBarraIzquierda();
    const int n = vm->Dieta.GetNumPlatos();
    // The run of slots of the same meal containing slot 2, by its name side.
    const QPoint racha = DietGridSel::RachaComidas(vm->Dieta, 2);
    pulsa(barra, QPoint(10, 2 * grid->CeldaAlto() + 5));
    EXPECT_EQ(seleccionadas(), 7 * (racha.y() - racha.x() + 1));
    // The right fifth of the bar toggles one row.
    pulsa(barra, QPoint(barra->width() - 3, 2 * grid->CeldaAlto() + 5));
    EXPECT_EQ(seleccionadas(), 7);
    EXPECT_EQ(grid->Activa, QPoint(-1, 2));

    const int receta = vm->Dieta.Platos[0][0].Receta;
    armado.Selected = true;
    armado.Receta = receta;
    pulsa(barra, QPoint(barra->width() - 3, (n - 1) * grid->CeldaAlto() + 5));
    EXPECT_EQ(undos, QStringList({"Asigna Receta"})) << "one undo step for the whole line";
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(vm->Dieta.Platos[size_t(d)][size_t(n - 1)].Receta, receta);
    EXPECT_FALSE(armado.Selected);

    grid->SetModoVertical(true);
    pulsa(grid->ImaBarraSuperior(), QPoint(grid->CeldaAncho() + 10, 3));
    EXPECT_EQ(seleccionadas(), 7) << "the vertical meal header selects the column";
    EXPECT_EQ(grid->Activa, QPoint(1, -1));
}

} // namespace
