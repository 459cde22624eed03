// The record editor's notes, control values, ViScan and medications sections
// reached as the user reaches them on the demo root: the file page's edit
// buttons, the Add menu and a record opened by its id (the history panel's
// way). What is saved is read back from the files and with sqlite3.
#include "diet/DemoData.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/PatientNotes.h"
#include "patients/SectionLoaders.h"
#include "patients/ui/PnlMedicamentos.h"
#include "patients/ui/PnlNotas.h"
#include "patients/ui/PnlValoresdeControl.h"
#include "patients/ui/PnlViscan.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Results are read from the data file with a separate program as well as from the page's state.
// That tells a value that was really written from one that is only held in memory.
class RecordSectionsWalk : public DemoRootWindowTest
{
protected:
    QString DataFile() const { return QDir(root.path()).filePath(QStringLiteral("Datos/Datos.QB11")); }
    // Null until the client area holds a file page, so the test asserts it once before relying on
    // it.
    TChdScroll* Page() const { return window->ClientArea->findChild<TChdScroll*>(); }
    // Clicks a painted button of the file page, scrolled into view first.
    void ClickPageButton(const QString& name)
    {
        // The lookup makes sure that the page has such a button; the action itself is then started
        // by name. When the button is missing only this helper returns, and the caller notices
        // because its steps never run.
        PageButton* b = Page()->button(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        Page()->BtnEditClick(name);
    }
};

TEST_F(RecordSectionsWalk, NotesControlValuesViscanAndMedicinesSaveAndShow)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    window->resize(1500, 1000);
    window->ActualizaBotones();
    // Handles the events queued by the resize and the refresh before the page is looked up.
    QApplication::processEvents();
    ASSERT_NE(Page(), nullptr);
    const QString patient = DemoData::PatientId;

