// The diet window's lower panel, charts and toolbar on the demo root
// (offscreen): the lists follow the grid and arm its placement, the recipe
// card, "Ver Receta..." with the duplicated-recipe question, the
// distribution chart refilled only while shown, the pyramid over the grid,
// the toolbar's overflow menu, the appearance menu and the width toggle.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DemoData.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/LowerPanelFrame.h"
#include "diet/ui/PyramidChartFrame.h"
#include "diet/ui/UnitFrameGraficoRepartoABS.h"
#include "diet/ui/UnitFrameGridDietaABS.h"
#include "diet/ui/UnitFrameLista.h"

#include "core/ProcessHooks.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/ChromeBars.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>

namespace {

// Each test starts with open(), which builds the window that diet(), panel(), activate() and
// scalar() all dereference; calling one of them earlier would go through a null pointer. The tests
// then drive the window's own methods and compare the result with the live diet, the widgets'
// state or a direct SQL query on the same bank. Popup menus, message boxes and the bank editor are
// answered by callbacks where a test sets them.
class LowerPanelWindowTest : public ProgramFixture
{
protected:
    // The demo files are written before the base SetUp runs, so whatever it starts finds the root
    // already filled. A failed ASSERT_TRUE returns from here at once and nothing is seeded into an
    // invalid directory.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
    }
    // The window received the bare pointer context.get(), so it is destroyed before the base
    // fixture tears down. The message hook outlives the test body, and the tests' lambdas capture
    // locals of that body by reference, so it is cleared here to keep a later dialog from calling
    // into dead variables.
    void TearDown() override
    {
        window.reset();
        Hooks().messageDlgChoice = nullptr;
        ProgramFixture::TearDown();
    }

