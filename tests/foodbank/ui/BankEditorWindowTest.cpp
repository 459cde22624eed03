// The food-bank editor window on the demo bank, driven as a user drives it:
// opened through the shell's hook, an ingredient edited, its recipes
// recalculated, saved and opened again; the close question; the bank-file
// commands on the loaded bank; and the diet window reloading a bank the
// editor saved.
#include "foodbank/ui/UnitDlgPersonalizarABS.h"

#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrameGridDietaABS.h"
#include "diet/DietFile.h"
#include "diet/ui/DietWindowView.h"
#include "foodbank/RecipePhotosLink.h"
#include "foodbank/ui/BankRowsModel.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTableView>

using namespace BankEditor;

namespace {

// Each test gets a freshly seeded root folder with the demo bank and a message hook in place of
// the message box. Tests change the bank through the window and then judge the result from outside
// it: usedIngredient and sqlite read the bank file, while expectedProtein reads the working copy
// that the window or its recalculation has changed.
class BankEditorWindowTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The seeding comes before ProgramFixture::SetUp, so the program context starts on a
        // folder that already holds the demo bank. Swapped, the program would start on a root
        // without it.
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        bankPath = QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
        // Each question is logged as "title: text" and answered from the answer member, which is
        // read at the moment of the call. A test can therefore set another reply between two
        // clicks, and it must clear messages itself before counting again.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            messages << title + QStringLiteral(": ") + text;
            return answer;
        };
    }

    // An ingredient that a recipe (not a supplement) uses, and that recipe.
    QPair<int, int> usedIngredient()
    {
        // This opens its own connection to the file, so it sees only what is saved. The tests call
        // it before the editor opens, and the connection ends with the function and does not stay
        // open beside the editor's.
        db::Database d;
        d.open(bankPath);
        // A null EsSuplemento counts as "not a supplement". The line must weigh more than 0 g,
        // otherwise a change to the ingredient would not move the recipe's protein and the
        // recalculation checks would prove nothing.
        db::Query q(d, "SELECT l.IdIngrediente, l.IdReceta FROM RecIng l JOIN Rec r ON r.Id = l.IdReceta "
                       "WHERE NOT coalesce(r.EsSuplemento, 0) AND l.Gramos > 0 LIMIT 1");
        EXPECT_TRUE(q.next());
        return {int(q.integer(0)), int(q.integer(1))};
    }

    // A recipe's protein per 100 g computed here from its lines.
    static double expectedProtein(TVM_Q11& vm, int recipe)
    {
        // Each line gives its protein per 100 g times its grams, and the sum is divided by the
        // total grams. With 200 g at 10 and 100 g at 25 that is 20 + 25 = 45 g in 300 g, so 15 per
        // 100 g. The left join keeps the weight of a line whose ingredient is absent, counting its
        // protein as 0. The 100.0 keeps SQLite from dividing whole numbers.
        db::Query q(vm.database(), "SELECT sum(coalesce(i.Protidos, 0) / 100.0 * l.Gramos), sum(l.Gramos) FROM RecIng l "
                                   "LEFT JOIN Ing i ON i.Id = l.IdIngrediente WHERE l.IdReceta = ?",
                    {recipe});
        EXPECT_TRUE(q.next());
        // A sum without GROUP BY gives one row even for a recipe without lines, so the total
        // weight is tested here before it is used as a divisor.
        return q.real(1) > 0 ? q.real(0) / q.real(1) * 100 : 0;
    }

    // A separate sqlite3 process reads the bank, so it sees what reached the disk and nothing of
    // the window's working copy. The program must be on the path; if it does not start, the result
    // is an empty string and the comparison that uses it fails.
    QString sqlite(const QString& sql)
    {
        QProcess p;
        p.start("sqlite3", {bankPath, sql});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

    QString bankPath;
    QStringList messages;
    // The reply given to every question: 1 is "Yes", 2 is "No" and 3 is "Cancel" where the
    // question offers it.
    int answer = 1;
};

