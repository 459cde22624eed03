// The bank editor's painted panels in the window on the demo bank, clicked as
// a user clicks them: menus, the composition title kept in the INI, a recipe
// reached from its ingredient and back with Shift, recipe and equivalence
// lines through the element editor, the recipe photo stored and removed, a
// situation's conditions; and screenshots of the element editor.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "core/ColourGeometry.h"
#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "foodbank/BankPanelRules.h"
#include "foodbank/ui/BankPanelFrames.h"
#include "foodbank/ui/BankRowsModel.h"
#include "foodbank/ui/UnitDlgPersonalizarEditarABS.h"
#include "foodbank/ui/UnitFrmFF_ABS.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>

#include "uikit/ui/UnitFramePaint32.h"

using namespace BankEditor;

namespace {

// Keeps one editor window open on the demo bank for the whole test. The tests click zones of the
// painted panels through clickZone, replace the menus, selectors and editor runs of
// BankPanelFrames with callbacks, and read the result from the working copy; the changes are never
// saved.
class BankPanelsWindowTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + QStringLiteral(": ") + text;
            return answer;
        };
        dlg = std::make_unique<TDlgPersonalizarABS>(*context);
        dlg->resize(1300, 800);
        // The request is set before show, because showing the window is what starts the loading.
        dlg->motor().peticion = {DemoData::BankName, 0, 0};
        dlg->show();
        // The showing loads the requested bank in a step of its own.
        ASSERT_TRUE(WaitFor([&] { return dlg->motor().bancoCargado() && dlg->pestanaActual() == Pestana::Sit; }));
    }

    void TearDown() override
    {
        // The test's changes are dropped first, so the window goes with nothing left to save. It
        // is destroyed before the base TearDown because it was built on the context of the base
        // fixture.
        dlg->motor().SetModificado(false);
        dlg.reset();
        ProgramFixture::TearDown();
    }

    TFramePaint32* frame(Tabla t) { return dlg->paneles().detalle(t); }

    // Clicks the centre of the zone as a user does; false when the panel has no such zone.
    bool clickZone(Tabla t, int id, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        TFramePaint32* f = frame(t);
        // The search returns a position in the zone list, or a negative number when the panel has
        // no zone with that id.
        const int i = f->Focos.BuscarPorId(id);
        if (i < 0)
            return false;
        const QPoint p = f->Focos.Zonas.at(i).r.center();
        // The pointer is moved there before the press, as a real mouse would arrive. The true
        // returned below says only that the click was sent, so the callers check its effect
        // themselves.
        QTest::mouseMove(f, p);
        QTest::mousePress(f, Qt::LeftButton, mods, p);
        QTest::mouseRelease(f, Qt::LeftButton, mods, p);
        return true;
    }

    // Reads the window's working copy, unsaved changes included. Without a row it gives -1, which
    // the callers' checks for an id above 0 turn into a failure.
    int scalar(const QString& sql, const QVariantList& params = {})
    {
        db::Query q(dlg->motor().vm().database(), sql, params);
        return q.next() ? int(q.integer(0)) : -1;
    }

    std::unique_ptr<TDlgPersonalizarABS> dlg;
    QStringList messages;
    int answer = 1;
};

