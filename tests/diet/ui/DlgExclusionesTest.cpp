// The exclusions editor on a real bank file: the kind pages and their
// counters, the lists of chosen elements, the toggle by double click and by
// Enter, typing anywhere to filter (with a beep when nothing is left), the
// greyed S.I.N. page, and the diet menu's use: OK is one undo step
// "Exclusiones", Cancel changes nothing.
#include "diet/ui/UnitDlgExclusiones3ABS.h"

#include "diet/DemoData.h"
#include "diet/DietFileActions.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "../SmallBank.h"
#include "core/ProcessHooks.h"
#include "shell/SettingsStore.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using ExclusionEditor::Tipo;

namespace {

// Tests the exclusions editor in two settings: directly on a small hand-built bank, where the
// expected counts can be worked out, and through the diet window on a seeded demo root. In the
// first, the fixture owns the dialog, gives it its token strings and works its lists by item name.
// In the second, the diet menu opens the dialog and a queued timer operates it, or exclusions are
// applied straight to the window. The effects are then followed into the diet string, the cell
// alerts, undo, the saved file and the questions asked.
QStringList Items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class DlgExclusionesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Hooks().beep = [this] { ++beeps; };
        // The links form a chain: situation 1 excludes situation 2, which excludes family 3, which
        // holds ingredient 45. Family 4 with 46 and family 6 with 47 hang from no situation, and
        // situation 5 excludes nothing, so the tests can tell reached elements from free ones.
        bank.post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 1}, {QStringLiteral("Nombre"), QStringLiteral("Diabetes")},
                                          {QStringLiteral("Exclusiones"), QStringLiteral(".S2.")}});
        bank.post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 2}, {QStringLiteral("Nombre"), QStringLiteral("Intolerancia a la lactosa")},
                                          {QStringLiteral("Exclusiones"), QStringLiteral(".F3.")}});
        bank.post(QStringLiteral("Sit"), {{QStringLiteral("ID"), 5}, {QStringLiteral("Nombre"), QStringLiteral("Embarazo")}});
        bank.post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 3}, {QStringLiteral("Nombre"), QStringLiteral("Lácteos")}});
        bank.post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 4}, {QStringLiteral("Nombre"), QStringLiteral("Carnes")}});
        bank.post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 6}, {QStringLiteral("Nombre"), QStringLiteral("Pescados")}});
        bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 45}, {QStringLiteral("Nombre"), QStringLiteral("Leche")}});
        bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 46}, {QStringLiteral("Nombre"), QStringLiteral("Ternera")}});
        bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 47}, {QStringLiteral("Nombre"), QStringLiteral("Merluza")}});
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 45, QStringLiteral("IdFamilia"), 3);
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 46, QStringLiteral("IdFamilia"), 4);
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 47, QStringLiteral("IdFamilia"), 6);
        dlg = std::make_unique<TDlgExclusiones3ABS>();
        dlg->Vm_q11_aUsarEnDlgExclusiones = bank.vm.get();
        dlg->Explicitas = QStringLiteral(".S1.");
        dlg->StrExclusionesAdicionales = QStringLiteral(".F4.");
        // Comes after the bank and both token strings are set, so that it works on them and not on
        // an empty dialog.
        dlg->CerrarTablas();
    }
    void TearDown() override
    {
        // The dialog goes first, while the bank it points to is still alive. The beep hook
        // captures this fixture, so it is cleared before the fixture is destroyed.
        dlg.reset();
        Hooks().beep = nullptr;
    }

    void doubleClick(QListWidget* list, const QString& name)
    {
        // Item texts carry their token, as in "Pescados|.F6.", so the bare name is compared. The
        // function returns straight after the double click because the toggle can rebuild the list
        // being walked.
        for (int i = 0; i < list->count(); ++i)
            if (ExclusionEditor::NombreDeItem(list->item(i)->text()) == name) {
                list->setCurrentRow(i);
                dlg->LbxDblClick(list);
                return;
            }
        // Records a failure without stopping the test, so a misspelt name does not pass as a click
        // that changed nothing.
        ADD_FAILURE() << "no item " << name.toStdString();
    }

    // Declared before dlg, so it is destroyed after it; the dialog keeps a raw pointer to bank.vm.
    SmallBank bank;
    std::unique_ptr<TDlgExclusiones3ABS> dlg;
    int beeps = 0;
};

