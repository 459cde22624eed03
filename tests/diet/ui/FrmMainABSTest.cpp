// The diet window on the demo root (offscreen): its first-run layout and
// caption, the demo diet loaded on the demo bank, the read-only guard, the
// bank editor's reload, and the generator driven from the window: F5 starts
// and stops, the timer stops the run above the stop score, Escape and losing
// activation stop it, a group without admissible recipes is asked about,
// Día and Solo Gramos keep to their scope, and one undo brings the diet back
// as it was before the run; undo past a save, and after an undo and a change.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DemoData.h"
#include "diet/DietFileActions.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgAutomata.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/Errors.h"
#include "core/LogFile.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "platform/db/Database.h"
#include "core/UnitModDic.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/PaintedPixels.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "support/DemoBank.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

class FrmMainABSTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }

    QString bankPath() const { return QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName); }

    TFrmMainABS& open(bool withDiet = true)
    {
        window = std::make_unique<TFrmMainABS>(context.get(), root.path());
        window->semilla = [] { return quint64(5); };
        window->CargarBancoDefault_O_Pregunta([this] { return bankPath(); });
        if (withDiet) {
            window->LoadDiet(DemoData::DietPath, false);
            window->Present(QDir(root.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía"));
        }
        return *window;
    }

    TDieta_Q11& diet() { return window->VM_Q11->Dieta; }
    // An energy range no diet of the demo bank meets: the score stays below
    // the stop score, so only the test stops the run.
    void unreachablePremises()
    {
        window->VM_Q11->CCA[0].Min = 9000;
        window->VM_Q11->CCA[0].Max = 9001;
        window->CalculaYRepinta();
    }

    // Lets the window's timer run until the condition holds.
    static bool waitFor(const std::function<bool()>& condition, int ms = 30000) { return WaitFor(condition, ms); }
    bool stopped() const { return !window->BtnAutomataDown() && !window->TimBrain->isActive() && !window->run; }

    std::unique_ptr<TFrmMainABS> window;
};

} // namespace

