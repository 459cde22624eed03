// The premises panel of the diet window on the demo diet: it paints every row
// from the evaluation, each edit (editor, number entry, menu, range and
// target drags, the totals strip's menu, exclusions) pushes one undo step
// that brings the premises back, a closed diet refuses the gestures, and the
// fixed "N" token reaches the practice record. Day or average, the lock, the
// totals toggle, the resize bars, the lower panel's view menu and the
// diet-files panel. The premise editor:
// OK without a nutrient keeps it open.
#include "diet/ui/PremisesPanelFrame.h"

#include "diet/EnergyRing.h"
#include "diet/ui/DietFilesPanel.h"
#include "diet/ui/PanelResizeBar.h"
#include "diet/ui/TotalsStripFrame.h"
#include "uikit/ui/PaintedImageButton.h"

#include "diet/DemoData.h"
#include "diet/PremiseRows.h"
#include "diet/PremiseRules.h"
#include "diet/PremisesPanelPainter.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgCondicion4ABS.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "diet/DietWindowRules.h"
#include "platform/ini/IniFile.h"
#include "platform/db/Database.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/DemoBank.h"

#include <QApplication>
#include <QFile>
#include <QWheelEvent>

#include <QDialog>
#include <QDir>

namespace {

// Exercises the diet window around its premises panel, on the demo diet and its recipe bank. Tests
// press zones by number or call the handlers directly, and replaceable functions such as editar,
// ajustaValor and elegirEnMenu stand in for dialogs and menus. The results are read from the live
// premise rows, the undo stack, the INI file or the practice record. A zone number is the row
// times 1000 plus the part, with part 0 the title. SetUp has to choose the bank, load the diet,
// show the window and paint the panel before zones can be found.
class PremisesPanelTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(), DemoBankSource());
        ProgramFixture::SetUp();
        window = std::make_unique<TFrmMainABS>(context.get(), root.path());
        const QString bank = QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
        // The callback answers the question for a bank with the demo bank's path, so no dialog
        // opens. The bank is chosen before the diet is loaded.
        window->CargarBancoDefault_O_Pregunta([bank] { return bank; });
        window->LoadDiet(DemoData::DietPath, false);
        window->resize(1300, 1000);
        window->show();
        // Painting registers the clickable zones that the tests look up afterwards.
        panel().ImaBitmapResize();
    }
    void TearDown() override
    {
        // The window uses the context, so it is destroyed before the base class takes the program
        // down.
        window.reset();
        ProgramFixture::TearDown();
    }
    PremisesPanelFrame& panel() { return *window->Premisas; }
    // Presses a resize bar at `from`, drags it to `to` with the left button
    // held and releases it there (points in the bar's own coordinates).
    static void dragBar(QWidget* bar, QPointF from, QPointF to)
    {
        // Follows Qt's rule for mouse events: the button that caused the event and the buttons
        // held are told apart. A move has no causing button but the left one held; the release
        // names the left button with none held any more.
        auto send = [bar](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent e(type, at, bar->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(bar, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // A reference to the live rows. Tests that compare before and after must take a copy first, as
    // in "const tArrayCCa start = cca()".
    tArrayCCa& cca() { return window->VM_Q11->CCA; }
    // Undoes the last step and checks the premises came back.
    void expectUndoRestores(const tArrayCCa& before, const char* what)
    {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(window->undo.canUndo()) << what;
        window->EditUndoExecute();
        // Equal sizes are required before the rows are compared by index. Id, minimum, maximum and
        // meal shares are compared, in row order.
        ASSERT_EQ(cca().size(), before.size()) << what;
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(cca()[i].Nut.Id, before[i].Nut.Id) << what;
            EXPECT_EQ(cca()[i].Min, before[i].Min) << what;
            EXPECT_EQ(cca()[i].Max, before[i].Max) << what;
            EXPECT_EQ(cca()[i].RepCom, before[i].RepCom) << what;
        }
    }
    std::unique_ptr<TFrmMainABS> window;
};

} // namespace

TEST_F(PremisesPanelTest, PaintsEveryRowOfTheDemoDiet)
{
    ASSERT_FALSE(cca().empty());
    // The title of row q has the zone q * 1000, so row 2 is looked up as 2000; a negative result
    // means that the zone was not painted.
    for (int q = 0; q < int(cca().size()); ++q)
        EXPECT_GE(panel().Focos.BuscarPorId(q * 1000), 0) << q;
    // The link for a new condition belongs to no row and has a number of its own.
    EXPECT_GE(panel().Focos.BuscarPorId(PremisesPanel::LinkCondicion), 0);
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-premises"));
    SaveScreenshot(&panel(), QStringLiteral("PremisesPanel-demo"));
}

TEST_F(PremisesPanelTest, EveryEditPushesOneUndoStep)
{
    // Each section below undoes its edit, so this one copy serves as the expected state
    // throughout.
    const tArrayCCa start = cca();
    // The edits below change the minimum and maximum of row 0, which must therefore be a range.
    ASSERT_TRUE(cca()[0].EsRangoNutriente());

    // Editor on the title, accepted with another minimum.
    panel().editar = [](tCcaRegQ11& row) {
        row.Min += 100;
        return int(QDialog::Accepted);
    };
    panel().LeftPress(0);
    EXPECT_EQ(cca()[0].Min, start[0].Min + 100);
    expectUndoRestores(start, "editor");

    // "Quitar" deletes the row.
    panel().editar = [](tCcaRegQ11&) { return TDlgCondicion4ABS::ModalQuitar; };
    // A third result beside Accepted and Rejected, which asks for the row to be removed.
    panel().LeftPress(0);
    EXPECT_EQ(cca().size(), start.size() - 1);
    expectUndoRestores(start, "quitar");

    // Cancelled: nothing changes and no step.
    const int pointer = window->undo.LastUndo();
    const int used = window->undo.slot(UndoStack::Slots - 1).Texto.size();
    panel().editar = [](tCcaRegQ11&) { return int(QDialog::Rejected); };
    panel().LeftPress(0);
    EXPECT_EQ(window->undo.LastUndo(), pointer);
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto.size(), used);

    // A new range from the link.
    panel().editar = [](tCcaRegQ11& row) {
        row.Nut.Id = 20;
        row.Min = 500;
        row.Hora = -1;
        return int(QDialog::Accepted);
    };
    // The link hands the editor a new row, and accepting it adds that row to the list.
    panel().LeftPress(PremisesPanel::LinkCondicion);
    EXPECT_EQ(cca().size(), start.size() + 1);
    expectUndoRestores(start, "new range");

    // The maximum edited to 0 becomes free.
    panel().ajustaValor = [](double, double, double& v, const QString&) {
        v = 0;
        return true;
    };
    // The bare part number is the zone of row 0, since 0 * 1000 adds nothing.
    panel().LeftPress(PremisesPanel::PartMaxText);
    // The typed 0 is stored as the "no maximum" marker, not as an upper limit of zero.
    EXPECT_EQ(cca()[0].Max, CcaMarker::SinMaximo);
    expectUndoRestores(start, "maximum");

    // A range drag: one step for the whole drag.
    panel().EstaMoviendoElRango = false;
    panel().DragStep(PremisesPanel::PartBody, -1, QPoint(10, 0));
    panel().DragStep(PremisesPanel::PartBody, -1, QPoint(10, 0));
    EXPECT_GT(cca()[0].Min, start[0].Min);
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Ajustar Rango de Condición"));
    // The newest slot has the drag's caption and the one below it does not, so two moves made one
    // step.
    EXPECT_NE(window->undo.slot(UndoStack::Slots - 2).Texto, QStringLiteral("Ajustar Rango de Condición"));
    expectUndoRestores(start, "drag");

    // "Añadir Reparto de" from the title menu (pushes a step too).
    window->elegirEnMenu = [](const QString&, const QStringList& items, const QList<bool>&) {
        return int(items.size()); // the last entry
    };
    // Finds the first nutrient range that has no meal distribution yet, so that its title menu can
    // add one.
    int q = -1;
    for (int i = 0; i < int(cca().size()) && q < 0; ++i)
        if (cca()[size_t(i)].EsRangoNutriente() && CcaFind(cca(), cca()[size_t(i)].Nut.Id, tcRepartoComidas_Q11) < 0)
            q = i;
    ASSERT_GE(q, 0);
    panel().MenuNutriente(q);
    ASSERT_EQ(cca().size(), start.size() + 1);
    // The new distribution goes directly below its range, at q + 1, and not at the end of the
    // list.
    EXPECT_TRUE(cca()[size_t(q + 1)].EsRepartoComidas());
    EXPECT_EQ(cca()[size_t(q + 1)].Nut.Id, start[size_t(q)].Nut.Id);
    expectUndoRestores(start, "add distribution");
}