TEST_F(BankEditorWindowTest, EditAnIngredientSeeTheRecipeRecalculatedSaveAndReopen)
{
    BankEditorHook* hook = context->moduleHooks().bankEditor;
    ASSERT_NE(hook, nullptr);
    // Read from the file before the editor opens. The recipe is known to contain the ingredient,
    // so editing the one must change the other.
    const auto [ingredient, recipe] = usedIngredient();
    // Declared outside the callback because the value worked out while the window is open is
    // compared with the saved file after it has closed.
    double protein = 0;
    // The steps are registered before hook->open further down, since that call returns only when
    // the dialog has closed. A failing ASSERT in here leaves the callback and not the test body.
    WhenShown([&] {
        auto* dlg = qobject_cast<TDlgPersonalizarABS*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The bank is loaded after the window appears, so the page and the bank are waited for
        // before anything is clicked.
        ASSERT_TRUE(WaitFor([&] { return dlg->motor().bancoCargado() && dlg->pestanaActual() == Pestana::Sit; }));
        EXPECT_TRUE(dlg->windowTitle().endsWith(DemoData::BankName.toUpper()));
        EXPECT_EQ(dlg->BtnGuardar->BtnState, PaintedButtonState::Disabled);

        // Every page on the demo bank.
        const QList<QPair<Pestana, const char*>> pages = {
            {Pestana::Bancos, "bancos"}, {Pestana::Sit, "sin"}, {Pestana::Ing, "ingredientes"}, {Pestana::Fam, "familias"},
            {Pestana::Rec, "recetas"}, {Pestana::Sup, "suplementos"}, {Pestana::Gru, "grupos"}, {Pestana::Pal, "tipologias"},
            {Pestana::Equ, "equivalencias"}, {Pestana::Ale, "alergenos"}, {Pestana::Nut, "nutrientes"},
            {Pestana::Dic, "diccionario"}};
        for (const auto& [p, name] : pages) {
            dlg->tabButtons[p]->Click();
            ASSERT_TRUE(WaitFor([&] { return dlg->pestanaActual() == p; }));
            // The filter box belongs to the pages that list a table; the bank list and the
            // dictionary page do without it.
            EXPECT_EQ(dlg->TxtFiltro->isVisible(), p != Pestana::Bancos && p != Pestana::Dic) << name;
            SaveScreenshot(dlg, QStringLiteral("DlgPersonalizarABS-") + QString::fromLatin1(name));
        }

        // The ingredient's protein typed in the value entry.
        dlg->BtnClick(Pestana::Ing);
        // PideValorDeCampo takes no record id and works on the current row, so the ingredient's
        // page and row have to be selected first.
        ASSERT_TRUE(dlg->localizaId(ingredient));
        // Stands in for the text entry box: value receives the typed text and true means
        // confirmed. The decimal comma is deliberate, since "55,5" has to arrive in the bank as
        // 55.5.
        dlg->pedirTexto = [](const QString&, const QString&, QString& value) {
            value = QStringLiteral("55,5");
            return true;
        };
        // The last two arguments are the upper and then the lower limit, here 100 and 0.
        dlg->PideValorDeCampo(QStringLiteral("Prótidos"), QStringLiteral("Protidos"), 100, 0);
        EXPECT_DOUBLE_EQ(dlg->motor().Valor(Tabla::Ing, ingredient, "Protidos").toDouble(), 55.5);
        // Computed from the working copy after the edit, so it already includes the 55.5 and shows
        // what the recipe's stored value should have become.
        protein = expectedProtein(dlg->motor().vm(), recipe);
        EXPECT_NEAR(dlg->motor().Valor(Tabla::Rec, recipe, "Protidos").toDouble(), protein, 1e-9);
        EXPECT_EQ(dlg->BtnGuardar->BtnState, PaintedButtonState::AtRest) << "save enabled once modified";

        // A filter typed on the recipe page hides the recipe; a second change still reaches it.
        dlg->BtnClick(Pestana::Rec);
        // No recipe matches this text, so the recipe grid has no rows. The recalculation that
        // follows must find the recipe in the bank and not through the visible rows.
        TypeText(dlg->TxtFiltro, QStringLiteral("zzzz no such recipe"));
        EXPECT_EQ(dlg->model(Tabla::Rec)->rowCount(), 0);
        dlg->BtnClick(Pestana::Ing);
        ASSERT_TRUE(dlg->localizaId(ingredient));
        dlg->pedirTexto = [](const QString&, const QString&, QString& value) {
            // A second value different from the first, so a recipe that was left at its earlier
            // result would be noticed.
            value = QStringLiteral("56");
            return true;
        };
        dlg->PideValorDeCampo(QStringLiteral("Prótidos"), QStringLiteral("Protidos"), 100, 0);
        protein = expectedProtein(dlg->motor().vm(), recipe);
        EXPECT_NEAR(dlg->motor().Valor(Tabla::Rec, recipe, "Protidos").toDouble(), protein, 1e-9);

        dlg->BtnGuardar->Click();
        // The cleared modified flag marks the end of the save. Closing before that would bring up
        // the question about unsaved changes, and the check for an empty message list below would
        // fail.
        ASSERT_TRUE(WaitFor([&] { return !dlg->motor().Modificado(); }));
        EXPECT_EQ(dlg->BtnGuardar->BtnState, PaintedButtonState::Disabled);
        dlg->BtnOK->Click();
    });
    BankEditorRequest request;
    request.bank = DemoData::BankName;
    const BankEditorResult result = hook->open(request);
    EXPECT_TRUE(result.bankSaved);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    EXPECT_EQ(sqlite("PRAGMA integrity_check"), "ok");
    // sqlite3 prints a real number with a decimal part, so "56.0" also shows that the typed "56"
    // was stored as a real and not as text or a whole number.
    EXPECT_EQ(sqlite(QStringLiteral("SELECT Protidos FROM Ing WHERE Id = %1").arg(ingredient)), "56.0");
    // The tolerance is wider than in the window because this value has passed through sqlite3's
    // decimal text.
    EXPECT_NEAR(sqlite(QStringLiteral("SELECT Protidos FROM Rec WHERE Id = %1").arg(recipe)).toDouble(), protein, 1e-6);
    // In Qt's permission flags the two low hexadecimal digits belong to others and to the group,
    // so the mask demands that only the owner has access to the saved bank.
    EXPECT_EQ(QFile::permissions(bankPath) & 0x0077, 0);

    // Reopened without a request: the same bank, unmodified, the change there.
    WhenShown([&] {
        auto* dlg = qobject_cast<TDlgPersonalizarABS*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dlg->pestanaActual() == Pestana::Sit; }));
        EXPECT_FALSE(dlg->motor().Modificado());
        EXPECT_DOUBLE_EQ(dlg->motor().Valor(Tabla::Ing, ingredient, "Protidos").toDouble(), 56);
        dlg->BtnOK->Click();
    });
    // bankSaved speaks for one opening of the editor. This session changed nothing, so it is false
    // although the session before had saved.
    EXPECT_FALSE(hook->open({}).bankSaved);
}