TEST_F(FrmMainABSTest, FirstRunLayoutCaptionAndClosingKeys)
{
    TFrmMainABS& w = open(false);
    EXPECT_TRUE(w.PnlAbajo->isVisibleTo(&w));
    EXPECT_TRUE(w.PnlDerecha->isVisibleTo(&w));
    EXPECT_FALSE(w.layout.ModoVertical);
    EXPECT_FALSE(w.layout.ContraidoComidas);
    EXPECT_TRUE(w.layout.MostrarPastelesEnDias);
    for (int s : w.layout.LastSize)
        EXPECT_EQ(s, 8);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fichero:  - Banco: ESTANDAR2022.VM11B"));
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("VM11B"), {}), DemoData::BankName);
    EXPECT_FALSE(w.accion(QStringLiteral("ActGuardar"))->isEnabled());
    EXPECT_FALSE(w.accion(QStringLiteral("EditUndo"))->isEnabled());
    EXPECT_EQ(w.accion(QStringLiteral("ActAutomataFlex"))->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w.accion(QStringLiteral("ActAutomataDia"))->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));
    EXPECT_EQ(w.accion(QStringLiteral("ActAutomataSoloGramos"))->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F5));
    EXPECT_EQ(w.accion(QStringLiteral("ActAutomataReCalc"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F5));
    SaveScreenshot(&w, QStringLiteral("FrmMainABS-empty"));

    // Ctrl+"+" on the keypad and on the main keyboard both ask the grid to zoom.
    QList<int> zooms;
    QObject::connect(&w, &TFrmMainABS::zoomRequested, [&](int d) { zooms << d; });
    for (auto [key, mods] : {std::pair{Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
                             std::pair{Qt::Key_Plus, Qt::KeyboardModifiers(Qt::ControlModifier)},
                             std::pair{Qt::Key_Minus, Qt::KeyboardModifiers(Qt::ControlModifier)},
                             std::pair{Qt::Key_0, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
        QKeyEvent k(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&w, &k);
        EXPECT_TRUE(k.isAccepted());
    }
    EXPECT_EQ(zooms, (QList<int>{1, 1, -1, 0}));

    w.PnlAbajo->hide();
    w.close();
    ini::IniFile ini(context->appIni().fileName());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("FrmMainABS"), QStringLiteral("ModoVerticalVM")));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("FrmMainABS"), QStringLiteral("PnlAbajo.Visible"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Last"), QStringLiteral("Size3"), 0), 8);
}

TEST_F(FrmMainABSTest, DemoDietShowsWithItsScoreAndClosedDietIsGuarded)
{
    TFrmMainABS& w = open();
    EXPECT_EQ(diet().GetNumDias(), 7);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Fichero: 12000001_DIETA SEMANAL.VM11D - Banco: ESTANDAR2022.VM11B"));
    EXPECT_GT(w.AciertoActual(), 50.0);
    for (int d = 0; d < 7; ++d)
        EXPECT_GE(w.VM_Q11->UltErrorDia[size_t(d)], 0.0);
    EXPECT_FALSE(w.accion(QStringLiteral("ActGuardar"))->isEnabled());
    SaveScreenshot(&w, QStringLiteral("FrmMainABS-demo"));
    // Without interaction alerts the Tresmo button is disabled, its icon greyed, not gone.
    if (PaintedImageButton* tresmo = w.boton(QStringLiteral("BtnVrTresmo")); tresmo && tresmo->isVisible()) {
        EXPECT_EQ(tresmo->BtnState, BtnTag::Disabled);
        EXPECT_TRUE(paintedpixels::IconShows(tresmo)) << "the Tresmo button is a blank box";
    }

    // A closed diet: the message, and the command does nothing.
    QStringList titles;
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        titles << t;
        return 1;
    };
    diet().FechaDeCierre = 45000.5;
    w.ActualizaCaption();
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - CERRADA")));
    const TDieta_Q11 before = diet();
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Dieta Cerrada")});
    EXPECT_FALSE(w.BtnAutomataDown());
    EXPECT_EQ(diet(), before);
    EXPECT_FALSE(w.undo.canUndo());
}

TEST_F(FrmMainABSTest, ReadOnlyGuardLeavesWithoutQuestionOnlyForTheSameBank)
{
    TFrmMainABS& w = open();
    int questions = 0;
    int answer = 2;
    Hooks().messageDlgChoice = [&](const QString&, const QString&, const QString&, int, bool) {
        ++questions;
        return answer;
    };
    // Same bank name and age: proceeds and clears read-only without asking.
    w.doc.ModoReadOnly = true;
    diet().DataBank.Fichero = DemoData::BankName;
    diet().DataBank.FileAge = DietFile::FileAge(bankPath());
    EXPECT_NO_THROW(w.ModoReadOnly_Verifica());
    EXPECT_EQ(questions, 0);
    EXPECT_FALSE(w.doc.ModoReadOnly);
    EXPECT_TRUE(w.doc.saveEnabled);

    // Another age: asked; declined stays read-only and aborts.
    w.doc.ModoReadOnly = true;
    diet().DataBank.FileAge -= 2;
    EXPECT_THROW(w.ModoReadOnly_Verifica(), AbortError);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(w.doc.ModoReadOnly);
    answer = 1;
    EXPECT_NO_THROW(w.ModoReadOnly_Verifica());
    EXPECT_FALSE(w.doc.ModoReadOnly);

    // The bank file gone: the diet stays read-only on its own rows.
    w.doc.ModoReadOnly = true;
    w.VM_Q11->BancoActual = QDir(root.path()).filePath(QStringLiteral("Bancos/Gone.VM11B"));
    EXPECT_THROW(w.ModoReadOnly_Verifica(), AbortError);
    EXPECT_TRUE(w.doc.ModoReadOnly);
}

TEST_F(FrmMainABSTest, BankEditorChangesReloadAndMarkModified)
{
    TFrmMainABS& w = open();
    w.show();
    int edits = 0;
    w.editorDeBanco = [&](const BankEditorRequest& request) {
        EXPECT_EQ(request.bank, DemoData::BankName);
        EXPECT_TRUE(request.onlyWhenNoBankLoaded);
        ++edits;
        return BankEditorResult{};
    };
    w.ActPersonalizarExecute(); // changed nothing
    EXPECT_EQ(edits, 1);
    EXPECT_FALSE(w.doc.saveEnabled);

    w.editorDeBanco = [&](const BankEditorRequest&) {
        // The editor writes the bank file: its date moves on.
        QFile f(bankPath());
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
        return BankEditorResult{true, 0};
    };
    const int before = w.recalculo->calculos();
    w.ActPersonalizarExecute();
    EXPECT_TRUE(w.doc.saveEnabled);
    EXPECT_GT(w.recalculo->calculos(), before);
    EXPECT_FALSE(w.RecargarBancoSiCambio()); // now the same again
}

TEST_F(FrmMainABSTest, F5StartsAndStopsAndOneUndoRestoresTheDiet)
{
    TFrmMainABS& w = open();
    w.show();
    unreachablePremises();
    const TDieta_Q11 before = diet();
    const tArrayCCa rowsBefore = w.VM_Q11->CCA;
    w.accion(QStringLiteral("ActAutomataReCalc"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    ASSERT_TRUE(w.DlgAutomata && w.DlgAutomata->isVisible());
    EXPECT_EQ(w.boton(QStringLiteral("BtnIcoAutomata"))->BtnState, PaintedButtonState::Pressed);
    EXPECT_TRUE(waitFor([&] { return w.run && w.run->generador().phase() == DietGenerator::Phase::Improve; }));
    SaveScreenshot(w.DlgAutomata, QStringLiteral("DlgAutomata-running"));
    SaveScreenshot(&w, QStringLiteral("FrmMainABS-generating"));

    w.accion(QStringLiteral("ActAutomataFlex"))->trigger(); // F5 again: stop
    EXPECT_FALSE(w.BtnAutomataDown());
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
    EXPECT_FALSE(w.DlgAutomata->isVisible());
    EXPECT_EQ(w.boton(QStringLiteral("BtnIcoAutomata"))->BtnState, PaintedButtonState::AtRest);
    EXPECT_NE(diet(), before);
    EXPECT_TRUE(w.doc.saveEnabled);
    EXPECT_EQ(w.undo.slot(9).Texto, QStringLiteral("Autómata Recalcular"));

    w.accion(QStringLiteral("EditUndo"))->trigger();
    TDieta_Q11 expected = before;
    expected.CCA = rowsBefore; // the copy holds the rows as the panel showed them
    EXPECT_EQ(diet(), expected);
}

TEST_F(FrmMainABSTest, TimerStopsAboveTheStopScoreWithABeep)
{
    TFrmMainABS& w = open();
    w.show();
    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    // One energy range every diet meets: the score is 100 at once.
    w.VM_Q11->CcaClear();
    w.VM_Q11->CcaAdd(1, CcaMarker::HoraDia, 0, 100000);
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    EXPECT_TRUE(waitFor([&] { return stopped(); }, 30000));
    EXPECT_EQ(beeps, 1);
    EXPECT_FALSE(w.DlgAutomata->isVisible());
}

// A run that passes the stop score at once gives, for a seed, the diet it
// always gave: the recipes and portions below were those of seed 5 before
// the run's work moved off the 50 ms timer.
TEST_F(FrmMainABSTest, SameSeedGivesTheSameDietAtTheStopScore)
{
    TFrmMainABS& w = open();
    w.show();
    w.VM_Q11->CcaClear();
    w.VM_Q11->CcaAdd(1, CcaMarker::HoraDia, 0, 100000);
    w.accion(QStringLiteral("ActAutomataReCalc"))->trigger();
    ASSERT_TRUE(waitFor([&] { return stopped(); }, 5000));
    QStringList cells;
    for (const auto& day : diet().Platos)
        for (const tPlato& p : day)
            cells << QStringLiteral("%1:%2").arg(p.Receta).arg(p.Gramos);
    const QString got = cells.join(u' ');
    const QString expected = QString::fromLatin1(
        "1500006:180 1500010:180 1500018:50 1500030:200 1500045:30 1500017:100 1500031:170 1500040:220 "
        "1500002:120 1500016:310 1500022:140 1500029:220 1500041:190 1500019:80 1500032:210 1500038:100 "
        "1500001:70 1500009:100 1500027:140 1500035:220 1500040:220 1500028:280 1500036:150 1500039:150 "
        "1500008:230 1500011:130 1500024:170 1500037:250 1500041:180 1500017:100 1500032:110 1500042:120 "
        "1500003:140 1500014:40 1500021:80 1500033:220 1500038:100 1500023:180 1500030:180 1500039:200 "
        "1500002:140 1500011:110 1500022:70 1500034:140 1500041:200 1500024:230 1500036:150 1500042:160 "
        "1500001:80 1500012:100 1500019:110 1500029:280 1500043:110 1500027:310 1500033:220 1500044:240");
    EXPECT_EQ(got, expected);
}

// A run that can no longer keep any change stops by itself once the time
// without one has passed: one beep, and the status window stays to say that
// no further improvement was found, with the score reached.
TEST_F(FrmMainABSTest, RunThatKeepsNothingStopsByItselfWithItsScore)
{
    TFrmMainABS& w = open();
    w.show();
    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    unreachablePremises();
    // Every cell locked: no single-cell change can lower the error.
    for (auto& day : diet().Platos)
        for (tPlato& p : day)
            p.Bloqueado = 1;
    w.msSinMejora = 300;
    const TDieta_Q11 before = diet();
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    ASSERT_TRUE(waitFor([&] { return stopped(); }, 5000));
    EXPECT_EQ(beeps, 1);
    ASSERT_TRUE(w.DlgAutomata->isVisible());
    const QString score = QString::number(w.AciertoActual(), 'f', 2) + u'%';
    EXPECT_TRUE(w.DlgAutomata->Aviso().startsWith(QStringLiteral("No se ha encontrado ninguna mejora más")))
        << w.DlgAutomata->Aviso().toStdString();
    EXPECT_TRUE(w.DlgAutomata->Aviso().endsWith(QStringLiteral("Acierto alcanzado: ") + score))
        << w.DlgAutomata->Aviso().toStdString();
    EXPECT_EQ(w.boton(QStringLiteral("BtnIcoAutomata"))->BtnState, PaintedButtonState::AtRest);
    SaveScreenshot(w.DlgAutomata, QStringLiteral("DlgAutomata-no-further-improvement"));
    TDieta_Q11 expected = before;
    for (auto& day : expected.Platos)
        for (tPlato& p : day)
            p.Selected = false;
    TDieta_Q11 after = diet();
    for (auto& day : after.Platos)
        for (tPlato& p : day)
            p.Selected = false;
    EXPECT_EQ(after.Platos, expected.Platos);

    // Its button closes it; a new run starts without the text.
    w.DlgAutomata->BtnOKClick();
    EXPECT_FALSE(w.DlgAutomata->isVisible());
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    EXPECT_TRUE(w.DlgAutomata->Aviso().isEmpty());
    w.PararAutomata();
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
    EXPECT_EQ(beeps, 1);
}

TEST_F(FrmMainABSTest, EscapeAndLosingActivationStopTheRun)
{
    TFrmMainABS& w = open();
    w.show();
    unreachablePremises();
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &esc);
    EXPECT_FALSE(w.BtnAutomataDown());
    EXPECT_TRUE(waitFor([&] { return stopped(); }));

    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    // Another window becomes the active one.
    QApplication::setActiveWindow(w.DlgAutomata);
    QApplication::setActiveWindow(&w);
    EXPECT_FALSE(w.BtnAutomataDown());
    EXPECT_TRUE(waitFor([&] { return stopped(); }));

    // The status window's button stops it as well.
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    w.DlgAutomata->BtnOKClick();
    EXPECT_FALSE(w.BtnAutomataDown());
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
}

TEST_F(FrmMainABSTest, GroupWithoutRecipesIsAskedAboutAndItsCellsStayEmpty)
{
    TFrmMainABS& w = open();
    w.show();
    unreachablePremises();
    const int grupo = diet().Platos[0][0].Grupo;
    diet().Exclusiones = QStringLiteral(".G%1.").arg(grupo);
    QString text, buttons;
    int asked = 0;
    int answer = 2; // Ignorar
    Hooks().messageDlgChoice = [&](const QString& t, const QString& x, const QString& b, int, bool) {
        ++asked;
        EXPECT_EQ(t, QStringLiteral("Faltan Recetas"));
        text = x;
        buttons = b;
        return answer;
    };
    w.accion(QStringLiteral("ActAutomataReCalc"))->trigger();
    ASSERT_EQ(asked, 1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Las exclusiones realizadas han dejado sin platos")));
    EXPECT_TRUE(buttons.startsWith(QStringLiteral("Editar=")));
    EXPECT_TRUE(w.BtnAutomataDown());
    EXPECT_TRUE(waitFor([&] { return w.run && w.run->generador().phase() == DietGenerator::Phase::Improve; }));
    w.PararAutomata();
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
    for (const auto& day : diet().Platos) {
        for (const tPlato& p : day) {
            if (p.Grupo == grupo && p.Bloqueado == 0) {
                EXPECT_EQ(p.Receta, 0);
            }
        }
    }

    // "Detener" ends the run before it starts; "Editar" opens the exclusions editor.
    answer = 3;
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    EXPECT_TRUE(stopped());
    int editors = 0;
    w.editarExclusiones = [&] { ++editors; };
    answer = 1;
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    EXPECT_TRUE(stopped());
    EXPECT_EQ(editors, 1);
}

TEST_F(FrmMainABSTest, DiaModeChangesOnlyItsDayAndSoloGramosKeepsRecipes)
{
    TFrmMainABS& w = open();
    w.show();
    w.SetDiaTotales(3);
    const TDieta_Q11 before = diet();
    w.accion(QStringLiteral("ActAutomataDia"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    EXPECT_EQ(w.DiaTotales, 3);
    // A few slices of the run's work, as its timer gives them.
    WaitFor([&] { return w.run || !w.BtnAutomataDown(); }, 30000);
    for (int i = 0; i < 16 && w.run && w.BtnAutomataDown(); ++i)
        w.PasoAutomata();
    w.PararAutomata();
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
    for (int d = 0; d < diet().GetNumDias(); ++d) {
        if (d == 2)
            continue;
        for (int j = 0; j < diet().GetNumPlatos(); ++j) {
            EXPECT_EQ(diet().Platos[size_t(d)][size_t(j)].Receta, before.Platos[size_t(d)][size_t(j)].Receta);
            EXPECT_EQ(diet().Platos[size_t(d)][size_t(j)].Gramos, before.Platos[size_t(d)][size_t(j)].Gramos);
        }
    }

    const TDieta_Q11 beforeGrams = diet();
    w.accion(QStringLiteral("ActAutomataSoloGramos"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    WaitFor([&] { return w.run || !w.BtnAutomataDown(); }, 30000);
    for (int i = 0; i < 16 && w.run && w.BtnAutomataDown(); ++i)
        w.PasoAutomata();
    w.accion(QStringLiteral("ActAutomataSoloGramos"))->trigger(); // Shift+F5 again: stop
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
    for (int d = 0; d < diet().GetNumDias(); ++d)
        for (int j = 0; j < diet().GetNumPlatos(); ++j)
            EXPECT_EQ(diet().Platos[size_t(d)][size_t(j)].Receta, beforeGrams.Platos[size_t(d)][size_t(j)].Receta);
}

TEST_F(FrmMainABSTest, RegisteredAsTheShellsDietWindow)
{
    DietWindowHook* hook = context->moduleHooks().dietWindow;
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(hook->exists());
    hook->create();
    EXPECT_TRUE(hook->exists());
    hook->loadDiet(DemoData::DietPath, false);
    hook->present(DemoData::DietPath, QStringLiteral("Lucía"));
    EXPECT_TRUE(hook->isActive());
    EXPECT_TRUE(hook->rightPanelVisible());
}

// A bank that cannot be opened at start-up: the error is shown and logged,
// the window closes, and the shell's window is created anew on the next use.
TEST_F(FrmMainABSTest, AStartUpErrorIsShownLoggedAndClosesTheWindow)
{
    // The usual bank overwritten with bytes that are no database.
    const QString sano = QDir(root.path()).filePath(QStringLiteral("Bancos/Sano.VM11B"));
    ASSERT_TRUE(QFile::copy(bankPath(), sano));
    const QString roto = bankPath();
    {
        QFile f(roto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    }
    QStringList titles, texts;
    Hooks().messageDlgChoice = [&](const QString& t, const QString& x, const QString&, int, bool) {
        titles << t;
        texts << x;
        return 1;
    };
    window = std::make_unique<TFrmMainABS>(context.get(), root.path());
    window->show();
    EXPECT_FALSE(window->ArranqueTimer([&] { return roto; }));
    EXPECT_FALSE(window->isVisible());
    ASSERT_EQ(titles, QStringList{QStringLiteral("StartUp Error")});
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("ERROR in StartUp\r\n"))) << texts[0].toStdString();
    EXPECT_GT(texts[0].size(), QStringLiteral("ERROR in StartUp\r\n").size());
    QFile log(DefaultLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("ERROR in StartUp"));

    // Through the shell: the failed window is dropped and the caller stops quietly.
    DietWindowHook* hook = context->moduleHooks().dietWindow;
    ASSERT_NE(hook, nullptr);
    EXPECT_THROW(hook->create(), AbortError);
    EXPECT_FALSE(hook->exists());
    EXPECT_EQ(titles.size(), 2);

    // A sound bank: the start-up succeeds with nothing to save.
    titles.clear();
    window = std::make_unique<TFrmMainABS>(context.get(), root.path());
    EXPECT_TRUE(window->ArranqueTimer([&] { return sano; }));
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_TRUE(window->VM_Q11->estaAbierta());
    EXPECT_FALSE(window->accion(QStringLiteral("ActGuardar"))->isEnabled());
}

// "Cargar Banco de Datos...": the chosen file becomes the diet's bank; a
// closed diet refuses it and keeps its bank; no choice changes nothing.
TEST_F(FrmMainABSTest, LoadingABankFileGoesThroughTheGuard)
{
    TFrmMainABS& w = open();
    const QString otro = QDir(root.path()).filePath(QStringLiteral("Bancos/Otro.VM11B"));
    ASSERT_TRUE(QFile::copy(bankPath(), otro));
    QString carpeta;
    QString elegido;
    w.pedirBanco = [&](const QString& c) {
        carpeta = c;
        return elegido;
    };
    QStringList titles;
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        titles << t;
        return 1;
    };
    QAction* cargar = w.accion(QStringLiteral("ActCargarBanco"));
    ASSERT_NE(cargar, nullptr);
    EXPECT_EQ(cargar->text(), QStringLiteral("Cargar Banco de Datos..."));
    EXPECT_TRUE(cargar->shortcut().isEmpty());

    cargar->trigger();
    EXPECT_EQ(QDir(carpeta).canonicalPath(), QDir(QDir(root.path()).filePath(QStringLiteral("Bancos"))).canonicalPath());
    EXPECT_TRUE(w.VM_Q11->BancoActual.endsWith(DemoData::BankName));

    elegido = otro;
    diet().FechaDeCierre = 45000.5;
    cargar->trigger();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Dieta Cerrada")});
    EXPECT_TRUE(w.VM_Q11->BancoActual.endsWith(DemoData::BankName));

    diet().FechaDeCierre = 0;
    cargar->trigger();
    EXPECT_EQ(w.VM_Q11->BancoActual, otro);
    EXPECT_TRUE(w.VM_Q11->estaAbierta());
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("Banco: OTRO.VM11B"))) << w.windowTitle().toStdString();
    EXPECT_GT(w.AciertoActual(), 50.0);
}

TEST_F(FrmMainABSTest, PracticeWideExclusionsJoinTheDietsOwn)
{
    TFrmMainABS& w = open();
    const int grupo = diet().Platos[0][1].Grupo;
    QString always;
    SetRegStr(always, QStringLiteral("Exclusiones"), QStringLiteral(".G%1.").arg(grupo));
    ASSERT_TRUE(context->facade().PostReg(QString::number(RecordKinds::IdExclusionesYCondiciones), always));
    QString text;
    Hooks().messageDlgChoice = [&](const QString&, const QString& x, const QString&, int, bool) {
        text = x;
        return 3; // Detener
    };
    w.accion(QStringLiteral("ActAutomataFlex"))->trigger();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_TRUE(stopped());
    EXPECT_TRUE(w.caches->exclusiones(w.settings).recetasDeGrupo(grupo).empty());
}

TEST_F(FrmMainABSTest, ExcludingTheCurrentRecipeEmptiesItsCellsAndRecalculates)
{
    TFrmMainABS& w = open();
    const int receta = diet().Platos[0][0].Receta;
    ASSERT_GT(receta, 0);
    const double before = w.VM_Q11->CCA[0].Real;
    w.ActExcluirRecetaActual(0, 0);
    EXPECT_EQ(w.undo.slot(9).Texto, QStringLiteral("Excluir Receta"));
    EXPECT_TRUE(diet().Exclusiones.contains(QStringLiteral(".R%1.").arg(receta)));
    EXPECT_EQ(diet().Platos[0][0].Receta, 0);
    EXPECT_TRUE(diet().Platos[0][0].Selected);
    // The totals follow at once: the rows hold a fresh evaluation of the changed diet.
    EXPECT_NE(w.VM_Q11->CCA[0].Real, before);
    PremiseEvaluator fresh;
    fresh.Calcula(diet(), w.VM_Q11->CCA, w.VM_Q11->matrizNutrientes(), opcionesDeEvaluacion(*w.VM_Q11), tafTodo, 0);
    EXPECT_DOUBLE_EQ(fresh.filas()[0].Real, w.VM_Q11->CCA[0].Real);
    // Repainting the grid leaves the module's rows alone.
    w.Grid()->RepintarTodo();
    EXPECT_DOUBLE_EQ(fresh.filas()[0].Real, w.VM_Q11->CCA[0].Real);
    EXPECT_FALSE(w.caches->exclusiones(w.settings).recetasDeGrupo(diet().Platos[0][0].Grupo).empty());
    EXPECT_TRUE(w.caches->exclusiones(w.settings).recetaExcluida(receta));
}

TEST_F(FrmMainABSTest, SettingsAreReadWhenUsedAndTheLanguageIsTranslatedOncePerChange)
{
    TFrmMainABS& w = open();
    unreachablePremises();
    context->settings().Live().Velmora.BtnChkGramosBase = true;
    w.accion(QStringLiteral("ActAutomataReCalc"))->trigger();
    ASSERT_TRUE(w.BtnAutomataDown());
    EXPECT_TRUE(w.settings.generador.BtnChkGramosBase);
    EXPECT_TRUE(waitFor([&] { return w.run && w.run->generador().phase() == DietGenerator::Phase::Improve; }));
    w.PararAutomata();
    EXPECT_TRUE(waitFor([&] { return stopped(); }));
    const RecipeFacts& facts = w.caches->recetas();
    for (const auto& day : diet().Platos) {
        for (const tPlato& p : day) {
            if (p.Receta > 0) {
                EXPECT_EQ(p.Gramos, facts.at(facts.indexOf(p.Receta)).gramosBase) << p.Receta;
            }
        }
    }

    w.show();
    const int once = w.traducciones();
    w.hide();
    w.show();
    EXPECT_EQ(w.traducciones(), once); // same language: nothing again
    context->dictionary().Idioma = QStringLiteral("English");
    w.hide();
    w.show();
    EXPECT_EQ(w.traducciones(), once + 1);
}

TEST_F(FrmMainABSTest, ChoosingAnotherBankAndLoadingATypeAreUndoSteps)
{
    TFrmMainABS& w = open();
    ASSERT_TRUE(QFile::copy(bankPath(), QDir(root.path()).filePath(QStringLiteral("Bancos/Otro.VM11B"))));
    QStringList offered;
    QList<bool> enables;
    w.elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>& enabled) {
        offered = items;
        enables = enabled;
        return int(items.indexOf(QStringLiteral("Otro"))) + 1;
    };
    w.doc.ModoReadOnly = true;
    w.ElegirBDA();
    // The demo root's fitness stand-in bank is listed too.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Estandar2022"), QStringLiteral("Otro"), QStringLiteral("VelmoraFitness2022")}));
    EXPECT_EQ(enables, (QList<bool>{false, true, true})); // the connected bank is not offered again
    EXPECT_TRUE(w.VM_Q11->BancoActual.endsWith(QStringLiteral("Otro.VM11B")));
    EXPECT_FALSE(w.doc.ModoReadOnly);
    EXPECT_EQ(w.undo.slot(9).Texto, QStringLiteral("Elegir BDA"));
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("VM11B"), {}),
              QStringLiteral("Otro.VM11B"));
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("Banco: OTRO.VM11B")));

    // A type saved from the diet, then loaded over a changed diet: one undo brings the change back.
    w.pedirNombre = [](const QString&, QString& nombre) {
        nombre = QStringLiteral("Semana A");
        return true;
    };
    w.elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>&) {
        offered = items;
        return 1; // "Nueva..."
    };
    w.GuardarComoTipo();
    EXPECT_EQ(offered.value(0), QStringLiteral("Nueva..."));
    diet().Platos[0][0].Gramos = 999;
    const TDieta_Q11 changed = diet();
    w.elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>&) {
        return int(items.indexOf(QStringLiteral("Semana A"))) + 1;
    };
    w.CambiarTipo();
    EXPECT_EQ(w.undo.slot(9).Texto, QStringLiteral("Cambiar Tipo"));
    EXPECT_NE(diet().Platos[0][0].Gramos, 999);
    EXPECT_EQ(w.doc.UltimoTipoCargado, QStringLiteral("Semana A"));
    w.EditUndoExecute();
    EXPECT_EQ(diet().Platos[0][0].Gramos, 999);
    EXPECT_EQ(diet().Platos, changed.Platos);
}

