// The patient report as a user meets it, on the demo patients: the file
// page's report buttons reach the customiser and print through it, every
// demo patient's full report is a PDF that the PDF tools read, the dialog
// keeps its unnamed report and its header settings, and every name the
// handlers look up is in the layout.

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "diet/DemoData.h"
#include "filepage/ui/FilePageView.h"
#include "patients/DemoPatients.h"
#include "patients/MedicinesSelection.h"
#include "reports/PatientReportValues.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "reports/PatientReportLayout.h"
#include "reports/ui/UnitDlgPersonalizarInformes.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"
#include "shell/ui/SharedChoiceMenus.h"
#include "charts/ui/UnitDlgGrafic.h"
#include "core/Errors.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "support/MimeReader.h"
#include "support/ProgramFixture.h"
#include "support/SmtpTestServer.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "uikit/StyleFiles.h"

#include <QApplication>
#include <QScopeGuard>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QPlainTextEdit>

namespace {

// Starts a command line tool, waits up to 60 seconds and returns its standard output followed by
// its error output. Both streams go into one string because the callers judge a tool by the words
// it prints, such as qpdf's verdict, and not by its exit code. A tool that cannot start gives an
// empty string.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

// Holds one main window and its report dialog for a test and replaces the dialog's ways out to the
// user: message boxes are answered at once, previews are built and kept, and the PDF's file name
// comes from a fixed answer. Tests act on the dialog and then read what reached mensajes, vistas
// and propuesto.
class PatientReportWindowTest : public ProgramFixture
{
protected:
    void TearDown() override
    {
        // The main window goes before the context it reads while closing.
        window.reset();
        ProgramFixture::TearDown();
    }
    // Shows the file page of one demo patient and connects the dialog to the test. It may be
    // called again to change patient: the seeding and the window are kept from the first call,
    // while the page, the dialog pointer and the replaced functions are set afresh each time.
    void open(int patient = 0)
    {
        // Seeding happens once per test; a later open() finds ids filled and reuses the same
        // records. The fixed date keeps the seeding independent of the day of the run.
        if (ids.isEmpty())
            ids = DemoPatients::Seed(context->facade(), context->moduleHooks().dataFolderFiles, EncodeDate(2026, 12, 18));
        ASSERT_FALSE(ids.isEmpty());
        // The file page is created together with the window, before a patient is loaded, because
        // CurrentFilePage below has to find one.
        if (!window) {
            window = std::make_unique<TFrmMDI>(*context);
            window->resize(1500, 900);
            context->moduleHooks().filePageWindow->create();
        }
        // value() gives an empty ID for an index past the end of the list, so a wrong index shows
        // up as a failed load here and not as an out-of-range access.
        ASSERT_TRUE(context->facade().CargarPacienteID(ids.value(patient), true));
        page = CurrentFilePage(*context);
        ASSERT_NE(page, nullptr);
        window->show();
        QApplication::processEvents();
        // Each message box is answered with 1 and its text kept, so no modal box stops the run.
        // The hook is set after the patient is loaded, so messages from the first load do not
        // enter mensajes.
        Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
            mensajes << text;
            return 1;
        };
        dlg = &DlgPersonalizarInformes(*context);
        // The dialog hands over a function that prepares the report, not the report itself.
        // Calling it at once runs the whole preparation without a preview window and leaves the
        // pages in vistas for checking.
        dlg->mostrarVistaPrevia = [this](const std::function<report::PreparedReport()>& build) { vistas.push_back(build()); };
        // The proposed name is recorded but the answer is the same path each time. A test that
        // prints more than once therefore has to remove the file in between, or an old PDF could
        // pass for a new one.
        dlg->pedirFicheroPdf = [this](const QString& proposed) {
            propuesto = proposed;
            return folder.filePath(QStringLiteral("informe.pdf"));
        };
        dlg->abrirFichero = [](const QString&) {};
    }
    // The -layout option keeps words of one printed row on one text row, and the final "-" sends
    // the text to standard output, where run() picks it up.
    QString pdfText(const QString& file) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")}); }
    // The parts' headings (a line in capitals, with its record's date or
    // without) that stand less than 40 points above the page's footer, as
    // pdftotext places the lines of each page.
    struct HeadingAtFoot
    {
        // Counted from 1, as the PDF tools count pages.
        int page;
        QString heading;
    };
    // Reads each page's lines with their positions, finds the page number's line and returns the
    // headings whose lower edge lies too close above it. Positions grow downwards from the top of
    // the page, so the distance is the footer's top minus the heading's bottom. An empty result
    // means no heading was left alone at the foot.
    std::vector<HeadingAtFoot> headingsAtTheFoot(const QString& file)
    {
        std::vector<HeadingAtFoot> found;
        const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), file, QStringLiteral("-")});
        // Captures the top, the bottom and the inner markup of a line. A line's words stand on
        // rows of their own in the output, so the dot has to match line breaks, and the lazy group
        // ends at the nearest closing tag instead of running on into the next line.
        const QRegularExpression line(QStringLiteral("<line xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">(.*?)</line>"),
                                      QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpression word(QStringLiteral("<word[^>]*>([^<]*)</word>"));
        // Takes six or more capitals or spaces, then optionally the date. "RIESGO" just reaches
        // the minimum and "RIESGO Del día 18/12/2026" matches too, while "Riesgo anual" does not
        // because of its small letters.
        const QRegularExpression heading(QStringLiteral("^[A-ZÁÉÍÓÚÑÜ ]{6,}( Del día \\d\\d/\\d\\d/\\d{4})?$"));
        const QStringList pages = html.split(QStringLiteral("<page "));
        // The piece before the first page mark is the document's preamble, so the loop starts at 1
        // and the index is also the page number.
        for (int p = 1; p < pages.size(); ++p) {
            struct Line
            {
                double top, bottom;
                QString text;
            };
            std::vector<Line> lines;
            for (auto m = line.globalMatch(pages[p]); m.hasNext();) {
                const QRegularExpressionMatch l = m.next();
                QStringList words;
                // The words come as separate elements; joining them with one space rebuilds the
                // text that the heading and footer patterns expect.
                for (auto w = word.globalMatch(l.captured(3)); w.hasNext();)
                    words << w.next().captured(1);
                lines.push_back({l.captured(1).toDouble(), l.captured(2).toDouble(), words.join(u' ')});
            }
            // On a page without a page number line this value stays, the distance below becomes
            // huge and none of the page's headings is reported. With several matching lines the
            // topmost one counts.
            double footer = 1e9;
            for (const Line& l : lines)
                if (l.text.contains(QRegularExpression(QStringLiteral("Página \\d+ de \\d+"))))
                    footer = qMin(footer, l.top);
            for (const Line& l : lines)
                if (heading.match(l.text).hasMatch() && footer - l.bottom < 40)
                    found.push_back({p, l.text});
        }
        return found;
    }

    // The patients' IDs as the seeding returned them; open() takes an index into this list, and an
    // empty list means nothing has been seeded yet.
    QStringList ids;
    std::unique_ptr<TFrmMDI> window;
    // Not owned, as with dlg below; both are null until open() has run, and open() sets them again
    // at each call.
    FilePageView* page = nullptr;
    TDlgPersonalizarInformes* dlg = nullptr;
    // Texts of the message boxes in the order they came up. They pile up until a test clears them,
    // which matters where a count is checked.
    QStringList mensajes;
    std::vector<report::PreparedReport> vistas;
    // The file name the dialog last proposed for a PDF; empty means that no file was asked for
    // since it was cleared.
    QString propuesto;
    // Where the replaced file question puts its PDF; the folder and its contents are removed with
    // the fixture.
    QTemporaryDir folder;
    // A second folder for the e-mail test, where a local variable called folder hides the member
    // above.
    QTemporaryDir folder_;
};