// Here the window is built directly and shown without the hook, so the test body itself drives it.
// AfterShow is called by hand to carry out a new peticion on the same window, and its effects are
// checked straight after the call.
TEST_F(BankEditorWindowTest, OpeningRequestsAndTheCloseQuestion)
{
    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    // A bank that is not listed.
    dlg.motor().peticion = {QStringLiteral("Nada.VM11B"), 0, 0};
    dlg.AfterShow();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "Error: File \"Nada.VM11B\" not found.");
    messages.clear();
    EXPECT_EQ(dlg.pestanaActual(), Pestana::Bancos);

    // The supplements view by its group; each recipe tab keeps its recipe.
    dlg.motor().peticion = {DemoData::BankName, 0, 20000000};
    dlg.AfterShow();
    EXPECT_EQ(dlg.pestanaActual(), Pestana::Sup);
    dlg.BtnClick(Pestana::Rec);
    // Row 3 is the fourth, so more than three rows are needed. A row other than the first is
    // chosen because coming back to the first could also happen by default.
    ASSERT_GT(dlg.model(Tabla::Rec)->rowCount(), 3);
    dlg.grid(Tabla::Rec)->selectRow(3);
    const int recipe = dlg.idActual();
    dlg.BtnClick(Pestana::Ing);
    dlg.BtnClick(Pestana::Rec);
    EXPECT_EQ(dlg.idActual(), recipe);

    // "Recalcular..." runs in timer steps, asks first, and comes back to the recipe.
    answer = 2;
    // With true the command asks before it starts, and the reply 2 set above refuses it, so no run
    // may begin.
    dlg.BtnRecalcularTodasClick(true);
    EXPECT_FALSE(dlg.recalculando()) << "\"No\" to the question";
    // Cleared so that the flag found set after the run can only come from the recalculation.
    dlg.motor().SetModificado(false);
    dlg.BtnRecalcularTodasClick(false);
    // The run works in timer steps, so it is still going when the click returns and ends only
    // while WaitFor lets events through.
    EXPECT_TRUE(dlg.recalculando());
    ASSERT_TRUE(WaitFor([&] { return !dlg.recalculando(); }));
    EXPECT_TRUE(dlg.motor().Modificado());
    EXPECT_EQ(dlg.idActual(), recipe);
    dlg.BtnRecalcularTodasClick(false);
    // The key goes in right after the start, while the run is still in progress.
    PressKey(&dlg, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !dlg.recalculando(); }));
    EXPECT_TRUE(dlg.isVisible()) << "Escape stops the run, not the window";
    // The recalculation question is dropped so that the count of one message at closing starts
    // from zero.
    messages.clear();
    answer = 1;

    // "Cargar Banco" is greyed for the bank loaded.
    dlg.BtnClick(Pestana::Bancos);
    EXPECT_FALSE(dlg.findChild<QPushButton*>("BtnCargarBanco")->isEnabled());

    // Cancel on close keeps the window and the changes; "No" closes without writing.
    dlg.BtnClick(Pestana::Ing);
    dlg.motor().Renombrar(Tabla::Ing, dlg.idActual(), QStringLiteral("Cambiado"));
    // The file's bytes after the rename in memory and before closing. The comparison at the end of
    // the test shows that "No" wrote nothing at all.
    const QByteArray before = [&] { QFile f(bankPath); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    answer = 3;
    dlg.BtnOK->Click();
    ASSERT_TRUE(WaitFor([&] { return messages.size() == 1; }));
    EXPECT_TRUE(messages.last().startsWith("Banco Modificado: "));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.motor().Modificado());
    answer = 2;
    dlg.BtnOK->Click();
    ASSERT_TRUE(WaitFor([&] { return !dlg.isVisible(); }));
    // "No" also clears the modified flag, because the changes have been given up with the window.
    EXPECT_FALSE(dlg.motor().Modificado());
    QFile f(bankPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// A bank file that is renamed or deleted leaves an empty file as its mark. The test changes the
// bank in memory before each command, because a working copy written back to its old path would
// bring the bank to life again.
TEST_F(BankEditorWindowTest, RenamingOrDeletingTheLoadedBankLeavesNoOldFile)
{
    QStringList names;
    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    dlg.motor().peticion = {DemoData::BankName, 0, 0};
    dlg.AfterShow();
    ASSERT_TRUE(dlg.motor().bancoCargado());
    dlg.BtnClick(Pestana::Ing);
    const int ing = dlg.idActual();
    dlg.motor().Renombrar(Tabla::Ing, ing, QStringLiteral("Renombrado en memoria"));

    // Rename the loaded, modified bank; then save: the change goes to the new name.
    dlg.BtnClick(Pestana::Bancos);
    dlg.pedirTexto = [](const QString&, const QString&, QString& value) {
        value = QStringLiteral("Mi banco");
        return true;
    };
    dlg.BtnRenombrarBancoClick();
    // Size 0 means that no data is left under the old name. QFileInfo also gives 0 for a file that
    // does not exist, so the check accepts either state.
    EXPECT_EQ(QFileInfo(bankPath).size(), 0);
    const QString nuevo = QDir(root.path()).filePath("Bancos/Mi banco.VM11B");
    // The user typed only "Mi banco"; the folder and the extension are added by the command. The
    // loaded bank must now point to this path, as the next save writes there.
    EXPECT_EQ(dlg.motor().vm().BancoActual, nuevo);
    EXPECT_EQ(dlg.GuardaElBancoTRV(true), ResultadoGuardado::Guardado);
    EXPECT_EQ(QFileInfo(bankPath).size(), 0) << "the old name stays a deletion mark";
    {
        // A second connection reads the renamed file to prove that the change reached the disk.
        // The block closes it before the same file is deleted further down.
        db::Database d;
        d.open(nuevo);
        EXPECT_EQ(d.scalar("SELECT Nombre FROM Ing WHERE Id = ?", {ing}).toString(), "Renombrado en memoria");
    }
    EXPECT_FALSE(dlg.carpeta().Lista().contains(QFileInfo(bankPath).completeBaseName()));

    // A "/" in a new name is refused and nothing is created.
    messages.clear();
    dlg.pedirTexto = [](const QString&, const QString&, QString& value) {
        value = QStringLiteral("a/b");
        return true;
    };
    // Taken before the refused command, so an empty or half-made file would show up as a
    // difference in the listing.
    const QStringList before = QDir(root.path() + "/Bancos").entryList(QDir::Files);
    dlg.BtnDuplicarBancoClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Ha usado carácteres no válidos"));
    EXPECT_EQ(QDir(root.path() + "/Bancos").entryList(QDir::Files), before);

    // Delete the loaded, modified bank: asked, its working copy closed, never written back.
    dlg.motor().Renombrar(Tabla::Ing, ing, QStringLiteral("Otra vez"));
    ASSERT_TRUE(dlg.seleccionaBanco("Mi banco"));
    answer = 1;
    messages.clear();
    dlg.BtnEliminarBancoClick();
    EXPECT_EQ(messages.size(), 2) << "the delete question and the unsaved changes";
    EXPECT_FALSE(dlg.motor().bancoCargado());
    EXPECT_EQ(QFileInfo(nuevo).size(), 0);
    // Closing is the last moment at which the deleted bank could be written back from memory, so
    // both old names are checked again afterwards.
    dlg.BtnOK->Click();
    EXPECT_EQ(QFileInfo(nuevo).size(), 0);
    EXPECT_EQ(QFileInfo(bankPath).size(), 0);
}

// PideValorDeCampo chooses the entry by field: MesInicial goes to the whole-number entry
// pedirEntero, and GrMin goes to the text entry pedirTexto, whose text must then be read as a
// number.
TEST_F(BankEditorWindowTest, WholeNumberFieldsGoThroughTheNumberEntryAndTheMaintenanceMenuIsForDevelopers)
{
    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    dlg.motor().peticion = {DemoData::BankName, 0, 0};
    dlg.AfterShow();
    dlg.BtnClick(Pestana::Rec);
    const int recipe = dlg.idActual();
    int asked = 0;
    dlg.pedirEntero = [&](const QString& caption, int minimo, int maximo, int& valor) {
        EXPECT_EQ(caption, "Gramos mínimos");
        EXPECT_EQ(minimo, 0);
        EXPECT_EQ(maximo, 1000);
        ++asked;
        valor = -1; // a value like any other, then limited to the range
        return true;
    };
    // The limits are passed as maximum and then minimum but reach the callback as minimum and then
    // maximum. The returned -1 lies below 0 and is therefore stored as 0.
    dlg.PideValorDeCampo(QStringLiteral("Gramos mínimos"), QStringLiteral("MesInicial"), 1000, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dlg.motor().Valor(Tabla::Rec, recipe, "MesInicial").toInt(), 0);
    // A text that is no number beeps and changes nothing.
    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    dlg.pedirTexto = [](const QString&, const QString&, QString& value) {
        value = QStringLiteral("doce");
        return true;
    };
    const double before = dlg.motor().Valor(Tabla::Rec, recipe, "GrMin").toDouble();
    // The text "doce" cannot be read as a number, so there is one beep and GrMin keeps the value
    // read just before.
    dlg.PideValorDeCampo(QStringLiteral("Gramos mínimos"), QStringLiteral("GrMin"), 1000, 0);
    EXPECT_EQ(beeps, 1);
    EXPECT_DOUBLE_EQ(dlg.motor().Valor(Tabla::Rec, recipe, "GrMin").toDouble(), before);
#ifndef Q11_DEVELOPER_TOOLS
    EXPECT_FALSE(dlg.BtnUtilidades->isVisible()) << "no maintenance menu in a release build";
#endif
}

// The diet window holds the bank open while the editor saves it. After the editor has closed, the
// diet window must work on the new data and count its diet as changed.
TEST_F(BankEditorWindowTest, TheDietWindowReloadsABankSavedInTheEditor)
{
    // The diet window of the run, as the shell opens it; it edits its bank through the editor's hook.
    DietWindowHook* ventana = context->moduleHooks().dietWindow;
    ventana->create();
    ventana->loadDiet(DemoData::DietPath, false);
    DietWindowView& w = *CurrentDietWindow(*context);
    w.widget()->show();
    const auto [ingredient, recipe] = usedIngredient();
    WhenShown([&] {
        auto* dlg = qobject_cast<TDlgPersonalizarABS*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(WaitFor([&] { return dlg->motor().bancoCargado() && dlg->pestanaActual() == Pestana::Sit; }));
        // The "Id" entry selects the ingredient to change and the other entry gives its new value;
        // no page or row has to be selected for this.
        dlg->motor().Post(Tabla::Ing, {{"Id", ingredient}, {"Protidos", 77.0}});
        dlg->BtnGuardar->Click();
        ASSERT_TRUE(WaitFor([&] { return !dlg->motor().Modificado(); }));
        dlg->BtnOK->Click();
    });
    // Checked before the editor opens, so that the saving enabled afterwards can only come from
    // the bank's change.
    EXPECT_FALSE(w.Documento().saveEnabled);
    ventana->editBank();
    EXPECT_TRUE(w.Documento().saveEnabled) << "the diet counts as modified";
    // Asks the diet window's own database and not the file, because the file would hold 77 even if
    // the window had not reloaded it.
    db::Query q(w.Modulo()->database(), "SELECT Protidos FROM Ing WHERE Id = ?", {ingredient});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.real(0), 77) << "the diet window works on the saved bank";
    (void)recipe;
}

