// The new-diet wizard in the whole program on the demo root: opened from the
// Velmora menu, it creates the diet in the diet window and saves it.
#include "core/TextRoutines.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgDieta3ABS.h"
#include "diet/ui/UnitDlgDietaFitness.h"
#include "diet/ui/UnitFrmMainABS.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "platform/db/Query.h"
#include "shell/RecordFacade.h"
#include "support/Screenshot.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the new-diet wizard through the main window's Velmora menu and checks what it leaves on
// disk and in the diet window. A test gives OpenModuleWindow the menu entries to choose and a
// callback that receives the opened wizard; the callback sets its fields or presses its zones and
// then clicks BtnOK or rejects it. The entry "Carpeta" leads to a diet without a patient, while
// "Paciente Actual" needs a patient loaded beforehand. Questions the wizard would put to the user
// are answered through replaceable functions and hooks, and what was saved is checked once the
// call has returned.
class NewDietWizard : public DemoRootWindowTest
{
protected:
    // Looks through all widgets of the application and gives the first diet window, or null when
    // there is none. Hidden widgets are in that list too, so a result does not mean that the
    // window is on screen; visibility has to be checked separately.
    TFrmMainABS* dietWindow() const
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TFrmMainABS*>(w))
                return f;
        return nullptr;
    }
};

TEST_F(NewDietWizard, FolderDietIsCreatedShownAndSaved)
{
    // Captured by reference in the callback and read after the wizard has closed, so it counts the
    // name questions of the whole run.
    int preguntas = 0;
    const OpenedWindow opened = OpenModuleWindow(
        QStringLiteral("BtnMenuVelmora"), {QStringLiteral("Crear Dieta..."), QStringLiteral("Carpeta")}, [&](QWidget* w) {
            auto* dlg = qobject_cast<TDlgDieta3ABS*>(w);
            // A failed ASSERT inside the callback returns from the callback alone; the checks
            // after OpenModuleWindow still run.
            ASSERT_NE(dlg, nullptr) << w->objectName().toStdString();
            // Zero is the id of a diet that belongs to no patient.
            EXPECT_EQ(dlg->IdPaciente, 0);
            EXPECT_EQ(dlg->Formato, QStringLiteral("Normal"));
            EXPECT_EQ(dlg->valores.kCaloriasMin, 1450) << "no patient records open: the first range stays";
            EXPECT_EQ(dlg->valores.kCaloriasMax, 1650);
            dlg->NewNumDias = 3;
            // Answers the file-name question without a dialog. The answer has neither folder nor
            // extension; the path checked below shows that the wizard adds "DietasCarpeta/" and
            // ".VM11D".
            dlg->pedirNombreFichero = [&](const QString&) {
                ++preguntas;
                return std::optional<QString>(QStringLiteral("Prueba Asistente"));
            };
            SaveScreenshot(dlg, QStringLiteral("NewDietWizard-Normal"));
            ClickPaintedButton(dlg, QStringLiteral("BtnOK"));
        });
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    EXPECT_EQ(preguntas, 1);
    const QString file = QDir(root.path()).filePath(QStringLiteral("DietasCarpeta/Prueba Asistente.VM11D"));
    EXPECT_TRUE(QFileInfo::exists(file));
    TFrmMainABS* w = dietWindow();
    // Fatal, because the window is dereferenced by the checks that follow.
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->VM_Q11->Dieta.GetNumDias(), 3);
    EXPECT_FALSE(w->doc.saveEnabled) << "saved";
    for (int nut = 1; nut <= 4; ++nut) {
        // CcaFind gives a row index, negative when the nutrient has no range row. The check must
        // come before the cast to size_t, which would turn -1 into a huge index.
        const int i = w->VM_Q11->CcaFind(nut, tcRangoNutriente_Q11);
        ASSERT_GE(i, 0);
        const tCcaRegQ11& r = w->VM_Q11->CCA[size_t(i)];
        // The window's check of the percentage totals then widens the fat
        // range to what the other two leave: 100 - (30 + 55) to 100 - (20 + 45).
        const std::pair<double, double> esperado[4] = {{1450, 1650}, {20, 30}, {45, 55}, {15, 35}};
        // Nutrient ids start at 1 and the table at 0, so nutrient 1 is compared with {1450, 1650},
        // the calorie range the wizard showed.
        EXPECT_EQ(std::make_pair(r.Min, r.Max), esperado[nut - 1]) << "nutrient " << nut << " row " << i << " of " << w->VM_Q11->CCA.size() << " hora " << r.Hora;
    }
    EXPECT_TRUE(w->doc.FullFilePath.endsWith(QStringLiteral("Prueba Asistente.VM11D")));
}

