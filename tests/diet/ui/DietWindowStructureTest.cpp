// The diet window's structure and cell commands and its cell clipboard on
// the demo diet (offscreen): each command is one undo step that undo takes
// back exactly, a closed diet refuses them, the keys, the grid's day and
// meal icons, the cells menu and the diet menu run them, and a week
// duplicated and saved reads back from the file.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DemoData.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgEditNota.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// Shows the demo diet in a real window for each test. Commands reach it through its actions, keys,
// icons and menus, and the results are read from the live diet record and the undo stack.
class DietWindowStructureTest : public ProgramFixture
{
protected:
    // The demo files are written before the base set-up, and the window is built after it because
    // it needs the context. The bank is loaded before the diet, its path coming from the callback.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        w = std::make_unique<TFrmMainABS>(context.get(), root.path());
        w->CargarBancoDefault_O_Pregunta([this] {
            return QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
        });
        w->LoadDiet(DemoData::DietPath, false);
        w->Present(QDir(root.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía"));
        w->show();
        // Lets the show and layout events run, since clickCell() works out its positions from the
        // grid's current sizes.
        QApplication::processEvents();
        // Message dialogs are recorded by title and answered with 1, so none of them can block a
        // test.
        Hooks().messageDlgChoice = [this](const QString& t, const QString&, const QString&, int, bool) {
            messages << t;
            return 1;
        };
    }
    // The window holds a pointer to the context, so it goes before the fixture's own tear-down.
    void TearDown() override
    {
        w.reset();
        ProgramFixture::TearDown();
    }

    TDieta_Q11& diet() { return w->VM_Q11->Dieta; }
    // The diet as undo keeps it: the working premise rows in the record,
    // without the grid's painting state.
    TDieta_Q11 state()
    {
        // A copy by value, so it can be kept while commands change the live diet. Selection stays
        // in it, which is why tests select their cells before taking the state to compare with.
        TDieta_Q11 d = diet();
        d.CCA = w->VM_Q11->CCA;
        // The figures the evaluation computes follow the day the totals show.
        for (tCcaRegQ11& r : d.CCA)
            r.Real = r.Error = r.EnGramos = 0;
        for (auto& day : d.Platos)
            for (tPlato& p : day) {
                p.Rect = QRect();
                p.YaEstaPintada = false;
            }
        return d;
    }
    // Takes a cell in diet terms, day and meal row, whichever way the grid is turned. The events
    // are sent synchronously, so the click has been handled when the call returns.
    void clickCell(int dia, int comida, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        TFrameGridDietaABS* g = w->Grid();
        const DietGridGeometry& geo = g->Geometria();
        // Day 4, meal 2 is column 4, row 2 with days across, and column 2, row 4 with days as
        // rows.
        const QPoint screen = geo.vertical ? QPoint(comida, dia) : QPoint(dia, comida);
        // Half a cell is added to hit the middle, away from the borders: with cells 100 wide and
        // no offset, column 2 gives x = 250.
        const QPoint at(int(g->OffsetHorz()) + screen.x() * g->CeldaAncho() + g->CeldaAncho() / 2,
                        int(g->OffsetVert()) + screen.y() * g->CeldaAlto() + g->CeldaAlto() / 2);
        QWidget* image = g->ImaCeldas();
        QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, mods);
        QApplication::sendEvent(image, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, image->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, mods);
        QApplication::sendEvent(image, &release);
    }
    // A disabled QAction ignores trigger(), so a test that expects an effect should check
    // isEnabled() first, or the failure will look like a broken command.
    void trigger(const char* action) { w->accion(QString::fromLatin1(action))->trigger(); }
    // The newest step is read from the last slot of the stack.
    QString lastUndo() const { return w->undo.slot(UndoStack::Slots - 1).Texto; }

    std::unique_ptr<TFrmMainABS> w;
    QStringList messages;
};