// The editor opened from a diet must load that diet's bank even when it was last used on another.
// Each of the two commands is therefore tried with the other bank as the last one loaded.
TEST_F(BankEditorWindowTest, SeeingARecipeOrAGroupOfTheDietLoadsTheDietsBankAfterAnotherOne)
{
    // A second bank that the editor is used on first, from the main menu say.
    const QString otro = QDir(root.path()).filePath(QStringLiteral("Bancos/Otro.VM11B"));
    ASSERT_TRUE(QFile::copy(bankPath, otro));
    BankEditorHook* hook = context->moduleHooks().bankEditor;
    ASSERT_NE(hook, nullptr);
    // The editor opened on that bank and closed again; what it had loaded.
    const auto usarOtro = [&] {
        QString cargado;
        WhenShown([&] {
            auto* dlg = qobject_cast<TDlgPersonalizarABS*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            WaitFor([&] { return QFileInfo(dlg->motor().UltimoBancoCargado).fileName() == QStringLiteral("Otro.VM11B"); });
            cargado = dlg->motor().UltimoBancoCargado;
            dlg->BtnOK->Click();
        });
        BankEditorRequest otroBanco;
        otroBanco.bank = QStringLiteral("Otro.VM11B");
        hook->open(otroBanco);
        return QFileInfo(cargado).fileName();
    };
    ASSERT_EQ(usarOtro(), QStringLiteral("Otro.VM11B"));

    // The diet window of the run, as the shell opens it; it edits its bank through the editor's hook.
    DietWindowHook* ventana = context->moduleHooks().dietWindow;
    ventana->create();
    ventana->loadDiet(DemoData::DietPath, false);
    DietWindowView& w = *CurrentDietWindow(*context);
    w.widget()->show();
    // The active cell: the first one with a recipe.
    TDieta_Q11& dieta = w.Modulo()->Dieta;
    int dia = -1, comida = -1;
    // Both loops also stop on dia, so the first match ends the search. The cell needs a recipe and
    // a group, since one command opens the first and the other command the second.
    for (int d = 0; d < dieta.GetNumDias() && dia < 0; ++d)
        for (int c = 0; c < dieta.GetNumPlatos() && dia < 0; ++c)
            if (dieta.Platos[size_t(d)][size_t(c)].Receta > 0 && dieta.Platos[size_t(d)][size_t(c)].Grupo > 0) {
                dia = d;
                comida = c;
            }
    ASSERT_GE(dia, 0);
    TFrameGridDietaABS* g = w.Grid();
    g->VaciarSeleccion(false);
    // The point is (column, row), and the days run down in vertical mode. Day 2 with meal 1 gives
    // (1, 2) there and (2, 1) in the other mode.
    g->Activa = g->ModoVertical() ? QPoint(comida, dia) : QPoint(dia, comida);
    dieta.Platos[size_t(dia)][size_t(comida)].Selected = true;
    w.CeldaSeleccionada(dia, comida);
    // The buttons are refreshed after the cell has been selected, since the actions triggered
    // below must be enabled.
    w.ActivarBotones(true, false);
    // A copy, so the expected ids stay as they were whatever the commands do to the diet.
    const tPlato plato = dieta.Platos[size_t(dia)][size_t(comida)];
    for (const bool grupo : {false, true}) {
        QString cargado;
        int receta = -1;
        WhenShown([&] {
            auto* dlg = qobject_cast<TDlgPersonalizarABS*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Waits for the bank and the page together, because a right page with the second bank
            // still loaded is exactly the case to be caught.
            WaitFor([&] {
                return QFileInfo(dlg->motor().UltimoBancoCargado).fileName() == DemoData::BankName
                       && dlg->pestanaActual() == (grupo ? Pestana::Gru : Pestana::Rec);
            });
            cargado = dlg->motor().UltimoBancoCargado;
            receta = dlg->idActual();
            dlg->BtnOK->Click();
        });
        QAction* accion = w.accion(grupo ? QStringLiteral("ActVerGrupo") : QStringLiteral("ActVerReceta"));
        ASSERT_TRUE(accion->isEnabled());
        accion->trigger();
        EXPECT_EQ(QFileInfo(cargado).fileName(), DemoData::BankName) << (grupo ? "Ver Grupo" : "Ver Receta");
        EXPECT_EQ(receta, grupo ? plato.Grupo : plato.Receta);
        EXPECT_EQ(usarOtro(), QStringLiteral("Otro.VM11B")); // the other bank again before the next action
    }
}

} // namespace