TEST_F(DlgExclusionesTest, KindPagesCountAndListWhatIsChosen)
{
    dlg->BtnClick(dlg->BtnSIT);
    dlg->show();
    // Situation 1 reaches 2, which reaches family 3, and ingredient 45 with it;
    // the additional family 4 brings ingredient 46.
    EXPECT_EQ(dlg->BtnSIT->HelpContext, 2);
    // HelpContext carries the number the page button shows. Families 3 and 4 are counted and 6 is
    // not; in the same way ingredient 47 stays out of the next count.
    EXPECT_EQ(dlg->BtnFAM->HelpContext, 2);
    EXPECT_EQ(dlg->BtnING->HelpContext, 2);
    EXPECT_EQ(dlg->BtnSIT->BtnState, PaintedButtonState::Pressed);
    // The left list shows the three situations of the bank whether chosen or not, so it is longer
    // than the counter.
    EXPECT_EQ(dlg->Lbx->count(), 3);
    EXPECT_EQ(dlg->LbLbxInc->text(), QStringLiteral("Seleccionadas"));
    // For S.I.N. the situations reached through others are chosen too.
    EXPECT_EQ(Items(dlg->LbxInc), QStringList({QStringLiteral("Diabetes|.S1."),
                                               QStringLiteral("Intolerancia a la lactosa|.S2.")}));
    SaveScreenshot(dlg.get(), QStringLiteral("DlgExclusiones3ABS-sin"));

    dlg->BtnClick(dlg->BtnFAM);
    EXPECT_EQ(dlg->BtnSIT->BtnState, PaintedButtonState::AtRest);
    EXPECT_EQ(dlg->Prefijo, QStringLiteral("FAM"));
    EXPECT_EQ(dlg->LbLbxInc->text(), QStringLiteral("Excluidas"));
    EXPECT_EQ(dlg->LbxInc->count(), 0); // only explicit ones for the other kinds
    // A free family: appended, then listed; again: removed, no "..".
    doubleClick(dlg->Lbx, QStringLiteral("Pescados"));
    // Neighbouring tokens share one dot: ".S1." plus F6 becomes ".S1.F6.", and removing F6 has to
    // give back ".S1." exactly.
    EXPECT_EQ(dlg->Explicitas, QStringLiteral(".S1.F6."));
    EXPECT_EQ(Items(dlg->LbxInc), QStringList{QStringLiteral("Pescados|.F6.")});
    EXPECT_EQ(dlg->BtnFAM->HelpContext, 3);
    EXPECT_EQ(dlg->TxtExplicitas->text(), dlg->Explicitas);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgExclusiones3ABS-familias"));
    // The same toggle works from the chosen list, where the double click takes the element out.
    doubleClick(dlg->LbxInc, QStringLiteral("Pescados"));
    EXPECT_EQ(dlg->Explicitas, QStringLiteral(".S1."));
    EXPECT_EQ(dlg->LbxInc->count(), 0);
    // Families reached by reference (through S.I.N. or the other levels) stay.
    doubleClick(dlg->Lbx, QStringLiteral("Lácteos"));
    doubleClick(dlg->Lbx, QStringLiteral("Carnes"));
    // Both families already count as chosen, 3 through situation 2 and 4 through the additional
    // string. Toggling them must not write them into the explicit string as well.
    EXPECT_EQ(dlg->Explicitas, QStringLiteral(".S1."));

    dlg->BtnClick(dlg->BtnING);
    EXPECT_EQ(dlg->Lbx->count(), 3);
}

