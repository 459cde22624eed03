// The diet window's rules without a window: the undo stack, the number entry,
// the closed and read-only guard, the bank menu, the caption, the toolbar's
// states, the layout's first-run defaults and the scroll steps.
#include "diet/DietWindowRules.h"
#include "diet/UndoStack.h"

#include "core/DateText.h"
#include "support/QStringPrinter.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TDieta_Q11 dietWith(int days, int meals, int mark)
{
    TDieta_Q11 d;
    d.Comidas.assign(size_t(meals), cAlmuerzo_Q11);
    d.Platos.assign(size_t(days), std::vector<tPlato>(size_t(meals)));
    d.Platos[0][0].Gramos = mark;
    d.Platos[0][0].Selected = mark % 2 == 1;
    d.Platos[0][0].Nota = QStringLiteral("n%1").arg(mark);
    d.Exclusiones = QStringLiteral(".R%1.").arg(mark);
    d.FechaDeCierre = mark == 3 ? 45000.5 : 0;
    return d;
}

tArrayCCa rowsWith(int mark)
{
    tArrayCCa cca(1);
    cca[0].Nut.Id = 1;
    cca[0].Min = mark;
    cca[0].Max = mark + 100;
    return cca;
}

} // namespace

TEST(UndoStack, NothingToUndoAtFirstAndElevenChangesDropTheFirst)
{
    UndoStack u;
    TDieta_Q11 d = dietWith(7, 5, 0);
    tArrayCCa cca = rowsWith(0);
    EXPECT_FALSE(u.canUndo());
    EXPECT_FALSE(u.undo(d, cca).done);
    EXPECT_EQ(d, dietWith(7, 5, 0));

    std::vector<TDieta_Q11> states;
    for (int i = 0; i < 11; ++i) {
        u.DownUndo(QStringLiteral("Gramos"), d, cca);
        TDieta_Q11 copy = d;
        states.push_back(copy);
        d = dietWith(7, 5, i + 1);
        cca = rowsWith(i + 1);
    }
    // Ten undos bring back the state before the second change; the first is gone.
    for (int i = 10; i >= 1; --i) {
        const UndoStack::Restored r = u.undo(d, cca);
        ASSERT_TRUE(r.done) << i;
        EXPECT_EQ(d, states[size_t(i)]) << i;
        EXPECT_EQ(cca, states[size_t(i)].CCA) << i;
    }
    EXPECT_FALSE(u.canUndo());
    EXPECT_FALSE(u.undo(d, cca).done);
}

TEST(UndoStack, TheCopyIsDeepAndRestoresClosingDateRowsSelectionAndShape)
{
    UndoStack u;
    TDieta_Q11 d = dietWith(7, 5, 3); // closed, selected cell, a note
    tArrayCCa cca = rowsWith(3);
    u.DownUndo(QStringLiteral("Duplica Día"), d, cca);
    const TDieta_Q11 before = d;
    // Changing the live diet after the push leaves the copy alone.
    d.Platos.push_back(d.Platos[0]);
    d.Platos[0][0].Nota = QStringLiteral("changed");
    d.FechaDeCierre = 0;
    cca[0].Min = 999;
    EXPECT_EQ(u.slot(9).Dieta, before);
    const UndoStack::Restored r = u.undo(d, cca);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.dimensionsChanged);
    EXPECT_EQ(r.caption, QStringLiteral("Duplica Día"));
    EXPECT_EQ(d, before);
    EXPECT_DOUBLE_EQ(d.FechaDeCierre, 45000.5);
    EXPECT_TRUE(d.Platos[0][0].Selected);
    EXPECT_EQ(cca, rowsWith(3));
}

TEST(UndoStack, UndoTwiceChangeThenUndoThreeTimes)
{
    UndoStack u;
    TDieta_Q11 d = dietWith(2, 2, 0);
    tArrayCCa cca;
    std::vector<TDieta_Q11> s{d};
    for (int i = 1; i <= 3; ++i) {
        u.DownUndo(QStringLiteral("c"), d, cca);
        d = dietWith(2, 2, i);
        s.push_back(d);
    }
    // s0 -> s1 -> s2 -> s3. Undo twice: s2, then s1.
    u.undo(d, cca);
    u.undo(d, cca);
    EXPECT_EQ(d.Platos[0][0].Gramos, 1);
    // A change (pushes s1), giving s9.
    u.DownUndo(QStringLiteral("c"), d, cca);
    d = dietWith(2, 2, 9);
    EXPECT_FALSE(u.undo(d, cca).dimensionsChanged);
    EXPECT_EQ(d.Platos[0][0].Gramos, 1); // before the change
    u.undo(d, cca);
    EXPECT_EQ(d.Platos[0][0].Gramos, 2); // what the first undo had restored
    u.undo(d, cca);
    EXPECT_EQ(d.Platos[0][0].Gramos, 1); // what the second undo had restored
}