    // The order matters: the bank is loaded first, the diet that draws on its recipes second, and
    // Present then names file and person. The window is really shown and the events are processed,
    // because the tests read isVisible() and laid out sizes straight after this call.
    TFrmMainABS& open()
    {
        window = std::make_unique<TFrmMainABS>(context.get(), root.path());
        window->CargarBancoDefault_O_Pregunta(
            [this] { return QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName); });
        window->LoadDiet(DemoData::DietPath, false);
        window->Present(QDir(root.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía"));
        window->resize(1300, 820);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Returns the window's own diet, not a copy: a write through it changes what the grid and the
    // actions see, and a value needed after an edit has to be copied first.
    TDieta_Q11& diet() { return window->VM_Q11->Dieta; }
    LowerPanelFrame& panel() { return *window->PanelInferior(); }

    // Makes (dia, comida) the grid's active cell as a click does.
    void activate(int dia, int comida)
    {
        TFrameGridDietaABS* g = window->Grid();
        g->VaciarSeleccion(false);
        // Activa holds column and row as drawn, so the pair swaps with the orientation:
        // activate(0, 2) gives QPoint(0, 2) in horizontal mode and QPoint(2, 0) in vertical mode.
        // Platos is indexed by day and then meal in both.
        g->Activa = g->ModoVertical() ? QPoint(comida, dia) : QPoint(dia, comida);
        diet().Platos[size_t(dia)][size_t(comida)].Selected = true;
        // The old selection is already gone and the plate is marked, so this notification and the
        // button update after it see exactly one selected cell. Without them the recipe list, the
        // card and the enabled actions would still describe the previous cell.
        window->CeldaSeleccionada(dia, comida);
        window->ActivarBotones(true, false);
    }

    // Reads the first column of the first row. No row also gives 0, so a caller cannot tell an
    // empty result from a stored zero.
    int scalar(const QString& sql, const QVariantList& params = {})
    {
        db::Query q(window->VM_Q11->database(), sql, params);
        return q.next() ? int(q.integer(0)) : 0;
    }

    std::unique_ptr<TFrmMainABS> window;
};

} // namespace

TEST_F(LowerPanelWindowTest, ListsArmThePlacementAndFollowTheActiveCell)
{
    TFrmMainABS& w = open();
    TFrameLista* grupos = panel().FlaGrupos();
    ASSERT_TRUE(grupos->isVisible());
    EXPECT_EQ(int(grupos->Lista.size()), scalar(QStringLiteral("SELECT COUNT(*) FROM \"Gru\"")));
    EXPECT_EQ(w.boton(QStringLiteral("BtnLista"))->Hint(), QStringLiteral("Ver: Grupos"));
    SaveScreenshot(w.PnlAbajo, QStringLiteral("FrmMainABS-lower-groups"));

    // A click on a group arms it for the grid.
    const QPoint centro = grupos->RectDeCelda(1).center();
    // The last argument tells a double click from a single one: false here arms the group, true
    // further down opens its recipes.
    grupos->Pulsa(Qt::LeftButton, Qt::NoModifier, centro, false);
    EXPECT_EQ(grupos->SelectedIndex, 1);
    // Selected keeps database ids, not list positions: index 1 was clicked, but the Id of that
    // entry is expected. A 0 means nothing of that kind is armed, and arming a group leaves the
    // recipe at 0, just as arming a recipe later clears the group.
    EXPECT_EQ(w.Selected.Grupo, grupos->Lista[1].Id);
    EXPECT_EQ(w.Selected.Receta, 0);
    EXPECT_TRUE(w.Selected.Selected);
    // A double click lists the group's recipes, the hint naming it.
    const int idGrupo = grupos->Lista[1].Id;
    const QString nombreGrupo = grupos->Lista[1].Texto;
    grupos->Pulsa(Qt::LeftButton, Qt::NoModifier, centro, true);
    TFrameLista* recetas = panel().FlaRecetas();
    ASSERT_TRUE(recetas->isVisible());
    EXPECT_EQ(w.boton(QStringLiteral("BtnRecetasOpts"))->Hint(), QStringLiteral("del Grupo : ") + nombreGrupo);
    // DISTINCT counts a recipe once even if the link table holds several rows for it in this
    // group, which matches a list with one entry per recipe.
    EXPECT_EQ(int(recetas->Lista.size()),
              scalar(QStringLiteral("SELECT COUNT(DISTINCT \"IdReceta\") FROM \"RecGru\" WHERE \"IdGrupo\" = ?"), {idGrupo}));
    SaveScreenshot(w.PnlAbajo, QStringLiteral("FrmMainABS-lower-recipes"));
    // A click on the filter's button changes nothing.
    const QString hint = w.boton(QStringLiteral("BtnRecetasOpts"))->Hint();
    w.boton(QStringLiteral("BtnRecetasOpts"))->Click();
    EXPECT_EQ(w.boton(QStringLiteral("BtnRecetasOpts"))->Hint(), hint);

    // The recipe armed and a cell clicked: the grid places it (one undo step).
    recetas->Pulsa(Qt::LeftButton, Qt::NoModifier, recetas->RectDeCelda(0).center(), false);
    EXPECT_EQ(w.Selected.Receta, recetas->Lista[0].Id);
    EXPECT_EQ(w.Selected.Grupo, 0);

    // "Recetas del Grupo Actual" without an active cell: every recipe.
    w.Grid()->Activa = QPoint(-1, -1);
    // Replaces the popup with a fixed answer. Choices count from 1 and 0 means nothing was chosen,
    // so 2 is the second entry, the recipes of the current group.
    w.elegirEnMenu = [](const QString&, const QStringList&, const QList<bool>&) { return 2; };
    w.BtnListaClick(true);
    EXPECT_EQ(w.boton(QStringLiteral("BtnRecetasOpts"))->Hint(), QStringLiteral("del Grupo Actual: Todos los Grupos"));
    EXPECT_EQ(int(recetas->Lista.size()), scalar(QStringLiteral("SELECT COUNT(*) FROM \"Rec\"")));
    // The active cell's group follows.
    activate(0, 2);
    const int grupoCelda = diet().Platos[0][2].Grupo;
    // Stops here if the cell has no group, as the comparisons below would then say nothing about
    // following a cell.
    ASSERT_GT(grupoCelda, 0);
    EXPECT_EQ(w.VerRecetas.IdGrupo, grupoCelda);
    EXPECT_TRUE(w.boton(QStringLiteral("BtnRecetasOpts"))->Hint().startsWith(QStringLiteral("del Grupo Actual: ")));
    EXPECT_EQ(int(recetas->Lista.size()),
              scalar(QStringLiteral("SELECT COUNT(DISTINCT \"IdReceta\") FROM \"RecGru\" WHERE \"IdGrupo\" = ?"), {grupoCelda}));

    // The card of the active cell's recipe, following the cell.
    w.BtnRecetaActualClick();
    const int receta = diet().Platos[0][2].Receta;
    EXPECT_EQ(w.RecetaActualId, receta);
    db::Query q(w.VM_Q11->database(), QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = ?"), {receta});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(panel().LblReceta()->text(), q.text(0));
    EXPECT_TRUE(panel().FlaRecetaActual()->isVisible());
    EXPECT_FALSE(panel().FlaRecetaActual()->Ficha.Ingredientes.empty());
    SaveScreenshot(w.PnlAbajo, QStringLiteral("FrmMainABS-lower-card"));
    // The card button is not clicked again: moving to another cell is enough to change the recipe
    // on the card.
    activate(1, 0);
    EXPECT_EQ(w.RecetaActualId, diet().Platos[1][0].Receta);
}

TEST_F(LowerPanelWindowTest, LongListPaintsLazilyAndTheWheelStepsFiveTimes)
{
    TFrmMainABS& w = open();
    // No active cell plus menu choice 2 lists every recipe, and the panel is then set to its
    // minimum height. Together they make the list taller than its view, which the ASSERT_GT below
    // confirms before any scrolling is tested.
    w.Grid()->Activa = QPoint(-1, -1);
    w.elegirEnMenu = [](const QString&, const QStringList&, const QList<bool>&) { return 2; };
    w.PanelInferior()->SetAlto(TFrmMainABS::PnlAbajoMin);
    QApplication::processEvents();
    w.BtnListaClick(true);
    TFrameLista* recetas = panel().FlaRecetas();
    const int total = int(recetas->Lista.size());
    ASSERT_GT(recetas->Geometria().Bitmap().height(), recetas->height());
    // Just after opening, fewer cells are painted than the list holds; the rest wait until they
    // are needed.
    EXPECT_LT(recetas->CeldasPintadas(), total);
    EXPECT_FALSE(recetas->SombraArriba());
    EXPECT_TRUE(recetas->SombraAbajo());
    // In Qt's units -120 is one wheel notch towards the user. The scroll is animated, so the
    // offset is read once HaciendoScroll has dropped; content moved up by 30 pixels reads as -30,
    // and the upper shadow appears because cells are now hidden above.
    recetas->Rueda(-120);
    EXPECT_TRUE(recetas->HaciendoScroll);
    ASSERT_TRUE(WaitFor([&] { return !recetas->HaciendoScroll; }, 30000));
    EXPECT_EQ(recetas->OffsetVert(), -30);
    EXPECT_TRUE(recetas->SombraArriba());
    // Hovering marks one cell; the hover stands still during a wheel scroll.
    recetas->Mueve(recetas->RectDeCelda(0).center() + QPoint(0, -30), Qt::NoButton, Qt::NoModifier);
    EXPECT_EQ(recetas->ZonaBajoElRaton, 0);
    recetas->Sale();
    // -1 stands for no cell, because 0 is a valid index.
    EXPECT_EQ(recetas->ZonaBajoElRaton, -1);
}

TEST_F(LowerPanelWindowTest, VerRecetaEnablingAndDuplicatedRecipeInOneUndoStep)
{
    TFrmMainABS& w = open();
    activate(0, 2);
    EXPECT_TRUE(w.ActVerRecetaUpdate());
    EXPECT_TRUE(w.ActVerGrupoUpdate());
    w.privileged = false;
    EXPECT_FALSE(w.ActVerRecetaUpdate());
    w.privileged = true;
    // Adds a second selected cell on a free day to the one already active. One such cell in the
    // selection is enough to disable the view, even though the active cell itself still has a
    // recipe.
    diet().Platos[3][0].Selected = true;
    diet().Platos[3][0].DiaLibre = true;
    EXPECT_FALSE(w.DesactivaSiDiaLibre());
    EXPECT_FALSE(w.ActVerRecetaUpdate());
    diet().Platos[3][0].Selected = false;
    diet().Platos[3][0].DiaLibre = false;
    // The flags were changed directly in the diet, so the actions must be evaluated again. A
    // disabled QAction ignores trigger(), and the step below would silently do nothing.
    w.ActivarBotones(true, false);

    // The editor duplicates a recipe; "Sí" puts it in the cell, locked.
    const int otra = scalar(QStringLiteral("SELECT \"Id\" FROM \"Rec\" WHERE \"Id\" <> ? ORDER BY \"Id\" LIMIT 1"),
                            {diet().Platos[0][2].Receta});
    BankEditorRequest pedido;
    // Stands in for the editor: it records the request and reports otra as the duplicated recipe,
    // which is what leads to the question.
    w.editorDeBanco = [&](const BankEditorRequest& r) {
        pedido = r;
        return BankEditorResult{false, otra};
    };
    QString pregunta;
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString&, int, bool) {
        pregunta = title + u'|' + text;
        return 1;
    };
    // A copy by value, taken before the action runs; diet() returns live data and could not supply
    // the old recipe and lock after the change.
    const tPlato antes = diet().Platos[0][2];
    w.accion(QStringLiteral("ActVerReceta"))->trigger();
    EXPECT_EQ(pedido.recipeId, antes.Receta);
    EXPECT_TRUE(pregunta.startsWith(QStringLiteral("Receta Duplicada|Se ha detectado")));
    EXPECT_EQ(diet().Platos[0][2].Receta, otra);
    EXPECT_EQ(diet().Platos[0][2].Bloqueado, 1);
    EXPECT_TRUE(w.doc.saveEnabled);
    // A single undo must bring back both the recipe and the lock. If they were recorded as two
    // steps, one of the two checks below would fail.
    w.EditUndoExecute();
    EXPECT_EQ(diet().Platos[0][2].Receta, antes.Receta);
    EXPECT_EQ(diet().Platos[0][2].Bloqueado, antes.Bloqueado);

    // "Ver Grupo...": the group, no question.
    pregunta.clear();
    w.ActVerGrupoExecute();
    // The request names one thing at a time: for a group the recipe id stays 0. The stub still
    // returns otra, yet no question appears, so the duplicate is considered for recipes alone.
    EXPECT_EQ(pedido.groupId, antes.Grupo);
    EXPECT_EQ(pedido.recipeId, 0);
    EXPECT_TRUE(pregunta.isEmpty());
    // A template opens nothing.
    w.EsPlantilla = true;
    // Blanked so that a recipe id found afterwards could come only from a new call to the editor.
    pedido = {};
    w.ActVerRecetaExecute();
    EXPECT_EQ(pedido.recipeId, 0);
}

TEST_F(LowerPanelWindowTest, ChartRefillsOnlyWhileShownAndLeavesThePremisesAlone)
{
    TFrmMainABS& w = open();
    TFrameGraficoRepartoABS* chart = panel().FlaRepartos();
    // A recalculation while the chart is hidden must not fill it, so the counter stays at 0.
    // Opening it makes 1, recalculating while it is visible makes 2, and after switching back to
    // the groups it remains 2.
    w.CalculaYRepinta();
    EXPECT_EQ(chart->Llenados(), 0);
    // Copied before the chart is opened, to show that filling it leaves the premises data as it
    // was.
    const tArrayCCa antes = w.VM_Q11->CCA;
    w.elegirEnMenu = [](const QString&, const QStringList&, const QList<bool>&) { return 3; };
    w.BtnListaClick(true);
    ASSERT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->Llenados(), 1);
    EXPECT_EQ(w.VM_Q11->CCA, antes);
    ASSERT_FALSE(chart->Datos.Val.empty());
    // Val is indexed by series and then by day. Focos holds one hover zone for each pair, so 3
    // series over 7 days would give 21 zones.
    EXPECT_EQ(int(chart->Datos.Val[0].size()), diet().GetNumDias());
    EXPECT_EQ(chart->Focos.Count(), int(chart->Datos.Val.size()) * diet().GetNumDias());
    w.CalculaYRepinta();
    EXPECT_EQ(chart->Llenados(), 2);
    // Hover names the point.
    const QRect z = chart->Focos.Zonas[1].r;
    chart->Mueve(z.center(), Qt::NoButton, Qt::NoModifier);
    // Compared with what Buscar finds at that point and not with 1, since zones of other series
    // may cover the same spot.
    EXPECT_EQ(chart->ZonaBajoElRaton, chart->Focos.Buscar(z.center().x(), z.center().y()));
    EXPECT_TRUE(chart->toolTip().startsWith(QStringLiteral("Día 2")));
    SaveScreenshot(w.PnlAbajo, QStringLiteral("FrmMainABS-lower-chart"));
    w.elegirEnMenu = [](const QString&, const QStringList&, const QList<bool>&) { return 1; };
    w.BtnListaClick(true);
    w.CalculaYRepinta();
    EXPECT_EQ(chart->Llenados(), 2);
}

