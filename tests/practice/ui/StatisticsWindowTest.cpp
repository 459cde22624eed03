// The statistics window offscreen on a real data file: the selectors'
// coupling, the year arrows, the CSV file, the clipboard image, the report
// as a one-page landscape PDF, the four views as screenshots, and the window
// opened from the Utilidades menu of the main window.

#include "core/DateText.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "practice/ui/UnitDlgEstadisticasABS.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "support/PracticeGenerator.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/PaintedPixels.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>

#include <cmath>

namespace {

using namespace stats;

// Drives the statistics dialog through its public methods and reads back button states, the result
// table, the chart's zones and the files it writes. ProgramFixture supplies the context (session,
// data, settings) and the temporary folder root, and window() builds a dialog on that context with
// its callbacks answered by the test, so no user is needed. A choice of type, period, grouping or
// room may change the others, so the order of the Choose calls is part of what is tested.
// CalcularEstadistica has to run after the choices and before results are read, exported or drawn.
// The last test takes another path: it opens the dialog from the main window's menu.
class StatisticsWindowTest : public ProgramFixture
{
protected:
    // The session is replaced as a whole, so a test that already has a window calls ChooseTipo
    // again afterwards to have the selectors worked out for the new number of rooms.
    void useRooms(int rooms)
    {
        TSESInstalacion inst;
        inst.NumConsultas = rooms;
        context->session() = TSES(inst);
    }
    // Progress returning true lets a computation go on, and false stops it, as ViewsOnScreen
    // shows. AskChoice gives the fixed answer 3 in place of a question on screen. Tests may
    // replace these callbacks, and the caller owns the window.
    std::unique_ptr<TDlgEstadisticasABS> window()
    {
        auto w = std::make_unique<TDlgEstadisticasABS>(*context);
        w->Progress = [](int, int) { return true; };
        w->AskChoice = [](const QString&, const QString&, const QString&) { return 3; };
        return w;
    }
};

TEST_F(StatisticsWindowTest, SelectorsFollowEachOther)
{
    auto w = window();
    // A single consulting room: the room selector stays disabled.
    EXPECT_FALSE(w->Enabled(w->BtnConsulta));
    // The age statistic has one fixed form: it sets the whole period and the grouping by years
    // itself, then locks both selectors and the period arrow.
    w->ChooseTipo(EdadPacientes);
    EXPECT_EQ(w->PeriodoIndex(), PeriodoTodo);
    EXPECT_EQ(w->Agrupado(), PorAnios);
    EXPECT_FALSE(w->Enabled(w->BtnPeriodo));
    EXPECT_FALSE(w->Enabled(w->BtnAgrupado));
    EXPECT_FALSE(w->Enabled(w->BtnVrPeriodoMas));
    // Leaving the age statistic unlocks the selectors but keeps the values it had forced.
    w->ChooseTipo(Visitas);
    EXPECT_TRUE(w->Enabled(w->BtnPeriodo));
    EXPECT_TRUE(w->Enabled(w->BtnAgrupado));
    EXPECT_EQ(w->PeriodoIndex(), PeriodoTodo);
    EXPECT_EQ(w->Agrupado(), PorAnios);

    useRooms(3);
    w->ChooseTipo(Visitas);
    EXPECT_TRUE(w->Enabled(w->BtnConsulta));
    // A room other than 0 has to be chosen here, otherwise the return to 0 under "Mes" would not
    // be noticed.
    w->ChooseConsulta(2);
    EXPECT_EQ(w->Consulta(), 2);
    // The grouping is still PorAnios at this point. Picking a single year moves it to quarters,
    // and the arrows become usable because there is now a year to step from.
    w->ChoosePeriodo(PeriodoAnio);
    EXPECT_EQ(w->Agrupado(), PorTrimestres);
    EXPECT_TRUE(w->Enabled(w->BtnVrPeriodoMas));
    // "Mes" forces the grouping by room, which puts the room back to all and disables it.
    w->ChoosePeriodo(PeriodoMes);
    EXPECT_EQ(w->Agrupado(), PorConsulta);
    EXPECT_EQ(w->Consulta(), 0);
    EXPECT_FALSE(w->Enabled(w->BtnConsulta));
    // Grouping by years lowers the period to "Todo".
    w->ChooseAgrupado(PorAnios);
    EXPECT_EQ(w->PeriodoIndex(), PeriodoTodo);
    EXPECT_FALSE(w->Enabled(w->BtnVrPeriodoMenos));
    EXPECT_TRUE(w->Enabled(w->BtnConsulta));
    // The type also decides about the room selector: the weight change has none, even with three
    // rooms in the session.
    w->ChooseTipo(CambioPesoKg);
    EXPECT_FALSE(w->Enabled(w->BtnConsulta));
}

TEST_F(StatisticsWindowTest, YearArrowsStepByCalendarYear)
{
    auto w = window();
    // Both dates tell a calendar step from one of 365 days: going back 365 days from 30-12-2024
    // gives 31-12-2023, and from 29-02-2024 gives 01-03-2023. A 29 February falls back to the 28th
    // in a year without one.
    for (const auto& [from, next, previous] : {std::tuple{QDate(2024, 12, 30), QDate(2025, 12, 30), QDate(2023, 12, 30)},
                                               {QDate(2024, 2, 29), QDate(2025, 2, 28), QDate(2023, 2, 28)}}) {
        w->FechaFiltro = FromQDate(from);
        w->ChoosePeriodo(PeriodoAnio);
        w->StepPeriodo(+1);
        EXPECT_EQ(ToQDate(w->FechaFiltro), next);
        EXPECT_EQ(w->LbPeriodo->text(), QString::number(next.year()));
        // The date is set again because the forward step has moved it. From 28-02-2025 a step back
        // would give 28-02-2024 and not the expected 28-02-2023.
        w->FechaFiltro = FromQDate(from);
        w->StepPeriodo(-1);
        EXPECT_EQ(ToQDate(w->FechaFiltro), previous);
    }
}

TEST_F(StatisticsWindowTest, CsvClipboardAndReport)
{
    auto w = window();
    // An empty table: the header line only, each title followed by a TAB.
    w->ChooseTipo(CambioPesoKg);
    // No practice data has been generated yet. A computation without data still counts as finished
    // and returns true; false is kept for one that was stopped.
    ASSERT_TRUE(w->CalcularEstadistica());
    EXPECT_EQ(w->CsvText(), u"Reduce\tMantiene (±0,8)\tAumenta\t\r\n");

    GeneratePractice(context->data(), {40, 3, 1, 200, 9});
    w->ChooseTipo(Ingresos);
    w->ChoosePeriodo(PeriodoAnio);
    // Any day of the wanted year will do: 1 March 2024 yields the four columns 1T2024 to 4T2024
    // checked below.
    w->FechaFiltro = EncodeDate(2024, 3, 1);
    w->ChooseAgrupado(PorTrimestres);
    ASSERT_TRUE(w->CalcularEstadistica());
    EXPECT_TRUE(w->StrTitulo.contains(u"2024"));
    QString proposed;
    const QString file = root.filePath(QStringLiteral("out.CSV"));
    w->AskCsvFile = [&](const QString&, const QString&, const QString& name) {
        proposed = name;
        return file;
    };
    // The title is the base of the proposed file name. Slash and colon are dropped and not
    // replaced, so 05/2024 becomes 052024 and 10:30 becomes 1030.
    w->StrTitulo = QStringLiteral("Ingresos 05/2024 a las 10:30");
    w->ExportarCSV();
    EXPECT_EQ(proposed, u"Ingresos 052024 a las 1030.CSV");
    // What is remembered is the path the user answered with, not the name that was proposed.
    EXPECT_EQ(context->appIni().ReadString(QStringLiteral("DlgEstadisticasABS"), QStringLiteral("LastCSVFile"), {}), file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3); // header, one record, the empty rest after the last CR LF
    EXPECT_EQ(lines[0], u"1T2024\t2T2024\t3T2024\t4T2024\t");
    const QStringList cells = lines[1].split(u'\t');
    // A TAB follows every value, the last included, so four values split into five cells and the
    // fifth is empty.
    ASSERT_EQ(cells.size(), 5);
    EXPECT_TRUE(cells[4].isEmpty());
    double sum = 0;
    for (int i = 0; i < 4; ++i)
        sum += QString(cells[i]).replace(u',', u'.').toDouble();
    double expected = 0;
    for (double v : w->LastResult.values)
        expected += v;
    // The file holds two decimals. Each of the four cells can be off by 0.005, which adds up to
    // the tolerance of 0.02.
    EXPECT_NEAR(sum, expected, 0.02);
    // Without this check, a file of zeros compared with a result of zeros would pass.
    EXPECT_GT(expected, 0);

    // The clipboard copy: 2000 x 1500.
    w->CopiarImagen();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(2000, 1500));

