// The clinical statistics window offscreen on a generated practice: each
// family's charts laid out and painted (screenshots), hover hints on the
// arrows, the period arrows, the refresh of the extracts' date.

#include "core/DateText.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "practice/ui/UnitDlgEstadisticas.h"
#include "support/PracticeGenerator.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QFileInfo>
#include <QWheelEvent>
#include "core/ui/ProgressPanel.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"

namespace {

class ClinicalStatisticsWindowTest : public ProgramFixture
{
};

TEST_F(ClinicalStatisticsWindowTest, EachFamilyDrawsItsCharts)
{
    PracticeSize size{150, 2, 1, 100, 3};
    size.clinical = true;
    GeneratePractice(context->data(), size);
    TDlgEstadisticas w(*context);
    w.resize(1121, 579);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.Datos.loaded && w.IdEstilo == 11; }, 30000));
    EXPECT_EQ(w.Datos.pac.size(), 150u);
    EXPECT_TRUE(QFile::exists(clinical::CachePath(root.path())));
    EXPECT_TRUE(w.LblFechaDatos->text().contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // Counts by month: two frames, the monthly lines above the yearly totals.
    EXPECT_EQ(w.IdEstilo, 11);
    w.SetEstiloId(12);
    ASSERT_NE(w.Grafico(QStringLiteral("G1")), nullptr);
    ASSERT_NE(w.Grafico(QStringLiteral("G2")), nullptr);
    EXPECT_LT(w.Grafico(QStringLiteral("G1"))->geometry().bottom(), w.Grafico(QStringLiteral("G2"))->geometry().top());
    EXPECT_GT(w.Grafico(QStringLiteral("G1"))->frame.Zonas.size(), 3u);
    SaveScreenshot(&w, QStringLiteral("DlgEstadisticas-visitas"));

    // Differences: one frame with an arrow per patient, each zone naming its patient.
    w.CbxOcultarMonoCitas->setChecked(false);
    w.SetEstiloId(21);
    // The previous style's charts go (they are deleted later) and the new ones are laid out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    FrameGraficoWidget* g1 = w.Grafico(QStringLiteral("G1"));
    ASSERT_NE(g1, nullptr);
    ASSERT_FALSE(g1->frame.Zonas.empty());
    EXPECT_GT(g1->frame.Zonas.front().RegId, 12000000);
    EXPECT_TRUE(g1->frame.Zonas.front().Texto.contains(QStringLiteral("Años")));
    // Hovering an arrow makes it the zone under the mouse and its hint the tooltip.
    const QPoint arrow = g1->frame.Zonas.front().Rect.center();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseMove(g1, arrow);
    // On a real display the move arrives through the window system.
    EXPECT_TRUE(WaitFor([&] { return g1->frame.ZonaBajoElRaton >= 0; }));
    EXPECT_FALSE(g1->toolTip().isEmpty());
    SaveScreenshot(&w, QStringLiteral("DlgEstadisticas-peso"));
    w.SetEstiloId(23);
    SaveScreenshot(&w, QStringLiteral("DlgEstadisticas-imc"));

    // Groups: two pies (men and women) with their legends.
    w.SetEstiloId(31);
    ASSERT_NE(w.Grafico(QStringLiteral("G2")), nullptr);
    EXPECT_EQ(w.Cds.rows.size(), 2u);
    EXPECT_FALSE(w.Grafico(QStringLiteral("G1"))->frame.Zonas.empty());
    SaveScreenshot(&w, QStringLiteral("DlgEstadisticas-grupos"));

    // The period: "Año" and one step back moves the reference a calendar year.
    w.CbxPeriodo->setCurrentIndex(clinical::Anio);
    w.CbxPeriodoChange();
    EXPECT_TRUE(w.BtnPeriodoMenos->isEnabled());
    const TDateTime before = w.FechaFiltro;
    w.BtnPeriodoMenos->click();
    EXPECT_EQ(ToQDate(w.FechaFiltro).year(), ToQDate(before).year() - 1);
    EXPECT_TRUE(w.LblPeriodo->text().startsWith(QStringLiteral("Año (01/01/")));
    // Counts by month disable the period.
    w.SetEstiloId(11);
    EXPECT_FALSE(w.CbxPeriodo->isEnabled());
    w.close();
}