// Saving the diet as a type of the bank: a new name, an existing type (or a
// new name that is one) asks before replacing it; deleting asks too; both
// register the bank file for synchronisation.
TEST_F(FrmMainABSTest, DietTypesAskBeforeReplacingOrDeletingAndRegisterTheBank)
{
    TFrmMainABS& w = open();
    QStringList questions;
    int answer = 0;
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString&, int, bool) {
        questions << title + u'|' + text;
        return answer;
    };
    const auto registered = [&] {
        return context->data()
            .Db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Id BETWEEN 26000001 AND 26999999 AND Campos LIKE ?"),
                    {QStringLiteral("%|File:Bancos\\") + DemoData::BankName + QStringLiteral("|%")})
            .toInt();
    };
    const auto exclusionsOfType = [&](const QString& tipo) {
        return w.VM_Q11->database()
            .scalar(QStringLiteral("SELECT \"Exclusiones\" FROM \"Formatos\" WHERE \"Nombre\" = ?"), {tipo})
            .toString();
    };
    struct Case
    {
        const char* menuEntry; // the entry chosen in the type menu
        const char* typed;     // the name typed after "Nueva..."
        int answer;            // to the replace question (1 "Sí", 2 "No")
        const char* exclusions; // the diet's exclusions when saved
        bool asks;
        const char* after;      // the type "Semana A"'s exclusions afterwards
    };
    const Case cases[] = {
        {"Nueva...", "Semana A", 0, "A1.", false, "A1."},
        {"Semana A", "", 2, "A2.", true, "A1."},
        {"Nueva...", " semana a ", 1, "A3.", true, "A3."},
    };
    for (const Case& c : cases) {
        questions.clear();
        answer = c.answer;
        w.elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>&) {
            return int(items.indexOf(QString::fromUtf8(c.menuEntry))) + 1;
        };
        w.pedirNombre = [&](const QString&, QString& nombre) {
            nombre = QString::fromUtf8(c.typed);
            return true;
        };
        diet().Exclusiones = QString::fromUtf8(c.exclusions);
        w.GuardarComoTipo();
        EXPECT_EQ(questions.size(), c.asks ? 1 : 0) << c.exclusions;
        if (c.asks && !questions.isEmpty()) {
            EXPECT_EQ(questions[0], QStringLiteral("Guardar Tipo...|Se procede a guardar la dieta actual sobre la plantilla "
                                                   "tipo \"Semana A\" en el banco \"")
                                        + DemoData::BankName
                                        + QStringLiteral("\" . Esta operación no podrá ser revertida. ¿Confirma la operación?"));
        }
        EXPECT_EQ(DietFile::typeNames(*w.VM_Q11).count(QStringLiteral("Semana A")), 1) << c.exclusions;
        EXPECT_EQ(exclusionsOfType(QStringLiteral("Semana A")), QString::fromUtf8(c.after)) << c.exclusions;
    }
    EXPECT_EQ(registered(), 1);

    // Deleting: "No" keeps the type, "Sí" removes it.
    w.elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>&) {
        return int(items.indexOf(QStringLiteral("Semana A"))) + 1;
    };
    for (int a : {2, 1}) {
        questions.clear();
        answer = a;
        w.EliminarTipo();
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Borrar Tipo...|Se procede a eliminar la plantilla tipo \"Semana A\"")));
        EXPECT_EQ(DietFile::typeNames(*w.VM_Q11).contains(QStringLiteral("Semana A")), a == 2);
    }
    EXPECT_EQ(registered(), 1);
}