TEST_F(LowerPanelWindowTest, PyramidTogglesListsALevelAndMakesWayForTheGenerator)
{
    TFrmMainABS& w = open();
    QStringList avisos;
    // Collects the titles of the warnings and answers at once, so no modal dialog waits for a
    // click.
    Hooks().messageDlgChoice = [&](const QString& title, const QString&, const QString&, int, bool) {
        avisos << title;
        return 1;
    };
    QString mostrado;
    w.mostrarTexto = [&](const QString& t) { mostrado = t; };
    PaintedImageButton* b = w.boton(QStringLiteral("BtnIcoPiramide"));
    b->Click();
    ASSERT_TRUE(w.ChPiramide->isVisible());
    EXPECT_EQ(b->BtnState, PaintedButtonState::Pressed);
    EXPECT_EQ(w.ChPiramide->Zonas.Count(), 7);
    double suma = 0;
    for (double v : w.VM_Q11->Piramide)
        suma += v;
    EXPECT_NEAR(suma, 100, 0.01);
    // The warning depends on the last share: at 99.5 a message must have appeared, at 40 none may
    // have.
    EXPECT_EQ(avisos.isEmpty(), !(w.VM_Q11->Piramide[6] > 99));
    SaveScreenshot(&w, QStringLiteral("FrmMainABS-pyramid"));
    // The share of the base level lists its ingredients and their total.
    const QRect z = w.ChPiramide->Zonas.Zonas[w.ChPiramide->Zonas.BuscarPorId(1)].r;
    w.ChPiramide->Mueve(z.center());
    EXPECT_TRUE(w.ChPiramide->PnlLinea->isVisible());
    w.ChPiramide->Pulsa(z.center());
    EXPECT_TRUE(mostrado.contains(QStringLiteral(" g. en TOTAL")));
    mostrado.clear();
    // A point near the corner lies outside every level. The text was cleared just before,
    // otherwise the previous list would still be there and hide the difference.
    w.ChPiramide->Pulsa(QPoint(2, 2));
    EXPECT_TRUE(mostrado.isEmpty());
    w.ChPiramide->Mueve(QPoint(2, 2));
    EXPECT_FALSE(w.ChPiramide->PnlLinea->isVisible());
    // Off, on, and the generator's start hides it.
    b->Click();
    EXPECT_FALSE(w.ChPiramide->isVisible());
    // The menu action toggles the same pyramid as the toolbar button, so after the button switched
    // it off this shows it again.
    w.accion(QStringLiteral("ActVerModo7"))->trigger();
    EXPECT_TRUE(w.ChPiramide->isVisible());
    w.StartAutomata(GeneratorMode::Flex);
    EXPECT_FALSE(w.ChPiramide->isVisible());
    w.ReleaseAutomata();
}