TEST_F(PatientReportWindowTest, LayoutHoldsEveryNameTheHandlersUse)
{
    auto layout = patientreport::BuildPatientReportLayout();
    for (const QString& name : patientreport::NombresUsadosInformePaciente()) {
        // A name may belong to a page, a band or an object, so all three lookups are tried before
        // it counts as missing. The check does not stop the loop, so one run lists each missing
        // name.
        const bool found = layout->rpt.findPage(name) || layout->rpt.findBand(name) || layout->rpt.findObject(name);
        EXPECT_TRUE(found) << name.toStdString();
    }
}

TEST_F(PatientReportWindowTest, FilePageReportButtonPrintsThroughTheCustomiser)
{
    open();
    // Follows the route from a button on the file page to the dialog's preview. The one entry
    // expected in vistas shows that a single report was prepared for a single click.
    page->BtnIcoRptClick(QStringLiteral("BtnIcoRptCDP"));
    ASSERT_EQ(vistas.size(), 1u);
    const report::PreparedReport& r = vistas.front();
    ASSERT_GE(r.pageCount(), 1);
    QStringList texts;
    for (const auto& p : r.pages)
        texts << p.texts();
    const QString all = texts.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("CONTROL DE PESO"))) << all.left(400).toStdString();
    // The patient's own part must stay out: a quick report prints the section of the button that
    // was pressed.
    EXPECT_FALSE(all.contains(QStringLiteral("GESTIÓN PACIENTE")));
    // The page-break option is put back after the quick report.
    EXPECT_TRUE(dlg->Estilo_NombreActual.isEmpty());
    EXPECT_FALSE(dlg->Estilo_HayCambios);
    EXPECT_EQ(dlg->TxtTitulo->text(), QStringLiteral("Control de Peso"));
}