// What differs between two diets, for the failure message.
std::string differences(const TDieta_Q11& a, const TDieta_Q11& b)
{
    std::string out;
    if (a.CCA != b.CCA) {
        out += "CCA ";
        // The shorter length bounds the loop. When the lists differ only in length, the message is
        // just "CCA" with no rows named.
        for (size_t i = 0; i < std::min(a.CCA.size(), b.CCA.size()); ++i)
            if (!(a.CCA[i] == b.CCA[i]))
                out += std::to_string(i) + " Real " + std::to_string(a.CCA[i].Real) + "/" + std::to_string(b.CCA[i].Real)
                       + " Error " + std::to_string(a.CCA[i].Error) + "/" + std::to_string(b.CCA[i].Error) + "; ";
    }
    if (a.Comidas != b.Comidas)
        out += "Comidas ";
    // Leaves here because the loop below uses the days of the first diet as indexes into the
    // second.
    if (a.Platos.size() != b.Platos.size())
        return out + "days";
    for (size_t d = 0; d < a.Platos.size(); ++d)
        for (size_t c = 0; c < std::min(a.Platos[d].size(), b.Platos[d].size()); ++c)
            if (!(a.Platos[d][c] == b.Platos[d][c]))
                out += "plate " + std::to_string(d) + ":" + std::to_string(c) + " ";
    // The parts already reported are made equal in two copies, so an inequality that remains must
    // come from some other field.
    TDieta_Q11 x = a, y = b;
    x.CCA = y.CCA;
    x.Platos = y.Platos;
    x.Comidas = y.Comidas;
    if (!(x == y))
        out += "other fields";
    return out;
}

} // namespace