TEST_F(PremisesPanelTest, ClosedDietRefusesAndFixedTokenIsWritten)
{
    const tArrayCCa start = cca();
    QStringList titles;
    // Collects the titles of the message boxes and answers each with 1.
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        titles << t;
        return 1;
    };
    // A closing date other than 0 closes the diet. It is set directly on the diet, so no undo step
    // comes from it.
    window->VM_Q11->Dieta.FechaDeCierre = 45000.5;
    panel().editar = [](tCcaRegQ11& row) {
        row.Min += 1;
        return int(QDialog::Accepted);
    };
    panel().LeftPress(0);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Dieta Cerrada")});
    EXPECT_EQ(cca()[0].Min, start[0].Min);
    // The refusal happens before a step is pushed; an empty step would make undo available.
    EXPECT_FALSE(window->undo.canUndo());
    // Zero opens the diet again for the second half of the test.
    window->VM_Q11->Dieta.FechaDeCierre = 0;

    // "Fijar para Siempre" writes the range's token into the practice record.
    int fijar = 0;
    // Picks the entry only if it is present and enabled. Otherwise the answer is 0, and the check
    // after the menu call fails.
    window->elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>& enabled) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QStringLiteral("Fijar para Siempre")) && enabled[i])
                fijar = i + 1;
        return fijar;
    };
    panel().MenuNutriente(0);
    ASSERT_GT(fijar, 0);
    const QString reg = context->facade().GetReg(RecordKinds::IdExclusionesYCondiciones);
    // The token is followed by a full stop and stands at the end of the field, so tokens already
    // there may come before it.
    EXPECT_TRUE(GetRegStr(reg, QStringLiteral("Condiciones"))
                    .endsWith(Premises::MakeNToken(cca()[0].Nut.Id, cca()[0].Min, cca()[0].Max) + u'.'));
}

TEST_F(PremisesPanelTest, EditorShowsTheRowAndNeedsANutrient)
{
    // The real dialog this time, shown without a modal loop so that its buttons can be called
    // directly.
    TDlgCondicion4ABS* dlg = panel().editor();
    dlg->LocalCCA = cca()[0];
    dlg->show();
    EXPECT_TRUE(dlg->Fpt->Focos.BuscarPorId(Premises::EditorZoneMin) >= 0);
    SaveScreenshot(dlg, QStringLiteral("DlgCondicion4ABS-range"));

    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    dlg->LocalCCA = tCcaRegQ11{};
    // An id of -1 stands for a row without a nutrient.
    dlg->LocalCCA.Nut.Id = -1;
    dlg->BtnOKClick();
    // OK is refused with one beep and the dialog stays up.
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dlg->isVisible());
    // Removing needs no nutrient, so it ends the dialog where OK did not.
    dlg->BtnQuitarClick();
    EXPECT_EQ(dlg->result(), TDlgCondicion4ABS::ModalQuitar);
}