// The grid corner's select-all brings the totals back to the average; a
// window asked to show the diet types does so once after it is shown.
TEST_F(FrmMainABSTest, CornerClickShowsTheAverageAndTheTypeMenuOpensAfterShow)
{
    TFrmMainABS& w = open();
    w.SetDiaTotales(3);
    ASSERT_EQ(w.DiaTotales, 3);
    QWidget* corner = w.Grid()->ImaEsquina();
    const QPoint at(corner->width() / 2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, corner->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(corner, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, corner->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(corner, &release);
    EXPECT_EQ(w.DiaTotales, 0);

    QStringList titles;
    w.elegirEnMenu = [&](const QString& title, const QStringList&, const QList<bool>&) {
        titles << title;
        return 0;
    };
    w.hide();
    for (bool ask : {true, false}) {
        titles.clear();
        w.AutoShowTipo = ask;
        w.show();
        WaitFor([&] { return !titles.isEmpty(); }, ask ? 30000 : 200);
        EXPECT_EQ(titles.size(), ask ? 1 : 0);
        EXPECT_FALSE(w.AutoShowTipo);
        w.hide();
    }
}

// A right click on the generator's button offers its four modes; the chosen
// one runs, and a right click during a run offers them again.
TEST_F(FrmMainABSTest, RightClickOnTheGeneratorButtonOffersItsModes)
{
    TFrmMainABS& w = open();
    unreachablePremises();
    QWidget* button = w.findChild<QWidget*>(QStringLiteral("BtnIcoAutomata"));
    ASSERT_NE(button, nullptr);
    QStringList titles;
    QStringList offered;
    int choice = 0;
    w.elegirEnMenu = [&](const QString& title, const QStringList& items, const QList<bool>&) {
        titles << title;
        offered = items;
        return choice;
    };
    const auto rightClick = [&] {
        const QPoint at(button->width() / 2, button->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QApplication::sendEvent(button, &press);
    };
    choice = 0;
    rightClick();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Autómata...")});
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Autómata Flex"), QStringLiteral("Autómata Día"),
                                    QStringLiteral("Autómata Solo Gramos"), QStringLiteral("Autómata Reiniciar")}));
    EXPECT_FALSE(w.BtnAutomataDown()) << "no choice, no run";
    choice = 1;
    rightClick();
    EXPECT_TRUE(waitFor([&] { return w.BtnAutomataDown(); }));
    choice = 0;
    rightClick();
    EXPECT_EQ(titles.size(), 3) << "the modes are offered during a run too";
    choice = 1;
    rightClick();
    EXPECT_TRUE(waitFor([&] { return stopped(); })) << "a mode chosen during a run stops it";
}