TEST_F(DlgExclusionesTest, EnterTogglesAndMovesDownTypingAnywhereFilters)
{
    dlg->BtnClick(dlg->BtnING);
    dlg->show();
    dlg->activateWindow();
    dlg->Lbx->setFocus();
    dlg->Lbx->setCurrentRow(1); // Merluza (Leche, Merluza, Ternera)
    QTest::keyClick(dlg->Lbx, Qt::Key_Return);
    EXPECT_EQ(dlg->Explicitas, QStringLiteral(".S1.I47."));
    // Enter moves the selection from row 1 to row 2, so a run of elements can be toggled by
    // pressing it repeatedly.
    EXPECT_EQ(dlg->Lbx->currentRow(), 2);

    // The key goes to the list, yet the letter lands in the filter box. Of Leche, Merluza and
    // Ternera, the last alone contains a "t".
    QTest::keyClick(dlg->Lbx, Qt::Key_T);
    EXPECT_EQ(dlg->TxtFiltro->text(), QStringLiteral("t"));
    EXPECT_EQ(Items(dlg->Lbx), QStringList{QStringLiteral("Ternera|.I46.")});
    EXPECT_EQ(beeps, 0);
    QTest::keyClick(dlg->Lbx, Qt::Key_X);
    EXPECT_EQ(dlg->Lbx->count(), 0);
    // The filter is now "tx", which matches nothing. The first letter left one item and made no
    // sound, so the beep marks the empty result and not the typing.
    EXPECT_EQ(beeps, 1);
    QTest::keyClick(dlg->Lbx, Qt::Key_Backspace);
    EXPECT_EQ(dlg->TxtFiltro->text(), QStringLiteral("t"));
    EXPECT_EQ(dlg->Lbx->count(), 1);
    // The chosen list keeps what was chosen whatever the filter.
    EXPECT_EQ(Items(dlg->LbxInc), QStringList{QStringLiteral("Merluza|.I47.")});
    // A new page empties the filter.
    dlg->BtnClick(dlg->BtnFAM);
    EXPECT_TRUE(dlg->TxtFiltro->text().isEmpty());
    EXPECT_EQ(dlg->Lbx->count(), 3);
}

TEST_F(DlgExclusionesTest, TheVisibilitySettingMarksTheStatesInsideTheSquares)
{
    dlg->mejorarVisibilidad = [] { return true; };
    // With F6 explicit the family page holds three different cases: 6 chosen directly, 3 reached
    // through the situations and 4 coming from the additional string.
    dlg->Explicitas = QStringLiteral(".S1.F6.");
    dlg->BtnClick(dlg->BtnFAM);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgExclusiones3ABS-familias-visibilidad"));
    dlg->BtnClick(dlg->BtnSIT);
    SaveScreenshot(dlg.get(), QStringLiteral("DlgExclusiones3ABS-sin-visibilidad"));
}

TEST_F(DlgExclusionesTest, ASituationEditsWithTheSinPageGreyed)
{
    // The fixture's own dialog is dropped because EditarExclusiones works on the shared one
    // returned by DlgExclusiones3ABS().
    dlg.reset();
    ExclusionEditRequest request;
    request.vm = bank.vm.get();
    request.explicitas = QStringLiteral(".F3.");
    request.primero = Tipo::ING;
    request.deshabilitados = {Tipo::SIT};
    request.centrado = true;
    bool checked = false;
    // EditarExclusiones blocks until the dialog closes, so the steps are queued first and run
    // inside its event loop. The flag checked shows that they did run.
    QTimer::singleShot(0, [&] {
        TDlgExclusiones3ABS* d = DlgExclusiones3ABS();
        EXPECT_EQ(d->BtnSIT->BtnState, PaintedButtonState::Disabled);
        EXPECT_EQ(d->Prefijo, QStringLiteral("ING"));
        d->BtnClick(d->BtnSIT); // ignored
        EXPECT_EQ(d->Prefijo, QStringLiteral("ING"));
        SaveScreenshot(d, QStringLiteral("DlgExclusiones3ABS-situacion"));
        d->Lbx->setCurrentRow(2); // Ternera
        d->LbxDblClick(d->Lbx);
        checked = true;
        d->BtnOKClick();
    });
    // The result is the full explicit string, not just the addition: ".F3." with I46 appended.
    EXPECT_EQ(EditarExclusiones(request), std::optional<QString>(QStringLiteral(".F3.I46.")));
    EXPECT_TRUE(checked);
    // The greying belongs to one request. The shared dialog has to come back with the page
    // enabled, or the next caller would find it blocked.
    EXPECT_EQ(DlgExclusiones3ABS()->BtnSIT->BtnState, PaintedButtonState::AtRest);
    delete DlgExclusiones3ABS();
}