// The data-folder file operations with a record of what was asked of them.
class RecordingFiles : public DataFolderFilesHook
{
public:
    // Keeps a reference and owns nothing: the wrapped operations must outlive this object.
    explicit RecordingFiles(DataFolderFilesHook& inner) : m_inner(inner) {}
    // The request is noted before it is passed on, so it is in the list even if the real operation
    // fails.
    QString hacerDir(const QString& m, bool x) override { calls << QStringLiteral("dir ") + m; return m_inner.hacerDir(m, x); }
    // Existence and date queries are passed on without being noted.
    bool fileExists(const QString& p, bool x) override { return m_inner.fileExists(p, x); }
    bool deleteFile(const QString& p) override { calls << QStringLiteral("delete ") + p; return m_inner.deleteFile(p); }
    TDateTime fileDate(const QString& p) override { return m_inner.fileDate(p); }
    bool cargaFicheroBytes(const QString& p, QByteArray& b) override
    {
        calls << QStringLiteral("read ") + p;
        return m_inner.cargaFicheroBytes(p, b);
    }
    void grabaFicheroBytes(const QString& p, const QByteArray& b) override
    {
        calls << QStringLiteral("write ") + p;
        m_inner.grabaFicheroBytes(p, b);
    }
    // One entry for each noted request, in call order, as a verb and the path: "write Recursos\\Mi
    // set.VM8C".
    QStringList calls;

private:
    DataFolderFilesHook& m_inner;
};

TEST_F(PremisesPanelTest, ConditionSetsSaveLoadAndRefuseAMissingSet)
{
    // Fatal, since the pointer is dereferenced for the wrapper just below.
    ASSERT_NE(context->moduleHooks().dataFolderFiles, nullptr);
    DataFolderFilesHook* const real = context->moduleHooks().dataFolderFiles;
    RecordingFiles files(*real);
    context->moduleHooks().dataFolderFiles = &files;
    struct Restore
    {
        ShellContext& c;
        DataFolderFilesHook* h;
        // Puts the real operations back even when an ASSERT leaves the test early. The guard is
        // declared after the recorder and so is destroyed before it, which means the hook does not
        // point to a dead object.
        ~Restore() { c.moduleHooks().dataFolderFiles = h; }
    } restore{*context, real};
    const tArrayCCa start = cca();
    // Saved with the set further down and expected back when the set is loaded.
    window->VM_Q11->Dieta.Exclusiones = QStringLiteral("A12.");
    QStringList menus;
    QList<std::function<int(const QStringList&, const QList<bool>&)>> answers;
    // Takes the next queued answer for each menu that opens; with the queue empty it answers 0, no
    // choice.
    window->elegirEnMenu = [&](const QString& t, const QStringList& items, const QList<bool>& enabled) {
        menus << t;
        return answers.isEmpty() ? 0 : answers.takeFirst()(items, enabled);
    };
    // Turns a caption into its number in the menu, counted from 1. A missing or disabled entry
    // gives 0, and an entry beyond the end of the enabled list counts as enabled. The caption is
    // captured by value because the answer runs later.
    auto pick = [](const QString& text) {
        return [text](const QStringList& items, const QList<bool>& enabled) {
            const int i = int(items.indexOf(text));
            return i >= 0 && (i >= enabled.size() || enabled[i]) ? i + 1 : 0;
        };
    };
    window->pedirNombre = [](const QString&, QString& name) {
        // The colon and the question mark are dropped from the name, so the set is listed below as
        // "Mi set".
        name = QStringLiteral("Mi: set?");
        return true;
    };
    // No sets yet: "Condiciones Base" is still offered.
    answers << pick(QStringLiteral("Condiciones Base"));
    panel().MenuCondiciones();
    ASSERT_EQ(cca().size(), 8u);
    EXPECT_EQ(cca()[2].Min, 20);
    // The reference for the load further down, which must bring these rows back.
    const tArrayCCa base = cca();

    // Two answers, because "Guardar..." opens a second menu and "Nuevo..." in it leads to the name
    // question.
    answers << pick(QStringLiteral("Guardar...")) << pick(QStringLiteral("Nuevo..."));
    panel().MenuCondiciones();
    EXPECT_EQ(Premises::ListSetNames(panel().CarpetaCondiciones()), QStringList{QStringLiteral("Mi set")});

    answers << pick(QStringLiteral("Vaciar"));
    panel().MenuCondiciones();
    ASSERT_EQ(cca().size(), 1u);
    // Cleared by hand so that the "A12." seen after the load can have come only from the file.
    window->VM_Q11->Dieta.Exclusiones.clear();

    answers << pick(QStringLiteral("Cargar: Mi set"));
    panel().MenuCondiciones();
    // Fatal, so that the loop does not index past a shorter list.
    ASSERT_EQ(cca().size(), base.size());
    for (size_t i = 0; i < base.size(); ++i) {
        EXPECT_EQ(cca()[i].Nut.Id, base[i].Nut.Id);
        EXPECT_EQ(cca()[i].Min, base[i].Min);
    }
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Carga Condiciones \"Mi set\""));
    // Listed, written and read through the data-folder file operations.
    EXPECT_TRUE(files.calls.contains(QStringLiteral("dir Recursos\\*.VM8C")));
    EXPECT_TRUE(files.calls.contains(QStringLiteral("write Recursos\\Mi set.VM8C"))) << files.calls.join(u',').toStdString();
    EXPECT_TRUE(files.calls.contains(QStringLiteral("read Recursos\\Mi set.VM8C")));
    // The bars on both sides of the path make it match as a whole field; exactly one record must
    // carry it.
    EXPECT_EQ(context->data()
                  .Db()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Id BETWEEN 26000001 AND 26999999 "
                                         "AND Campos LIKE '%|File:Recursos\\Mi set.VM8C|%'"))
                  .toInt(),
              1)
        << "the written set is registered for synchronisation";

    // Deleted elsewhere (an empty file): not listed, and loading it by name is refused.
    QStringList messages;
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        messages << t;
        return 1;
    };
    // Again two menus: the action first, then the set it applies to. The confirming question is
    // answered with 1 by the hook above.
    answers << pick(QStringLiteral("Eliminar...")) << pick(QStringLiteral("Mi set"));
    panel().MenuCondiciones();
    EXPECT_TRUE(Premises::ListSetNames(panel().CarpetaCondiciones()).isEmpty());
    // Noted after the deletion, so that the comparison covers only the two refused loads.
    const int pointer = window->undo.LastUndo();
    const QString caption = window->undo.slot(UndoStack::Slots - 1).Texto;
    EXPECT_FALSE(panel().CargarFicheroCondiciones(QStringLiteral("Mi set")));
    // This set has never existed, while the one before it was deleted; both must be refused in the
    // same way.
    EXPECT_FALSE(panel().CargarFicheroCondiciones(QStringLiteral("Nunca")));
    // A refused load leaves the exclusions, the rows and the undo stack as they were.
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));
    EXPECT_EQ(cca().size(), base.size());
    EXPECT_EQ(window->undo.LastUndo(), pointer);
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, caption);
    EXPECT_EQ(messages.size(), 3); // the deletion's question and the two refusals
}

