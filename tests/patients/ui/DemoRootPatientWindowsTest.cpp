// The dietitian's patient windows on the seeded demo root: every kind of
// record the demo patients hold, opened in the record editor as a click on it
// opens it, the patient list and the photo library from the menu bar, each
// shot with the demo patients' names and values.
#include "patients/ui/UnitDlgEditComun.h"

#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"
#include "shell/RecordFacade.h"
#include "shell/ui/UnitFrmMDI.h"
#include "support/Screenshot.h"
#include "support/ProgramWalk.h"
#include "support/QStringPrinter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <gtest/gtest.h>

namespace {

class DemoRootPatientWindows : public SeededDemoRootWindowTest
{
};

TEST_F(DemoRootPatientWindows, EveryKindOfRecordOfTheDemoPatientsInTheEditor)
{
    // The newest record of each kind, whichever demo patient holds it.
    struct Found
    {
        QString patient;
        qint64 record = 0;
    };
    QMap<QString, Found> kinds;
    for (const char* patient : {"12000001", "12000002", "12000003", "12000004", "12000005"}) {
        ASSERT_TRUE(context->facade().CargarPacienteID(QString::fromLatin1(patient), false)) << patient;
        dataset::DataSet c;
        c.cloneCursor(context->facade().Registros());
        for (c.first(); !c.eof(); c.next())
            kinds.insert(c.fieldByName(u"Tabla").asString(),
                         {QString::fromLatin1(patient), c.fieldByName(u"LineId").asLargeInt()});
    }
    ASSERT_GE(kinds.size(), 8) << kinds.keys().join(u' ').toStdString();
    for (auto k = kinds.cbegin(); k != kinds.cend(); ++k) {
        SCOPED_TRACE(k.key().toStdString());
        ASSERT_TRUE(context->facade().CargarPacienteID(k->patient, true));
        const std::unique_ptr<TDlgEditComun> editor = NewRecordEditor(*context, window.get());
        // The patient's own card opens as its personal data.
        const QString section = k.key() == QStringLiteral("Paciente") ? QStringLiteral("Datos Personales") : QString();
        if (editor->Prepare(section, k->record) != -1)
            continue; // a kind the editor does not open (a diet file)
        SaveScreenshot(editor.get(), QStringLiteral("DemoRoot-DlgEditComun-") + k.key());
        EXPECT_EQ(IconsOutsideTheLibrary(editor.get()), QString());
        // A date box the user types in is no read-only value box, yet it
        // shows the record's moment whole, its digits not scrolled away.
        for (QLineEdit* date : editor->findChildren<QLineEdit*>()) {
            if (date->isVisibleTo(editor.get()) && date->property("binding").toString().endsWith(QStringLiteral("|D"))) {
                EXPECT_LE(date->fontMetrics().horizontalAdvance(date->text()) + 8, date->contentsRect().width())
                    << date->objectName().toStdString() << " \"" << date->text().toStdString() << "\"";
            }
        }
    }
}

TEST_F(DemoRootPatientWindows, PatientListAndPhotoLibraryFromTheMenuBar)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(QStringLiteral("12000001"), true));
    window->ActualizaBotones();
    // The patient list shows as the main window's bar beside the menu bar.
    ASSERT_TRUE(ClickPaintedButton(window.get(), QStringLiteral("BtnMenuPacientes")));
    ASSERT_TRUE(WaitFor([this] { return window->BarraPacientes->isVisible(); }));
    SaveScreenshot(window.get(), QStringLiteral("DemoRoot-FrmMDI-patient-list"));
    EXPECT_EQ(IconsOutsideTheLibrary(window.get()), QString());
    const OpenedWindow photos = OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Corvista")},
                                                 [](QWidget* w) {
                                                     SaveScreenshot(w, QStringLiteral("DemoRoot-FrmCorvista"));
                                                     EXPECT_EQ(IconsOutsideTheLibrary(w), QString());
                                                 });
    EXPECT_TRUE(photos.notice.isEmpty()) << photos.notice.toStdString();
    EXPECT_FALSE(photos.name.isEmpty());
}

} // namespace