TEST_F(NewDietWizard, BreakfastPickersListTheRecipesByTheirAccentFreeNames)
{
    // The picker the shell gives, replaced by one that answers "no choice".
    struct Picker : ListPickerHook
    {
        QString titulo;
        QStringList items;
        // Title and entries are copied into the struct because the test reads them after pick has
        // returned.
        int pick(const QString& t, const QStringList& i) override
        {
            titulo = t;
            items = i;
            return -1;
        }
    } picker;
    // The previous hook is kept and put back at the end: picker lives on this test's stack, and
    // the shared hook would otherwise point to a dead object.
    ListPickerHook* antes = context->moduleHooks().listPicker;
    context->moduleHooks().listPicker = &picker;
    OpenModuleWindow(QStringLiteral("BtnMenuVelmora"), {QStringLiteral("Crear Dieta..."), QStringLiteral("Carpeta")},
                     [&](QWidget* w) {
                         auto* dlg = qobject_cast<TDlgDieta3ABS*>(w);
                         ASSERT_NE(dlg, nullptr);
                         dlg->PulsaZona(25, QPoint()); // "Bebida Desayuno"
                         EXPECT_EQ(picker.titulo, QStringLiteral("Seleccione Bebida Desayuno"));
                         // Entry 0 is the fixed "by format" choice, so more than one entry means
                         // that at least one recipe is listed.
                         ASSERT_GT(picker.items.size(), 1);
                         EXPECT_EQ(picker.items[0], QStringLiteral("<según formato>"));
                         bool conAcento = false;
                         // Starts at 1 because entry 0, "<según formato>", has an accent of its
                         // own and would differ from its stripped form.
                         for (qsizetype i = 1; i < picker.items.size(); ++i)
                             EXPECT_EQ(picker.items[i], StripAccents(picker.items[i])) << picker.items[i].toStdString();
                         TFrmMainABS* dw = dietWindow();
                         ASSERT_NE(dw, nullptr);
                         // Reads the same kind of names straight from the recipe bank. Without an
                         // accented name there, the loop above would pass even if nothing had been
                         // stripped.
                         db::Query q(dw->VM_Q11->database(),
                                     QStringLiteral("SELECT r.Nombre FROM Rec r JOIN RecGru g ON g.IdReceta = r.Id "
                                                    "WHERE g.IdGrupo IN (17, 49)"));
                         while (q.next())
                             conAcento = conAcento || q.text(0) != StripAccents(q.text(0));
                         EXPECT_TRUE(conAcento) << "the demo breakfasts have accented names to strip";
                         // The picker answered -1, so the drink stays unset.
                         EXPECT_EQ(dlg->IdBebidaDesayuno, 0);
                         dlg->reject();
                     });
    context->moduleHooks().listPicker = antes;
}

TEST_F(NewDietWizard, CancelledFileNameSavesNothingAndKeepsTheWindowsDiet)
{
    OpenModuleWindow(QStringLiteral("BtnMenuVelmora"), {QStringLiteral("Crear Dieta..."), QStringLiteral("Carpeta")},
                     [&](QWidget* w) {
                         auto* dlg = qobject_cast<TDlgDieta3ABS*>(w);
                         ASSERT_NE(dlg, nullptr);
                         // An empty optional is the answer of a user who cancels the name
                         // question.
                         dlg->pedirNombreFichero = [](const QString&) { return std::optional<QString>(); };
                         ClickPaintedButton(dlg, QStringLiteral("BtnOK"));
                         EXPECT_TRUE(dlg->isVisible()) << "the wizard stays open";
                         // The refused OK left the wizard open, so it is closed here to let
                         // OpenModuleWindow return.
                         dlg->reject();
                     });
    // Only plain files count, and a folder that does not exist gives an empty list as well, so the
    // check holds whether or not the wizard created it.
    EXPECT_TRUE(QDir(QDir(root.path()).filePath(QStringLiteral("DietasCarpeta"))).entryList(QDir::Files).isEmpty());
}

TEST_F(NewDietWizard, PatientDietIsNamedAfterThePatientAndAttached)
{
    // The patient has to be current before the menu opens, since "Paciente Actual" takes its id
    // from there.
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->ActualizaBotones();
    OpenModuleWindow(QStringLiteral("BtnMenuVelmora"), {QStringLiteral("Crear Dieta..."), QStringLiteral("Paciente Actual")},
                     [&](QWidget* w) {
                         auto* dlg = qobject_cast<TDlgDieta3ABS*>(w);
                         ASSERT_NE(dlg, nullptr);
                         // The wizard holds the id as a number and the demo data as text, hence
                         // the conversion.
                         EXPECT_EQ(QString::number(dlg->IdPaciente), DemoData::PatientId);
                         // No name function is set here: the file name is made from the patient's
                         // id, as the path below shows.
                         ClickPaintedButton(dlg, QStringLiteral("BtnOK"));
                     });
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    const QString file = QStringLiteral("Datos/") + DemoData::PatientId + QStringLiteral("_Dieta.VM11D");
    EXPECT_TRUE(QFileInfo::exists(QDir(root.path()).filePath(file)));
    EXPECT_TRUE(context->facade().Registros().active());
    bool adjunto = false;
    dataset::DataSet c;
    // The search runs on a cursor of its own, so it does not move the record the facade stands on.
    c.cloneCursor(context->facade().Registros());
    for (c.first(); !c.eof(); c.next())
        if (c.fieldByName(u"Tabla").asString() == QLatin1String("Fichero")
            && c.fieldByName(u"Campos").asString().contains(DemoData::PatientId + QStringLiteral("_Dieta.VM11D")))
            adjunto = true;
    EXPECT_TRUE(adjunto);
}

} // namespace