TEST_F(PremisesPanelTest, FixedPremisesOfThePracticeRecordAreMerged)
{
    const tArrayCCa start = cca();
    ASSERT_TRUE(cca()[0].EsRangoNutriente());
    const int id = cca()[0].Nut.Id;
    RecordFacade& facade = context->facade();
    QString reg = facade.GetReg(RecordKinds::IdExclusionesYCondiciones);
    // Changes only the local text; the practice record is written by PostReg. The first token
    // names the nutrient of row 0. The second, "Z~9~9", must add nothing, as the unchanged row
    // count shows.
    SetRegStr(reg, QStringLiteral("Condiciones"),
              Premises::MakeNToken(id, 1234.5, 2345) + QStringLiteral(".Z~9~9."));
    ASSERT_TRUE(facade.PostReg(QString::number(RecordKinds::IdExclusionesYCondiciones), reg));
    panel().CargarRepartosFijos();
    // The fixed range replaces the limits of the row that already has its nutrient instead of
    // adding a second row.
    EXPECT_EQ(cca().size(), start.size());
    // The half is kept: 1234.5 is not rounded on its way through the token.
    EXPECT_EQ(cca()[0].Min, 1234.5);
    EXPECT_EQ(cca()[0].Max, 2345);
}

namespace {

// The energy row's achieved value as the panel shows it now.
double shownEnergy(TFrmMainABS& w)
{
    // Repaints first, because the achieved values are brought up to date for the day or average on
    // view.
    w.Premisas->ImaBitmapResize();
    for (const tCcaRegQ11& r : w.VM_Q11->CCA)
        if (r.Nut.Id == 1 && r.EsRangoNutriente())
            return r.Real;
    // No energy range among the rows.
    return -1;
}

} // namespace