    // The report: one landscape page.
    auto rep = w->BuildReport();
    const QString pdf = root.filePath(QStringLiteral("chart.pdf"));
    report::writePdf(report::prepareReport(*rep), pdf);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The line break at the end of the pattern keeps a count such as 10 or 12 from passing as 1.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")).match(out).hasMatch()) << out.toStdString();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(out);
    ASSERT_TRUE(size.hasMatch()) << out.toStdString();
    // pdfinfo prints width before height, so landscape means that the first number is the larger.
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());
}

// The exported file as a spreadsheet program takes it: LibreOffice reads the
// tab-separated text with the Spanish decimal comma into a sheet (saved as
// XLSX), and openpyxl reads that sheet's cells.
TEST_F(StatisticsWindowTest, TheCsvFileReadsAsATitleRowAndNumbers)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    GeneratePractice(context->data(), {40, 3, 1, 200, 9});
    auto w = window();
    w->ChooseTipo(Ingresos);
    w->ChoosePeriodo(PeriodoAnio);
    w->FechaFiltro = EncodeDate(2024, 3, 1);
    w->ChooseAgrupado(PorTrimestres);
    ASSERT_TRUE(w->CalcularEstadistica());
    const QString file = root.filePath(QStringLiteral("Ingresos.CSV"));
    w->AskCsvFile = [&](const QString&, const QString&, const QString&) { return file; };
    w->ExportarCSV();

    const QString work = root.filePath(QStringLiteral("lo"));
    QProcess convert;
    // A profile inside the temporary folder keeps this run apart from the user's own LibreOffice
    // settings and from an instance that is already open. The output takes the base name of the
    // input, hence Ingresos.xlsx.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + work + QStringLiteral("/profile"),
                            QStringLiteral("--headless"), QStringLiteral("--infilter=CSV:9,34,76,1,,3082"),
                            QStringLiteral("--convert-to"), QStringLiteral("xlsx"), QStringLiteral("--outdir"), work, file});
    ASSERT_TRUE(convert.waitForFinished(180000));
    const QString xlsx = work + QStringLiteral("/Ingresos.xlsx");
    ASSERT_TRUE(QFile::exists(xlsx)) << convert.readAllStandardError().toStdString();
    QProcess read;
    // The script prints one line per row, with the Python type before each value, so that a number
    // read as text shows up as "str:". Empty cells are skipped, so the TAB at the end of a row
    // adds nothing.
    read.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys, openpyxl\n"
                               "for r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows():\n"
                               "    print('|'.join(type(c.value).__name__ + ':' + str(c.value) for c in r if c.value is not None))\n"),
                xlsx});
    ASSERT_TRUE(read.waitForFinished(60000));
    if (read.exitCode() != 0)
        GTEST_SKIP() << "openpyxl is not installed";
    const QStringList lines = QString::fromUtf8(read.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join(u'#').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("str:1T2024|str:2T2024|str:3T2024|str:4T2024"));
    const QStringList cells = lines[1].split(u'|');
    ASSERT_EQ(cells.size(), 4) << lines[1].toStdString();
    for (int i = 0; i < 4; ++i) {
        // A spreadsheet does not tell 120,00 from 120, so a whole amount may come back as int.
        EXPECT_TRUE(cells[i].startsWith(QStringLiteral("float:")) || cells[i].startsWith(QStringLiteral("int:")))
            << cells[i].toStdString();
        // The comparison is with the result rounded to two decimals, because that is all the file
        // carries.
        EXPECT_NEAR(cells[i].section(u':', 1).toDouble(), std::round(w->LastResult.values[size_t(i)] * 100) / 100, 1e-6)
            << i;
    }
    w->close();
}