TEST_F(FrmMainABSTest, SelectingACellScrollsItIntoViewInSteps)
{
    TFrmMainABS& w = open();
    w.show();
    QApplication::processEvents();
    TFrameGridDietaABS* g = w.Grid();
    ASSERT_NE(g, nullptr);
    const double x0 = g->OffsetHorz();
    w.SeleccionaCelda(0, 0); // fully visible: nothing moves
    EXPECT_FALSE(w.desplazando());
    EXPECT_DOUBLE_EQ(g->OffsetHorz(), x0);
    EXPECT_EQ(g->Activa_Plato(), 0);

    w.SeleccionaCelda(6, 1); // the last day lies right of the view
    EXPECT_TRUE(w.desplazando());
    // No typing while the grid moves: the key goes on to the window.
    EXPECT_FALSE(g->TxtKeyHabilitado);
    QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(g, &tecla);
    EXPECT_EQ(g->Activa_Plato(), 6);
    EXPECT_TRUE(WaitFor([&] { return !w.desplazando(); }, 30000));
    EXPECT_TRUE(g->TxtKeyHabilitado);
    const int right = (g->Activa.x() + 1) * g->CeldaAncho();
    EXPECT_DOUBLE_EQ(g->OffsetHorz(), double(g->ImaCeldas()->width() - right));
    EXPECT_EQ(g->Activa_Plato(), 6);
    EXPECT_EQ(g->Activa_Comida(), 1);
    SaveScreenshot(&w, QStringLiteral("FrmMainABS-lastday"));
}

