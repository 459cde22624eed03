// The diet-adjustment dialog from the diet window on the demo root: opened by
// the diet menu and Ctrl+I, its levels saved to the diet (one undo step) and
// to the patient's and the practice's records only when they changed.
#include "diet/ui/UnitDlgAvendra.h"

#include "diet/DemoData.h"
#include "diet/DietFileActions.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/RecordText.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "support/DemoBank.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Drives the diet-adjustment dialog through a real diet window on a freshly seeded demo root.
// SetUp builds the window and loads bank and diet; run() then opens the dialog by a given route,
// works on it while it is open and closes it with either button. elegir() answers the level choice
// through a callback, so no popup has to be operated. The outcome is read afterwards from the
// diet's exclusion string, the undo stack and the facade's records.
class DlgAvendraTest : public ProgramFixture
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
        window->show();
    }
    void TearDown() override
    {
        // The window holds a raw pointer from context.get(), so it goes before the base fixture's
        // teardown. Deleting the dialog keeps the folds and callbacks set by one test out of the
        // next.
        window.reset();
        delete DlgAvendra();
        ProgramFixture::TearDown();
    }

    // Runs `open` with the dialog driven once it shows: its rows filled,
    // `work` run on it, then "Guardar" (ok) or "Cancelar".
    void run(const std::function<void()>& open, const std::function<void(TDlgAvendra&)>& work, bool ok)
    {
        bool shown = false;
        // Queued before open(), which blocks in the dialog's own event loop, where the timer
        // fires. The lambda refers to locals, so it must run before run() returns; shown staying
        // false reveals that it did not.
        QTimer::singleShot(0, [&] {
            TDlgAvendra* d = DlgAvendra();
            // A failed ASSERT leaves just the lambda it stands in. One inside work therefore still
            // reaches the button click below, and the dialog closes.
            ASSERT_NE(d, nullptr);
            shown = d->isVisible();
            d->LlenarAjustes();
            work(*d);
            if (ok)
                d->BtnOKClick();
            else
                d->BtnCancelarClick();
        });
        open();
        EXPECT_TRUE(shown);
    }
    // Finds the entry in the menu built for the window's present state, so no fixed position is
    // assumed. EjecutarMenuDieta takes entries counted from 1: index 3 gives 4, and 0 means the
    // entry is not offered.
    int menuEntry()
    {
        const auto entries = DietFileActions::dietMenu(window->EstadoMenuDieta(), [](const QString& s) { return s; });
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].action == DietFileActions::DietMenuAction::Avendra)
                return i + 1;
        return 0;
    }
    // Picks the level entry for the row.
    static void elegir(TDlgAvendra& d, int fila, int entrada)
    {
        // Entries count from 1 but the flags from 0, so entry 2 looks at enabled[1]. A greyed
        // entry gives 0, which keeps a test from picking a level the dialog does not offer.
        d.elegirNivel = [entrada](const QStringList&, const QList<bool>& enabled) {
            return enabled[entrada - 1] ? entrada : 0;
        };
        d.ClickZona(fila);
    }
    // The first cell with a recipe, made the active one.
    int activarPrimeraReceta()
    {
        TDieta_Q11& dieta = window->VM_Q11->Dieta;
        for (size_t d = 0; d < dieta.Platos.size(); ++d)
            for (size_t c = 0; c < dieta.Platos[d].size(); ++c)
                if (dieta.Platos[d][c].Receta != 0) {
                    // Selecting may not land on the cell asked for, so the active day and meal are
                    // compared before its recipe is returned; otherwise the search goes on.
                    window->SeleccionaCelda(int(d), int(c));
                    if (window->DiaActivo() == int(d) && window->ComidaActiva() == int(c))
                        return dieta.Platos[d][c].Receta;
                }
        return 0;
    }

    QTemporaryDir demo;
    std::unique_ptr<TFrmMainABS> window;
};