TEST_F(PatientReportWindowTest, EveryDemoPatientsFullReportIsAReadablePdf)
{
    // The demo root's practice, as the program's demo run has it.
    DemoData::writePracticeDetails(context->appIni().fileName());
    // This first call fills ids, which bounds the loop below; without it the loop would have
    // nothing to go through.
    open();
    // A report is written as name:state pairs between bars. This one switches on the listed
    // entries together, among them the evolution chart of the current record, which gives the
    // landscape page looked for further down.
    const QString full = QStringLiteral("|CbxPortada:1|TiFichaPaciente:1|CbxMF:1|TiControlDePeso:1|TitCC1:1|TiCCS:1|"
                                        "MdSegmentalHomo:1|TiAntropometria:1|TiRiesgo:1|TiPlanDeObjetivos:1|CbxValores:1|"
                                        "CbxFirma:1|TiTablaDeDatos:1|Evolutivo_<Actual>:1|CbxMRCV:1|CbxMCCS:1|CbxMCCtarvex:1|"
                                        "PtFotoPaciente:1|PtDatosPersonales:1|");
    for (int i = 0; i < ids.size(); ++i) {
        open(i);
        dlg->LlenarContenido();
        dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
        // Set after the stored settings are loaded, so whatever report they brought is replaced.
        // GetSetEstiloString(true) then takes the string over into the dialog and AplicarCambios
        // applies it, before the button asks for the output.
        dlg->Estilo_Estilo = full;
        dlg->GetSetEstiloString(true);
        dlg->AplicarCambios();
        // The output buttons share one handler, which tells them apart by the button passed in.
        dlg->BtnAClick(dlg->BtnVrPDF);
        const QString pdf = folder.filePath(QStringLiteral("informe.pdf"));
        ASSERT_TRUE(QFile::exists(pdf)) << i;
        EXPECT_TRUE(propuesto.endsWith(QStringLiteral(".PDF")));
        const QString text = pdfText(pdf);
        // Finding page 2 in the footer shows both that the report runs past one page and that the
        // page count is printed.
        EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de"))) << i;
        // The title left as the dialog's placeholder never reaches paper.
        EXPECT_FALSE(text.contains(QStringLiteral("Título Informe"))) << i;
        EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral(" - Informe - "))) << i;
        // No part's heading ends a page: each stands over some of its part.
        for (const HeadingAtFoot& foot : headingsAtTheFoot(pdf))
            ADD_FAILURE() << "patient " << i << ", page " << foot.page << ": " << foot.heading.toStdString();
        EXPECT_TRUE(text.contains(context->facade().NombrePaciente.toUpper())) << i;
        EXPECT_TRUE(text.contains(QStringLiteral("Centro de Nutrición Clínica Alameda"))) << i;
        // This is the text a header line holds before anyone fills it in, as
        // HeaderSettingsDefaultsLinkAndLogo shows; it must not be printed.
        EXPECT_FALSE(text.contains(QStringLiteral("Linea1"))) << i;
        // Element pictures at quality "Alta": three times their page size (469 x 92 units).
        const QString images = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        // 469 x 3 = 1407 and 92 x 3 = 276. The tool lists width and height in padded columns,
        // hence the open number of spaces between them.
        EXPECT_TRUE(images.contains(QRegularExpression(QStringLiteral("image\\s+1407\\s+276")))) << images.left(600).toStdString();
        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:"))) << info.toStdString();
        const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
        // Kept beside the test programs under a fixed name, for anyone to read; rewritten at each run.
        const QDir kept(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports")));
        QDir().mkpath(kept.path());
        const QString copy = kept.filePath(QStringLiteral("demo-patient-report-%1.pdf").arg(ids[i]));
        // QFile::copy refuses to overwrite, so the copy of an earlier run has to go first or the
        // check below would fail on the second run.
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(pdf, copy)) << copy.toStdString();
        // The evolution page of the kept report, the only landscape one: its
        // heading names the report and the patient, and its picture is the
        // current record's chart drawn across the page, not an empty box.
        const int pageCount = info.section(QStringLiteral("Pages:"), 1).section(u'\n', 0, 0).trimmed().toInt();
        // Given a page range, pdfinfo prints a size for each page in it. That is why the page
        // count is needed first: the range has to reach the last page.
        const QString sizes = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                               QString::number(pageCount), copy});
        QList<int> landscape;
        for (auto m = QRegularExpression(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+)")).globalMatch(sizes); m.hasNext();) {
            const QRegularExpressionMatch s = m.next();
            // Wider than tall means landscape: 842 x 595 is taken, 595 x 842 is not.
            if (s.captured(2).toDouble() > s.captured(3).toDouble())
                landscape << s.captured(1).toInt();
        }
        // Has to stop the test when it fails, because landscape[0] is read just below.
        ASSERT_EQ(landscape.size(), 1) << "patient " << i << ": " << sizes.toStdString();
        const QString evo = QString::number(landscape[0]);
        // The same number as first and last page limits the text to the evolution page. Empty rows
        // are dropped, so the indexes below count printed rows: 0 is the report's name and 2 the
        // row with the patient.
        const QStringList heading = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), evo,
                                                                       QStringLiteral("-l"), evo, copy, QStringLiteral("-")})
                                        .split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(heading.size(), 3) << i;
        EXPECT_EQ(heading[0].trimmed(), QStringLiteral("Informe")) << i;
        EXPECT_TRUE(heading[2].contains(context->facade().NombrePaciente.toUpper())) << heading[2].toStdString();
        const QString picture = folder.filePath(QStringLiteral("evo"));
        // The tool numbers its files from 000 after the given prefix. The first is read as the
        // chart, and a missing 001 shows that the page has no second picture.
        run(QStringLiteral("pdfimages"), {QStringLiteral("-png"), QStringLiteral("-f"), evo, QStringLiteral("-l"), evo, copy, picture});
        const QImage chart(picture + QStringLiteral("-000.png"));
        ASSERT_FALSE(chart.isNull()) << i;
        EXPECT_GT(chart.width(), 2 * chart.height()) << "the chart across the landscape page";
        EXPECT_FALSE(QFile::exists(picture + QStringLiteral("-001.png"))) << "the chart is the page's only picture";
        // Columns that hold dark ink (axes, dates, the line and its points),
        // sampled across the chart's inner width.
        int inked = 0;
        const int samples = 40;
        // Looks at 39 columns, k from 1 to 39, and in each at the rows from one eighth to seven
        // eighths of the height. In a picture 1200 wide these are x = 30, 60 and so on to 1170, so
        // a frame along the border is not taken for a drawn chart. The break counts a column once;
        // 20 inked columns are enough.
        for (int k = 1; k < samples; ++k) {
            const int x = chart.width() * k / samples;
            for (int y = chart.height() / 8; y < chart.height() * 7 / 8; ++y)
                if (qGray(chart.pixel(x, y)) < 160) {
                    ++inked;
                    break;
                }
        }
        EXPECT_GE(inked, samples / 2) << "patient " << i << ": the chart draws nothing (" << inked << ")";
        // Otherwise the next patient's check could read this picture if its own extraction gave
        // none.
        QFile::remove(picture + QStringLiteral("-000.png"));
        const QString pages = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("screenshots/PatientReport-%1").arg(ids[i]));
        // The parent folder is what has to exist; the last part of the path is the prefix to which
        // pdftoppm adds page numbers.
        QDir().mkpath(QFileInfo(pages).path());
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), pdf, pages});
        // Removed last, so the check at the start of the next round proves that the next patient's
        // PDF was really written.
        QFile::remove(pdf);
    }
}