TEST_F(ClinicalStatisticsWindowTest, ReportIsOneBandOfSixteenRichTextRows)
{
    PracticeSize size{60, 2, 1, 40, 5};
    size.clinical = true;
    GeneratePractice(context->data(), size);
    TDlgEstadisticas w(*context);
    w.resize(1121, 579);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.Datos.loaded && w.IdEstilo == 11; }, 30000));
    w.SetEstiloId(23);
    auto rep = w.GenerarInforme();
    // The selected style comes back after the report.
    EXPECT_EQ(w.IdEstilo, 23);
    // One data band of sixteen rows with the rich-text cell, its child the chart.
    const report::Band* data = rep->findBand(QStringLiteral("MasterData1"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->bandKind, report::BandKind::MasterData);
    EXPECT_EQ(data->rowCount, 16);
    ASSERT_NE(data->child, nullptr);
    EXPECT_NE(data->child->findObject(QStringLiteral("Picture1")), nullptr);
    const report::PreparedReport prepared = report::prepareReport(*rep);
    int pictures = 0;
    bool heading14Bold = false;
    for (const report::PreparedPage& page : prepared.pages)
        for (const report::DisplayItem& item : page.items) {
            pictures += item.kind == report::DisplayItem::Kind::Image && item.source == QStringLiteral("Picture1") ? 1 : 0;
            if (item.kind == report::DisplayItem::Kind::Text && item.text.contains(QStringLiteral("Estadísticas de pacientes")))
                heading14Bold = item.font.bold() && qRound(item.font.pointSizeF()) == 14;
        }
    EXPECT_EQ(pictures, 16);
    EXPECT_TRUE(heading14Bold);
    const QString pdf = root.filePath(QStringLiteral("estadisticas.pdf"));
    report::writePdf(prepared, pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    QString out = QString::fromUtf8(text.readAllStandardOutput());
    out.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // The default wording of the lean mass is the file page's "Masa Magra".
    for (const char* expected : {"Estadísticas de pacientes", "En la base de datos hay un total de 60 pacientes",
                                 "Estadísticas de Registros", "Estado por IMC actual" /* 370 */,
                                 "Estado por Masa Grasa actual", "cambios relativos de Peso",
                                 "cambios relativos de Masa Grasa", "cambios relativos de Masa Magra",
                                 "Informe Estadístico"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected), Qt::CaseInsensitive)) << expected;
    // Preparing twice (the preview's two passes and an export) starts at row 1 each time.
    const report::PreparedReport again = report::prepareReport(*rep);
    EXPECT_EQ(again.pageCount(), prepared.pageCount());
    w.close();
}

// The muscle-mass nodes and the report's text follow the file page's
// wording of the measure, which the practice's setting chooses.
TEST_F(ClinicalStatisticsWindowTest, MuscleMassTakesTheFilePageName)
{
    struct Case { bool usarMasaMuscularTotal; const char* node24; const char* node36; };
    for (const Case& c : {Case{false, "Masa Magra", "Cambio en Masa Magra"},
                          Case{true, "Masa Muscular Total", "Cambio en Masa Muscular T."}}) {
        context->settings().Live().Ajustes.BtnChkUsarMasaMuscularTotal = c.usarMasaMuscularTotal;
        TDlgEstadisticas w(*context);
        w.show();
        WaitFor([&] { return w.IdEstilo == 11; }, 30000);
        QStringList texts;
        for (QTreeWidgetItemIterator it(w.TvwEstilos); *it; ++it) {
            const int estilo = (*it)->data(0, Qt::UserRole).toInt();
            if (estilo == 24) {
                EXPECT_EQ((*it)->text(0), QString::fromUtf8(c.node24));
            }
            if (estilo == 36) {
                EXPECT_EQ((*it)->text(0), QString::fromUtf8(c.node36));
            }
        }
        EXPECT_EQ(w.NombreMasaMuscular, QString::fromUtf8(c.node24));
        w.close();
    }
}