TEST_F(PremisesPanelTest, DayOrAverageShowsTheDayItNames)
{
    // Day 3 is selected below and has to exist.
    ASSERT_GE(window->VM_Q11->Dieta.GetNumDias(), 3);
    PaintedImageButton* button = window->boton(QStringLiteral("BtnDia_o_Media"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Caption(), QStringLiteral("Media"));
    const double mean = shownEnergy(*window);

    // A day from the grid: the switch follows, the panel and the gauge show that day.
    window->SetDiaTotales(3);
    EXPECT_TRUE(window->VistaDia());
    EXPECT_EQ(button->Caption(), QStringLiteral("Día 3"));
    const double day3 = shownEnergy(*window);
    // If the day equalled the mean, the later checks could not tell the two views apart.
    EXPECT_NE(day3, mean);
    // Days count from 1 and the error list from 0, so day 3 is read at index 2.
    EXPECT_EQ(window->FlaPremisasTotales->HitRate(), EnergyRing::HitRate(window->VM_Q11->UltErrorDia[2]));
    SaveScreenshot(window->PnlDerecha, QStringLiteral("PremisesPanel-day3"));

    // The button toggles to the average and back to the same day.
    window->BtnDia_o_MediaClick();
    EXPECT_FALSE(window->VistaDia());
    EXPECT_EQ(button->Caption(), QStringLiteral("Media"));
    EXPECT_EQ(shownEnergy(*window), mean);
    // The average view takes its rate from UltErrorMax() and not from the error of one day.
    EXPECT_EQ(window->FlaPremisasTotales->HitRate(), EnergyRing::HitRate(window->VM_Q11->UltErrorMax()));
    window->BtnDia_o_MediaClick();
    EXPECT_EQ(button->Caption(), QStringLiteral("Día 3"));
    // From the average with no day chosen, the first day.
    window->SetDiaTotales(0);
    window->BtnDia_o_MediaClick();
    EXPECT_EQ(window->DiaTotales, 1);
    EXPECT_EQ(button->Caption(), QStringLiteral("Día 1"));
}

TEST_F(PremisesPanelTest, TheLockKeepsFixedPremisesOut)
{
    const int id = cca()[0].Nut.Id;
    // The diet's own minimum, read before the practice record gets a fixed range of 1234.5 to 2345
    // for the same nutrient.
    const double fileMin = cca()[0].Min;
    RecordFacade& facade = context->facade();
    QString reg = facade.GetReg(RecordKinds::IdExclusionesYCondiciones);
    SetRegStr(reg, QStringLiteral("Condiciones"), Premises::MakeNToken(id, 1234.5, 2345) + u'.');
    ASSERT_TRUE(facade.PostReg(QString::number(RecordKinds::IdExclusionesYCondiciones), reg));

    // Locked: a load, the exclusions editor and the adjustment dialog keep the diet's own premises.
    window->BtnVrBloqueoPremisas_ABAJOClick();
    ASSERT_TRUE(window->PremisasBloqueadas());
    EXPECT_TRUE(window->fileCtx->premisesLocked);
    // The state is shown by a colour name within the hint, red when locked and green when open.
    EXPECT_TRUE(window->boton(QStringLiteral("BtnVrBloqueoPremisas_DER"))->Hint().contains(QStringLiteral("clred")));
    window->LoadDiet(DemoData::DietPath, false);
    EXPECT_EQ(cca()[0].Min, fileMin);
    // The lock holds back only the merge. The exclusions themselves are still stored and still
    // make an undo step.
    window->AplicarExclusiones(QStringLiteral("A12."));
    EXPECT_EQ(cca()[0].Min, fileMin);
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Exclusiones"));

    // Unlocked: the exclusions edit merges them, and undo brings back both.
    window->BtnVrBloqueoPremisas_ABAJOClick();
    EXPECT_FALSE(window->fileCtx->premisesLocked);
    EXPECT_TRUE(window->boton(QStringLiteral("BtnVrBloqueoPremisas_DER"))->Hint().contains(QStringLiteral("clgreen")));
    window->AplicarExclusiones(QStringLiteral("A12.A13."));
    EXPECT_EQ(cca()[0].Min, 1234.5);
    // One undo takes back both parts of the edit, the exclusions text and the merged minimum.
    window->EditUndoExecute();
    EXPECT_EQ(cca()[0].Min, fileMin);
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));

    // The adjustment dialog's save: its undo step, then the merge.
    bool sinCelda = true;
    // Stands in for the adjustment dialog: a text is the new exclusions, an empty optional a
    // cancel.
    window->dlgAvendra = [&](bool noCelda) -> std::optional<QString> {
        sinCelda = noCelda;
        return QStringLiteral("R5.");
    };
    window->accion(QStringLiteral("ActAvendra"))->trigger();
    EXPECT_FALSE(sinCelda);
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("R5."));
    EXPECT_EQ(cca()[0].Min, 1234.5);
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Avendra"));
    window->EditUndoExecute();
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));
    // Cancelled, or in template mode: nothing.
    const int pointer = window->undo.LastUndo();
    window->dlgAvendra = [](bool) { return std::optional<QString>(); };
    window->ActAvendraExecute();
    window->EsPlantilla = true;
    // This answer would change the exclusions to "R9." if it were used; in template mode the text
    // must stay "A12.".
    window->dlgAvendra = [](bool) { return std::optional<QString>(QStringLiteral("R9.")); };
    window->ActAvendraExecute();
    EXPECT_EQ(window->undo.LastUndo(), pointer);
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));

    // The lock is kept with the window's layout.
    window->BtnVrBloqueoPremisas_ABAJOClick();
    // Saves the layout with the lock on again; a second window on the same context then reads it
    // back.
    window->GuardarAlCerrar();
    TFrmMainABS again(context.get(), root.path());
    EXPECT_TRUE(again.PremisasBloqueadas());
    EXPECT_TRUE(again.fileCtx->premisesLocked);
}

TEST_F(PremisesPanelTest, TargetDragsAndTheTotalsMenuAreUndoSteps)
{
    const tArrayCCa start = cca();
    int q = -1, k = -1;
    // Finds the first distribution row with a meal share above 10, so that the share can be moved
    // down as well as up. The row goes to q and the meal slot to k.
    for (int i = 0; i < int(cca().size()) && q < 0; ++i)
        if (cca()[size_t(i)].EsRepartoComidas())
            for (int j = 0; j < MealSlotCount && k < 0; ++j)
                if (cca()[size_t(i)].RepCom[size_t(j)] > 10) {
                    q = i;
                    k = j;
                }
    ASSERT_GE(q, 0);

    // A target dragged up: one step for the whole drag, its tool-tip names the target.
    panel().EstaMoviendoElRango = false;
    // Row, part and slot add up to the zone: row 3 and slot 2 give 3000 + PartTarget + 2.
    const int zone = q * 1000 + PremisesPanel::PartTarget + k;
    // Screen y grows downwards, so -10 is a move up and raises the share.
    panel().DragStep(zone, k, QPoint(0, -10));
    panel().DragStep(zone, k, QPoint(0, -10));
    EXPECT_GT(cca()[size_t(q)].RepCom[size_t(k)], start[size_t(q)].RepCom[size_t(k)]);
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Ajustar Reparto"));
    // As with the range drag, the slot below must not have the caption, or the two moves made two
    // steps.
    EXPECT_NE(window->undo.slot(UndoStack::Slots - 2).Texto, QStringLiteral("Ajustar Reparto"));
    EXPECT_TRUE(panel().DragHint.contains(QStringLiteral("Objetivo=")
                                          + QString::number(cca()[size_t(q)].RepCom[size_t(k)]) + u'%'))
        << panel().DragHint.toStdString();
    expectUndoRestores(start, "target drag");
    // Dragged down to 0 the drag ends and its tool-tip goes.
    panel().EstaMoviendoElRango = false;
    // The distance is far more than the share can fall; the value stops at 0 and does not turn
    // negative.
    panel().DragStep(zone, k, QPoint(0, 2000));
    EXPECT_EQ(cca()[size_t(q)].RepCom[size_t(k)], 0);
    EXPECT_FALSE(panel().EstaMoviendoElRango);
    EXPECT_TRUE(panel().DragHint.isEmpty());
    expectUndoRestores(start, "target drag to 0");

    // The totals strip's menu adds the fat types, once.
    QStringList offered;
    window->elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>& enabled) {
        offered = items;
        const int i = int(items.indexOf(QStringLiteral("Añadir Grasas")));
        // A disabled entry answers 0, which is how the second call below comes to change nothing.
        return i >= 0 && enabled[i] ? i + 1 : 0;
    };
    window->FlaPremisasTotales->MenuAnadir();
    ASSERT_EQ(offered.size(), 5);
    // One menu choice adds range rows for the nutrients 7, 8 and 9.
    for (int id : {7, 8, 9})
        EXPECT_GE(CcaFind(cca(), id, tcRangoNutriente_Q11), 0) << id;
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Añadir Grasas"));
    const int pointer = window->undo.LastUndo();
    window->FlaPremisasTotales->MenuAnadir(); // disabled now: nothing
    EXPECT_EQ(window->undo.LastUndo(), pointer);
    window->FlaPremisasTotales->ImaBitmapResize();
    SaveScreenshot(window->FlaPremisasTotales, QStringLiteral("TotalsStrip-demo-fats"));
    // A single undo removes all the added rows together.
    expectUndoRestores(start, "totals menu");
}