// The dialog's own start, with no saved report, excludes every entry: no
// output prepares an empty report (no blank PDF, printout, preview or
// e-mail); each says why instead.
TEST_F(PatientReportWindowTest, WithNothingChosenNoOutputRunsAndTheDialogSaysWhy)
{
    open();
    dlg->LlenarContenido();
    dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    // An empty report string stands for the dialog's start without a saved report; applying it
    // leaves no entry chosen.
    dlg->Estilo_Estilo.clear();
    dlg->GetSetEstiloString(true);
    dlg->AplicarCambios();
    EXPECT_EQ(dlg->TxtTitulo->text(), QStringLiteral("Título Informe"));
    int printers = 0;
    int emails = 0;
    // Both replacements just count. Reaching either of them would mean the output went ahead, so
    // the counts must still be 0 after the loop.
    dlg->elegirImpresora = [&printers](QPrinter&) { ++printers; return false; };
    dlg->mostrarEmail = [&emails](TDlgEmail&) { ++emails; };
    for (PaintedImageButton* output : {dlg->BtnVrPDF, dlg->BtnVrAImpresora, dlg->BtnVrATodaPantalla, dlg->BtnVrEmail}) {
        SCOPED_TRACE(output->objectName().toStdString());
        // Cleared for each button, so a size of 1 means that this very output gave one message,
        // and an empty propuesto that it stopped before asking for a file.
        mensajes.clear();
        propuesto.clear();
        dlg->BtnAClick(output);
        ASSERT_EQ(mensajes.size(), 1);
        EXPECT_TRUE(mensajes[0].contains(QStringLiteral("no tiene contenido"))) << mensajes[0].toStdString();
        EXPECT_TRUE(propuesto.isEmpty()) << "no file is asked for";
    }
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("informe.pdf"))));
    EXPECT_EQ(printers, 0);
    EXPECT_EQ(emails, 0);
    EXPECT_TRUE(vistas.empty());
    EXPECT_TRUE(dlg->UltimoPdf().isEmpty());
}

// "PDF" asks in the program's one PDF save dialog, which starts in the data
// root's reports folder with the patient's name and the report's kind where
// the title was left as the placeholder, which never reaches paper.
TEST_F(PatientReportWindowTest, PdfAsksInTheReportsFolderAndNoPlaceholderTitleIsPrinted)
{
    open();
    // A fixed clock makes the proposed name predictable: 18 December 2026 at 10:05 becomes
    // "18-12-2026 10-05".
    dlg->ahora = [] { return QDateTime(QDate(2026, 12, 18), QTime(10, 5)); };
    dlg->LlenarContenido();
    dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    dlg->Estilo_Estilo = QStringLiteral("|CbxPortada:1|TiControlDePeso:1|");
    dlg->GetSetEstiloString(true);
    dlg->AplicarCambios();
    ASSERT_EQ(dlg->TxtTitulo->text(), QStringLiteral("Título Informe"));
    QStringList asked;
    // Stands in for the save dialog and accepts the proposal unchanged, so the report is written
    // at the very path that is checked.
    fileoutputs::PdfFileDialogSeam() = [&asked](const QString&, const QString& proposed) {
        asked << proposed;
        return proposed;
    };
    // The replaced function lives outside the fixture and captures a local list. The guard empties
    // it however the test ends, also when an ASSERT returns early.
    const auto reset = qScopeGuard([] { fileoutputs::PdfFileDialogSeam() = {}; });
    // Drops the fixture's own answer, so that the dialog goes on to the shared save dialog this
    // test is about.
    dlg->pedirFicheroPdf = {};
    dlg->BtnAClick(dlg->BtnVrPDF);
    const QString expected = QDir(context->dataRoot())
                                 .filePath(QStringLiteral("Informes/") + context->facade().NombrePaciente
                                           + QStringLiteral(" - Informe - 18-12-2026 10-05.PDF"));
    // Comparing the whole list checks the path and also that the question was asked just once.
    ASSERT_EQ(asked, QStringList{expected});
    ASSERT_TRUE(QFile::exists(expected));
    const QString text = pdfText(expected);
    EXPECT_FALSE(text.contains(QStringLiteral("Título Informe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CONTROL DE PESO"))) << text.toStdString();
}