// The wheel over a chart goes to the chart, even when another control of
// the window receives it; elsewhere the controls keep it.
TEST_F(ClinicalStatisticsWindowTest, WheelOverAChartGoesToTheChart)
{
    PracticeSize size{40, 2, 1, 20, 2};
    size.clinical = true;
    GeneratePractice(context->data(), size);
    TDlgEstadisticas w(*context);
    w.resize(1121, 579);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.Datos.loaded && w.IdEstilo == 11; }, 30000));
    w.SetEstiloId(21);
    FrameGraficoWidget* g1 = w.Grafico(QStringLiteral("G1"));
    ASSERT_NE(g1, nullptr);
    const auto wheelAt = [&](QWidget* receiver, const QPoint& global) {
        QWheelEvent e(receiver->mapFromGlobal(QPointF(global)), QPointF(global), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(receiver, &e);
        return e.isAccepted();
    };
    const int zonas = int(g1->frame.Zonas.size());
    // Over the chart: taken by it, and its view stays as it was.
    const QPoint overChart = g1->mapToGlobal(g1->rect().center());
    QWheelEvent chart(QPointF(), QPointF(overChart), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    EXPECT_TRUE(w.FormMouseWheel(&chart));
    EXPECT_TRUE(wheelAt(g1, overChart));
    EXPECT_EQ(int(g1->frame.Zonas.size()), zonas);
    // Over the tree: not the chart's.
    const QPoint overTree = w.TvwEstilos->mapToGlobal(w.TvwEstilos->rect().center());
    QWheelEvent tree(QPointF(), QPointF(overTree), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    EXPECT_FALSE(w.FormMouseWheel(&tree));
    w.close();
}

// Escape during a rebuild of the extracts stops it: the extracts and the
// cache file stay as they were, and the window stays open.
TEST_F(ClinicalStatisticsWindowTest, EscapeStopsTheRebuildOfTheExtracts)
{
    PracticeSize size{60, 2, 1, 40, 5};
    size.clinical = true;
    GeneratePractice(context->data(), size);
    TDlgEstadisticas w(*context);
    w.show();
    ASSERT_TRUE(WaitFor([&] { return w.Datos.loaded && w.IdEstilo == 11; }, 30000));
    ASSERT_TRUE(w.Datos.loaded);
    const QDateTime before = w.Datos.fechaDatos;
    const QDateTime written = QFileInfo(clinical::CachePath(root.path())).lastModified();
    const QString label = w.LblFechaDatos->text();
    QTest::qWait(20);
    // Escape pressed on the window while it rebuilds: the rebuild stops, the window stays.
    w.activateWindow();
    QCoreApplication::postEvent(w.TvwEstilos, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    QCoreApplication::postEvent(w.TvwEstilos, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
    w.CargarDatos(true);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Datos.fechaDatos, before);
    EXPECT_EQ(w.Datos.pac.size(), 60u);
    EXPECT_EQ(QFileInfo(clinical::CachePath(root.path())).lastModified(), written);
    EXPECT_EQ(w.LblFechaDatos->text(), label);
    EXPECT_FALSE(WaitPanel.Form && WaitPanel.Form->isVisible());
    // Without Escape the rebuild goes through.
    QTest::qWait(20);
    w.CargarDatos(true);
    EXPECT_GT(w.Datos.fechaDatos, before);
    w.close();
}

// The window opens where it was closed (Left, Top, Width, Height of its
// section), and closing stores where it is.
TEST_F(ClinicalStatisticsWindowTest, PlacementKeptBetweenShows)
{
    ini::IniFile& ini = context->appIni();
    const QString s = QStringLiteral("DlgEstadisticas");
    // A size that fits the offscreen screen's height, so that keeping the
    // window on screen leaves the stored top as it is.
    ini.WriteInteger(s, QStringLiteral("Left"), 0);
    ini.WriteInteger(s, QStringLiteral("Top"), 20);
    ini.WriteInteger(s, QStringLiteral("Width"), 958);
    ini.WriteInteger(s, QStringLiteral("Height"), 550);
    TDlgEstadisticas w(*context);
    w.move(0, 28); // where the caller put it
    w.show();
    WaitFor([&] { return w.IdEstilo == 11; }, 30000);
    EXPECT_EQ(w.y(), 20);
    EXPECT_EQ(w.height(), 550);
    w.move(w.x(), 24);
    w.close();
    EXPECT_EQ(ini.ReadInteger(s, QStringLiteral("Top"), -1), 24);
}

} // namespace