TEST_F(DlgAvendraTest, DietMenuEntrySetsTheRecipeForTheDietInOneUndoStep)
{
    ASSERT_GT(menuEntry(), 0);
    const int receta = activarPrimeraReceta();
    ASSERT_GT(receta, 0);
    const QString antes = window->VM_Q11->Dieta.Exclusiones;
    // The dots on both sides make the match exact: ".R10." is not found in ".R100.". The recipe
    // must be absent at the start, or its later presence would prove nothing.
    ASSERT_FALSE(antes.contains(QStringLiteral(".R%1.").arg(receta)));

    // Cancel changes nothing.
    run([&] { window->EjecutarMenuDieta(menuEntry()); }, [](TDlgAvendra& d) { elegir(d, 0, 2); }, false);
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, antes);
    EXPECT_FALSE(window->undo.canUndo());

    QStringList ids;
    run([&] { window->EjecutarMenuDieta(menuEntry()); },
        [&](TDlgAvendra& d) {
            for (const Avendra::Fila& f : d.Cds)
                ids << f.tipoId;
            ASSERT_FALSE(d.Cds.empty());
            EXPECT_EQ(d.Cds[0].tipoId, QStringLiteral("R%1").arg(receta));
            d.Contraidas[2] = d.Contraidas[3] = d.Contraidas[4] = false;
            elegir(d, 0, 2); // the recipe for the diet
            EXPECT_TRUE(d.Cds[0].enDieta);
            d.Fpt->ImaBitmapResize();
            SaveScreenshot(&d, QStringLiteral("DlgAvendra"));
        },
        true);
    EXPECT_TRUE(ids.size() > 1) << "the recipe's ingredients follow it";
    const QString despues = window->VM_Q11->Dieta.Exclusiones;
    EXPECT_TRUE(despues.contains(QStringLiteral(".R%1.").arg(receta))) << despues.toStdString();
    EXPECT_TRUE(window->doc.saveEnabled);
    // The alerts follow at once.
    EXPECT_TRUE(window->ListaUltimoMarcaAlertas.contains(QStringLiteral(":%1|").arg(receta)));
    // Nothing else was written: no patient, and nothing for always.
    EXPECT_TRUE(context->facade().GetReg(RecordKinds::IdExclusionesYCondiciones).isEmpty());

    ASSERT_TRUE(window->undo.canUndo());
    window->accion(QStringLiteral("EditUndo"))->trigger();
    EXPECT_EQ(window->VM_Q11->Dieta.Exclusiones, antes);
    // A single undo has restored the old string and left nothing more to undo, which is what makes
    // the save one step.
    EXPECT_FALSE(window->undo.canUndo());
    EXPECT_TRUE(window->ListaUltimoMarcaAlertas.isEmpty());
}

TEST_F(DlgAvendraTest, CtrlIWritesThePatientsRecordOnlyWhenChangedAndKeepsLongTokens)
{
    QAction* action = window->accion(QStringLiteral("ActAvendra"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
    const QString largo = QStringLiteral("J~1~Merienda de media tarde después del gimnasio~25");
    RecordFacade& facade = context->facade();
    ASSERT_TRUE(facade.PostReg(DemoData::PatientId, QStringLiteral("|Nombre:Lucía|Exclusiones:.F3.|Condiciones:")
                                                        + largo + QStringLiteral(".|")));
    ASSERT_TRUE(facade.CargarPacienteID(DemoData::PatientId, false));
    // Read back from the store rather than taken from the literal above, so the later comparison
    // is with the record exactly as it is kept.
    const QString original = facade.GetReg(DemoData::PatientId);

    // Saved without a change: neither record written, the long token whole.
    run([&] { action->trigger(); },
        [&](TDlgAvendra& d) {
            EXPECT_TRUE(d.HayPacienteDisponible);
            bool hayLargo = false;
            for (const Avendra::Fila& f : d.Cds)
                hayLargo = hayLargo || (f.tipoId == largo && f.enPaciente && f.origen == Avendra::OrigenPaciente);
            EXPECT_TRUE(hayLargo);
        },
        true);
    EXPECT_EQ(facade.GetReg(DemoData::PatientId), original);
    EXPECT_TRUE(facade.GetReg(RecordKinds::IdExclusionesYCondiciones).isEmpty());

    // The family switched off and the condition moved to always.
    run([&] { action->trigger(); },
        [&](TDlgAvendra& d) {
            for (size_t i = 0; i < d.Cds.size(); ++i) {
                if (d.Cds[i].tipoId == QStringLiteral("F3"))
                    elegir(d, int(i), 1);
                if (d.Cds[i].tipoId == largo) {
                    // A condition has no diet level in its menu state, unlike the recipe in the
                    // test above; entry 4 moves it to always.
                    EXPECT_FALSE(Avendra::EstadoMenu(d.Cds[i], true).enDieta);
                    elegir(d, int(i), 4);
                }
            }
        },
        true);
    const QString paciente = facade.GetReg(DemoData::PatientId);
    // Taking F3 out of ".F3." leaves the leading dot, while the condition list was stored without
    // one and so ends up empty.
    EXPECT_EQ(GetRegStr(paciente, QStringLiteral("Exclusiones")), QStringLiteral("."));
    EXPECT_EQ(GetRegStr(paciente, QStringLiteral("Condiciones")), QString());
    EXPECT_EQ(GetRegStr(facade.GetReg(RecordKinds::IdExclusionesYCondiciones), QStringLiteral("Condiciones")),
              largo + u'.');
}

} // namespace