TEST_F(PatientReportWindowTest, CancelWithChangesKeepsTheUnnamedReportAndTheHeaderSettings)
{
    open();
    dlg->PrepararMostrar();
    dlg->resize(860, 700);
    dlg->show();
    QApplication::processEvents();
    SaveScreenshot(dlg, QStringLiteral("DlgPersonalizarInformes-tree"));
    const int riesgo = dlg->tree.findElement(QStringLiteral("TiRiesgo"));
    ASSERT_GE(riesgo, 0);
    const int before = dlg->tree.entries[size_t(riesgo)].state;
    // Clicking an entry changes its state and marks the report as changed. The new state is kept
    // in after, because the reopened dialog has to show that state and not the first one.
    dlg->ClickEntrada(riesgo);
    const int after = dlg->tree.entries[size_t(riesgo)].state;
    EXPECT_NE(before, after);
    EXPECT_TRUE(dlg->Estilo_HayCambios);
    dlg->TxtLinea[2]->setText(QStringLiteral("A"));
    dlg->TxtLinea[3]->setText(QString());
    dlg->TxtLinea[4]->setText(QStringLiteral("C"));
    dlg->TxtLinea[5]->setText(QString());
    dlg->TxtLinea[6]->setText(QString());
    dlg->BtnCancelarClick();
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("DlgPersonalizarInformes"), QStringLiteral("TxtTextoPortada"), QString()),
              QStringLiteral("A<cr><cr>C<cr><cr>"));
    // A report's file is its name plus the extension, so the report without a name is just ".QBI".
    EXPECT_TRUE(QFile::exists(QDir(context->dataRoot()).filePath(QStringLiteral("Recursos/.QBI"))));
    // The next show loads the unnamed report.
    dlg->PrepararMostrar();
    EXPECT_EQ(dlg->tree.entries[size_t(riesgo)].state, after);
    EXPECT_EQ(dlg->TxtLinea[4]->text(), QStringLiteral("C"));
    dlg->hide();
}

TEST_F(PatientReportWindowTest, DecliningTheChangeQuestionKeepsTheChanges)
{
    open();
    dlg->PrepararMostrar();
    dlg->ClickEntrada(1);
    int asked = 0;
    // An answer of 0 makes ComprobarCambios return false with the changes still marked, so the
    // caller must not go on. The answer 3 below returns true and clears the mark.
    dlg->preguntarCambios = [&] {
        ++asked;
        return 0;
    };
    EXPECT_FALSE(dlg->ComprobarCambios());
    EXPECT_TRUE(dlg->Estilo_HayCambios);
    dlg->preguntarCambios = [&] {
        ++asked;
        return 3;
    };
    EXPECT_TRUE(dlg->ComprobarCambios());
    EXPECT_FALSE(dlg->Estilo_HayCambios);
    EXPECT_TRUE(dlg->ComprobarCambios()) << "no question once the changes were declined";
    // Three calls but two questions: the last call finds no pending changes and returns true
    // without asking.
    EXPECT_EQ(asked, 2);
    // The function refers to a local counter, while the dialog lives on until the fixture is torn
    // down, so it must not be left in place.
    dlg->preguntarCambios = nullptr;
}

TEST_F(PatientReportWindowTest, EmailSendsThePdfFromAPrivateFolderAndRemovesIt)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.started());
    settings::TEmail& e = context->settings().Live().Email;
    // Sends the program's mail to the server inside this test, so the message can be read back as
    // a recipient would get it.
    UseTestSmtpServer(e, server.port(), QStringLiteral("Consulta <consulta@example.com>"));
    e.TxtFinalDeTexto = QStringLiteral("Un saludo");
    ShellWindows(*context)->SmtpPrueba.useTLS = 3;
    open();
    Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
    // Gives the dialog a report with content first; without one the e-mail output would stop with
    // a message, as the test with nothing chosen shows.
    dlg->ImprimirSeccion(QStringLiteral("|TiRiesgo:1|TxtTitulo:Riesgo|"));
    QString attached, recipient;
    QFile::Permissions folder;
    // Runs inside the button's handler, while the attachment still exists. The folder's
    // permissions have to be read here, since file and folder are gone when the click returns. It
    // then fills in a recipient and sends.
    dlg->mostrarEmail = [&](TDlgEmail& email) {
        // The attachments are listed between bars; the first one is the report.
        attached = email.FicherosAdosados.section(u'|', 0, 0);
        recipient = email.TxtDestinatario->text();
        folder = QFileInfo(QFileInfo(attached).path()).permissions();
        EXPECT_EQ(email.TxtCuerpo->toPlainText(), QStringLiteral("\n\nUn saludo"));
        email.TxtDestinatario->setText(QStringLiteral("lucia@example.com"));
        email.BtnOKClick();
    };
    dlg->BtnAClick(dlg->BtnVrEmail);
    ASSERT_FALSE(attached.isEmpty());
    EXPECT_TRUE(recipient.startsWith(context->facade().NombrePaciente + QStringLiteral(" <")));
    EXPECT_TRUE(attached.endsWith(QStringLiteral(".PDF")));
    // Group and others may not read the folder, and others may neither write to it nor enter it,
    // because the PDF holds a patient's data while it waits to be sent.
    EXPECT_FALSE(folder & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther));
    EXPECT_FALSE(QFile::exists(attached));
    EXPECT_FALSE(QDir(QFileInfo(attached).path()).exists());
    ASSERT_TRUE(server.waitForMessage(1));
    // The PDF is taken from the received message because the file that was sent has already been
    // removed. Checking this copy also covers the encoding on the way.
    const QByteArray pdf = FindMimePart(server.message(1), "application/pdf").body;
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString copy = folder_.filePath(QStringLiteral("recibido.pdf"));
    QFile out(copy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    out.close();
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), copy});
    EXPECT_TRUE(check.contains(QStringLiteral("No syntax or stream encoding errors"))) << check.toStdString();
    EXPECT_TRUE(pdfText(copy).contains(QStringLiteral("RIESGO")));
    dlg->mostrarEmail = nullptr;
}

