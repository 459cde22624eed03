// The premises panel of the diet window on the demo diet: it paints every row
// from the evaluation, each edit (editor, number entry, menu, range drag)
// pushes one undo step that brings the premises back, a closed diet refuses
// the gestures, and the fixed "N" token reaches the practice record. The
// premise editor: OK without a nutrient keeps it open.
#include "diet/ui/PremisesPanelFrame.h"

#include "diet/DemoData.h"
#include "diet/PremiseRows.h"
#include "diet/PremiseRules.h"
#include "diet/PremisesPanelPainter.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgCondicion4ABS.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QDialog>
#include <QDir>

namespace {

class PremisesPanelTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        DemoData::seedDemoRoot(root.path(),
                               QDir(QStringLiteral(Q11_SOURCE_DIR)).absoluteFilePath(QStringLiteral("data/demo/bank")));
        ProgramFixture::SetUp();
        window = std::make_unique<TFrmMainABS>(context.get(), root.path());
        const QString bank = QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName);
        window->CargarBancoDefault_O_Pregunta([bank] { return bank; });
        window->LoadDiet(DemoData::DietPath, false);
        window->resize(1300, 1000);
        window->show();
        panel().ImaBitmapResize();
    }
    void TearDown() override
    {
        window.reset();
        ProgramFixture::TearDown();
    }
    PremisesPanelFrame& panel() { return *window->Premisas; }
    tArrayCCa& cca() { return window->VM_Q11->CCA; }
    // Undoes the last step and checks the premises came back.
    void expectUndoRestores(const tArrayCCa& before, const char* what)
    {
        ASSERT_TRUE(window->undo.canUndo()) << what;
        window->EditUndoExecute();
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
    for (int q = 0; q < int(cca().size()); ++q)
        EXPECT_GE(panel().Focos.BuscarPorId(q * 1000), 0) << q;
    EXPECT_GE(panel().Focos.BuscarPorId(PremisesPanel::LinkCondicion), 0);
    SaveScreenshot(window.get(), QStringLiteral("FrmMainABS-premises"));
    SaveScreenshot(&panel(), QStringLiteral("PremisesPanel-demo"));
}

TEST_F(PremisesPanelTest, EveryEditPushesOneUndoStep)
{
    const tArrayCCa start = cca();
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
    panel().LeftPress(PremisesPanel::LinkCondicion);
    EXPECT_EQ(cca().size(), start.size() + 1);
    expectUndoRestores(start, "new range");

    // The maximum edited to 0 becomes free.
    panel().ajustaValor = [](double, double, double& v, const QString&) {
        v = 0;
        return true;
    };
    panel().LeftPress(PremisesPanel::PartMaxText);
    EXPECT_EQ(cca()[0].Max, CcaMarker::SinMaximo);
    expectUndoRestores(start, "maximum");

    // A range drag: one step for the whole drag.
    panel().EstaMoviendoElRango = false;
    panel().DragStep(PremisesPanel::PartBody, -1, QPoint(10, 0));
    panel().DragStep(PremisesPanel::PartBody, -1, QPoint(10, 0));
    EXPECT_GT(cca()[0].Min, start[0].Min);
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Ajustar Rango de Condición"));
    EXPECT_NE(window->undo.slot(UndoStack::Slots - 2).Texto, QStringLiteral("Ajustar Rango de Condición"));
    expectUndoRestores(start, "drag");

    // "Añadir Reparto de" from the title menu (pushes a step too).
    window->elegirEnMenu = [](const QString&, const QStringList& items, const QList<bool>&) {
        return int(items.size()); // the last entry
    };
    int q = -1;
    for (int i = 0; i < int(cca().size()) && q < 0; ++i)
        if (cca()[size_t(i)].EsRangoNutriente() && CcaFind(cca(), cca()[size_t(i)].Nut.Id, tcRepartoComidas_Q11) < 0)
            q = i;
    ASSERT_GE(q, 0);
    panel().MenuNutriente(q);
    ASSERT_EQ(cca().size(), start.size() + 1);
    EXPECT_TRUE(cca()[size_t(q + 1)].EsRepartoComidas());
    EXPECT_EQ(cca()[size_t(q + 1)].Nut.Id, start[size_t(q)].Nut.Id);
    expectUndoRestores(start, "add distribution");
}

TEST_F(PremisesPanelTest, ClosedDietRefusesAndFixedTokenIsWritten)
{
    const tArrayCCa start = cca();
    QStringList titles;
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        titles << t;
        return 1;
    };
    window->VM_Q11->Dieta.FechaDeCierre = 45000.5;
    panel().editar = [](tCcaRegQ11& row) {
        row.Min += 1;
        return int(QDialog::Accepted);
    };
    panel().LeftPress(0);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Dieta Cerrada")});
    EXPECT_EQ(cca()[0].Min, start[0].Min);
    EXPECT_FALSE(window->undo.canUndo());
    window->VM_Q11->Dieta.FechaDeCierre = 0;

    // "Fijar para Siempre" writes the range's token into the practice record.
    int fijar = 0;
    window->elegirEnMenu = [&](const QString&, const QStringList& items, const QList<bool>& enabled) {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].startsWith(QStringLiteral("Fijar para Siempre")) && enabled[i])
                fijar = i + 1;
        return fijar;
    };
    panel().MenuNutriente(0);
    ASSERT_GT(fijar, 0);
    const QString reg = context->facade().GetReg(RecordKinds::IdExclusionesYCondiciones);
    EXPECT_TRUE(GetRegStr(reg, QStringLiteral("Condiciones"))
                    .endsWith(Premises::MakeNToken(cca()[0].Nut.Id, cca()[0].Min, cca()[0].Max) + u'.'));
}

