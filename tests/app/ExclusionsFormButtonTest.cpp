// The record editor's diet-conditions section on the demo root: its
// "Formulario de Exclusiones" button opens the exclusions form of the food
// bank in the report preview (maximised when the diet report's full-screen
// preview option is on), with the current patient's name in its header.
#include "diet/DemoData.h"
#include "patients/ui/PnlCondicionesDieta.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ui/ReportPreview.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "support/ProgramWalk.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

QString PdfText(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class ExclusionsFormButtonWalk : public DemoRootWindowTest
{
};

} // namespace

TEST_F(ExclusionsFormButtonWalk, DietConditionsButtonShowsTheFormInThePreview)
{
    ASSERT_TRUE(context->facade().CargarPacienteID(DemoData::PatientId, true));
    // "Previsualización a toda pantalla" on.
    context->appIni().WriteBool(QStringLiteral("Opciones"), QStringLiteral("0"), true);
    const QString pdf = QDir(root.path()).filePath(QStringLiteral("formulario.pdf"));
    bool editorSeen = false, previewSeen = false, maximised = false;
    int pages = 0;
    WhenShown([&] {
        auto* editor = qobject_cast<TDlgEditComun*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editorSeen = true;
        auto* section = static_cast<TPnlCondicionesDieta*>(editor->Section(QStringLiteral("PnlCondicionesDieta")));
        ASSERT_NE(section, nullptr);
        WhenModalOtherThan(editor, [&] {
            auto* preview = qobject_cast<TDlgVistaPrevia*>(QApplication::activeModalWidget());
            ASSERT_NE(preview, nullptr);
            previewSeen = true;
            ASSERT_TRUE(WaitFor([&] { return preview->Pvw->pageCount() > 0; }, 30000));
            maximised = preview->windowState().testFlag(Qt::WindowMaximized);
            pages = preview->Pvw->pageCount();
            report::writePdf(preview->Pvw->report(), pdf);
            SaveScreenshot(preview, QStringLiteral("ExclusionsForm-preview"));
            preview->close();
        });
        SaveScreenshot(editor, QStringLiteral("ExclusionsForm-section"));
        ClickPaintedButton(section, QStringLiteral("BtnFormularioExclusiones"));
        // The button's work runs once its press has shown.
        WaitFor([&] { return previewSeen && QApplication::activeModalWidget() == editor; }, 30000);
        editor->BtnOKClick();
    });
    context->moduleHooks().recordEditorWindow->openPatientSection(QStringLiteral("CondicionesDieta"),
                                                                  DemoData::PatientId.toLongLong());
    EXPECT_TRUE(editorSeen);
    ASSERT_TRUE(previewSeen) << notices.join(u'\n').toStdString();
    EXPECT_TRUE(maximised);
    EXPECT_EQ(pages, 1);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Instrucciones:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ingredientes"))) << text.toStdString();
    // The header names the patient loaded in the program.
    const QString name = context->facade().NombrePaciente.toUpper();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(text.contains(name + QStringLiteral(" - "))) << text.toStdString();
}