TEST_F(StatisticsWindowTest, ViewsOnScreen)
{
    PracticeSize size{200, 3, 1, 400, 4};
    size.clinical = true;
    GeneratePractice(context->data(), size);
    auto w = window();
    w->resize(1121, 579);
    // The window must be shown before the checks below: isVisible is false for a child of a hidden
    // window.
    w->show();
    w->ChooseTipo(Visitas);
    w->ChooseAgrupado(PorTrimestres);
    ASSERT_TRUE(w->CalcularEstadistica());
    w->ChooseView(w->BtnVrTabla);
    EXPECT_TRUE(w->Dbg->isVisible());
    // A result is a single record with one column per group, not one row per group.
    EXPECT_EQ(w->Dbg->model()->rowCount(), 1);
    SaveScreenshot(w.get(), QStringLiteral("DlgEstadisticasABS-grid"));
    w->ChooseView(w->BtnVrBarras);
    EXPECT_TRUE(w->FrGrafico->isVisible());
    EXPECT_GT(w->FrGrafico->Focos.Count(), 5);
    SaveScreenshot(w.get(), QStringLiteral("DlgEstadisticasABS-bars"));
    // "Todo" disables the period arrows: greyed, their arrows still show.
    for (PaintedImageButton* arrow : {w->BtnVrPeriodoMenos, w->BtnVrPeriodoMas}) {
        EXPECT_EQ(arrow->BtnState, BtnTag::Disabled) << arrow->objectName().toStdString();
        EXPECT_TRUE(paintedpixels::IconShows(arrow)) << arrow->objectName().toStdString() << " is a blank box";
    }
    w->ChooseView(w->BtnVrLineas);
    SaveScreenshot(w.get(), QStringLiteral("DlgEstadisticasABS-lines"));
    w->ChooseTipo(EstadoImc);
    ASSERT_TRUE(w->CalcularEstadistica());
    w->ChooseView(w->BtnVrPastel);
    // A zone with a polygon in PolHint is counted as a slice; one such zone is enough to show that
    // the pie was drawn.
    bool slices = false;
    for (const tZona& z : w->FrGrafico->Focos.Zonas)
        slices = slices || z.PolHint.has_value();
    EXPECT_TRUE(slices);
    SaveScreenshot(w.get(), QStringLiteral("DlgEstadisticasABS-pie"));
    // Escape during a computation leaves an empty chart.
    w->Progress = [](int, int) { return false; };
    EXPECT_FALSE(w->CalcularEstadistica());
    EXPECT_EQ(w->FrGrafico->Focos.Count(), 0);
    // A newer computation started meanwhile makes this one give up without showing anything.
    w->Progress = [&w](int, int) {
        ++w->NumProceso;
        return true;
    };
    EXPECT_FALSE(w->CalcularEstadistica());
    w->close();
}