// Copies equal to the diet on screen are passed over, so that no press
// changes nothing: a change made right after an undo repeats the restored
// state in the slot under it, and a command that took its step and then
// changed nothing leaves the diet's own state on top.
TEST(UndoStack, EveryPressBringsBackADifferentDiet)
{
    // s0 -> s1 -> s2, undo (s1), a change from s1 -> s3: the steps are s0, s1, s1.
    UndoStack u;
    tArrayCCa cca;
    TDieta_Q11 d = dietWith(2, 2, 0);
    for (int mark : {1, 2}) {
        u.DownUndo(QStringLiteral("c"), d, cca);
        d = dietWith(2, 2, mark);
    }
    u.undo(d, cca);
    ASSERT_EQ(d.Platos[0][0].Gramos, 1);
    u.DownUndo(QStringLiteral("c"), d, cca);
    d = dietWith(2, 2, 3);
    EXPECT_TRUE(u.undo(d, cca).done);
    EXPECT_EQ(d.Platos[0][0].Gramos, 1) << "the state before the change";
    EXPECT_TRUE(u.undo(d, cca).done);
    EXPECT_EQ(d.Platos[0][0].Gramos, 0) << "the state before that, not s1 once more";
    EXPECT_FALSE(u.canUndo());

    // A step whose command changed nothing, over one real change; the
    // premise rows count as part of the state.
    UndoStack v;
    TDieta_Q11 e = dietWith(2, 2, 0);
    tArrayCCa rows = rowsWith(0);
    v.DownUndo(QStringLiteral("Gramos"), e, rows);
    rows = rowsWith(5);
    v.DownUndo(QStringLiteral("Nota"), e, rows); // the note dialog cancelled
    EXPECT_TRUE(v.undo(e, rows).done);
    EXPECT_EQ(rows, rowsWith(0)) << "the real change undone at the first press";
    EXPECT_FALSE(v.canUndo());

    // Only a copy of the diet on screen: nothing is restored and nothing is left.
    UndoStack w;
    w.DownUndo(QStringLiteral("Nota"), e, rows);
    EXPECT_FALSE(w.undo(e, rows).done);
    EXPECT_FALSE(w.canUndo());
}

TEST(DietWindowGuard, StateMachine)
{
    using DietWindow::GuardStep;
    DietWindow::GuardInput in;
    in.dietBankFile = QStringLiteral("Estandar2022.VM11B");
    in.dietBankAge = 1234;
    in.BancoActual = QStringLiteral("/p/Bancos/estandar2022.vm11b");
    in.bancoActualAge = 1234;
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::Proceed);
    in.ModoReadOnly = true;
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::Reconnect); // same name (any case) and age
    in.bancoActualAge = 1236;
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::Ask);
    in.bancoActualAge = 1234;
    in.BancoActual = QStringLiteral("/p/Bancos/Otro.VM11B");
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::Ask);
    in.bancoActualAge = -1;
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::BankMissing);
    in.FechaDeCierre = 45000.75; // closed wins over everything
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::Closed);
    in.ModoReadOnly = false;
    EXPECT_EQ(ModoReadOnly_Verifica(in), GuardStep::Closed);
    EXPECT_TRUE(DietWindow::GuardAnswerReconnects(1));
    EXPECT_FALSE(DietWindow::GuardAnswerReconnects(2));
    EXPECT_FALSE(DietWindow::GuardAnswerReconnects(0));
    EXPECT_EQ(DietWindow::ClosedDietMessage(EncodeDateTime(2023, 3, 14, 18, 5, 0, 0)),
              QStringLiteral("Esta dieta se cerró el día 14/03/2023 a las 18:05 y no puede ser modificada."));
}

TEST(DietWindowBankMenu, EnablingTable)
{
    using DietWindow::BankMenuState;
    auto enabled = [](const BankMenuState& s) {
        QString e;
        for (const auto& item : DietWindow::BankMenu(s))
            e += item.text == QStringLiteral("-") ? u'-' : item.enabled ? u'1' : u'0';
        return e;
    };
    const struct
    {
        BankMenuState s;
        const char* expected;
    } cases[] = {
        {{false, true, false, false, false}, "11-1-11"},
        {{true, true, false, false, false}, "01-0-11"},  // closed: choose and load type off
        {{false, false, false, false, false}, "10-1-11"}, // no privilege
        {{false, true, true, false, false}, "10-1-11"},  // template mode: no editor
        {{false, true, false, true, false}, "11-0-00"},  // fitness bank
        {{false, true, false, false, true}, "11-1-00"},  // nephrology edit mode
    };
    for (const auto& c : cases)
        EXPECT_EQ(enabled(c.s), QString::fromLatin1(c.expected)) << c.expected;
    EXPECT_EQ(DietWindow::BankMenu({}).front().text, QStringLiteral("Elegir BDA..."));
}