// ---- The diet as a file: F8, save as, the diet menu and the shell's question

namespace {

int ficheroRecordsNaming(RecordFacade& facade, const QString& fileName)
{
    int n = 0;
    dataset::DataSet c;
    c.cloneCursor(facade.Registros());
    for (c.first(); !c.eof(); c.next())
        if (c.fieldByName(u"Tabla").asString() == QLatin1String("Fichero")
            && c.fieldByName(u"Campos").asString().contains(fileName))
            ++n;
    return n;
}

} // namespace

TEST_F(FrmMainABSTest, F8SavesTheFileAndKeepsOnePatientRecord)
{
    TFrmMainABS& w = open();
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
    const QString file = QFileInfo(DemoData::DietPath).fileName();
    const int before = ficheroRecordsNaming(context->facade(), file);

    diet().FechaInicio = 46000;
    w.doc.saveEnabled = true;
    w.ActivarBotones(false, false);
    ASSERT_TRUE(w.accion(QStringLiteral("ActGuardar"))->isEnabled());
    w.accion(QStringLiteral("ActGuardar"))->trigger();
    EXPECT_FALSE(w.doc.saveEnabled);
    EXPECT_FALSE(w.accion(QStringLiteral("ActGuardar"))->isEnabled());
    EXPECT_EQ(ficheroRecordsNaming(context->facade(), file), std::max(before, 1));
    // Saved again: still one record.
    w.ActGuardarExecute();
    EXPECT_EQ(ficheroRecordsNaming(context->facade(), file), std::max(before, 1));

    diet().FechaInicio = 0;
    w.LoadDiet(DemoData::DietPath, false);
    EXPECT_EQ(diet().FechaInicio, 46000);
}

