// The weight-check, calorimetry, percentile, risk and exercise-plan sections
// opened from the main window's Add menu on the demo root, as a user adds a
// record: typed, saved, and shown by the file page's current state.
#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/DemoPatients.h"
#include "patients/ui/PnlMedidas.h"
#include "patients/ui/PnlPlanDeEjercicios.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/RecordFacade.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/Screenshot.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Add takes one record from the menu to the save, and Page() then gives the state in which the
// result is looked up. A value found there has been through both the save and the refresh of the
// file page.
class RecordSectionsFromAddMenu : public DemoRootWindowTest
{
protected:
    // Opens the Add menu's entry on the patient, types the items into the
    // section's edits and saves; the editor's result.
    int Add(const QString& patient, const QString& entry, const QList<QPair<QString, QString>>& typed,
            const std::function<void(TDlgEditComun&)>& more = {})
    {
        // Repeated on each call, because the menu entry acts on the loaded patient and the test
        // changes patients on the way.
        EXPECT_TRUE(context->facade().CargarPacienteID(patient, true));
        window->ActualizaBotones();
        // Stays -1 if the steps did not run or gave up early, which cannot be mistaken for the 1
        // of a saved record.
        int result = -1;
        const OpenedWindow opened = OpenModuleWindow(QString::fromUtf8("BtnMenuAñadir"), {entry}, [&](QWidget* w) {
            auto* editor = qobject_cast<TDlgEditComun*>(w);
            if (!editor || !editor->ActivePanel)
                return;
            // The edits are found by object name anywhere below the panel. A missing one is
            // reported and the others are still filled in. setText emits textChanged but not
            // textEdited, so it does not count as typing for code that listens to the latter.
            for (const auto& [name, text] : typed) {
                auto* edit = editor->ActivePanel->Panel()->findChild<QLineEdit*>(name);
                EXPECT_NE(edit, nullptr) << name.toStdString();
                if (edit)
                    edit->setText(text);
            }
            // Runs after the typing and before the save, so what it changes goes into the same
            // record.
            if (more)
                more(*editor);
            SaveScreenshot(editor, QStringLiteral("Demo-Anadir-") + editor->ActivePanel->Panel()->objectName());
            editor->BtnOKClick();
            result = editor->result();
        });
        // ASSERT macros return without a value, so a function that returns int has to use EXPECT.
        // The caller's ASSERT_EQ on the result is what stops the test.
        EXPECT_TRUE(opened.modal) << entry.toStdString() << " " << opened.notice.toStdString();
        EXPECT_EQ(opened.name, QStringLiteral("DlgEditComun")) << entry.toStdString();
        return result;
    }
    // A reference to the live state, to be read after the Add whose record is wanted.
    const PatientPageState& Page() const { return *context->moduleHooks().patientState; }
};

// The sections are added one after another in the same window. A save that does not give 1 ends
// the test there, since the page's state would then have nothing new to show.
TEST_F(RecordSectionsFromAddMenu, EachSectionSavesAndShowsOnTheFilePage)
{
    // The demo root's patient has no measurements yet; the other demo
    // patients (among them a child) are added.
    DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, Today());
    const QString adult = QStringLiteral("12000001");
    ASSERT_EQ(Add(adult, QStringLiteral("Control de Peso"),
                  {{QStringLiteral("TxtPeso"), QStringLiteral("64.8")}, {QStringLiteral("TxtAltura"), QStringLiteral("165")}}),
              1)
        << notices.join(u'\n').toStdString();
    // Typed with a point and stored with a comma: 64.8 becomes 64,8. The same happens to 10.5 in
    // the percentiles below.
    EXPECT_EQ(GetRegStr(Page().RegControlDePeso, QStringLiteral("Peso")), QStringLiteral("64,8"));
    // IMC was not typed, so a value here shows that the section fills it in itself.
    EXPECT_FALSE(GetRegStr(Page().RegControlDePeso, QStringLiteral("IMC")).isEmpty());

    ASSERT_EQ(Add(adult, QString::fromUtf8("Calorimetría"), {{QStringLiteral("TxtMBC"), QStringLiteral("1420")}}), 1)
        << notices.join(u'\n').toStdString();
    // The edit and the field have different names: what is typed into TxtMBC is stored as MB.
    EXPECT_EQ(GetRegStr(Page().RegCalorimetria, QStringLiteral("MB")), QStringLiteral("1420"));

    ASSERT_EQ(Add(adult, QStringLiteral("Riesgo Cardiovascular"),
                  {{QStringLiteral("TxtCintura"), QStringLiteral("84")},
                   {QStringLiteral("TxtSistolica"), QStringLiteral("125")},
                   {QStringLiteral("TxtDiastolica"), QStringLiteral("80")},
                   {QStringLiteral("TxtColesterolTotal"), QStringLiteral("190")},
                   {QStringLiteral("TxtColesterolHdl"), QStringLiteral("60")}}),
              1)
        << notices.join(u'\n').toStdString();
    EXPECT_EQ(GetRegStr(Page().RegRiesgo, QStringLiteral("ColesterolTotal")), QStringLiteral("190"));
    // Another value that was not typed. Only its presence is checked, so a change in the way it is
    // worked out would not show here.
    EXPECT_FALSE(GetRegStr(Page().RegRiesgo, QStringLiteral("Riesgo")).isEmpty());

    ASSERT_EQ(Add(adult, QStringLiteral("Plan de Ejercicios"), {{QStringLiteral("Edit20"), QStringLiteral("65")}},
                  [](TDlgEditComun& editor) {
                      auto* plan = static_cast<TPnlPlanDeEjercicios*>(editor.ActivePanel);
                      // Answers for the dialog that edits a row, and has to be set before
                      // BtnEjeAgregarClick asks for one. Returning true accepts the row.
                      plan->EditRow = [](ExercisePlanRow& row) {
                          row.IdEje = 27002000;
                          row.Minutos = 40;
                          // Seven places, with a letter in the first, third and fifth and a dash
                          // in the others. The text is stored unchanged.
                          row.Dias = QStringLiteral("L-X-V--");
                          return true;
                      };
                      plan->BtnEjeAgregarClick();
                  }),
              1)
        << notices.join(u'\n').toStdString();
    // A row is written as IdEje, Minutos and Dias in that order, with the <126> mark before,
    // between and after them.
    EXPECT_EQ(GetRegStr(Page().RegPlanDeEjercicios, QStringLiteral("Detalles")),
              QStringLiteral("<126>27002000<126>40<126>L-X-V--<126>"));

    // The percentiles are for patients under 18, so this section needs a different patient from
    // the ones above.
    const QString child = QStringLiteral("12000005");
    ASSERT_EQ(Add(child, QString::fromUtf8("Percentiles Pediátricos (<18 años)"),
                  {{QStringLiteral("TxtPerimetroBrazo"), QStringLiteral("22")},
                   {QStringLiteral("TxtPliegueTriceps"), QStringLiteral("14")},
                   {QStringLiteral("TxtPliegueSubEscapular"), QStringLiteral("10.5")}}),
              1)
        << notices.join(u'\n').toStdString();
    EXPECT_EQ(GetRegStr(Page().RegOrigenPercentiles, QStringLiteral("PliegueSubEscapular")), QStringLiteral("10,5"));
    EXPECT_FALSE(GetRegStr(Page().RegOrigenPercentiles, QStringLiteral("BMI")).isEmpty());
}

} // namespace