namespace {

TEST_F(NewDietWizard, FitnessDietFromThePlanOnTheDemoStandInBank)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->ActualizaBotones();
    OpenModuleWindow(QStringLiteral("BtnMenuVelmora"), {QStringLiteral("Crear Dieta..."), QStringLiteral("Paciente Actual")},
                     [&](QWidget* w) {
                         auto* dlg = qobject_cast<TDlgDieta3ABS*>(w);
                         ASSERT_NE(dlg, nullptr);
                         // This zone switches the wizard to the fitness diet; the diet window's
                         // bank is checked right after it and before the plan is touched.
                         dlg->PulsaZona(62, QPoint());
                         // Keeps the last match where dietWindow() gives the first; the two agree
                         // as long as a single diet window exists.
                         TFrmMainABS* diet = nullptr;
                         for (QWidget* x : QApplication::allWidgets())
                             if (auto* f = qobject_cast<TFrmMainABS*>(x))
                                 diet = f;
                         ASSERT_NE(diet, nullptr);
                         ASSERT_TRUE(diet->VM_Q11->EsBancoFitness) << diet->VM_Q11->BancoActual.toStdString();
                         TDlgDietaFitness& plan = dlg->PlanFitness();
                         // The same two numbers, 62 and 24, are handed to Soltar for the days
                         // below, so the plan and its contents agree.
                         plan.vPeso = 62;
                         plan.vPorFat = 24;
                         for (int d = 0; d < 3; ++d) {
                             // Day 0 gets kind 10, day 1 gets 10 + 7 = 17, and day 2 gets the rest
                             // kind.
                             Fitness::Soltar(plan.plan, d, 1, d == 2 ? Fitness::KindDescanso : 10 + d * 7, 62, 24, QStringLiteral("<P>"));
                             Fitness::PonContenido(plan.plan, d, QStringLiteral("Pescado_I+Carne_D"));
                         }
                         plan.ArrastraSobre(15, 3, 2);
                         // Taken between the drag and the drop, while the preview is still there
                         // to be seen.
                         SaveScreenshot(&plan, QStringLiteral("NewDietWizard-FitnessPlanDragPreview"));
                         plan.Suelta(15);
                         // The loop filled the indexes 0 to 2. With index 3 taken out again the
                         // plan has three days, the number the saved diet is checked for.
                         Fitness::QuitaDia(plan.plan, 3);
                         // Hidden but not destroyed: the wizard still needs the plan when BtnOK is
                         // clicked.
                         plan.hide();
                         SaveScreenshot(dlg, QStringLiteral("NewDietWizard-Fitness"));
                         ClickPaintedButton(dlg, QStringLiteral("BtnOK"));
                     });
    EXPECT_TRUE(notices.isEmpty()) << notices.join(u'\n').toStdString();
    TFrmMainABS* w = dietWindow();
    ASSERT_NE(w, nullptr);
    const TDieta_Q11& d = w->VM_Q11->Dieta;
    EXPECT_EQ(d.GetNumDias(), 3);
    EXPECT_EQ(d.GetNumPlatos(), 8);
    EXPECT_EQ(d.Platos[0][1].Grupo, 999001);
    EXPECT_TRUE(w->doc.FullFilePath.endsWith(QStringLiteral("_Dieta.VM11D")));
    EXPECT_FALSE(w->doc.saveEnabled);

    // A diet without patient is never a fitness diet: the wizard brings the
    // normal bank back when it opens.
    bool visto = false;
    // Queued before the call below because newDietWizard blocks in the modal loop of the wizard;
    // the lambda runs inside that loop. If no wizard is the active modal window it returns early,
    // and visto stays false.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TDlgDieta3ABS*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        visto = true;
        EXPECT_FALSE(w->VM_Q11->EsBancoFitness);
        EXPECT_TRUE(w->VM_Q11->BancoActual.endsWith(DemoData::BankName));
        // Ends the modal loop, and the blocked call then returns false.
        dlg->reject();
    });
    EXPECT_FALSE(context->moduleHooks().dietWindow->newDietWizard(0, QString()));
    // Without this check the test would pass although the lambda had never met a wizard.
    EXPECT_TRUE(visto);
}

} // namespace