class StatisticsMenuTest : public DemoRootWindowTest
{
};

TEST_F(StatisticsMenuTest, UtilidadesOpensTheStatisticsWindow)
{
    // The count is taken inside the callback, while the dialog is open, and checked after
    // OpenModuleWindow has returned.
    int columns = 0;
    const OpenedWindow opened = OpenModuleWindow(QStringLiteral("BtnMenuUtilidades"), {QStringLiteral("Estadísticas")},
                                                 [&](QWidget* w) {
                                                     auto* dlg = qobject_cast<TDlgEstadisticasABS*>(w);
                                                     // A failed ASSERT inside the lambda leaves only the
                                                     // lambda. columns then stays 0 and the last check of
                                                     // the test fails as well.
                                                     ASSERT_NE(dlg, nullptr);
                                                     // The table is not necessarily ready when the window
                                                     // appears, so the field count is read only once the
                                                     // data set is active.
                                                     WaitFor([dlg] { return dlg->Cds.active(); });
                                                     columns = dlg->Cds.fieldCount();
                                                     SaveScreenshot(dlg, QStringLiteral("DlgEstadisticasABS-demo"));
                                                 });
    EXPECT_TRUE(opened.notice.isEmpty()) << opened.notice.toStdString();
    EXPECT_EQ(opened.name, QStringLiteral("DlgEstadisticasABS"));
    EXPECT_TRUE(opened.modal);
    EXPECT_GE(columns, 1);
}

} // namespace