TEST_F(BankEditorWindowTest, PlatvistaOpensThePhotoLibraryOnTheBankAndItsRecipes)
{
    TDlgPersonalizarABS dlg(*context);
    dlg.show();
    dlg.motor().peticion = {DemoData::BankName, 0, 0};
    dlg.AfterShow();
    auto* platvista = dlg.findChild<QPushButton*>("BtnPlatvista");
    ASSERT_NE(platvista, nullptr);

    // Without the library the button says so.
    context->moduleTable<RecipePhotosLink>().open = nullptr;
    platvista->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("no está disponible"));

    QString bank;
    RecipePhotosLink::Recipes recipes;
    // The replacement writes into variables of this test, so it is taken out of the table again at
    // the end, before they go.
    context->moduleTable<RecipePhotosLink>().open = [&](QWidget*, const QString& file,
                                                         const RecipePhotosLink::Recipes& r) {
        bank = file;
        recipes = r;
    };
    platvista->click();
    EXPECT_TRUE(bank.endsWith(DemoData::BankName)) << bank.toStdString();
    // The bank was not changed, so the file and the working copy agree and the file can serve to
    // check the number of recipes handed over.
    EXPECT_EQ(QString::number(recipes.size()), sqlite("SELECT count(*) FROM Rec"));
    ASSERT_FALSE(recipes.isEmpty());
    // The first pair must carry the lowest recipe id.
    EXPECT_EQ(QString::number(recipes.first().first), sqlite("SELECT min(Id) FROM Rec"));
    context->moduleTable<RecipePhotosLink>().open = nullptr;
}