TEST_F(PatientReportWindowTest, HeaderSettingsDefaultsLinkAndLogo)
{
    context->settings().Live().Instalacion.Centro = QStringLiteral("Centro Demo");
    context->settings().Live().Instalacion.Doctor = QStringLiteral("Dra. Demo");
    open();
    // With false the method loads the settings and with true it stores them. Nothing is stored
    // yet, so the first two lines come from the practice's settings set above and the others from
    // the dialog's defaults.
    dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    EXPECT_EQ(dlg->TxtLinea[0]->text(), QStringLiteral("Centro Demo"));
    EXPECT_EQ(dlg->TxtLinea[1]->text(), QStringLiteral("Dra. Demo"));
    EXPECT_EQ(dlg->TxtLinea[2]->text(), QStringLiteral("Linea1"));
    EXPECT_EQ(dlg->TxtLinea[4]->text(), QStringLiteral("Linea3"));
    EXPECT_TRUE(dlg->TxtLinea[5]->text().isEmpty());
    EXPECT_EQ(dlg->BtnCalidadGraficos->HelpContext, 2);
    EXPECT_FALSE(BtnChkIsOn(*dlg->BtnChkSaltoDePagina));
    EXPECT_FALSE(BtnImaEnabled(*dlg->BtnChkUsarLogo)) << "no logo file";
    EXPECT_TRUE(dlg->PrefijoIdUsuarioVinculado.isEmpty());

    // A logo file enables the option; an empty one (a removed logo) disables it again.
    QImage logo(80, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QDir().mkpath(QFileInfo(dlg->fnLogoInforme).absolutePath());
    ASSERT_TRUE(logo.save(dlg->fnLogoInforme, "JPG"));
    dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    EXPECT_TRUE(BtnImaEnabled(*dlg->BtnChkUsarLogo));
    SetBtnChk(*dlg->BtnChkUsarLogo, true);
    // The ticked option is stored before printing, so the section below is printed with the logo
    // chosen.
    dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(true);
    vistas.clear();
    dlg->ImprimirSeccion(QStringLiteral("|TiRiesgo:1|"));
    ASSERT_EQ(vistas.size(), 1u);
    bool logoDrawn = false;
    for (const auto& item : vistas[0].pages[0].items)
        logoDrawn = logoDrawn || item.source.endsWith(QStringLiteral("Logo"));
    EXPECT_TRUE(logoDrawn);
    QFile f(dlg->fnLogoInforme);
    // Opening with Truncate leaves a file of zero bytes: it exists but holds no picture.
    // ComprobarOpciones must then both disable the option and untick it, so that the next print
    // leaves the logo out.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.close();
    dlg->ComprobarOpciones();
    EXPECT_FALSE(BtnImaEnabled(*dlg->BtnChkUsarLogo));
    EXPECT_FALSE(BtnChkIsOn(*dlg->BtnChkUsarLogo));
    vistas.clear();
    dlg->ImprimirSeccion(QStringLiteral("|TiRiesgo:1|"));
    for (const auto& item : vistas[0].pages[0].items)
        EXPECT_FALSE(item.source.endsWith(QStringLiteral("Logo")));

    // Linking the user switches the files; unlinking returns to the practice's settings.
    TSES& ses = context->session();
    const qint64 userId = 11000077;
    ASSERT_TRUE(context->facade().PostReg(QString::number(userId), QStringLiteral("|Nombre:admin|")));
    {
        ses.IdUsuario = int(userId);
        ses.NombreUsuario = QStringLiteral("admin");
        dlg->VincularUsuario(true);
        // The linked user's ID and an underscore, "11000077_", go in front of the file names,
        // which keeps this user's logo and report settings apart from the practice's.
        EXPECT_EQ(dlg->PrefijoIdUsuarioVinculado, QString::number(userId) + u'_');
        EXPECT_TRUE(dlg->fnLogoInforme.endsWith(QString::number(userId) + QStringLiteral("_LogoInformes.JPG")));
        EXPECT_EQ(dlg->TxtLinea[2]->text(), QStringLiteral("Linea1")) << "a newly linked user starts from the defaults";
        dlg->TxtLinea[2]->setText(QStringLiteral("Del usuario"));
        dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(true);
        EXPECT_TRUE(QFile::exists(QDir(context->dataRoot()).filePath(QStringLiteral("Recursos/") + QString::number(userId)
                                                                     + QStringLiteral("_EstiloInforme.INI"))));
        dlg->VincularUsuario(false);
        EXPECT_TRUE(dlg->PrefijoIdUsuarioVinculado.isEmpty());
        // The text stored for the user does not appear here, which shows that saving while linked
        // left the practice's own lines alone.
        EXPECT_EQ(dlg->TxtLinea[2]->text(), QStringLiteral("Linea1"));
    }
}

TEST_F(PatientReportWindowTest, WhatsAppSendsTheWebAreaLinkAfterOneQuickPass)
{
    open();
    // Takes the place of the synchronisation dialog and notes how it was called, so the test needs
    // no exchange with a server.
    struct FakeSync : SyncDialogHook
    {
        QList<QPair<bool, bool>> calls;
        void open(bool startAndClose, bool full, QWidget*) override { calls << qMakePair(startAndClose, full); }
    } sync;
    SyncDialogHook* saved = context->moduleHooks().syncDialog;
    context->moduleHooks().syncDialog = &sync;
    context->settings().Live().Instalacion.PortalWeb = QStringLiteral("portal.example.com");
    context->settings().Live().OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = false;
    QStringList sent;
    // Each sending adds two entries, the patient's ID and then the text, so a size of 2 below
    // means one message.
    dlg->enviarWhatsApp = [&](const QString& id, const QString& text) { sent << id << text; };
    dlg->PrepararMostrar();
    EXPECT_TRUE(BtnImaEnabled(*dlg->BtnVrWhatsApp));
    dlg->BtnVrWhatsAppClick();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], QString::number(context->facade().IdPacienteActual()));
    EXPECT_TRUE(sent[1].startsWith(QStringLiteral("Nuevo Informe.\nEste es su informe de Composición Corporal: http://portal.example.com"))) << sent[1].toStdString();
    // One call, with start-and-close on and full off. The list comparison would also catch a
    // second pass.
    EXPECT_EQ(sync.calls, (QList<QPair<bool, bool>>{qMakePair(true, false)}));
    // A text without its line-break mark sends nothing.
    context->settings().Live().Mensajes.TxtTextoWhatsAppInformes = QStringLiteral("Informe %1");
    EXPECT_THROW(dlg->BtnVrWhatsAppClick(), AppError);
    EXPECT_EQ(sent.size(), 2);
    // The replacement is a local object, so the earlier dialog has to be put back before it goes
    // out of scope.
    context->moduleHooks().syncDialog = saved;
    dlg->enviarWhatsApp = nullptr;
}