    // Notes from the page's edit button: typed, saved, on the page after.
    bool done = false;
    // Registered before the button that opens the editor. The flag is set on the last line of the
    // steps, so it stays false when an assertion leaves them early.
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        auto* notes = static_cast<TPnlNotas*>(editor->Section(QStringLiteral("PnlNotas")));
        // Section() is asked for by name, so getting the panel does not prove that it is the one
        // on show; its visibility does.
        ASSERT_TRUE(notes->isVisible());
        // The section begins the text with a >>> line of its own before anything has been typed.
        EXPECT_TRUE(notes->Notas->toPlainText().startsWith(QStringLiteral(">>> ")));
        QTest::keyClicks(notes->Notas, QStringLiteral("Buena semana, sin picoteo."));
        SaveScreenshot(editor, QStringLiteral("Walk-notes"));
        editor->BtnOKClick();
        done = true;
    });
    ClickPageButton(QStringLiteral("BtnEditNotasG"));
    // Waits for the flag and for the editor to be gone, since the flag is set while the editor may
    // still be closing. The file is read only after both.
    ASSERT_TRUE(WaitFor([&] { return done && !QApplication::activeModalWidget(); }, 30000));
    QTextDocument stored;
    // Loaded into a separate document, so the text can only come from what was stored and not from
    // the editor's own widget.
    ASSERT_TRUE(PatientNotes::Read(*context->moduleHooks().dataFolderFiles, patient, false, stored));
    EXPECT_TRUE(stored.toPlainText().contains(QStringLiteral("Buena semana, sin picoteo.")));
    // The page's notes sheet reads the same file.
    EXPECT_TRUE(CargarNotas(context->moduleHooks().dataFolderFiles, patient, false)
                    .contains(QStringLiteral("Buena semana, sin picoteo.")));
    EXPECT_TRUE(WaitFor([&] { return Page()->isVisible(); }));
    SaveScreenshot(window.get(), QStringLiteral("Walk-page-after-notes"));

    // Control values from the Add menu, over a parameter the practice defined.
    context->facade().PostReg(QStringLiteral("17000001"), QStringLiteral("|Nombre:Glucosa|Unidad:mg/dl|Orden:0001|"));
    // Counted beforehand, so the test does not depend on how many such records the demo data
    // holds. The bars in the pattern keep out tables whose names merely begin with Valores.
    const int before = Sqlite3(DataFile(), QStringLiteral("SELECT COUNT(*) FROM Main WHERE Campos LIKE '%|Tabla:Valores|%'")).toInt();
    const OpenedWindow opened = OpenModuleWindow(QString::fromUtf8("BtnMenuAñadir"), {QStringLiteral("Valores de Control")},
                                                 [&](QWidget* w) {
                                                     auto* editor = qobject_cast<TDlgEditComun*>(w);
                                                     ASSERT_NE(editor, nullptr);
                                                     auto* vda = static_cast<TPnlValoresdeControl*>(
                                                         editor->Section(QStringLiteral("PnlValoresdeControl")));
                                                     // Row 2 is selected next, so there have to be at
                                                     // least two.
                                                     ASSERT_GE(vda->Rows().size(), 2);
                                                     vda->SelectGridRow(2);
                                                     // The order matters: the row is selected, its editor
                                                     // opened, the text set, and the text then committed
                                                     // to the row. A refused commit ends the steps before
                                                     // the save.
                                                     vda->AbreEditor();
                                                     vda->TxtVDA->setText(QStringLiteral("97"));
                                                     ASSERT_TRUE(vda->CommitEditor());
                                                     SaveScreenshot(editor, QStringLiteral("Walk-control-values"));
                                                     editor->BtnOKClick();
                                                 });
    EXPECT_EQ(opened.name, QStringLiteral("DlgEditComun")) << opened.notice.toStdString();
    // One save must add exactly one record.
    EXPECT_EQ(Sqlite3(DataFile(), QStringLiteral("SELECT COUNT(*) FROM Main WHERE Campos LIKE '%|Tabla:Valores|%'")).toInt(),
              before + 1);

    // A ViScan reading opened by its id, as the history panel opens records.
    context->facade().PostReg(QStringLiteral("13900001"),
                              QStringLiteral("|Ref:") + patient + QStringLiteral("|Tabla:ViScan|Fecha:46000|WC:90|IF:9|FT:30|"));
    // The reading was posted straight to the data, so the patient is loaded again to take it in
    // before the editor opens.
    context->facade().CargarPacienteID(patient, true);
    done = false;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        auto* v = static_cast<TPnlViscan*>(editor->Section(QStringLiteral("PnlViscan")));
        ASSERT_TRUE(v->isVisible());
        // The stored 90 has to show first. The 88 found later can then only come from this edit.
        EXPECT_EQ(v->TxtWC->text(), QStringLiteral("90"));
        v->TxtWC->setText(QStringLiteral("88"));
        SaveScreenshot(editor, QStringLiteral("Walk-viscan"));
        editor->BtnOKClick();
        done = true;
    });
    // Execute returns once the editor has closed, so the flag can be checked at once, without the
    // wait that the notes needed. No section is named, which leaves it to be found from the
    // record.
    DlgEditComun(*context)->Execute(QString(), 13900001);
    ASSERT_TRUE(done);
    EXPECT_TRUE(Sqlite3(DataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Id=13900001")).contains(QStringLiteral("|WC:88|")));
    // The file shows that the value was saved, and the page's state shows that the page was
    // refreshed after the save.
    EXPECT_TRUE(Page()->state().RegViScan.contains(QStringLiteral("|WC:88|"))) << Page()->state().RegViScan.toStdString();

    // The medications section: nothing changed, nothing written.
    const QString stamp = Sqlite3(DataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Id=") + patient);
    // Still true from the ViScan steps. Without the reset the check below would pass even if these
    // steps never ran.
    done = false;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        auto* m = static_cast<TPnlMedicamentos*>(editor->Section(QStringLiteral("PnlMedicamentos")));
        ASSERT_TRUE(m->isVisible());
        SaveScreenshot(editor, QStringLiteral("Walk-medicines"));
        editor->BtnOKClick();
        done = true;
    });
    // The id is the patient's own record, which does not tell which section is meant, so the
    // section is named here.
    DlgEditComun(*context)->Execute(QStringLiteral("Medicamentos"), patient.toLongLong());
    ASSERT_TRUE(done);
    // The fields are compared as one text, so even a changed order or a rewritten value would show
    // as a write.
    EXPECT_EQ(Sqlite3(DataFile(), QStringLiteral("SELECT Campos FROM Main WHERE Id=") + patient), stamp);
}

} // namespace