TEST_F(BankPanelsWindowTest, IngredientPanelMenusCompositionAndRecipeLink)
{
    dlg->BtnClick(Pestana::Ing);
    // An ingredient with at least two recipe lines is chosen, so its panel has recipes to show and
    // to click.
    const int ing = scalar("SELECT IdIngrediente FROM RecIng GROUP BY IdIngrediente HAVING count(*) >= 2 LIMIT 1");
    ASSERT_GT(ing, 0);
    ASSERT_TRUE(dlg->localizaId(ing));
    BankPanelFrames& p = dlg->paneles();
    // Cleared so that the flag checked after the menu can only have been set by the menu's choice.
    dlg->motor().SetModificado(false);

    // "Ocultar en Lista de la Compra": the menu's "Sí" stores "S".
    QString titulo;
    // Menu choices count from 1: "No" is 1 and "Sí" is 2, so returning 2 stores "S".
    p.elegirMenu = [&](const QString& t, const QStringList&, const QList<bool>&) {
        titulo = t;
        return 2;
    };
    ASSERT_TRUE(clickZone(Tabla::Ing, 3));
    EXPECT_EQ(titulo, QStringLiteral("Ocultar en Lista de la Compra"));
    EXPECT_EQ(dlg->motor().Valor(Tabla::Ing, ing, "OcultarEnLC").toString(), QStringLiteral("S"));
    EXPECT_TRUE(dlg->motor().Modificado());
    EXPECT_EQ(dlg->idActual(), ing);

    // The composition title collapses the ring and the INI remembers it.
    const int before = frame(Tabla::Ing)->Focos.BuscarPorId(-1);
    EXPECT_GE(before, 0) << "the ring's hint zones";
    ASSERT_TRUE(clickZone(Tabla::Ing, FrameZoneId::SectionBase));
    // The default is the opposite of the expected value, so a key that was never written fails the
    // check. The same is done with true after the second click.
    EXPECT_TRUE(context->appIni().ReadBool("DlgPersonalizarABS", "NutrientesEnIngredientes", false));
    // Here the -1 on the right is the "not found" result: no zone with the hint id is left once
    // the ring is collapsed.
    EXPECT_EQ(frame(Tabla::Ing)->Focos.BuscarPorId(-1), -1);
    {
        TDlgPersonalizarABS other(*context);
        other.resize(1300, 800);
        other.motor().peticion = {DemoData::BankName, 0, 0};
        other.show();
        ASSERT_TRUE(WaitFor([&] { return other.motor().bancoCargado() && other.pestanaActual() == Pestana::Sit; }));
        other.BtnClick(Pestana::Ing);
        // A panel that is not painted yet has no hint zones either. Waiting for several zones
        // makes sure that the ring is missing because it is collapsed.
        ASSERT_TRUE(WaitFor([&] { return other.paneles().detalle(Tabla::Ing)->Focos.Count() > 3; }));
        EXPECT_EQ(other.paneles().detalle(Tabla::Ing)->Focos.BuscarPorId(-1), -1) << "kept collapsed";
        other.motor().SetModificado(false);
    }
    // The second click on the title opens the ring again, which the next step needs for its click
    // inside it.
    ASSERT_TRUE(clickZone(Tabla::Ing, FrameZoneId::SectionBase));
    EXPECT_FALSE(context->appIni().ReadBool("DlgPersonalizarABS", "NutrientesEnIngredientes", true));

    // A click inside the ring does nothing.
    const int modified = scalar("SELECT count(*) FROM Ing WHERE OcultarEnLC = 'S'");
    EXPECT_TRUE(clickZone(Tabla::Ing, -1));
    EXPECT_EQ(dlg->pestanaActual(), Pestana::Ing);
    EXPECT_EQ(scalar("SELECT count(*) FROM Ing WHERE OcultarEnLC = 'S'"), modified);

    // A recipe name opens that recipe on the Recetas page.
    const int recipe = scalar("SELECT IdReceta FROM RecIng WHERE IdIngrediente = ? ORDER BY IdReceta LIMIT 1", {ing});
    // The recipe may be a supplement, and those open on a page of their own.
    const Pestana page = dlg->motor().EsSuplemento(recipe) ? Pestana::Sup : Pestana::Rec;
    ASSERT_TRUE(clickZone(Tabla::Ing, 2001));
    EXPECT_EQ(dlg->pestanaActual(), page);
    EXPECT_EQ(dlg->idActual(), recipe);

    // Shift on an ingredient line goes back to that ingredient.
    const QList<Panel::FilaRelacion> lineas = Panel::IngredientesDeReceta(dlg->motor(), recipe);
    ASSERT_FALSE(lineas.isEmpty());
    // Shift turns the click on a line into a jump to its ingredient; without Shift the same kind
    // of zone opens the element editor.
    ASSERT_TRUE(clickZone(Tabla::Rec, 1001, Qt::ShiftModifier));
    EXPECT_EQ(dlg->pestanaActual(), Pestana::Ing);
    EXPECT_EQ(dlg->idActual(), lineas[0].id);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgPersonalizarABS-panel-ingrediente"));
}