TEST_F(PatientReportWindowTest, SavedReportsPrintByNameAndTheLastOneStraightToPdf)
{
    open();
    // No name is stored under Last/InformeImpreso yet, so there is nothing to print and the result
    // is false.
    EXPECT_FALSE(dlg->ImprimirUltimo(true, folder.filePath(QStringLiteral("x.pdf")))) << "no report remembered";
    StyleFiles(StyleFileOperationsOfTheRun(), QStringLiteral("QBI"))
        .Guardar(QStringLiteral("Riesgo"), QStringLiteral("|TiRiesgo:1|TxtTitulo:Riesgo anual|"));
    // Prints the saved report through the preview and writes its name to the settings file.
    // ImprimirUltimo below reads that name to know what to print, so the order of the two calls
    // matters.
    dlg->ImprimirGuardado(QStringLiteral("Riesgo"));
    ASSERT_EQ(vistas.size(), 1u);
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), QString()),
              QStringLiteral("Riesgo"));
    const QString pdf = folder.filePath(QStringLiteral("ultimo.pdf"));
    ASSERT_TRUE(dlg->ImprimirUltimo(true, pdf));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("RIESGO")));
    EXPECT_TRUE(text.contains(QStringLiteral("Riesgo anual")));
    EXPECT_FALSE(text.contains(QStringLiteral("GESTIÓN PACIENTE")));
    // A remembered report whose file was deleted (left empty) prints nothing.
    StyleFiles(StyleFileOperationsOfTheRun(), QStringLiteral("QBI")).Borrar(QStringLiteral("Riesgo"));
    // The PDF of the earlier call is still there, so the return value is what tells that nothing
    // was printed.
    EXPECT_FALSE(dlg->ImprimirUltimo(true, pdf));
}

} // namespace

TEST_F(PatientReportWindowTest, MedicinesPrintByTheirNamesFromTheInteractionBank)
{
    open();
    context->moduleTable<InteractionDrugsLink>().drugs = [] {
        return std::vector<InteractionDrug>{{2, QStringLiteral("Levotiroxina")}, {5, QStringLiteral("Metformina")}};
    };
    const patientreport::ValueEnv env = dlg->Entorno().values;
    ASSERT_TRUE(env.medicamento);
    // The numbers between the tildes are looked up one by one: 2 and 5 have names, while 7 is not
    // in this bank and appears as <7> instead of being dropped. Commas separate the entries and a
    // full stop ends the list.
    EXPECT_EQ(patientreport::ListaMedicamentos(QStringLiteral("2~5~7"), env.medicamento), "Levotiroxina, Metformina, <7>.");
    // Without a list of drugs the environment offers no lookup function at all, which callers can
    // test for.
    context->moduleTable<InteractionDrugsLink>().drugs = nullptr;
    EXPECT_FALSE(dlg->Entorno().values.medicamento);
}