TEST_F(LowerPanelWindowTest, ToolbarOverflowAppearanceMenuAndWidthToggle)
{
    TFrmMainABS& w = open();
    PaintedImageButton* resto = w.boton(QStringLiteral("BtnVrResto"));
    // At 1900 pixels all buttons fit and the overflow list is empty; at 760 some do not. The
    // events are processed after each resize so that the toolbar has been laid out again before it
    // is read.
    w.resize(1900, 820);
    QApplication::processEvents();
    EXPECT_FALSE(resto->isVisible());
    EXPECT_TRUE(w.ListaMenuResto.isEmpty());
    w.resize(760, 820);
    QApplication::processEvents();
    ASSERT_TRUE(resto->isVisible());
    ASSERT_GE(w.ListaMenuResto.size(), 2);
    EXPECT_EQ(w.ListaMenuResto.last()->objectName(), QStringLiteral("BtnVrAspecto"));
    SaveScreenshot(w.PnlMenu, QStringLiteral("FrmMainABS-toolbar-overflow"));
    // The overflow menu lists the buttons' captions; separators disabled;
    // a choice runs that button.
    QStringList items;
    QList<bool> enabled;
    QStringList titulos;
    // Called twice: first for the overflow menu, which has an empty title, then for the appearance
    // menu that the choice opens. The count of titles tells them apart, so items and enabled keep
    // the first menu's contents.
    w.elegirEnMenu = [&](const QString& titulo, const QStringList& i, const QList<bool>& e) {
        titulos << titulo;
        if (titulos.size() > 1)
            return 0; // the appearance menu the choice opened: nothing
        items = i;
        enabled = e;
        // With choices counted from 1, the size of the list is the number of its last entry.
        return int(i.size()); // "Apariencia"
    };
    w.BtnVrRestoClick();
    EXPECT_EQ(items.last(), QStringLiteral("Apariencia"));
    EXPECT_EQ(titulos, (QStringList{QString(), QStringLiteral("Apariencia")}));
    // A separator is an entry with an empty caption. Which buttons overflow depends on the layout,
    // so there may be none, and indexOf then gives -1.
    const int sep = int(items.indexOf(QString()));
    if (sep >= 0) {
        EXPECT_FALSE(enabled[sep]);
    }

    // The appearance menu: no shortcut beside "Colores Vivos" (Ctrl+W is
    // "Solo Nutrientes"); "Modo Solo Nutrientes" saves both settings.
    QList<bool> en;
    QStringList teclas;
    // The three lists run in parallel and are indexed from 0, while EjecutarMenuAspecto counts
    // from 1: en[5] belongs to the entry run below as 6.
    const QStringList entradas = w.EntradasAspecto(&en, &teclas);
    ASSERT_EQ(entradas.size(), 14);
    EXPECT_EQ(entradas[2], QStringLiteral("Activar Colores Vivos        "));
    EXPECT_TRUE(teclas[2].isEmpty());
    EXPECT_EQ(teclas[9], QStringLiteral("Ctrl+'+'"));
    EXPECT_FALSE(en[5]); // "Modo Completo" while complete
    // A reference to the live settings, so the checks after each command see its effect without
    // fetching them again.
    settings::TVelmora& v = context->settings().Live().Velmora;
    // Switched on beforehand so that the command has something to clear; the two modes exclude
    // each other.
    v.BtnChkModoAbreviado = true;
    w.EjecutarMenuAspecto(8);
    EXPECT_TRUE(v.BtnChkSoloNutrientes);
    EXPECT_FALSE(v.BtnChkModoAbreviado);
    EXPECT_TRUE(w.Grid()->Opciones().SoloNutrientes);
    // Reads the settings file separately from the live object. The defaults are the opposite of
    // the expected values, so a key that was never written fails the check instead of passing by
    // luck.
    ini::IniFile ini(context->appIni().fileName());
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("DlgConfigurarVM2"), QStringLiteral("BtnChkSoloNutrientes"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("DlgConfigurarVM2"), QStringLiteral("BtnChkModoAbreviado"), true));
    w.EjecutarMenuAspecto(6);
    EXPECT_FALSE(v.BtnChkSoloNutrientes);
    const bool vertical = w.Grid()->ModoVertical();
    w.EjecutarMenuAspecto(4);
    // The grid and the saved layout must flip together, so both are compared with the orientation
    // read before the command.
    EXPECT_NE(w.Grid()->ModoVertical(), vertical);
    EXPECT_NE(w.layout.ModoVertical, vertical);
    w.EjecutarMenuAspecto(1);
    EXPECT_FALSE(w.PnlAbajo->isVisible());

    // The width toggle at 380 and 381 pixels.
    PaintedImageButton* zoom = w.boton(QStringLiteral("BtnVrZoom"));
    w.SetAnchoPnlDerecha(380);
    // The argument false is used to refresh the arrow and true to perform the click. Up to 380 the
    // panel counts as narrow, so the arrow points left and the click widens it to 500; from 381 it
    // counts as wide and the click shrinks it to 261.
    w.BtnVrZoomClick(false);
    EXPECT_EQ(zoom->IconName, QStringLiteral("_FlechaIzquierda"));
    w.BtnVrZoomClick(true);
    EXPECT_EQ(w.PnlDerecha->width(), 500);
    w.SetAnchoPnlDerecha(381);
    w.BtnVrZoomClick(false);
    EXPECT_EQ(zoom->IconName, QStringLiteral("_FlechaDerecha"));
    w.BtnVrZoomClick(true);
    EXPECT_EQ(w.PnlDerecha->width(), 261);
}