TEST_F(PremisesPanelTest, EditorShowsTheRowAndNeedsANutrient)
{
    TDlgCondicion4ABS* dlg = panel().editor();
    dlg->LocalCCA = cca()[0];
    dlg->show();
    EXPECT_TRUE(dlg->Fpt->Focos.BuscarPorId(Premises::EditorZoneMin) >= 0);
    SaveScreenshot(dlg, QStringLiteral("DlgCondicion4ABS-range"));

    int beeps = 0;
    Hooks().beep = [&] { ++beeps; };
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    dlg->LocalCCA = tCcaRegQ11{};
    dlg->LocalCCA.Nut.Id = -1;
    dlg->BtnOKClick();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(dlg->isVisible());
    dlg->BtnQuitarClick();
    EXPECT_EQ(dlg->result(), TDlgCondicion4ABS::ModalQuitar);
}

TEST_F(PremisesPanelTest, ConditionSetsSaveLoadAndRefuseAMissingSet)
{
    const tArrayCCa start = cca();
    window->VM_Q11->Dieta.Exclusiones = QStringLiteral("A12.");
    QStringList menus;
    QList<std::function<int(const QStringList&, const QList<bool>&)>> answers;
    window->elegirEnMenu = [&](const QString& t, const QStringList& items, const QList<bool>& enabled) {
        menus << t;
        return answers.isEmpty() ? 0 : answers.takeFirst()(items, enabled);
    };
    auto pick = [](const QString& text) {
        return [text](const QStringList& items, const QList<bool>& enabled) {
            const int i = int(items.indexOf(text));
            return i >= 0 && (i >= enabled.size() || enabled[i]) ? i + 1 : 0;
        };
    };
    window->pedirNombre = [](const QString&, QString& name) {
        name = QStringLiteral("Mi: set?");
        return true;
    };
    // No sets yet: "Condiciones Base" is still offered.
    answers << pick(QStringLiteral("Condiciones Base"));
    panel().MenuCondiciones();
    ASSERT_EQ(cca().size(), 8u);
    EXPECT_EQ(cca()[2].Min, 20);
    const tArrayCCa base = cca();

    answers << pick(QStringLiteral("Guardar...")) << pick(QStringLiteral("Nuevo..."));
    panel().MenuCondiciones();
    EXPECT_EQ(Premises::ListSetNames(panel().CarpetaCondiciones()), QStringList{QStringLiteral("Mi set")});

    answers << pick(QStringLiteral("Vaciar"));
    panel().MenuCondiciones();
    ASSERT_EQ(cca().size(), 1u);
    window->VM_Q11->Dieta.Exclusiones.clear();

    answers << pick(QStringLiteral("Cargar: Mi set"));
    panel().MenuCondiciones();
    ASSERT_EQ(cca().size(), base.size());
    for (size_t i = 0; i < base.size(); ++i) {
        EXPECT_EQ(cca()[i].Nut.Id, base[i].Nut.Id);
        EXPECT_EQ(cca()[i].Min, base[i].Min);
    }
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, QStringLiteral("A12."));
    EXPECT_EQ(window->undo.slot(UndoStack::Slots - 1).Texto, QStringLiteral("Carga Condiciones \"Mi set\""));

    // Deleted elsewhere (an empty file): not listed, and loading it by name is refused.
    QStringList messages;
    Hooks().messageDlgChoice = [&](const QString& t, const QString&, const QString&, int, bool) {
        messages << t;
        return 1;
    };
    answers << pick(QStringLiteral("Eliminar...")) << pick(QStringLiteral("Mi set"));
    panel().MenuCondiciones();
    EXPECT_TRUE(Premises::ListSetNames(panel().CarpetaCondiciones()).isEmpty());
    const int pointer = window->undo.LastUndo();
    const QString caption = window->undo.slot(UndoStack::Slots - 1).Texto;
    EXPECT_FALSE(panel().CargarFicheroCondiciones(QStringLiteral("Mi set")));
    EXPECT_FALSE(panel().CargarFicheroCondiciones(QStringLiteral("Nunca")));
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
    SetRegStr(reg, QStringLiteral("Condiciones"),
              Premises::MakeNToken(id, 1234.5, 2345) + QStringLiteral(".Z~9~9."));
    ASSERT_TRUE(facade.PostReg(QString::number(RecordKinds::IdExclusionesYCondiciones), reg));
    panel().CargarRepartosFijos();
    EXPECT_EQ(cca().size(), start.size());
    EXPECT_EQ(cca()[0].Min, 1234.5);
    EXPECT_EQ(cca()[0].Max, 2345);
}