TEST_F(PatientReportWindowTest, ReducedReportsWriteThePracticeUpTheLeftEdgeOfEachPdfPage)
{
    open();
    context->settings().Live().Instalacion.Centro = QStringLiteral("Clinica Azahar");
    dlg->LlenarContenido();
    dlg->CargarGuardarEstiloSegunPrefijoDeVinculo(false);
    dlg->Estilo_Estilo = QStringLiteral("|CbxMRCV:1|CbxMCCS:1|CbxMCCtarvex:1|TxtTitulo:Reducido|");
    dlg->GetSetEstiloString(true);
    dlg->AplicarCambios();
    dlg->BtnAClick(dlg->BtnVrPDF);
    const QString pdf = folder.filePath(QStringLiteral("informe.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run(QStringLiteral("pdfinfo"), {pdf}));
    ASSERT_TRUE(pages.hasMatch());
    const int pageCount = pages.captured(1).toInt();
    EXPECT_GE(pageCount, 1);

    // Each page holds "Azahar" as a tall, narrow word in the left margin
    // (14 mm = 39.7 pt), low on the page; the heading reads across.
    const QString boxes = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // The piece before the first page is dropped, so index 0 is page 1 and the number of pieces
    // must equal the page count.
    const QStringList perPage = boxes.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1);
    ASSERT_EQ(perPage.size(), pageCount);
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Azahar</word>"));
    for (int p = 0; p < pageCount; ++p) {
        int turned = 0;
        for (auto it = word.globalMatch(perPage[p]); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double w = m.captured(3).toDouble() - m.captured(1).toDouble();
            const double h = m.captured(4).toDouble() - m.captured(2).toDouble();
            // A turned word is more than twice as tall as it is wide. A box 8 wide and 30 tall,
            // ending at x = 28 and starting at y = 700, counts; the same word in the heading,
            // wider than tall, does not.
            if (h > 2 * w && m.captured(3).toDouble() < 39.7 && m.captured(2).toDouble() > 600)
                ++turned;
        }
        EXPECT_EQ(turned, 1) << p << perPage[p].left(1500).toStdString();
    }
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("INFORME REDUCIDO")) || text.contains(QStringLiteral("Informe Reducido")))
        << text.left(600).toStdString();
    // The state chart drawn for the compact report's "Picture57" leaves its side cards out.
    const QSize size(469, 286);
    // Size and scale are the same in both calls, so a difference between the pictures comes from
    // the object's name alone.
    EXPECT_NE(page->RenderZoom(QStringLiteral("PtEstado"), size, 1, QStringLiteral("Picture57")),
              page->RenderZoom(QStringLiteral("PtEstado"), size, 1, QString()));
    // The first page as a picture, for a look at the turned footer.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"),
                                     QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                     ScreenshotPath(QStringLiteral("patreport-reducido")).chopped(4)});
}

TEST_F(PatientReportWindowTest, DatImportWritesEachPatientsLastReportIntoTheProgramFolder)
{
    open();
    ASSERT_TRUE(window->Choices->PatientReportToPdf) << "the report module offers the import its PDF";
    StyleFiles(StyleFileOperationsOfTheRun(), QStringLiteral("QBI"))
        .Guardar(QStringLiteral("Importado"), QStringLiteral("|CbxMF:1|TxtTitulo:Primera visita|"));
    // The import prints the report remembered under this key, so the name has to be stored before
    // it runs.
    context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("InformeImpreso"), QStringLiteral("Importado"));
    // The record has fixed columns. Each replacement is as long as the stretch it replaces, for
    // example 11 characters at position 14 for the date, so the fields after it keep their places.
    QString line(170, u' ');
    line.replace(0, 4, QStringLiteral("K-01"));
    line.replace(14, 11, QStringLiteral("10-JUN-2015"));
    line.replace(50, 4, QStringLiteral("2 35"));
    line.replace(61, 5, QStringLiteral(" 72.4"));
    const QString dat = folder.filePath(QStringLiteral("medidas.DAT"));
    QFile f(dat);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A heading row comes before the data row, so one imported patient is expected from two rows.
    f.write((QStringLiteral("CABECERA\r\n") + line + QStringLiteral("\r\n")).toLatin1());
    f.close();
    window->Choices->PickDatFile = [&dat](const QString&) { return dat; };
    // "Cerrar" on the closing message: the folder is not opened.
    Hooks().messageDlgChoice = [this](const QString&, const QString& text, const QString&, int, bool) {
        mensajes << text;
        return 2;
    };
    window->Choices->ImportarDeDAT();
    EXPECT_EQ(window->Choices->LastDatImport.patients, 1);
    EXPECT_EQ(window->Choices->LastDatImport.pdfs, 1) << mensajes.join(u'\n').toStdString();
    // The PDF's name starts with the patient's code from the file, and the search is made in the
    // data root, where the import puts it.
    const QStringList made = QDir(context->dataRoot()).entryList({QStringLiteral("K-01*.PDF")}, QDir::Files);
    ASSERT_EQ(made.size(), 1) << QDir(context->dataRoot()).entryList().join(u',').toStdString();
    const QString text = pdfText(QDir(context->dataRoot()).filePath(made.first()));
    EXPECT_TRUE(text.contains(QStringLiteral("K-01"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Primera visita")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sexo: Femenino"))) << "the basic data line";
    EXPECT_TRUE(mensajes.join(u'\n').contains(QStringLiteral("Se han creado 1 nuevos ficheros PDF.")));
}