// The diet menu's "Exclusiones..." on the demo bank and diet.
class DietMenuExclusionsTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(demo.isValid());
        DemoData::seedDemoRoot(demo.path(), DemoBankSource());
        ProgramFixture::SetUp();
        window = std::make_unique<TFrmMainABS>(context.get(), demo.path());
        const QString bank = QDir(demo.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
        window->CargarBancoDefault_O_Pregunta([bank] { return bank; });
        window->LoadDiet(DemoData::DietPath, false);
        window->Present(QDir(demo.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía"));
    }
    void TearDown() override
    {
        // The window goes before the base fixture whose context it points to, and the shared
        // dialog is deleted so that the next test starts with a new one.
        window.reset();
        delete DlgExclusiones3ABS();
        ProgramFixture::TearDown();
    }
    // Gives the entry's position counted from 1, as EjecutarMenuDieta expects, or 0 when the menu
    // does not offer it.
    int exclusionsEntry()
    {
        const auto entries = DietFileActions::dietMenu(window->EstadoMenuDieta(), [](const QString& s) { return s; });
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].action == DietFileActions::DietMenuAction::Exclusions)
                return i + 1;
        return 0;
    }
    // Runs the entry, with the editor toggling its first family and closing.
    void run(bool ok)
    {
        QTimer::singleShot(0, [ok] {
            TDlgExclusiones3ABS* d = DlgExclusiones3ABS();
            EXPECT_EQ(d->Prefijo, QStringLiteral("SIT"));
            d->BtnClick(d->BtnFAM);
            // The first family must not already be reached by reference, since a toggle would then
            // leave the string unchanged and the comparison after OK would fail.
            d->Lbx->setCurrentRow(0);
            d->LbxDblClick(d->Lbx);
            if (ok)
                d->BtnOKClick();
            else
                d->BtnCancelarClick();
        });
        window->EjecutarMenuDieta(exclusionsEntry());
    }

    QTemporaryDir demo;
    std::unique_ptr<TFrmMainABS> window;
};

TEST_F(DietMenuExclusionsTest, OkIsOneUndoStepAndCancelChangesNothing)
{
    ASSERT_GT(exclusionsEntry(), 0);
    window->show();
    const QString before = window->VM_Q11->Dieta.Exclusiones;
    // Compared with its own earlier value, because the point is that Cancel leaves the save state
    // alone, whatever it was.
    const bool savedBefore = window->doc.saveEnabled;
    // Cancel runs first, while the undo stack is still empty; after an accepted edit canUndo()
    // could not show that Cancel added no step.
    run(false);
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, before);
    EXPECT_EQ(window->doc.saveEnabled, savedBefore);
    EXPECT_FALSE(window->undo.canUndo());

    run(true);
    const QString after = window->VM_Q11->Dieta.Exclusiones;
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains(QStringLiteral(".F")));
    EXPECT_TRUE(window->doc.saveEnabled);
    ASSERT_TRUE(window->undo.canUndo());
    window->accion(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, before);
}

} // namespace

namespace {

TEST_F(DietMenuExclusionsTest, AnExclusionChangeMarksTheCellAtOnce)
{
    window->show();
    TDieta_Q11& dieta = window->VM_Q11->Dieta;
    int dia = -1, comida = -1;
    // The inner break leaves one loop; the test on dia in this condition ends the outer one, so
    // the first filled cell is kept.
    for (size_t d = 0; d < dieta.Platos.size() && dia < 0; ++d)
        for (size_t c = 0; c < dieta.Platos[d].size(); ++c)
            if (dieta.Platos[d][c].Receta != 0) {
                dia = int(d);
                comida = int(c);
                break;
            }
    ASSERT_GE(dia, 0);
    const int receta = dieta.Platos[size_t(dia)][size_t(comida)].Receta;
    EXPECT_TRUE(dieta.Platos[size_t(dia)][size_t(comida)].Alerta.isEmpty());
    window->AplicarExclusiones(dieta.Exclusiones + QStringLiteral(".R%1.").arg(receta));
    // dieta is a reference to the window's live diet, so this reads the alert as it stands right
    // after the exclusions are applied, with no reload.
    const QString alerta = dieta.Platos[size_t(dia)][size_t(comida)].Alerta;
    EXPECT_TRUE(alerta.startsWith(QStringLiteral("La receta \""))) << alerta.toStdString();
    EXPECT_TRUE(alerta.endsWith(QStringLiteral("\" no es compatible con las exclusiones establecidas.")));
    // A marked cell is listed as day:meal:recipe, counted from 0 and closed by a bar. Recipe 100
    // on the first day's second meal would give "0:1:100|".
    EXPECT_TRUE(window->ListaUltimoMarcaAlertas.contains(QStringLiteral("%1:%2:%3|").arg(dia).arg(comida).arg(receta)));
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-exclusion-alert"));
    window->accion(QStringLiteral("EditUndo"))->trigger();
    // Undo has to work the alerts out again, not just restore the string, or the cell would stay
    // marked for an exclusion that is gone.
    EXPECT_TRUE(dieta.Platos[size_t(dia)][size_t(comida)].Alerta.isEmpty());
    EXPECT_TRUE(window->ListaUltimoMarcaAlertas.isEmpty());
}

} // namespace