TEST_F(FrmMainABSTest, SaveAsProposesThePatientAndTheWindowFollowsTheNewFile)
{
    TFrmMainABS& w = open();
    QString folder, proposed;
    const QString target = QDir(root.path()).filePath(QStringLiteral("DietasCarpeta/Copia.VM11D"));
    w.pedirRuta = [&](const QString& c, const QString& p) {
        folder = c;
        proposed = p;
        return target;
    };
    // A new diet has no file: F8 goes through save as.
    w.doc.FullFilePath.clear();
    w.doc.saveEnabled = true;
    w.ActivarBotones(false, false);
    w.accion(QStringLiteral("ActGuardar"))->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Lucía.VM11D"));
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(QFileInfo(w.doc.FullFilePath).fileName(), QStringLiteral("Copia.VM11D"));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("COPIA.VM11D")));
    EXPECT_FALSE(w.doc.saveEnabled);

    // Open: the diet read from the file, with no undo step left that could
    // bring back the diet shown before.
    w.pedirRutaAbrir = [&](const QString&) { return QDir(root.path()).filePath(DemoData::DietPath); };
    const TDieta_Q11 copia = diet();
    w.DownUndo(QStringLiteral("Cambio"));
    diet().FechaInicio = 46400;
    w.ActAbrirExecute();
    EXPECT_EQ(diet().FechaInicio, copia.FechaInicio);
    EXPECT_FALSE(w.undo.canUndo());
    EXPECT_FALSE(w.accion(QStringLiteral("EditUndo"))->isEnabled());

    // Cancelled (Ctrl+O): nothing saved, still modified.
    w.pedirRuta = [](const QString&, const QString&) { return QString(); };
    w.doc.saveEnabled = true;
    w.accion(QStringLiteral("ActGuardarComo"))->trigger();
    EXPECT_TRUE(w.doc.saveEnabled);
    EXPECT_FALSE(w.ActGuardarComoExecute());
}

TEST_F(FrmMainABSTest, AReadOnlyDietStaysReadOnlyWhenSaved)
{
    TFrmMainABS& w = open();
    w.doc.ModoReadOnly = true;
    diet().DataBank.Fichero = DemoData::BankName;
    diet().DataBank.FileAge = DietFile::FileAge(bankPath()) - 2;
    w.doc.saveEnabled = true;
    w.ActivarBotones(false, false);
    w.accion(QStringLiteral("ActGuardar"))->trigger();
    EXPECT_FALSE(w.doc.saveEnabled);
    w.LoadDiet(DemoData::DietPath, false);
    EXPECT_TRUE(w.doc.ModoReadOnly);
    EXPECT_EQ(diet().DataBank.FileAge, DietFile::FileAge(bankPath()) - 2);
}

