// The agenda print on a real data file: the appointments of the printed days
// as a real PDF, read back with pdfinfo and pdftotext.

#include "core/DateText.h"
#include "core/NumberText.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "practice/ui/UnitDlgAgendaAbs.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QProcess>
#include <QTimer>

using namespace agenda;

namespace {

// Waits up to 30 seconds and hands back standard output alone, read as UTF-8. A tool that did not
// start or wrote nothing gives an empty string, so the text expectations that follow are what
// fails.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class AgendaPrintTest : public ProgramFixture
{
protected:
    void post(qint64 id, const QString& reg) { ASSERT_TRUE(context->data().PostRecord(id, reg)); }
    static TDateTime At(int y, int m, int d, int h = 0, int n = 0) { return EncodeDateTime(y, m, d, h, n, 0, 0); }
    // The serial date goes in with a decimal comma, and `rest` must end its own fields with a bar,
    // as the calls here do.
    void cita(qint64 id, TDateTime when, const QString& rest)
    {
        post(id, "Cita:" + FloatToStrComma(when) + u'|' + rest);
    }
    // Takes the dialog's own report through preparation and PDF writing into a file under the
    // test's root, named after the print title. The path stays in `lastFile` so that a test can
    // question the same PDF again; the final "-" sends the extracted text to standard output.
    QString pdfOf(TDlgAgendaAbs& dlg)
    {
        std::unique_ptr<AgendaReport> rep = dlg.InformeAgenda();
        const QString file = root.filePath(dlg.TituloImpresion() + ".PDF");
        report::writePdf(report::prepareReport(rep->report), file);
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
        lastFile = file;
        return RunTool("pdftotext", {"-layout", file, "-"});
    }
    QString lastFile;
};

TEST_F(AgendaPrintTest, PrintsTheDaysGroupedWithPatientDetailsAsAnA4Pdf)
{
    post(12000001, "Nombre:Ana|Apellidos:Vega|telefono:600111222|");
    cita(19000001, At(2024, 5, 20, 9, 30), "Ref:12000001|Texto:Control|Terminada:True|Avisado:True|");
    // Has no Ref, so it stands for an appointment without a patient.
    cita(19000002, At(2024, 5, 20, 12, 0), "Texto:Reunión de equipo|");
    // The second day has many appointments, so that the list needs a second page.
    for (int i = 0; i < 140; ++i)
        cita(19000100 + i, At(2024, 5, 22, 8, 0) + i / 1440.0, "Texto:Llamada " + QString::number(i) + u'|');
    TDlgAgendaAbs dlg(*context);
    dlg.DiaAgenda = At(2024, 5, 20);
    // The first day counts: 20 May plus 14 more days ends on 3 June, the date in the title.
    context->settings().Live().Ajustes.BtnNumeroDiasAlImprimir = 15;
    EXPECT_EQ(dlg.TituloImpresion(), "Citas en la Agenda del 20-05-2024 al 03-06-2024");
    const QString text = pdfOf(dlg);
    EXPECT_TRUE(text.contains("Citas entre el 20")) << text.toStdString();
    EXPECT_TRUE(text.contains("Página 1 de 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("Citas para el")) << text.toStdString();
    EXPECT_FALSE(text.contains(", 21 de")) << "an empty day has no heading";
    EXPECT_TRUE(text.contains("(Telf. 600111222)")) << text.toStdString();
    EXPECT_TRUE(text.contains("[Terminada] [Avisado]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Reunión de equipo")) << text.toStdString();
    // An opening bracket here would mean patient details printed for an appointment that has no
    // patient.
    EXPECT_FALSE(text.contains("Reunión de equipo (")) << text.toStdString();
    EXPECT_TRUE(text.contains("09:30")) << text.toStdString();
    const QString info = RunTool("pdfinfo", {lastFile});
    // Accepts either the A4 size in points or the paper name in pdfinfo's output.
    EXPECT_TRUE(info.contains("595.276 x 841.89") || info.contains("(A4)")) << info.toStdString();
}

TEST_F(AgendaPrintTest, ALongPrintLoadsMonthsTheAgendaNeverPainted)
{
    cita(19000001, At(2024, 5, 20, 10, 0), "Texto:Mayo|");
    cita(19000002, At(2024, 7, 10, 10, 0), "Texto:Julio lejano|");
    TDlgAgendaAbs dlg(*context);
    dlg.DiaAgenda = At(2024, 5, 20);
    dlg.CargarCitasDelMes(dlg.DiaAgenda); // only May was painted
    // 56 days from 20 May reach 14 July, so the appointment of 10 July is inside the print
    // although its month was not loaded beforehand.
    context->settings().Live().Ajustes.BtnNumeroDiasAlImprimir = 56;
    const QString text = pdfOf(dlg);
    EXPECT_TRUE(text.contains("Julio lejano")) << text.toStdString();
    EXPECT_TRUE(text.contains("Mayo")) << text.toStdString();
}

TEST_F(AgendaPrintTest, PrintButtonShowsThePreview)
{
    cita(19000001, Today() + 10.0 / 24, "Texto:Revisión|");
    TDlgAgendaAbs dlg(*context);
    dlg.DiaAgenda = Today();
    bool shown = false;
    // Queued before the click, because the click does not return while the preview runs its own
    // event loop. The timer fires inside that loop, and rejecting the preview lets the test go on.
    QTimer::singleShot(0, [&shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<TDlgVistaPrevia*>(w); preview && preview->isVisible()) {
                shown = true;
                preview->resize(900, 700);
                // Lets the new size be laid out before the picture is taken.
                QCoreApplication::processEvents();
                SaveScreenshot(preview, QStringLiteral("AgendaPrint-preview"));
                preview->reject();
            }
    });
    dlg.BtnVrImprimir->Click();
    EXPECT_TRUE(shown);
}

} // namespace