TEST_F(PremisesPanelTest, PointerWheelDoubleClickTotalsToggleAndResizeBar)
{
    // A right double click on a title edits without the menu; a single right
    // press opens the menu after the double-click time.
    int menus = 0, edits = 0;
    window->elegirEnMenu = [&](const QString&, const QStringList&, const QList<bool>&) {
        ++menus;
        return 0;
    };
    panel().editar = [&](tCcaRegQ11&) {
        ++edits;
        return int(QDialog::Rejected);
    };
    // The first press only makes the menu wait; the double click that follows cancels it and opens
    // the editor.
    panel().RightPress(0, false);
    panel().RightPress(0, true);
    // Lets events that are already due run, so that a menu left pending by mistake could show
    // itself.
    QApplication::processEvents();
    EXPECT_FALSE(panel().TitleMenuPending()) << "the double click drops the single press's menu";
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(menus, 0);
    // Zone 1000 is the title of row 1. With no second press the menu comes once the waiting time
    // is over, hence the wait below.
    panel().RightPress(1000, false);
    EXPECT_TRUE(WaitFor([&] { return menus == 1; }));

    // The wheel recalculates, leaves no zone under the pointer, then hover works again.
    const int before = window->recalculo->calculos();
    // A planted value: the -1 found after the wheel shows that it was reset and had not merely
    // been unset before.
    panel().Ni2Resize = 11;
    // An angle of -120 is one notch of the wheel towards the user.
    QWheelEvent wheel(QPointF(20, 20), panel().mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&panel(), &wheel);
    EXPECT_EQ(window->recalculo->calculos(), before + 1);
    EXPECT_EQ(panel().Ni2Resize, -1);
    // The scroll state must end with the event, or hovering would stay switched off.
    EXPECT_FALSE(panel().PnlAutoRight_EnScroll);

    // The totals toggle: hidden shows the down arrow.
    PaintedImageButton* toggle = window->boton(QStringLiteral("BtnVrVerTotales"));
    window->BtnVrVerTotalesClick();
    EXPECT_FALSE(window->FlaPremisasTotales->isVisible());
    EXPECT_EQ(toggle->IconName, QStringLiteral("_FlechaAbajo"));
    window->BtnVrVerTotalesClick();
    EXPECT_TRUE(window->FlaPremisasTotales->isVisible());
    EXPECT_EQ(toggle->IconName, QStringLiteral("_FlechaArriba"));

    // The resize bar: dragging left widens the panel, within 261..500.
    const int width = window->PnlDerecha->width();
    // From x = 4 to x = -36 is 40 pixels to the left, so the panel grows by 40.
    dragBar(window->BarraResizePnlPremisas, QPointF(4, 50), QPointF(-36, 50));
    EXPECT_EQ(window->PnlDerecha->width(), width + 40);
    // Widths beyond the limits are clamped and not refused: 2000 becomes the maximum and 10 the
    // minimum.
    window->SetAnchoPnlDerecha(2000);
    EXPECT_EQ(window->PnlDerecha->width(), TFrmMainABS::PnlDerechaMax);
    window->SetAnchoPnlDerecha(10);
    EXPECT_EQ(window->PnlDerecha->width(), TFrmMainABS::PnlDerechaMin);
}