TEST_F(FrmMainABSTest, DietMenuShowsItsEntriesAndRunsThem)
{
    TFrmMainABS& w = open();
    w.show();
    w.doc.saveEnabled = true;
    w.ActivarBotones(true, false);
    emit w.boton(QStringLiteral("BtnVrDieta"))->clicked();
    ASSERT_NE(w.MenuDieta(), nullptr);
    ASSERT_TRUE(WaitFor([&] { return w.MenuDieta()->isVisible(); }));
    WaitFor([&] { return !w.MenuDieta()->Opening(); }, 30000); // the opening animation
    SaveScreenshot(w.MenuDieta(), QStringLiteral("FrmMainABS-diet-menu"));
    // 1 "Guardar": the diet is saved.
    w.MenuDieta()->ClickItem(1);
    QApplication::processEvents();
    EXPECT_FALSE(w.doc.saveEnabled);

    // 2 "Cambiar Nombre..." of a patient's diet: saved, then the file page
    // renames its one record and the window follows the record's file.
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
    qint64 renamed = 0;
    w.renombrarAdjunto = [&](qint64 id) {
        renamed = id;
        QString campos = context->facade().GetReg(id);
        SetRegStr(campos, QStringLiteral("File"), QStringLiteral("12000001_Otra.VM11D"));
        QFile::rename(QDir(root.path()).filePath(DemoData::DietPath),
                      QDir(root.path()).filePath(QStringLiteral("Datos/12000001_Otra.VM11D")));
        return context->facade().PostReg(QString::number(id), campos);
    };
    w.doc.saveEnabled = true;
    w.EjecutarMenuDieta(2);
    EXPECT_NE(renamed, 0);
    EXPECT_EQ(w.doc.FullFilePath, QStringLiteral("Datos\\12000001_Otra.VM11D"));
    EXPECT_FALSE(w.doc.saveEnabled);

    // 3 "Guardar dieta por semanas" on a 14-day diet: asked, then two week
    // files registered with the patient; a second run finds them and writes nothing.
    while (diet().GetNumDias() < 14)
        diet().Platos.push_back(diet().Platos[0]);
    w.doc.saveEnabled = true; // saved first, so the reload keeps 14 days
    int asked = 0;
    Hooks().messageDlgChoice = [&](const QString&, const QString&, const QString&, int, bool) {
        ++asked;
        return 1;
    };
    w.EjecutarMenuDieta(3);
    EXPECT_EQ(asked, 1);
    for (int n : {1, 2})
        EXPECT_TRUE(QFileInfo::exists(QDir(root.path()).filePath(
            QStringLiteral("Datos/12000001_Otra - Semana %1.VM11D").arg(n))));
    EXPECT_EQ(diet().GetNumDias(), 14);
    EXPECT_THROW(w.EjecutarMenuDieta(3), AppError);
    Hooks().messageDlgChoice = nullptr;

    // 16 "Fecha Inicial...": one undo step, the date set, modified.
    w.pedirFechaInicial = [](TDateTime, TDateTime) { return std::optional<TDateTime>(46100); };
    const TDateTime start = diet().FechaInicio;
    w.EjecutarMenuDieta(16);
    EXPECT_EQ(diet().FechaInicio, 46100);
    EXPECT_TRUE(w.doc.saveEnabled);
    ASSERT_TRUE(w.undo.canUndo());
    w.EditUndoExecute();
    EXPECT_EQ(diet().FechaInicio, start);

    // 14 the meals editor: its change comes after the window's undo step.
    bool undoBefore = false;
    w.editorDeComidas = [&](TDieta_Q11& d, tArrayCCa&, bool, const std::function<void()>& antes) {
        antes();
        undoBefore = w.undo.canUndo();
        d.FechaInicio = 46200;
        return true;
    };
    w.EjecutarMenuDieta(14);
    EXPECT_TRUE(undoBefore);
    EXPECT_EQ(diet().FechaInicio, 46200);
    w.EditUndoExecute();
    EXPECT_EQ(diet().FechaInicio, start);

    // A read-only diet whose bank changed, declined: both abort silently.
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 2; };
    w.doc.ModoReadOnly = true;
    diet().DataBank.FileAge -= 2;
    const bool undoable = w.undo.canUndo();
    EXPECT_THROW(w.EjecutarMenuDieta(16), AbortError);
    EXPECT_THROW(w.EjecutarMenuDieta(14), AbortError);
    EXPECT_EQ(diet().FechaInicio, start);
    EXPECT_EQ(w.undo.canUndo(), undoable);
}

TEST_F(FrmMainABSTest, TheShellsSaveBeforeLeavingQuestionSavesAndCloses)
{
    DietWindowHook* hook = context->moduleHooks().dietWindow;
    ASSERT_NE(hook, nullptr);
    EXPECT_FALSE(hook->hasUnsavedChanges());
    hook->create();
    hook->loadDiet(DemoData::DietPath, false);
    hook->present(DemoData::DietPath, QStringLiteral("Lucía"));
    TFrmMainABS* w = nullptr;
    for (QWidget* x : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TFrmMainABS*>(x))
            w = f;
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(hook->hasUnsavedChanges());
    w->VM_Q11->Dieta.FechaInicio = 46300;
    w->doc.saveEnabled = true;
    EXPECT_TRUE(hook->hasUnsavedChanges());
    EXPECT_TRUE(hook->save());
    EXPECT_FALSE(hook->hasUnsavedChanges());
    hook->close();
    EXPECT_FALSE(hook->isActive());
}

// A change saved, then undone: the steps reach past the save, the first press
// brings the diet back at once, and the restored diet is there to be saved
// (save enabled, closing asks), so that the file can hold it.
TEST_F(FrmMainABSTest, UndoPastASaveRestoresAtTheFirstPressAndLeavesTheDietToSave)
{
    TFrmMainABS& w = open();
    w.show();
    const int days = diet().GetNumDias();
    w.accion(QStringLiteral("ActInsertarDia"))->trigger();
    ASSERT_EQ(diet().GetNumDias(), days + 1);
    ASSERT_TRUE(w.ActGuardarExecute());
    EXPECT_FALSE(w.doc.saveEnabled);
    EXPECT_TRUE(w.accion(QStringLiteral("EditUndo"))->isEnabled()) << "the step taken before the save stands";

    w.accion(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(diet().GetNumDias(), days);
    EXPECT_TRUE(w.doc.saveEnabled);
    EXPECT_TRUE(w.accion(QStringLiteral("ActGuardar"))->isEnabled());
    int asked = 0;
    Hooks().messageDlgChoice = [&](const QString&, const QString&, const QString&, int, bool) {
        ++asked;
        return 3; // "Cancelar"
    };
    EXPECT_TRUE(w.GuardarDietaActual_SeCancela()) << "closing asks";
    EXPECT_EQ(asked, 1);

    ASSERT_TRUE(w.ActGuardarExecute());
    TFrmMainABS again(context.get(), root.path());
    again.CargarBancoDefault_O_Pregunta([this] { return bankPath(); });
    again.LoadDiet(DemoData::DietPath, false);
    EXPECT_EQ(again.VM_Q11->Dieta.GetNumDias(), days) << "the file holds the restored diet";
}

// An undo, a change, then undo twice: the second press goes back past the
// state the first undo had restored instead of showing it once more.
TEST_F(FrmMainABSTest, AChangeAfterAnUndoIsUndoneAndThenTheOneBeforeIt)
{
    TFrmMainABS& w = open();
    w.show();
    const int days = diet().GetNumDias();
    QAction* undo = w.accion(QStringLiteral("EditUndo"));
    w.accion(QStringLiteral("ActInsertarDia"))->trigger();
    w.accion(QStringLiteral("ActInsertarDia"))->trigger();
    ASSERT_EQ(diet().GetNumDias(), days + 2);
    undo->trigger();
    ASSERT_EQ(diet().GetNumDias(), days + 1);
    w.accion(QStringLiteral("ActInsertarDia"))->trigger();
    ASSERT_EQ(diet().GetNumDias(), days + 2);
    undo->trigger();
    EXPECT_EQ(diet().GetNumDias(), days + 1);
    undo->trigger();
    EXPECT_EQ(diet().GetNumDias(), days) << "the second press changes the diet";
}
