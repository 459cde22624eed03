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
    QTest::qWait(50);
    ASSERT_TRUE(w.Datos.loaded);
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
    QTest::qWait(20);
    FrameGraficoWidget* g1 = w.Grafico(QStringLiteral("G1"));
    ASSERT_NE(g1, nullptr);
    ASSERT_FALSE(g1->frame.Zonas.empty());
    EXPECT_GT(g1->frame.Zonas.front().RegId, 12000000);
    EXPECT_TRUE(g1->frame.Zonas.front().Texto.contains(QStringLiteral("Años")));
    // Hovering an arrow makes it the zone under the mouse and its hint the tooltip.
    const QPoint arrow = g1->frame.Zonas.front().Rect.center();
    QTest::mouseMove(g1, arrow);
    EXPECT_GE(g1->frame.ZonaBajoElRaton, 0);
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

TEST_F(ClinicalStatisticsWindowTest, ReportHoldsTheSixteenStepsTexts)
{
    PracticeSize size{60, 2, 1, 40, 5};
    size.clinical = true;
    GeneratePractice(context->data(), size);
    TDlgEstadisticas w(*context);
    w.resize(1121, 579);
    w.show();
    QTest::qWait(50);
    w.SetEstiloId(23);
    auto rep = w.GenerarInforme();
    // The selected style comes back after the report.
    EXPECT_EQ(w.IdEstilo, 23);
    int pictures = 0;
    for (const auto& band : rep->pages().front()->bands())
        for (const auto& object : band->objects())
            pictures += object->kind() == report::ReportComponent::Kind::Picture ? 1 : 0;
    EXPECT_EQ(pictures, 16);
    const QString pdf = root.filePath(QStringLiteral("estadisticas.pdf"));
    report::writePdf(report::prepareReport(*rep), pdf);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    QString out = QString::fromUtf8(text.readAllStandardOutput());
    out.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const char* expected : {"Estadísticas de pacientes", "En la base de datos hay un total de 60 pacientes",
                                 "Estadísticas de Registros", "Estado por IMC actual" /* 370 */,
                                 "Estado por Masa Grasa actual", "cambios relativos de Peso",
                                 "cambios relativos de Masa Grasa", "cambios relativos de Masa Muscular Total",
                                 "Informe Estadístico"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(expected), Qt::CaseInsensitive)) << expected;
    w.close();
}

} // namespace