TEST(DietWindowCaption, Composition)
{
    DietWindow::CaptionInput in;
    in.FullFilePath = QStringLiteral("/root/Datos/12000001_Dieta semanal.VM11D");
    in.BancoActual = QStringLiteral("/root/Bancos/Estandar2022.VM11B");
    EXPECT_EQ(DietWindow::Caption(in),
              QStringLiteral("Fichero: 12000001_DIETA SEMANAL.VM11D - Banco: ESTANDAR2022.VM11B"));
    in.ModoReadOnly = true;
    in.FechaDeCierre = 45000;
    in.debugOption = true;
    in.ModoNefroEdit = true;
    in.mdiChild = false;
    in.programVersion = QStringLiteral("8.0.1.417");
    auto tra = [](const QString& s) { return s == QStringLiteral("CERRADA") ? QStringLiteral("CLOSED") : s; };
    EXPECT_EQ(DietWindow::Caption(in, tra),
              QStringLiteral("Velmora 8 (Versión 417) - Fichero: 12000001_DIETA SEMANAL.VM11D - Banco: "
                             "ESTANDAR2022.VM11B - SOLO LECTURA - CLOSED - [ModoNefroEdit]"));
    in.FullFilePath.clear();
    in.mdiChild = true;
    in.ModoReadOnly = false;
    in.FechaDeCierre = 0;
    in.debugOption = false;
    EXPECT_EQ(DietWindow::Caption(in), QStringLiteral("Fichero:  - Banco: ESTANDAR2022.VM11B"));
}

TEST(DietWindowButtons, ActivaBoton)
{
    using DietWindow::ActivaBoton;
    const struct
    {
        int tag;
        bool active, forceRepaint, forceUp;
        int newTag;
        bool repaint;
    } cases[] = {
        {0, true, false, false, 0, false},  {0, true, true, false, 0, true},
        {0, false, false, false, -1, true}, {-1, true, false, false, 0, true},
        {100, false, true, false, 100, false}, // pressed stays pressed
        {100, false, false, true, -1, true}, {99, true, false, true, 0, true},
    };
    for (const auto& c : cases) {
        const auto r = ActivaBoton(c.tag, c.active, c.forceRepaint, c.forceUp);
        EXPECT_EQ(r.tag, c.newTag) << c.tag;
        EXPECT_EQ(r.repaint, c.repaint) << c.tag;
    }
}

TEST(DietWindowLayout, FirstRunDefaultsAndRoundTrip)
{
    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath(QStringLiteral("q.ini")));
    DietWindow::Layout l = DietWindow::ReadLayout(ini, 210, 330);
    EXPECT_FALSE(l.ModoVertical);
    EXPECT_FALSE(l.ContraidoComidas);
    EXPECT_TRUE(l.MostrarPastelesEnDias);
    EXPECT_TRUE(l.PnlAbajoVisible);
    EXPECT_TRUE(l.PnlDerechaVisible);
    EXPECT_EQ(l.PnlAbajoHeight, 210);
    EXPECT_EQ(l.PnlDerechaWidth, 330);
    for (int s : l.LastSize)
        EXPECT_EQ(s, 8);
    l.ModoVertical = true;
    l.PnlAbajoVisible = false;
    l.PnlDerechaWidth = 280;
    l.LastSize[2] = 11;
    DietWindow::WriteLayout(ini, l);
    ini::IniFile again(dir.filePath(QStringLiteral("q.ini")));
    const DietWindow::Layout r = DietWindow::ReadLayout(again, 210, 330);
    EXPECT_TRUE(r.ModoVertical);
    EXPECT_FALSE(r.PnlAbajoVisible);
    EXPECT_EQ(r.PnlDerechaWidth, 280);
    EXPECT_EQ(r.LastSize[2], 11);
}

TEST(DietWindowScroll, TargetsAndSteps)
{
    using DietWindow::TargetOffset;
    EXPECT_EQ(TargetOffset(0, 100, 50, 400), 0);      // fully visible: nothing moves
    EXPECT_EQ(TargetOffset(0, 450, 50, 400), -100);   // right of the view: its end at the edge
    EXPECT_EQ(TargetOffset(-300, 100, 50, 400), -100); // left of the view: its start at the edge
    EXPECT_EQ(TargetOffset(-50, 0, 500, 400), 0);     // start hidden: its start wins over its end
    EXPECT_TRUE(DietWindow::ScrollSteps(-20, -20).empty());
    const std::vector<double> s = DietWindow::ScrollSteps(0, -128);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_DOUBLE_EQ(s[0], -64);
    EXPECT_DOUBLE_EQ(s[1], -96);
    EXPECT_DOUBLE_EQ(s[6], -127);
    EXPECT_DOUBLE_EQ(s[7], -128); // lands exactly
    const auto c = DietWindow::CellFor(9, -2, 7, 5, false);
    EXPECT_EQ(c.day, 6);
    EXPECT_EQ(c.meal, 0);
    EXPECT_EQ(c.column, 6);
    EXPECT_EQ(c.row, 0);
    const auto v = DietWindow::CellFor(2, 3, 7, 5, true);
    EXPECT_EQ(v.column, 3);
    EXPECT_EQ(v.row, 2);
}