namespace {

TEST_F(DietMenuExclusionsTest, SavingWithExcludedRecipesAsksFirst)
{
    window->show();
    TDieta_Q11& dieta = window->VM_Q11->Dieta;
    const int receta = dieta.Platos[0][0].Receta != 0 ? dieta.Platos[0][0].Receta : dieta.Platos[0][1].Receta;
    ASSERT_NE(receta, 0);
    window->AplicarExclusiones(dieta.Exclusiones + QStringLiteral(".R%1.").arg(receta));
    // The save question depends on there being marked cells, so without this the checks below
    // could fail for an unrelated reason.
    ASSERT_FALSE(window->ListaUltimoMarcaAlertas.isEmpty());
    const QString file = window->doc.FullFilePath;
    ASSERT_TRUE(QFileInfo::exists(file));
    const QByteArray original = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    auto contents = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); };

    // The hook captures this by reference, so changing it later changes the reply: 1 is yes, 2 yes
    // without further warnings and 3 no.
    int answer = 3;
    QString asked;
    Hooks().messageDlgChoice = [&](const QString& title, const QString&, const QString& buttons, int, bool) {
        asked = title + u'|' + buttons;
        return answer;
    };
    // "No": nothing written.
    EXPECT_FALSE(window->ActGuardarExecute());
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Atención|Sí=")));
    // A refused save keeps the diet marked as unsaved, so the change can still be saved later.
    EXPECT_TRUE(window->doc.saveEnabled);
    EXPECT_EQ(contents(), original);
    // "Si (sin avisos)": the warning off, the settings stored, the diet saved.
    answer = 2;
    EXPECT_TRUE(window->ActGuardarExecute());
    EXPECT_FALSE(window->doc.saveEnabled);
    EXPECT_FALSE(context->settings().Live().Velmora.BtnChkAvisoRecetasExcluidas);
    // The live value is set to the opposite on purpose before reloading. If it reads false again,
    // the value came from the stored settings and not from memory.
    context->settings().Live().Velmora.BtnChkAvisoRecetasExcluidas = true;
    context->settings().Cargar();
    EXPECT_FALSE(context->settings().Live().Velmora.BtnChkAvisoRecetasExcluidas) << "stored";
    // With the warning off nothing is asked.
    asked.clear();
    // The save before cleared this flag, so it is set by hand to give the next save something to
    // do.
    window->doc.saveEnabled = true;
    EXPECT_TRUE(window->ActGuardarExecute());
    EXPECT_TRUE(asked.isEmpty());
    // Warning on, "Sí": saved.
    context->settings().Live().Velmora.BtnChkAvisoRecetasExcluidas = true;
    answer = 1;
    window->doc.saveEnabled = true;
    EXPECT_TRUE(window->ActGuardarExecute());
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_FALSE(window->doc.saveEnabled);
}

} // namespace

namespace {

TEST_F(DietMenuExclusionsTest, TheReportAsksFirstAndNoStopsIt)
{
    window->show();
    TDieta_Q11& dieta = window->VM_Q11->Dieta;
    const int receta = dieta.Platos[0][0].Receta != 0 ? dieta.Platos[0][0].Receta : dieta.Platos[0][1].Receta;
    ASSERT_NE(receta, 0);
    window->AplicarExclusiones(dieta.Exclusiones + QStringLiteral(".R%1.").arg(receta));
    // Titles are collected in a list, so a second question would show up as an extra element and
    // not overwrite the first.
    QStringList asked;
    Hooks().messageDlgChoice = [&](const QString& title, const QString&, const QString&, int, bool) {
        asked << title;
        return 3; // "No"
    };
    // The answer "No" must end the command here. The exact comparison below fails both when
    // nothing is asked and when anything further is.
    window->ActReportExecute();
    // Only the alert question: the report (or its "not available") never came.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Atención")});
}

} // namespace