TEST_F(LowerPanelWindowTest, CellsMenuOffersTheRecipeAndGroupViews)
{
    TFrmMainABS& w = open();
    activate(0, 2);
    // The two menus as the user sees them.
    w.BtnVrCeldasClick(true);
    // No menu callback is set in this test, so the real popup opens and has to be waited for.
    TDlgMenu* celdas = WaitForMenu();
    ASSERT_NE(celdas, nullptr);
    // MenuItem gives the entry's number as EjecutarMenuCeldas expects it, which ties the captions
    // seen here to the calls with 15 and 14 below.
    EXPECT_EQ(MenuItem(*celdas, QStringLiteral("Ver Receta...")), 14);
    EXPECT_EQ(MenuItem(*celdas, QStringLiteral("Ver Grupo...")), 15);
    SaveScreenshotWithMenu(&w, celdas, QStringLiteral("FrmMainABS-cells-menu"));
    celdas->hide();
    w.BtnVrAspectoClick();
    TDlgMenu* aspecto = WaitForMenu(celdas);
    ASSERT_NE(aspecto, nullptr);
    SaveScreenshotWithMenu(&w, aspecto, QStringLiteral("FrmMainABS-appearance-menu"));
    aspecto->hide();
    BankEditorRequest pedido;
    // Records the request and returns a blank result, leaving the cell as it was, so the request
    // can be compared with the cell after each call.
    w.editorDeBanco = [&](const BankEditorRequest& r) {
        pedido = r;
        return BankEditorResult{};
    };
    // Entries 14 and 15 of the cells menu.
    w.EjecutarMenuCeldas(15);
    EXPECT_EQ(pedido.groupId, diet().Platos[0][2].Grupo);
    w.EjecutarMenuCeldas(14);
    EXPECT_EQ(pedido.recipeId, diet().Platos[0][2].Receta);
    EXPECT_EQ(w.accion(QStringLiteral("ActVerReceta"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    EXPECT_EQ(w.accion(QStringLiteral("ActVerGrupo"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_G));
    // The number in the action's name and its key differ: ActVerModo7 answers to Ctrl+6.
    EXPECT_EQ(w.accion(QStringLiteral("ActVerModo7"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_6));
}

TEST_F(LowerPanelWindowTest, MealNamesOfATemplateComeFromItsRow)
{
    TFrmMainABS& w = open();
    // The bars delimit the fields and the first one opens field 0: "| Desayuno fuerte ||Comida|"
    // gives " Desayuno fuerte " for meal 0, nothing for meal 1 and "Comida" for meal 2. The
    // expected name has no outer spaces, so fields are trimmed.
    w.VM_Q11->database().exec(
        QStringLiteral("INSERT INTO \"Formatos\" (\"ID\", \"Nombre\", \"ComidasTextos\") VALUES (?, ?, ?)"),
        {1500999, QStringLiteral("Plantilla X"), QStringLiteral("| Desayuno fuerte ||Comida|")});
    auto tra = [&](const QString& s) { return w.Tra(s); };
    EXPECT_EQ(w.GetNombreComidaDeFormato(0, QStringLiteral("Plantilla X")), QStringLiteral("Desayuno fuerte"));
    EXPECT_EQ(w.GetNombreComidaDeFormato(2, QStringLiteral("Plantilla X")), QStringLiteral("Comida"));
    // An empty field, or a template the bank does not hold: the slot's default name.
    EXPECT_EQ(w.GetNombreComidaDeFormato(1, QStringLiteral("Plantilla X")), MealSlots::GetNombreComida(QString(), 1, tra));
    EXPECT_EQ(w.GetNombreComidaDeFormato(0, QStringLiteral("Otra")), MealSlots::GetNombreComida(QString(), 0, tra));
}

TEST_F(LowerPanelWindowTest, OverflowMenuShowsTheButtonsIconsAndTheDebugCaptionReadsTheWidthWhileDragging)
{
    TFrmMainABS& w = open();
    w.resize(760, 820);
    QApplication::processEvents();
    ASSERT_GE(w.ListaMenuResto.size(), 2);
    QList<bool> enabled;
    QStringList iconos;
    // Entries, enabled flags and icons are parallel to ListaMenuResto; the size check comes first
    // because the loop indexes both lists with the same i.
    const QStringList items = w.EntradasResto(&enabled, &iconos);
    ASSERT_EQ(iconos.size(), w.ListaMenuResto.size());
    for (int i = 0; i < iconos.size(); ++i)
        EXPECT_EQ(iconos[i], static_cast<PaintedImageButton*>(w.ListaMenuResto[i])->IconName) << i;
    // The appearance button is the last one in the overflow, and this is its icon.
    EXPECT_EQ(iconos.last(), QStringLiteral("Paleta"));

    // The menu itself: each entry with its button's icon, beside "...".
    w.BtnVrRestoClick();
    // Without a menu callback the click shows the real menu and returns while it is still open, so
    // its entries can be inspected.
    TDlgMenu* menu = w.MenuResto();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->Entries().size(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(menu->Entries()[i].icon, iconos[i]) << i;
        EXPECT_EQ(menu->Entries()[i].enabled, enabled[i]) << i;
    }
    EXPECT_GT(menu->AnchoIconoMasMargenX2, 0);
    SaveScreenshot(menu, QStringLiteral("FrmMainABS-overflow-menu"));
    // Choosing "Apariencia" runs that button: it shows pressed while its menu is open.
    menu->ClickItem(int(items.size()));
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(w.boton(QStringLiteral("BtnVrAspecto"))->BtnState, PaintedButtonState::Pressed);

    // With the option "Debug" the caption reads the premises panel's width
    // while its bar is dragged.
    w.debugOption = true;
    w.SetAnchoPnlDerecha(300);
    QWidget* barra = w.BarraResizePnlPremisas;
    const QPoint centro(barra->width() / 2, barra->height() / 2);
    // Builds the events as Qt delivers them: a move has no triggering button and reports the held
    // ones in buttons, while press and release name the left button. A release passes NoButton as
    // held, since nothing is down any more.
    auto envia = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, p, barra->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(barra, &e);
    };
    envia(QEvent::MouseButtonPress, centro, Qt::LeftButton);
    // The panel lies to the right of its bar, so dragging left widens it: 300 plus 40 gives 340.
    // The caption is checked before the release, while the drag is still going on.
    envia(QEvent::MouseMove, centro - QPoint(40, 0), Qt::LeftButton);
    EXPECT_EQ(w.PnlDerecha->width(), 340);
    EXPECT_EQ(w.LblCaption->property("text").toString(), QStringLiteral("340"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("340"));
    envia(QEvent::MouseButtonRelease, centro - QPoint(40, 0), Qt::NoButton);
    // Without it the caption stays the diet's.
    w.debugOption = false;
    // The title still reads 340 from the first drag, so it is rebuilt before being stored as the
    // reference.
    w.ActualizaCaption();
    const QString caption = w.windowTitle();
    envia(QEvent::MouseButtonPress, centro, Qt::LeftButton);
    envia(QEvent::MouseMove, centro - QPoint(20, 0), Qt::LeftButton);
    envia(QEvent::MouseButtonRelease, centro - QPoint(20, 0), Qt::NoButton);
    // The second drag starts from the width the first one left: 340 plus 20 gives 360. The panel
    // was resized, yet the title did not change.
    EXPECT_EQ(w.PnlDerecha->width(), 360);
    EXPECT_EQ(w.windowTitle(), caption);
}