TEST_F(BankPanelsWindowTest, RecipeLinesEquivalenceLinesAndTheElementEditor)
{
    BankPanelFrames& p = dlg->paneles();
    dlg->BtnClick(Pestana::Rec);
    const int recipe = dlg->idActual();
    ASSERT_GT(recipe, 0);
    const int lines = Panel::IngredientesDeReceta(dlg->motor(), recipe).size();
    // The ingredient must be new to the recipe, so that its line can be found again by id, and
    // must contain protein, so that 300 g of it can move the recipe's value.
    const int ing = scalar("SELECT Id FROM Ing WHERE Id NOT IN (SELECT IdIngrediente FROM RecIng WHERE IdReceta = ?) "
                           "AND Protidos > 0 LIMIT 1",
                           {recipe});
    const double protein = dlg->motor().Valor(Tabla::Rec, recipe, "Protidos").toDouble();

    // A new line through the editor: the recipe is computed again.
    p.ejecutarEditor = [&](TDlgPersonalizarEditarABS& d) {
        EXPECT_EQ(d.PnlActivo, d.PnlEditRec);
        EXPECT_TRUE(d.BtnEliminar->isVisibleTo(&d));
        // The chosen ingredient is carried as an id in the tag of the text field, so setting the
        // tag does the work of the picker.
        TDlgPersonalizarEditarABS::SetTag(d.txtIng, ing);
        d.TxtGramos2->setText(QStringLiteral("300"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(clickZone(Tabla::Rec, Panel::ZonaAnadir));
    EXPECT_EQ(Panel::IngredientesDeReceta(dlg->motor(), recipe).size(), lines + 1);
    EXPECT_NE(dlg->motor().Valor(Tabla::Rec, recipe, "Protidos").toDouble(), protein);
    EXPECT_TRUE(dlg->motor().Modificado());
    // "Eliminar" on that line removes it again.
    const QList<Panel::FilaRelacion> now = Panel::IngredientesDeReceta(dlg->motor(), recipe);
    int n = 0;
    // Finds the position of the new line. Positions count from 0 and the line zones from 1, so a
    // line at position 2 is clicked at ZonaFila + 3.
    while (n < now.size() && now[n].id != ing)
        ++n;
    ASSERT_LT(n, now.size());
    p.ejecutarEditor = [&](TDlgPersonalizarEditarABS& d) {
        EXPECT_EQ(TDlgPersonalizarEditarABS::Tag(d.txtIng), ing);
        return TDlgPersonalizarEditarABS::ResultadoEliminar;
    };
    ASSERT_TRUE(clickZone(Tabla::Rec, Panel::ZonaFila + n + 1));
    EXPECT_EQ(Panel::IngredientesDeReceta(dlg->motor(), recipe).size(), lines);
    // The first value was the one stored in the demo bank and this one has been computed again, so
    // a small difference from rounding is allowed.
    EXPECT_NEAR(dlg->motor().Valor(Tabla::Rec, recipe, "Protidos").toDouble(), protein, 1e-3);

    // Equivalence lines of an ingredient: delete removes that row only.
    dlg->BtnClick(Pestana::Ing);
    const int withEqu = scalar("SELECT IdIngrediente FROM IngEqu GROUP BY IdIngrediente HAVING count(*) >= 1 LIMIT 1");
    ASSERT_GT(withEqu, 0);
    ASSERT_TRUE(dlg->localizaId(withEqu));
    const int total = scalar("SELECT count(*) FROM IngEqu");
    // The id of the first equivalence listed, which must be the one the editor shows when the
    // first line is clicked.
    const int first = Panel::EquivalenciasDeIngrediente(dlg->motor(), withEqu).value(0).id;
    p.ejecutarEditor = [&](TDlgPersonalizarEditarABS& d) {
        EXPECT_EQ(d.PnlActivo, d.PnlEditEqu);
        EXPECT_EQ(TDlgPersonalizarEditarABS::Tag(d.TxtEqu), first);
        SaveScreenshot(&d, QStringLiteral("DlgPersonalizarEditarABS-equivalencia"));
        return TDlgPersonalizarEditarABS::ResultadoEliminar;
    };
    ASSERT_TRUE(clickZone(Tabla::Ing, 1001));
    EXPECT_EQ(scalar("SELECT count(*) FROM IngEqu"), total - 1);
    // The total has dropped by one, and this shows that the row removed was the one clicked.
    EXPECT_EQ(scalar("SELECT count(*) FROM IngEqu WHERE IdIngrediente = ? AND IdEquivalencia = ?", {withEqu, first}), 0);
    // The add line's "Eliminar" changes nothing.
    p.ejecutarEditor = [&](TDlgPersonalizarEditarABS& d) {
        // Tag 0 means that no equivalence has been chosen, as the add line stands for no existing
        // row; "Eliminar" then has nothing to delete.
        EXPECT_EQ(TDlgPersonalizarEditarABS::Tag(d.TxtEqu), 0);
        return TDlgPersonalizarEditarABS::ResultadoEliminar;
    };
    ASSERT_TRUE(clickZone(Tabla::Ing, Panel::ZonaAnadir));
    EXPECT_EQ(scalar("SELECT count(*) FROM IngEqu"), total - 1);
}

TEST_F(BankPanelsWindowTest, ElementEditorChecksAndPickers)
{
    TDlgPersonalizarEditarABS d(dlg->motor(), dlg.get());
    d.Preparar(d.PnlEditCon);
    d.setCaptionDelLlamador(QStringLiteral("Condición"));
    QString filtro;
    // Stands in for the finder. It records the filter the editor passes on and returns nutrient 3
    // as chosen, so the field's tag and the unit label can be checked.
    d.buscar = [&](Tabla t, const QString& f, int& id, QString& nombre) {
        filtro = f;
        EXPECT_EQ(t, Tabla::Nut);
        id = 3;
        nombre = QStringLiteral("Lípidos");
        return true;
    };
    d.show();
    PressKey(d.TxtConNut, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    EXPECT_EQ(filtro, QStringLiteral("t"));
    EXPECT_EQ(TDlgPersonalizarEditarABS::Tag(d.TxtConNut), 3);
    EXPECT_EQ(d.LblDesde->text(), QStringLiteral("%"));
    // A marker that the callback would overwrite; finding it unchanged after Tab shows that the
    // finder was not called.
    filtro = QStringLiteral("none");
    PressKey(d.TxtConNut, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(filtro, QStringLiteral("none")) << "Tab opens nothing";
    PressKey(d.TxtConNut, Qt::Key_Backspace);
    EXPECT_EQ(filtro, QString()) << "Backspace opens with an empty filter";

    d.TxtConDesde->setText(QStringLiteral("10"));
    // Compared as text, "10" would come before "5" and be let through, so the refusal also shows
    // that the limits are compared as numbers.
    d.TxtConHasta->setText(QStringLiteral("5"));
    SaveScreenshot(&d, QStringLiteral("DlgPersonalizarEditarABS-condicion"));
    d.BtnOKClick();
    EXPECT_TRUE(d.isVisible()) << "10 to 5 is refused";
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("\"Desde\" no puede ser superior")));
    // Equal limits are allowed: 10 to 10 is a condition for one single value.
    d.TxtConHasta->setText(QStringLiteral("10"));
    d.BtnOKClick();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
}

TEST_F(BankPanelsWindowTest, RecipePhotoStoredScaledAndRemoved)
{
    BankPanelFrames& p = dlg->paneles();
    dlg->BtnClick(Pestana::Rec);
    const int recipe = dlg->idActual();
    // The photo's path is relative to the root folder and is derived from the recipe's id.
    const QString photo = QDir(root.path()).filePath(RutaFotoReceta(recipe));
    // At 1200 by 800 the picture is too large and has to be stored at 600 by 400, half of each
    // side with the 3 to 2 proportion kept.
    QImage wide(1200, 800, QImage::Format_RGB32);
    wide.fill(QColor(200, 120, 40));
    const QString source = QDir(root.path()).filePath(QStringLiteral("entrada.bmp"));
    ASSERT_TRUE(wide.save(source));

    // A dropped file is taken without a menu.
    QList<bool> habilitados;
    int menus = 0;
    p.elegirMenu = [&](const QString&, const QStringList&, const QList<bool>& h) {
        ++menus;
        habilitados = h;
        return 4;
    };
    p.FicheroRecibidoConDrag = source;
    // The waiting file is used up by this call. If its name were not emptied, the next click on
    // the photo would store it again instead of showing the menu.
    p.ComandosFoto(recipe);
    EXPECT_EQ(menus, 0);
    EXPECT_TRUE(p.FicheroRecibidoConDrag.isEmpty());
    const QImage stored(photo);
    EXPECT_EQ(stored.size(), QSize(600, 400));
    EXPECT_TRUE(p.hayFoto(recipe));
    SaveScreenshot(dlg.get(), QStringLiteral("DlgPersonalizarABS-panel-receta-foto"));

    // "Quitar..." after "Sí": an empty file, and the menu greys "Quitar..." and "Ver...".
    answer = 1;
    // The menu callback returns 4, which is "Quitar...". Choices count from 1 and the enabled list
    // from 0, so the same entry is habilitados[3] below.
    ASSERT_TRUE(clickZone(Tabla::Rec, 15));
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(QFileInfo(photo).size(), 0);
    EXPECT_FALSE(p.hayFoto(recipe));
    ASSERT_TRUE(clickZone(Tabla::Rec, 15));
    ASSERT_EQ(habilitados.size(), 5);
    EXPECT_TRUE(habilitados[1]);
    EXPECT_FALSE(habilitados[3]);
    EXPECT_FALSE(habilitados[4]);
}

TEST_F(BankPanelsWindowTest, SituationConditionsAndUnchangedSelectors)
{
    BankPanelFrames& p = dlg->paneles();
    const int sit = dlg->motor().NuevoId(Tabla::Sit);
    dlg->motor().Anadir(Tabla::Sit, sit, QStringLiteral("Hipertensión"));
    dlg->BtnClick(Pestana::Sit);
    // The situation was added directly to the bank, so the grid has to be filled again; the id
    // passed makes the new row the current one.
    dlg->refrescaTabla(Tabla::Sit, sit);
    ASSERT_EQ(dlg->idActual(), sit);
    p.ejecutarEditor = [&](TDlgPersonalizarEditarABS& d) {
        EXPECT_EQ(d.PnlActivo, d.PnlEditCon);
        TDlgPersonalizarEditarABS::SetTag(d.TxtConNut, 2);
        d.TxtConDesde->setText(QStringLiteral("10"));
        d.TxtConHasta->setText(QStringLiteral("20"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(clickZone(Tabla::Sit, Panel::ZonaAnadir));
    // The condition is kept as text: N with the nutrient id 2, the limits 10 and 20 after tildes,
    // and a dot at each end.
    EXPECT_EQ(dlg->motor().Valor(Tabla::Sit, sit, "Condiciones").toString(), QStringLiteral(".N2~10~20."));
    EXPECT_GE(frame(Tabla::Sit)->Focos.BuscarPorId(1001), 0);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgPersonalizarABS-panel-sin"));

    // A selector confirmed without a change leaves the bank unmodified.
    dlg->BtnClick(Pestana::Gru);
    dlg->motor().SetModificado(false);
    int offered = 0;
    QString hint;
    // The callback returns true without touching the candidates, which is a user pressing OK on an
    // unchanged selection. It also keeps the first hint that is not empty, to check its text
    // below.
    p.seleccionarRegistros = [&](const QString&, const QString&, const QString&, QList<CandidatoEnlace>& c,
                                 const QPoint&) {
        offered = c.size();
        for (const CandidatoEnlace& e : c)
            if (hint.isEmpty())
                hint = e.hint;
        return true;
    };
    ASSERT_TRUE(clickZone(Tabla::Gru, 8));
    EXPECT_EQ(offered, scalar("SELECT count(*) FROM Rec")) << "supplements offered too";
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Ingredientes:\r\n"))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral(" g de ")));
    // Confirming must compare the selection with what is stored; writing the same links again
    // would mark the bank as modified.
    EXPECT_FALSE(dlg->motor().Modificado());
}

} // namespace

namespace {

TEST_F(BankPanelsWindowTest, TheWheelScrollsAPanelAndAnotherRowShowsFromTheTop)
{
    dlg->BtnClick(Pestana::Nut);
    TFramePaint32* f = frame(Tabla::Nut);
    // A panel that fits into its frame has nothing to scroll, and the wheel test below would then
    // fail for a reason of its own.
    ASSERT_GT(f->PageLength(), f->height()) << "the nutrient panel of the demo bank is longer than its frame";
    const QPoint at(f->width() / 2, f->height() / 2);
    // An angle of -120 is one notch of the wheel towards the user. The content moves up, which
    // shows as a negative Offset.
    QWheelEvent wheel(at, f->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f, &wheel);
    ASSERT_TRUE(WaitFor([&] { return f->Offset < 0; }));
    dlg->grid(Tabla::Nut)->selectRow(1);
    // The scroll position belongs to the row shown before; kept for another row, it would hide the
    // top of the new panel.
    EXPECT_EQ(f->Offset, 0);
}

} // namespace

namespace {

TEST_F(BankPanelsWindowTest, MainIngredientByLineColourAndTotalsMenus)
{
    BankPanelFrames& p = dlg->paneles();
    dlg->BtnClick(Pestana::Rec);
    // Two lines are needed to have a choice, and supplements are left out because they are not on
    // the recipe page where localizaId looks.
    const int recipe = scalar("SELECT IdReceta FROM RecIng l JOIN Rec r ON r.Id = l.IdReceta WHERE NOT coalesce(r.EsSuplemento, 0) "
                              "GROUP BY IdReceta HAVING count(*) >= 2 LIMIT 1");
    ASSERT_TRUE(dlg->localizaId(recipe));
    const QList<Panel::FilaRelacion> lineas = Panel::IngredientesDeReceta(dlg->motor(), recipe);
    // Two lines of one name: the chosen line's own ingredient is the main one.
    dlg->motor().Renombrar(Tabla::Ing, lineas[1].id, lineas[0].nombre);
    QStringList offered;
    p.elegirMenu = [&](const QString&, const QStringList& items, const QList<bool>&) {
        offered = items;
        return 2;
    };
    ASSERT_TRUE(clickZone(Tabla::Rec, 7));
    ASSERT_EQ(offered.size(), lineas.size());
    EXPECT_EQ(offered[0], offered[1]);
    EXPECT_EQ(dlg->motor().Valor(Tabla::Rec, recipe, "IdIngrediente").toInt(), lineas[1].id);

    // A recipe without lines says so and changes nothing.
    const int empty = dlg->motor().NuevoId(Tabla::Rec);
    dlg->motor().Anadir(Tabla::Rec, empty, QStringLiteral("Receta vacía"));
    dlg->refrescaTabla(Tabla::Rec, empty);
    ASSERT_EQ(dlg->idActual(), empty);
    ASSERT_TRUE(clickZone(Tabla::Rec, 7));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Añada primero ingredientes a la receta.")));

    // The family's colour from the colour dialog.
    dlg->BtnClick(Pestana::Fam);
    const int fam = dlg->idActual();
    p.elegirColor = [](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); };
    ASSERT_TRUE(clickZone(Tabla::Fam, 1));
    // The colour is stored as a TColor number and converted back here. Three different components
    // make an exchange of red and blue visible.
    EXPECT_EQ(ColorToQColor(TColor(dlg->motor().Valor(Tabla::Fam, fam, "Color").toInt())), QColor(10, 20, 30));
    // "No" under "Usar en Lista Compra" stores True.
    p.elegirMenu = [](const QString&, const QStringList&, const QList<bool>&) { return 1; };
    ASSERT_TRUE(clickZone(Tabla::Fam, 2));
    EXPECT_TRUE(dlg->motor().Valor(Tabla::Fam, fam, "NoUsarEnListaCompra").toBool());

    // A nutrient's "No" under "Mostrar en Totales" stores "No".
    dlg->BtnClick(Pestana::Nut);
    const int nut = dlg->idActual();
    // The menu callback from the family step is still in place and answers 1 again, but this field
    // stores the word "No" instead of a truth value.
    ASSERT_TRUE(clickZone(Tabla::Nut, 1));
    EXPECT_EQ(dlg->motor().Valor(Tabla::Nut, nut, "Totales").toString(), QStringLiteral("No"));
}

} // namespace

namespace {

// Unlike the earlier check of the editor, buscar is not replaced here, so the key opens the real
// finder, and the id and name it returns must agree with the bank.
TEST_F(BankPanelsWindowTest, TheIngredientPickerIsTheGenericFinderOnTheBank)
{
    TDlgPersonalizarEditarABS d(dlg->motor(), dlg.get());
    d.Preparar(d.PnlEditRec);
    d.show();
    int filas = 0;
    QString filtro;
    // Registered before the key is pressed, because the finder is modal and PressKey comes back
    // only after it has closed.
    WhenShown([&] {
        auto* finder = qobject_cast<TFrmFF_ABS*>(QApplication::activeModalWidget());
        ASSERT_NE(finder, nullptr);
        filas = finder->NumRec();
        // The letter that opened the finder must already stand in its filter box, so the user does
        // not lose the first key typed.
        filtro = finder->TxtFiltro->text();
        // The longest ingredient name of the bank shows whole.
        QString longest;
        dataset::DataSet& rows = finder->Tb();
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QString name = rows.rowAt(r).at(rows.fieldByName(u"Nombre").index()).toString();
            if (name.size() > longest.size())
                longest = name;
        }
        // Filtering by the whole name must leave at least one row, which also gives accept a row
        // to return.
        finder->TxtFiltro->setText(longest);
        ASSERT_GE(finder->NumRec(), 1) << longest.toStdString();
        SaveScreenshot(finder, QStringLiteral("DlgPersonalizarEditarABS-buscador"));
        finder->accept();
    });
    PressKey(d.txtIng, Qt::Key_T, Qt::NoModifier, QStringLiteral("t"));
    EXPECT_EQ(filtro, QStringLiteral("t"));
    EXPECT_GT(filas, 0);
    EXPECT_GT(TDlgPersonalizarEditarABS::Tag(d.txtIng), 0) << "the chosen ingredient's id";
    // The text and the tag are filled from the same chosen row, so the name shown must be the one
    // the bank holds for that id.
    EXPECT_EQ(d.txtIng->text(), dlg->motor().Valor(Tabla::Ing, TDlgPersonalizarEditarABS::Tag(d.txtIng), "Nombre").toString());
}

} // namespace