TEST_F(PremisesPanelTest, DietFilesPanelOpensPlainFilesOfItsFolder)
{
    QStringList opened;
    // Records the path in place of opening the diet.
    window->abrirDieta = [&](const QString& path) { opened << path; };
    window->PnlAbajo->show();

    // No patient: the general folder's non-empty diets.
    QDir(root.path()).mkpath(QStringLiteral("DietasCarpeta"));
    // A copy of the demo diet, so that the tile has a real file to read its date from.
    ASSERT_TRUE(QFile::copy(QDir(root.path()).filePath(DemoData::DietPath),
                            QDir(root.path()).filePath(QStringLiteral("DietasCarpeta/General.VM11D"))));
    QFile empty(QDir(root.path()).filePath(QStringLiteral("DietasCarpeta/Borrada.VM11D")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    // Leaves a file of zero bytes, which must get no tile.
    empty.close();
    DietFilesPanel& files = *window->FlaDietas;
    files.ImaBitmapResize();
    ASSERT_EQ(files.Tiles().size(), 1);
    EXPECT_EQ(files.Tiles()[0].title, QStringLiteral("General"));
    EXPECT_NE(files.Tiles()[0].date, QStringLiteral("???"));
    files.AbrirTile(0);
    // The path handed on is relative to the root, with a forward slash.
    EXPECT_EQ(opened, QStringList{QStringLiteral("DietasCarpeta/General.VM11D")});

    // With the patient open: the patient's diet files, without the id prefix;
    // the open diet's tile is marked.
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
    // The list is built again on this call, now for the patient who has just been loaded.
    files.ImaBitmapResize();
    const auto tiles = files.Tiles();
    ASSERT_FALSE(tiles.isEmpty());
    bool found = false;
    // Searched by title, since the patient may have other files and their order is not part of the
    // check.
    for (const auto& tile : tiles)
        if (tile.title == QStringLiteral("Dieta semanal")) {
            found = true;
            EXPECT_TRUE(tile.open);
            EXPECT_EQ(tile.path, DemoData::DietPath);
        }
    EXPECT_TRUE(found);
    SaveScreenshot(&files, QStringLiteral("DietFilesPanel-patient"));
}

TEST_F(PremisesPanelTest, LowerPanelBarResizesWithinLimitsAndKeepsTheHeight)
{
    ini::IniFile& ini = context->appIni();
    const int height = window->PnlAbajo->height();
    // Dragging up heightens the panel; the release keeps the height.
    dragBar(window->BarraResizePnlAbajo, QPointF(200, 4), QPointF(200, -26));
    EXPECT_EQ(window->PnlAbajo->height(), height + 30);
    // The default of 0 cannot equal the expected height, so a missing entry fails.
    EXPECT_EQ(ini.ReadInteger(DietWindow::IniSection, QStringLiteral("PnlAbajo.Height"), 0), height + 30);
    // Far beyond either limit: 145..300.
    dragBar(window->BarraResizePnlAbajo, QPointF(200, 4), QPointF(200, -900));
    EXPECT_EQ(window->PnlAbajo->height(), TFrmMainABS::PnlAbajoMax);
    dragBar(window->BarraResizePnlAbajo, QPointF(200, 4), QPointF(200, 900));
    EXPECT_EQ(window->PnlAbajo->height(), TFrmMainABS::PnlAbajoMin);
    // The INI file holds the clamped height, not the point the pointer reached.
    EXPECT_EQ(ini.ReadInteger(DietWindow::IniSection, QStringLiteral("PnlAbajo.Height"), 0), TFrmMainABS::PnlAbajoMin);

    // A height kept outside the limits (an edited INI file) opens clamped.
    for (const auto& [kept, shown] : {std::pair{1000, TFrmMainABS::PnlAbajoMax}, std::pair{20, TFrmMainABS::PnlAbajoMin},
                                      std::pair{222, 222}}) {
        ini.WriteInteger(DietWindow::IniSection, QStringLiteral("PnlAbajo.Height"), kept);
        TFrmMainABS other(context.get(), root.path());
        EXPECT_EQ(other.PnlAbajo->height(), shown) << kept;
        // Applying the layout again must not bring back the unclamped number.
        other.SetLayout(false);
        EXPECT_EQ(other.PnlAbajo->height(), shown) << kept;
    }
}

TEST_F(PremisesPanelTest, LowerPanelViewMenuShowsTheViewsAndKeepsTheChoice)
{
    ini::IniFile& ini = context->appIni();
    PaintedImageButton* lista = window->boton(QStringLiteral("BtnLista"));
    ASSERT_NE(lista, nullptr);
    // No saved choice (default 5, which means 1): the groups, nothing written.
    EXPECT_EQ(window->VistaInferior(), 1);
    EXPECT_FALSE(window->FlaDietas->isVisible());
    EXPECT_FALSE(ini.ValueExists(DietWindow::IniSection, QStringLiteral("BtnLista")));

    QStringList offered;
    QList<bool> enabledSeen;
    // Captured by reference, so assigning it changes the answer of the next menu.
    int pick = 0;
    window->elegirEnMenu = [&](const QString& titulo, const QStringList& items, const QList<bool>& enabled) {
        EXPECT_EQ(titulo, QStringLiteral("Ver..."));
        offered = items;
        enabledSeen = enabled;
        return pick;
    };
    // Answered with 0: the menu is shown, but no choice is written.
    lista->Click();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Grupos"), QStringLiteral("Recetas del Grupo Actual"),
                                    QStringLiteral("Gráfico Reparto Dieta"), QStringLiteral("Dietas")}));
    EXPECT_EQ(enabledSeen, (QList<bool>{true, true, true, true}));
    EXPECT_FALSE(ini.ValueExists(DietWindow::IniSection, QStringLiteral("BtnLista")));
    // Any other number changes nothing.
    for (int n : {9, -1}) {
        pick = n;
        window->BtnListaClick(true);
        EXPECT_FALSE(ini.ValueExists(DietWindow::IniSection, QStringLiteral("BtnLista"))) << n;
    }
    // Answers count from 1, so 4 is the last entry, "Dietas".
    pick = 4;
    window->BtnListaClick(true);
    EXPECT_EQ(ini.ReadInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), 0), 4);
    EXPECT_EQ(lista->Hint(), QStringLiteral("Dietas"));
    EXPECT_TRUE(window->FlaDietas->isVisible());
    // A patient is loaded so that the picture shows that patient's diets.
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, false));
    window->FlaDietas->ImaBitmapResize();
    SaveScreenshot(window->PnlAbajo, QStringLiteral("FrmMainABS-lower-panel-diets"));

    // The saved view 3 restores the distribution chart.
    ini.WriteInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), 3);
    // With false the saved view is applied without opening the menu; with true, as above, the menu
    // asks.
    window->BtnListaClick(false);
    EXPECT_EQ(window->VistaInferior(), 3);
    EXPECT_FALSE(window->FlaDietas->isVisible());
    EXPECT_EQ(lista->Hint(), QStringLiteral("Rep. Dieta"));
}