TEST_F(DietWindowStructureTest, EachCommandIsOneUndoStepAndAClosedDietRefusesIt)
{
    // The clicks below reach day 6 and meal row 2, so the demo diet needs seven days and at least
    // three rows.
    ASSERT_EQ(diet().GetNumDias(), 7);
    const int filas = diet().GetNumPlatos();
    ASSERT_GE(filas, 3);
    // Each row holds an action, the caption its undo step must carry, and the clicks that select
    // its cells. The preparation runs twice, once on the open diet and once on the closed one.
    const struct
    {
        const char* action;
        const char* caption;
        std::function<void()> prepare;
    } commands[] = {
        {"ActInsertarDia", "Duplica Día", [&] { clickCell(2, 1); }},
        {"ActEliminarDia", "Eliminar Día", [&] { clickCell(0, 0); }},
        {"ActInsertarComida", "Duplica Comida", [&] { clickCell(3, 2); }},
        {"ActEliminarComida", "Eliminar Comida", [&] { clickCell(3, 0); }},
        {"ActAgregarSemana", "Duplicar Semana", [&] { clickCell(1, 1); }},
        {"ActDiaLibre", "Marcar Día Libre", [&] { clickCell(4, 1); }},
        {"ActBloquear", "Bloquear Celdas", [&] { clickCell(1, 1); clickCell(2, 2, Qt::ShiftModifier); }},
        {"ActResaltar", "Resaltar Celdas", [&] { clickCell(1, 1); }},
        {"EditDelete", "Borrar Recetas de Celdas", [&] { clickCell(0, 0); clickCell(6, 1, Qt::ShiftModifier); }},
        {"EditCut", "Cortar", [&] { clickCell(0, 0); clickCell(1, 1, Qt::ShiftModifier); }},
        {"EditPaste", "Pegar",
         [&] {
             // The copy belongs to the preparation, so the step measured is the paste alone. On
             // the closed pass it also shows that copying is not refused, as just one message is
             // expected.
             clickCell(5, 0);
             trigger("EditCopy");
             clickCell(0, 0);
             clickCell(2, 1, Qt::ShiftModifier);
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.action);
        c.prepare();
        const TDieta_Q11 before = state();
        ASSERT_TRUE(w->accion(QString::fromLatin1(c.action))->isEnabled());
        trigger(c.action);
        // Without this check a command that did nothing would pass the undo comparison below.
        EXPECT_FALSE(state() == before);
        EXPECT_EQ(lastUndo(), QString::fromUtf8(c.caption));
        w->EditUndoExecute();
        EXPECT_TRUE(state() == before) << differences(state(), before);

        // A closed diet: the guard speaks, nothing changes, no step.
        diet().FechaDeCierre = 45000.5;
        messages.clear();
        c.prepare();
        const TDieta_Q11 closed = state();
        // The pointer and the newest caption are both kept: a wrongly pushed step with the same
        // caption would still move the pointer.
        const int pointer = w->undo.LastUndo();
        const QString top = lastUndo();
        trigger(c.action);
        EXPECT_EQ(messages, QStringList{QStringLiteral("Dieta Cerrada")});
        EXPECT_TRUE(state() == closed) << differences(state(), closed);
        EXPECT_EQ(w->undo.LastUndo(), pointer);
        EXPECT_EQ(lastUndo(), top);
        // Zero opens the diet again; otherwise the next command in the table would be refused on
        // its open pass.
        diet().FechaDeCierre = 0;
    }
    // "Eliminar Semana" on 14 days leaves 7.
    trigger("ActAgregarSemana");
    ASSERT_EQ(diet().GetNumDias(), 14);
    // Undo has to bring back all 14 days with their plates, so the whole state is kept and not
    // just the count.
    const TDieta_Q11 catorce = state();
    trigger("ActQuitarSemana");
    EXPECT_EQ(diet().GetNumDias(), 7);
    EXPECT_EQ(lastUndo(), QStringLiteral("Eliminar Semana"));
    w->EditUndoExecute();
    EXPECT_EQ(state(), catorce);
    SaveScreenshot(w.get(), QStringLiteral("DietWindow-week-duplicated"));
}

TEST_F(DietWindowStructureTest, KeysRunTheirOneActionAndTheGridIconsDuplicateAndDelete)
{
    clickCell(2, 1);
    const TDieta_Q11 before = state();
    // Ctrl+Shift+D selects the active day; it deletes nothing.
    PressKeyAsUser(w.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(diet().GetNumDias(), 7);
    for (int c = 0; c < diet().GetNumPlatos(); ++c)
        EXPECT_TRUE(diet().Platos[2][size_t(c)].Selected) << c;
    // The neighbouring day stays out of the selection, which shows that the key selected one day
    // and not the grid.
    EXPECT_FALSE(diet().Platos[1][0].Selected);
    EXPECT_FALSE(w->undo.canUndo() && lastUndo() == QStringLiteral("Eliminar Día"));
    // Ctrl+Shift+C selects the row across the days.
    clickCell(2, 1);
    PressKeyAsUser(w.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    for (int d = 0; d < 7; ++d)
        EXPECT_TRUE(diet().Platos[size_t(d)][1].Selected) << d;
    // Ctrl+D duplicates the active day.
    clickCell(2, 1);
    PressKeyAsUser(w.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(diet().GetNumDias(), 8);
    // The duplicate goes in right after its source, so day 3 now has what day 2 had before.
    EXPECT_EQ(diet().Platos[3][0].Grupo, before.Platos[2][0].Grupo);
    // Back to seven days, the number from which the icon checks below count.
    w->EditUndoExecute();

    // The day bar's icons: "+" duplicates that day, "-" deletes it.
    TFrameGridDietaABS* g = w->Grid();
    // Clicks the centre of the first zone whose id is accepted, shifted by the bar's scroll
    // offset, and stops there, so one call is one click. It returns false when no zone fits, which
    // tells a missing icon from one that does nothing.
    auto pressZone = [&](QWidget* surface, const tFocos& focos, const std::function<bool(int)>& pick, double ox,
                         double oy) {
        for (const auto& z : focos.Zonas)
            if (pick(z.Id)) {
                const QPoint at = QRectF(z.r).center().toPoint() + QPoint(int(ox), int(oy));
                QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(surface, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, surface->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(surface, &release);
                return true;
            }
        return false;
    };
    // Ids from 0 to 999 are the duplicating icons and ids from 1000 up the deleting ones, on both
    // bars. The days go from 7 to 8 and back to 7.
    ASSERT_TRUE(pressZone(g->ImaBarraSuperior(), g->FocosDias(), [](int id) { return id >= 0 && id < 1000; },
                          g->OffsetHorz(), 0));
    EXPECT_EQ(diet().GetNumDias(), 8);
    ASSERT_TRUE(pressZone(g->ImaBarraSuperior(), g->FocosDias(), [](int id) { return id >= 1000; }, g->OffsetHorz(), 0));
    EXPECT_EQ(diet().GetNumDias(), 7);
    const int filas = diet().GetNumPlatos();
    // The meals bar scrolls vertically, so here the offset is applied to y.
    ASSERT_TRUE(pressZone(g->ImaBarraIzquierda(), g->FocosComidas(), [](int id) { return id >= 0 && id < 1000; }, 0,
                          g->OffsetVert()));
    EXPECT_EQ(diet().GetNumPlatos(), filas + 1);
    ASSERT_TRUE(pressZone(g->ImaBarraIzquierda(), g->FocosComidas(), [](int id) { return id >= 1000; }, 0,
                          g->OffsetVert()));
    EXPECT_EQ(diet().GetNumPlatos(), filas);

    // Days as rows: the same keys act on the same day and meal row.
    g->SetModoVertical(true);
    QApplication::processEvents();
    clickCell(4, 2);
    EXPECT_EQ(w->DiaActivo(), 4);
    EXPECT_EQ(w->ComidaActiva(), 2);
    PressKeyAsUser(w.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    for (int c = 0; c < diet().GetNumPlatos(); ++c)
        EXPECT_TRUE(diet().Platos[4][size_t(c)].Selected) << c;
    clickCell(4, 2);
    PressKeyAsUser(w.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(diet().GetNumDias(), 8);
    // After duplicating, the active day is the new copy: day 4 was active, now day 5 is.
    EXPECT_EQ(w->DiaActivo(), 5);
}

TEST_F(DietWindowStructureTest, ClipboardInTheWindow)
{
    QClipboard* cb = QGuiApplication::clipboard();
    EXPECT_TRUE(w->MarcaParaCopyPaste.startsWith(QStringLiteral("Velmora11:")));
    // Foreign text, or the mark with another suffix, keeps paste disabled.
    cb->setText(QStringLiteral("hello"));
    clickCell(0, 0);
    EXPECT_FALSE(w->accion(QStringLiteral("EditPaste"))->isEnabled());
    // The first 14 characters take in the ten of "Velmora11:" and a few after them. The letter
    // added is chosen to differ from the mark's own last one, so the text can never end like the
    // real mark.
    cb->setText(w->MarcaParaCopyPaste.left(14) + (w->MarcaParaCopyPaste.endsWith(u'Z') ? u'A' : u'Z')
                + QStringLiteral(",1,1,"));
    clickCell(0, 0);
    EXPECT_FALSE(w->accion(QStringLiteral("EditPaste"))->isEnabled());
    EXPECT_EQ(w->boton(QStringLiteral("BtnVrPaste"))->BtnState, PaintedButtonState::Disabled);

    // A malformed block: nothing changes and no step is pushed.
    cb->setText(w->MarcaParaCopyPaste + QStringLiteral(",1,1,12,x,150,1,,0,N,0,0,0,0,"));
    clickCell(0, 0);
    // The mark is enough to enable the paste. The block behind it is read when the paste runs, and
    // the x among its numbers makes it fail with one message.
    ASSERT_TRUE(w->accion(QStringLiteral("EditPaste"))->isEnabled());
    const TDieta_Q11 before = state();
    const bool couldUndo = w->undo.canUndo();
    trigger("EditPaste");
    EXPECT_EQ(state(), before);
    EXPECT_EQ(w->undo.canUndo(), couldUndo);
    EXPECT_EQ(messages.size(), 1);

    // A note with separators travels through the toolbar's copy and paste.
    diet().Platos[1][0].Nota = QStringLiteral("a, b\r\n\t<44>");
    // The note has a comma, a line break, a tab and angle brackets. Commas also part the fields of
    // a copied block, so an unprotected one would shift the fields after it; the recipe is
    // compared as well for that reason.
    clickCell(1, 0);
    emit w->boton(QStringLiteral("BtnVrCopy"))->clicked();
    EXPECT_NE(w->boton(QStringLiteral("BtnVrPaste"))->BtnState, PaintedButtonState::Disabled);
    clickCell(4, 0);
    emit w->boton(QStringLiteral("BtnVrPaste"))->clicked();
    EXPECT_EQ(diet().Platos[4][0].Nota, diet().Platos[1][0].Nota);
    EXPECT_EQ(diet().Platos[4][0].Receta, diet().Platos[1][0].Receta);

    // A free day copied and pasted over three days marks exactly those days;
    // one undo brings all back.
    clickCell(6, 0);
    trigger("ActDiaLibre");
    clickCell(6, 0);
    trigger("EditCopy");
    clickCell(1, 0);
    clickCell(3, 0, Qt::ShiftModifier);
    const TDieta_Q11 beforeFree = state();
    trigger("EditPaste");
    // Row 1 is examined although the clicks were on row 0, because the mark must cover the day and
    // not just the clicked cell. Days 1 to 3 come from the paste and day 6 is the source.
    for (int d = 0; d < 7; ++d)
        EXPECT_EQ(diet().Platos[size_t(d)][1].DiaLibre, (d >= 1 && d <= 3) || d == 6) << d;
    EXPECT_EQ(lastUndo(), QStringLiteral("Pegar"));
    w->EditUndoExecute();
    EXPECT_EQ(state(), beforeFree);

    // "Pegar solo Notas" from the cells menu writes only the note.
    diet().Platos[0][0].Nota = QStringLiteral("solo");
    clickCell(0, 0);
    trigger("EditCopy");
    clickCell(5, 1);
    // The expected plate is the old one with a new note, so the comparison also catches a recipe,
    // grams or lock carried over by mistake.
    tPlato expected = diet().Platos[5][1];
    expected.Nota = QStringLiteral("solo");
    w->EjecutarMenuCeldas(5);
    tPlato after = diet().Platos[5][1];
    // Painting may have changed these two since the copy was taken, and they say nothing about the
    // paste.
    after.Rect = expected.Rect;
    after.YaEstaPintada = expected.YaEstaPintada;
    EXPECT_EQ(after, expected);
    // The flag must be down again, or the next ordinary paste would write notes alone.
    EXPECT_FALSE(w->PegarSoloNota);
}

TEST_F(DietWindowStructureTest, NotesFromCtrlNAndTheMealRename)
{
    clickCell(2, 1);
    // The real editor, shown from Ctrl+N, answered by the user typing.
    bool shown = false;
    // The answer is arranged before the key is pressed, because the key press does not return
    // until the modal editor is closed.
    WhenModalOtherThan(w.get(), [&] {
        auto* dlg = qobject_cast<TDlgEditNota*>(QApplication::activeModalWidget());
        // With another dialog in front, shown stays false and the assertion after the key press
        // reports it.
        if (!dlg)
            return;
        shown = true;
        dlg->Memo1->setPlainText(QStringLiteral("Sin sal, por favor"));
        dlg->CbxNotaAlPie->setChecked(true);
        SaveScreenshot(dlg, QStringLiteral("DietWindow-note-editor"));
        dlg->accept();
    });
    PressKeyAsUser(w.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(shown);
    EXPECT_EQ(diet().Platos[2][1].Nota, QStringLiteral("<NotaAlPie>Sin sal, por favor"));
    EXPECT_EQ(lastUndo(), QStringLiteral("Nota"));

    // Spaces with the footnote box ticked: stored empty, without the mark.
    w->editarNota = [](const QString&, bool, bool, QString& nueva) {
        // Stands in for the editor: the note goes out through the last parameter, and true means
        // accepted. Saving three spaces with the footnote box ticked must give an empty text, not
        // a lone mark.
        nueva = DietNotes::Guardar(QStringLiteral("   "), true);
        return true;
    };
    trigger("ActEditarNota");
    EXPECT_TRUE(diet().Platos[2][1].Nota.isEmpty());
    // A free day keeps its note in its first row, without the footnote box.
    trigger("ActDiaLibre");
    bool libre = false;
    w->editarNota = [&](const QString&, bool, bool diaLibre, QString& nueva) {
        libre = diaLibre;
        nueva = QStringLiteral("libre");
        return true;
    };
    trigger("ActEditarNota");
    EXPECT_TRUE(libre);
    // The active cell is still in row 1, but the note of a free day is written to row 0.
    EXPECT_EQ(diet().Platos[2][0].Nota, QStringLiteral("libre"));

    // "Cambiar nombre de comida actual..." from the diet menu (entry 13),
    // in the real text dialog.
    clickCell(0, 1);
    // A meal's name is looked up by its slot value and not by its row, so the slot is noted before
    // the rename.
    const tComidaQ11 slot = diet().Comidas[1];
    bool asked = false;
    WhenModalOtherThan(w.get(), [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg)
            return;
        asked = true;
        auto* edit = dlg->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("Aperitivo"));
        SaveScreenshot(dlg, QStringLiteral("DietWindow-meal-rename"));
        QTest::keyClick(edit, Qt::Key_Return);
        // If Return did not close the dialog, it is accepted here, so the modal loop ends and the
        // test cannot hang.
        if (dlg->isVisible())
            static_cast<QDialog*>(dlg)->accept();
    });
    w->EjecutarMenuDieta(13);
    ASSERT_TRUE(asked);
    EXPECT_EQ(MealSlots::GetNombreComida(diet().ComidasTextos, int(slot), [](const QString& s) { return s; }),
              QStringLiteral("Aperitivo"));
    EXPECT_EQ(lastUndo(), QStringLiteral("Modificar Nombre Comida"));
}

TEST_F(DietWindowStructureTest, DietMenuEntriesRunTheCommandsAndAWeekIsSaved)
{
    clickCell(1, 1);
    const int filas = diet().GetNumPlatos();
    // The steps build on one another, so their order matters: 7 days become 8, then 15 with a week
    // added; a row is added; then 14 and 7 days remain, and the extra row goes last.
    const struct
    {
        int entry;
        int days, rows;
    } steps[] = {{5, 8, filas}, {6, 15, filas}, {7, 15, filas + 1}, {9, 14, filas + 1}, {10, 7, filas + 1},
                 {11, 7, filas}};
    for (const auto& s : steps) {
        w->EjecutarMenuDieta(s.entry);
        EXPECT_EQ(diet().GetNumDias(), s.days) << s.entry;
        EXPECT_EQ(diet().GetNumPlatos(), s.rows) << s.entry;
    }
    // Entry 19 flips the repeated-recipe marks and saves the setting.
    const bool marks = w->MarcaRecetasRepetidas();
    w->EjecutarMenuDieta(19);
    EXPECT_NE(w->MarcaRecetasRepetidas(), marks);
    EXPECT_EQ(w->Grid()->Opciones().MostrarRepeticiones, !marks);
    // The settings are loaded again before the check, so the value must have been stored and not
    // merely changed in memory.
    context->settings().Cargar();
    EXPECT_EQ(context->settings().Live().Velmora.BtnChkMostrarRepeticiones, !marks);

    // A week duplicated and saved with F8 reads back as 14 days.
    w->EjecutarMenuDieta(6);
    ASSERT_EQ(diet().GetNumDias(), 14);
    PressKeyAsUser(w.get(), Qt::Key_F8);
    const QString file = QDir(root.path()).filePath(DemoData::DietPath);
    // The file is queried directly, without the window. Days count from 0, so Plato13:0 is the
    // first row of the fourteenth day, which exists only if the added week was written.
    EXPECT_EQ(Sqlite3(file, QStringLiteral("SELECT Texto FROM Lineas WHERE Key = 'DiasCount'")), QStringLiteral("14"));
    EXPECT_FALSE(Sqlite3(file, QStringLiteral("SELECT Texto FROM Lineas WHERE Key = 'Plato13:0'")).isEmpty());
}

TEST_F(DietWindowStructureTest, ClosingATemplateAsksAndGuardarStoresIt)
{
    w->EsPlantilla = true;
    int answer = 3;
    QStringList titles;
    // Replaces the fixture's hook. The answer is captured by reference, so changing the variable
    // changes the reply to the next question.
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        titles << t;
        return answer;
    };
    // The counter shows that the save runs once for each Guardar and not at all for the first
    // answer, 3; its result decides whether the window may close.
    int saves = 0;
    bool saved = false;
    w->guardarPlantilla = [&] {
        ++saves;
        return saved;
    };
    EXPECT_FALSE(w->close());
    EXPECT_EQ(titles, QStringList{QStringLiteral("Editando Plantilla...")});
    answer = 1; // Guardar, but the save is cancelled: the window stays
    EXPECT_FALSE(w->close());
    EXPECT_EQ(saves, 1);
    saved = true;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(saves, 2);
}

TEST_F(DietWindowStructureTest, CellKeysAndTheCellsMenuOfTheRightClick)
{
    // Del, Ctrl+C and Ctrl+V reach their commands with the grid focused.
    clickCell(1, 1);
    // The cell needs a recipe, or deleting it and pasting it back would show nothing.
    ASSERT_GT(diet().Platos[1][1].Receta, 0);
    const int receta = diet().Platos[1][1].Receta;
    // Copied before the deletion, so the paste has the recipe to bring back.
    PressKeyAsUser(w.get(), Qt::Key_C, Qt::ControlModifier);
    PressKeyAsUser(w.get(), Qt::Key_Delete);
    EXPECT_EQ(diet().Platos[1][1].Receta, 0);
    EXPECT_EQ(lastUndo(), QStringLiteral("Borrar Recetas de Celdas"));
    PressKeyAsUser(w.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(diet().Platos[1][1].Receta, receta);
    EXPECT_EQ(lastUndo(), QStringLiteral("Pegar"));
    // Ctrl+B locks, the toolbar's lock unlocks again, Ctrl+A highlights.
    PressKeyAsUser(w.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(diet().Platos[1][1].Bloqueado, 1);
    emit w->boton(QStringLiteral("BtnVrBloquear"))->clicked();
    EXPECT_EQ(diet().Platos[1][1].Bloqueado, 0);
    EXPECT_EQ(lastUndo(), QStringLiteral("Desbloquear Celdas"));
    PressKeyAsUser(w.get(), Qt::Key_B, Qt::ControlModifier);
    PressKeyAsUser(w.get(), Qt::Key_A, Qt::ControlModifier);
    // Just the lowest bit is tested, so other bits in the value do not matter.
    EXPECT_EQ(diet().Platos[1][1].Resaltar & 1, 1);

    // The right click on a cell opens the cells menu; "Día Libre" marks the day.
    TFrameGridDietaABS* g = w->Grid();
    // The middle of day 3, row 0, worked out as clickCell() does with days across. The right
    // button is only pressed, not released: the press opens the menu.
    const QPoint at(int(g->OffsetHorz()) + 3 * g->CeldaAncho() + g->CeldaAncho() / 2,
                    int(g->OffsetVert()) + 0 * g->CeldaAlto() + g->CeldaAlto() / 2);
    QWidget* image = g->ImaCeldas();
    QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(image, &press);
    TDlgMenu* menu = nullptr;
    // The menu may appear some time after the press, so the visible one is looked for among the
    // top-level windows until it is found.
    ASSERT_TRUE(WaitFor([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<TDlgMenu*>(t); m && m->isVisible())
                menu = m;
        return menu != nullptr;
    }));
    QStringList texts;
    for (const auto& e : menu->Entries())
        texts << e.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Pegar solo Notas"))) << texts.join(u'|').toStdString();
    // The menu opens growing: shot once it has its width.
    WaitFor([&] { return menu->width() >= menu->ColumnWidth() && menu->height() > 200; }, 30000);
    SaveScreenshotWithMenu(w.get(), menu, QStringLiteral("DietWindow-cells-menu"));
    menu->ClickItem(12);
    // The chosen entry may take effect after ClickItem() returns, so the mark is waited for before
    // the undo caption is read.
    ASSERT_TRUE(WaitFor([&] { return diet().Platos[3][0].DiaLibre; }));
    EXPECT_EQ(lastUndo(), QStringLiteral("Marcar Día Libre"));

    // The exclusions' lock flips at each run and is kept at closing.
    QAction* excl = w->accion(QStringLiteral("ActBloquearExclusiones"));
    const bool was = excl->isChecked();
    excl->trigger();
    EXPECT_NE(excl->isChecked(), was);
    w->GuardarAlCerrar();
    // The old value is given as the default, so a key that was never written reads back as the old
    // value and fails the check.
    EXPECT_EQ(context->appIni().ReadBool(QStringLiteral("Last"), QStringLiteral("ActBloquearExclusiones"), was), !was);
}