TEST_F(PremisesPanelTest, StartDateButtonAsksShowsTheDateAndIsOneUndoStep)
{
    PaintedImageButton* boton = window->boton(QStringLiteral("BtnFechaInicial"));
    ASSERT_NE(boton, nullptr);
    TDieta_Q11& dieta = window->VM_Q11->Dieta;
    dieta.FechaInicio = 0;
    // With false the button only refreshes its text from the diet. Zero means no start date and
    // reads "Libre".
    window->BtnFechaInicialClick(false);
    EXPECT_EQ(boton->Hint(), QStringLiteral("Libre"));

    std::optional<TDateTime> answer;
    // Captures answer by reference, so that each click below gets the value set just before it.
    window->pedirFechaInicial = [&](TDateTime, TDateTime) { return answer; };
    // An empty stack, so that canUndo() speaks only of the clicks made from here on.
    window->undo = UndoStack();
    // Cancel, and the same date again: no step.
    for (const auto& same : {std::optional<TDateTime>(), std::optional<TDateTime>(0.0)}) {
        answer = same;
        boton->Click();
        EXPECT_FALSE(window->undo.canUndo());
    }
    answer = EncodeDate(2027, 3, 4);
    boton->Click();
    EXPECT_EQ(dieta.FechaInicio, EncodeDate(2027, 3, 4));
    // The hint gives the day and the month without the year.
    EXPECT_EQ(boton->Hint(), QStringLiteral("4 Marzo"));
    EXPECT_TRUE(window->doc.saveEnabled);
    ASSERT_TRUE(window->undo.canUndo());
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Editar Fecha de Inicio"));
    SaveScreenshot(window->PnlDerecha, QStringLiteral("FrmMainABS-start-date"));
    window->EditUndoExecute();
    EXPECT_EQ(dieta.FechaInicio, 0);
    EXPECT_EQ(boton->Hint(), QStringLiteral("Libre"));

    // A closed diet refuses the edit and keeps its date.
    QStringList titles;
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        titles << t;
        return 1;
    };
    window->VM_Q11->Dieta.FechaDeCierre = EncodeDate(2020, 1, 1);
    boton->Click();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Dieta Cerrada")});
    EXPECT_EQ(dieta.FechaInicio, 0);
    // The only step was undone above, so undo would be available here only if the refused click
    // had pushed one.
    EXPECT_FALSE(window->undo.canUndo());
}

TEST_F(PremisesPanelTest, EdgeMarginsTakeTheColoursOfThePanelsBesideThem)
{
    QWidget* inf = window->MargenW11_Inf;
    QWidget* der = window->MargenW11_Der;
    const QColor abajo = window->PnlAbajo->palette().color(window->PnlAbajo->backgroundRole());
    const QColor derecha = window->PnlDerecha->palette().color(window->PnlDerecha->backgroundRole());
    // White is the colour expected when panels are hidden; a white right panel would make those
    // checks meaningless.
    ASSERT_NE(derecha, QColor(Qt::white));
    // Renders the margin and reads a pixel in its second row, within the 4 pixels of its height.
    auto pixel = [](QWidget* w, int x) { return QColor(w->grab().toImage().pixel(x, 1)); };
    // A point 10 pixels inside the right panel, turned into the margin's own coordinates. With the
    // panel at 900 in the window and the margin at 0 it would be 910.
    const int underRight = window->PnlDerecha->mapTo(window.get(), QPoint(10, 0)).x() - inf->x();
    EXPECT_EQ(inf->height(), 4);
    EXPECT_EQ(der->width(), 4);
    EXPECT_EQ(pixel(inf, 5), abajo);
    // While the lower panel is shown its colour runs along the whole bottom margin, under the
    // right panel too.
    EXPECT_EQ(pixel(inf, underRight), abajo);
    EXPECT_EQ(pixel(der, 1), derecha);
    // The lower panel hidden: white, but under the right panel its colour.
    window->PnlAbajo->hide();
    EXPECT_EQ(pixel(inf, 5), QColor(Qt::white));
    // The position is measured again, since hiding a panel can move the layout.
    EXPECT_EQ(pixel(inf, window->PnlDerecha->mapTo(window.get(), QPoint(10, 0)).x() - inf->x()), derecha);
    // Both hidden: white everywhere.
    window->PnlDerecha->hide();
    EXPECT_EQ(pixel(inf, inf->width() - 2), QColor(Qt::white));
    EXPECT_EQ(pixel(der, 1), QColor(Qt::white));
    // Both panels are shown again so that the picture has them beside the margins.
    window->PnlAbajo->show();
    window->PnlDerecha->show();
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-panels-and-margins"));
}

TEST_F(PremisesPanelTest, TotalsStripChoiceSurvivesAHiddenRightPanel)
{
    // The right panel closed last time, the strip shown: opening and closing
    // the window keeps both choices.
    ini::IniFile& ini = context->appIni();
    ini.WriteBool(DietWindow::IniSection, QStringLiteral("PnlDerecha.Visible"), false);
    ini.WriteBool(DietWindow::IniSection, QStringLiteral("FlaPremisasTotales.Visible"), true);
    {
        // The inner block destroys this window before the INI values are read back.
        TFrmMainABS hidden(context.get(), root.path());
        // The window is never shown, so isVisible() would be false in either case; isVisibleTo
        // tells whether the panel itself was hidden.
        EXPECT_FALSE(hidden.PnlDerecha->isVisibleTo(&hidden));
        // The strip's choice is kept in the layout record, since its visibility on screen also
        // depends on the hidden panel around it.
        EXPECT_TRUE(hidden.layout.FlaPremisasTotalesVisible);
        EXPECT_EQ(hidden.boton(QStringLiteral("BtnVrVerTotales"))->IconName, QStringLiteral("_FlechaArriba"));
        hidden.GuardarAlCerrar();
    }
    // Each default is the opposite of the expected value, so an entry that was not written fails
    // the check.
    EXPECT_TRUE(ini.ReadBool(DietWindow::IniSection, QStringLiteral("FlaPremisasTotales.Visible"), false));
    EXPECT_FALSE(ini.ReadBool(DietWindow::IniSection, QStringLiteral("PnlDerecha.Visible"), true));
}
