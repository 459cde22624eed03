// A patient report run without windows over the file page's element list:
// the control-value pictures made and freed between runs, the reduced
// reports as pages of their own with their turned footers, the percentile
// slots, the data-table copy (hidden rows left out, emptied for a patient
// without a table, group titles once per group and again on the next pass),
// the cash entries hidden from users without billing, and the pictures drawn
// at the quality's size on the final pass only.

#include "charts/BodyFigure.h"
#include "filepage/PageModel.h"
#include "platform/dataset/DataSet.h"
#include "reports/PatientReportLayout.h"
#include "reports/PatientReportRun.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace patientreport;

namespace {

class PatientReportRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (PageElement& e : page.elements())
            e.available = false;
        layout = BuildPatientReportLayout();
        env.elemento = [this](const QString& name, const QSize& size, int escala, const QString& grafico) {
            drawn << QStringLiteral("%1:%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(escala);
            graficos << name + QStringLiteral(" in ") + grafico;
            QImage img(size, QImage::Format_RGB32);
            img.fill(Qt::white);
            return img;
        };
    }
    void avail(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            if (PageElement* e = page.find(QString::fromUtf8(n)))
                e->available = true;
    }
    void addValor(int n)
    {
        PageElement e;
        e.name = QStringLiteral("PtValor") + QString::number(n);
        e.available = true;
        page.elements().push_back(e);
    }
    PatientReportRun& prepare(const QString& estilo)
    {
        tree.Llenar(ElementIndex(page.elements()), {}, QString(), {});
        QString s = estilo;
        StyleControls c;
        tree.ReadStyle(s, c);
        SelectionInput in;
        in.tree = &tree;
        in.page = ElementIndex(page.elements());
        env.tree = &tree;
        env.page = ElementIndex(page.elements());
        env.selection = AplicarCambios(in);
        env.tabla = &tabla;
        run = std::make_unique<PatientReportRun>(*layout, env);
        run->Aplicar();
        return *run;
    }
    QString text(const report::PreparedReport& r)
    {
        QStringList out;
        for (const auto& p : r.pages)
            out << p.texts();
        return out.join(u'\n');
    }

    PageModel page;
    ContentTree tree;
    RunEnv env;
    DataTable tabla;
    QStringList drawn;
    QStringList graficos;
    std::unique_ptr<PatientReportLayout> layout;
    std::unique_ptr<PatientReportRun> run;
};

TEST_F(PatientReportRunTest, ControlValuePicturesAreStackedAndFreedOnALaterRun)
{
    for (int n = 1; n <= 3; ++n)
        addValor(n);
    prepare(QStringLiteral("|CbxValores:1|")).RptBeginDoc();
    report::Band* band = layout->rpt.findBand(QStringLiteral("MasterData36"));
    ASSERT_NE(band, nullptr);
    auto* p1 = band->findObject(QStringLiteral("PicValor1"));
    auto* p2 = band->findObject(QStringLiteral("PicValor2"));
    auto* p3 = band->findObject(QStringLiteral("PicValor3"));
    ASSERT_TRUE(p1 && p2 && p3);
    EXPECT_EQ(p1->tag, QStringLiteral("PtValor1"));
    EXPECT_EQ(p2->tag, QStringLiteral("PtValor2"));
    EXPECT_EQ(p3->tag, QStringLiteral("PtValor3"));
    EXPECT_GT(p2->rect.top(), p1->rect.bottom());
    EXPECT_GT(p3->rect.top(), p2->rect.bottom());
    EXPECT_GE(band->height, p3->rect.bottom());
    const qreal secondBottom = p2->rect.bottom();
    // One element on a later run: the two added pictures are freed.
    page.elements().pop_back();
    page.elements().pop_back();
    prepare(QStringLiteral("|CbxValores:1|")).RptBeginDoc();
    EXPECT_TRUE(p1->visible);
    EXPECT_EQ(band->findObject(QStringLiteral("PicValor2")), nullptr);
    EXPECT_EQ(band->findObject(QStringLiteral("PicValor3")), nullptr);
    EXPECT_EQ(band->objects().size(), 1u);
    EXPECT_LT(band->height, secondBottom);
    // Two again: made anew, and the report prints both pictures.
    addValor(2);
    const report::PreparedReport r = prepare(QStringLiteral("|CbxValores:1|")).Preparar();
    ASSERT_NE(band->findObject(QStringLiteral("PicValor2")), nullptr);
    EXPECT_EQ(band->findObject(QStringLiteral("PicValor2"))->tag, QStringLiteral("PtValor2"));
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("PtValor1:469x92@1"), QStringLiteral("PtValor2:469x92@1")}));
    EXPECT_EQ(graficos, (QStringList{QStringLiteral("PtValor1 in PicValor1"), QStringLiteral("PtValor2 in PicValor2")}))
        << "the painter knows the picture it draws for";
    EXPECT_GE(r.pageCount(), 1);
}

TEST_F(PatientReportRunTest, PercentileSlotsTakeTheAvailableChartsInOrder)
{
    avail({"TiPercentiles", "PtCcPa", "PtCcPg"});
    prepare(QStringLiteral("|TiPercentiles:1|")).RptBeginDoc();
    EXPECT_EQ(layout->rpt.findObject(QStringLiteral("PP1"))->tag, QStringLiteral("PtCcPa"));
    EXPECT_EQ(layout->rpt.findObject(QStringLiteral("PP2"))->tag, QStringLiteral("PtCcPg"));
    for (int i = 3; i <= 11; ++i)
        EXPECT_FALSE(layout->rpt.findObject(QStringLiteral("PP") + QString::number(i))->visible) << i;
    for (int k = 2; k <= 6; ++k)
        EXPECT_FALSE(layout->rpt.findBand(QStringLiteral("MDPP") + QString::number(k))->visible) << k;
}

TEST_F(PatientReportRunTest, DataTableCopyLeavesHiddenRowsOutAndPrintsEachGroupOnce)
{
    avail({"TiTablaDeDatos"});
    tabla.open = true;
    tabla.columnas = {QStringLiteral("10032025"), QStringLiteral("DIF1"), QStringLiteral("01032025")};
    tabla.filas = {{QStringLiteral("Composición"), QStringLiteral("Peso|Peso|kg"), {QStringLiteral("70"), QStringLiteral("+0,4"), QStringLiteral("69,6")}},
                   {QStringLiteral("Composición"), QStringLiteral("Grasa|MG|kg"), {QStringLiteral("20"), QStringLiteral("-1,2"), QStringLiteral("21,2")}},
                   {QStringLiteral("Composición"), QStringLiteral("Oculta|Oculta|kg"), {QStringLiteral("1"), QString(), QStringLiteral("1")}},
                   {QStringLiteral("Riesgo"), QStringLiteral("Cintura|Cintura|cm"), {QStringLiteral("80"), QString(), QStringLiteral("80")}}};
    env.filaOculta = [](const QString& row) { return row == QLatin1String("Oculta"); };
    const QString out = text(prepare(QStringLiteral("|TiTablaDeDatos:1|")).Preparar());
    EXPECT_EQ(layout->CdsTablaDeDatosLOCAL.recordCount(), 3);
    EXPECT_FALSE(out.contains(QStringLiteral("Oculta")));
    EXPECT_TRUE(out.contains(QStringLiteral("Peso")));
    EXPECT_TRUE(out.contains(QStringLiteral("10/03/2025")));
    EXPECT_TRUE(out.contains(QStringLiteral("+9")));
    EXPECT_EQ(out.count(QStringLiteral("Composición")), 1) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("Riesgo")), 1);
    // A table of a single group prints its title on every run (the last
    // group is cleared at each pass, not compared with the previous run's).
    tabla.filas.pop_back();
    prepare(QStringLiteral("|TiTablaDeDatos:1|"));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(text(run->Preparar()).count(QStringLiteral("Composición")), 1) << i;

    // Another patient without a table: the copy is empty, not the previous patient's.
    tabla = DataTable();
    const QString other = text(prepare(QStringLiteral("|TiTablaDeDatos:1|")).Preparar());
    EXPECT_EQ(layout->CdsTablaDeDatosLOCAL.recordCount(), 0);
    EXPECT_FALSE(other.contains(QStringLiteral("Peso")));
}

TEST_F(PatientReportRunTest, UsersWithoutBillingNeverSeeTheCashEntries)
{
    avail({"TiFichaPaciente", "PtCaja"});
    prepare(QStringLiteral("|TiFichaPaciente:1|PtCaja:1|")).RptBeginDoc();
    EXPECT_TRUE(layout->rpt.findBand(QStringLiteral("MdCaja"))->visible);
    env.options.privilegioF = true;
    prepare(QStringLiteral("|TiFichaPaciente:1|PtCaja:1|")).RptBeginDoc();
    for (const char* b : {"MdCaja", "Header1", "Footer1"})
        EXPECT_FALSE(layout->rpt.findBand(QString::fromUtf8(b))->visible) << b;
}

TEST_F(PatientReportRunTest, ElementPicturesAreDrawnOnceAtTheQualitysSize)
{
    avail({"TiRiesgo", "PtRcv", "PtRsc3"});
    for (int calidad : {0, 2}) {
        drawn.clear();
        env.options.calidad = calidad;
        prepare(QStringLiteral("|TiRiesgo:1|")).Preparar();
        const int f = calidad + 1;
        // 469 x 92 units at the page's width, drawn once (final pass) at (quality + 1) times.
        ASSERT_EQ(drawn.size(), 2) << drawn.join(u',').toStdString();
        EXPECT_EQ(drawn[0], QStringLiteral("PtRcv:%1x%2@%3").arg(469 * f).arg(92 * f).arg(f));
    }
}

TEST_F(PatientReportRunTest, EvolutionBandDrawsTheChosenChartsInOrder)
{
    tree.Llenar(ElementIndex(page.elements()), {QStringLiteral("Peso"), QStringLiteral("Grasa")}, QString(), {});
    env.estiloActual = QStringLiteral("|TxtTitulo:Actual de la página|");
    env.estiloGrafico = [](const QString& name) { return QStringLiteral("|Campo_1:") + name + u'|'; };
    QStringList estilos;
    env.evolutivo = [&](const QString& estilo, const QSize& size, int, bool) {
        estilos << estilo;
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        return img;
    };
    QString s = QStringLiteral("|Evolutivo_<Actual>:1|Evolutivo_Peso:3|Evolutivo_Grasa:1|");
    StyleControls c;
    tree.ReadStyle(s, c);
    SelectionInput in;
    in.tree = &tree;
    in.page = ElementIndex(page.elements());
    env.tree = &tree;
    env.page = in.page;
    env.selection = AplicarCambios(in);
    EXPECT_EQ(env.selection.listaDeGraficosEvolutivos, QStringLiteral("<Actual>|Grasa|"));
    run = std::make_unique<PatientReportRun>(*layout, env);
    run->Aplicar();
    const report::PreparedReport r = run->Preparar();
    ASSERT_EQ(estilos.size(), 2);
    EXPECT_EQ(estilos[0], env.estiloActual);
    EXPECT_TRUE(estilos[1].contains(QStringLiteral("Campo_1:Grasa")));
    EXPECT_TRUE(estilos[1].contains(QStringLiteral("TxtTitulo:Grasa"))) << "the style's name is its title";
    ASSERT_GE(r.pageCount(), 1);
    EXPECT_GT(r.pages[0].size.width(), r.pages[0].size.height()) << "landscape";

    // The file page's chart never opened: the current chart is the built-in weight chart, not an empty style.
    env.estiloActual.clear();
    estilos.clear();
    run = std::make_unique<PatientReportRun>(*layout, env);
    run->Aplicar();
    run->Preparar();
    ASSERT_EQ(estilos.size(), 2);
    EXPECT_FALSE(estilos[0].isEmpty());
    EXPECT_TRUE(estilos[0].contains(QStringLiteral("Peso"))) << estilos[0].toStdString();

    // Portrait charts go on under the signature, on its page; landscape ones start a sheet of their own.
    s = QStringLiteral("|CbxFirma:1|Evolutivo_<Actual>:1|Evolutivo_Peso:3|Evolutivo_Grasa:3|");
    tree.ReadStyle(s, c);
    for (const bool vertical : {true, false}) {
        in.evolutivosVertical = vertical;
        env.selection = AplicarCambios(in);
        run = std::make_unique<PatientReportRun>(*layout, env);
        run->Aplicar();
        const report::PreparedReport both = run->Preparar();
        ASSERT_EQ(both.pageCount(), vertical ? 1 : 2) << vertical;
        EXPECT_EQ(both.pages[0].templateName, QStringLiteral("Informe"));
        bool chartOnLastPage = false;
        for (const auto& item : both.pages.back().items)
            chartOnLastPage = chartOnLastPage || item.source == QLatin1String("PicEvo");
        EXPECT_TRUE(chartOnLastPage) << vertical;
        EXPECT_EQ(both.pages.back().size.width() > both.pages.back().size.height(), !vertical);
    }
}

TEST_F(PatientReportRunTest, ReducedReportsArePagesOfTheirOwnWithTheirFooterUpTheLeftEdge)
{
    avail({"TiRiesgo", "TiCCS", "PtRcv", "PtEstado"});
    env.values.practica = QStringLiteral("Centro Dietético Sur");
    env.values.regBioimpedancia = QStringLiteral("|Peso:70|IndiceMuscular:7|");
    tree.Llenar(ElementIndex(page.elements()), {}, QString(), {});
    QString style = QStringLiteral("|CbxMRCV:1|CbxMCCS:1|CbxMCCtarvex:1|");
    StyleControls c;
    tree.ReadStyle(style, c);
    const auto runWith = [&](bool salto) {
        SelectionInput in;
        in.tree = &tree;
        in.page = ElementIndex(page.elements());
        in.saltoDePagina = salto;
        in.regBioimpedancia = env.values.regBioimpedancia;
        env.tree = &tree;
        env.page = in.page;
        env.selection = AplicarCambios(in);
        run = std::make_unique<PatientReportRun>(*layout, env);
        run->Aplicar();
        return run->Preparar();
    };
    // The page each object's items print on, by template.
    const auto pagesOf = [](const report::PreparedReport& r, const QString& source) {
        QStringList where;
        for (int p = 0; p < r.pageCount(); ++p)
            for (const auto& item : r.pages[p].items)
                if (item.source == source) {
                    where << QStringLiteral("%1:%2").arg(p + 1).arg(r.pages[p].templateName);
                    break;
                }
        return where;
    };

    // Without page breaks the segmental report starts on the risk report's page;
    // the compact composition report always starts a page of its own.
    const report::PreparedReport joined = runWith(false);
    EXPECT_EQ(pagesOf(joined, QStringLiteral("MemoModeloRiesgo")), QStringList{QStringLiteral("1:ModeloRiesgo")});
    EXPECT_EQ(pagesOf(joined, QStringLiteral("MemoModeloCCS")), QStringList{QStringLiteral("1:ModeloRiesgo")});
    const QStringList tarvex = pagesOf(joined, QStringLiteral("MemoModeloCCTarvex"));
    ASSERT_EQ(tarvex.size(), 1);
    EXPECT_TRUE(tarvex.first().endsWith(QStringLiteral(":ModeloCCTarvex")));
    // The state chart of the compact report is drawn for "Picture57".
    EXPECT_TRUE(graficos.contains(QStringLiteral("PtEstado in Picture57"))) << graficos.join(u',').toStdString();
    // At the element's own size on the file page (346 square), not squeezed
    // into the 210 units of its picture, which then shows it whole.
    EXPECT_TRUE(drawn.contains(QStringLiteral("PtEstado:346x346@1"))) << drawn.join(u',').toStdString();

    // The practice's name on every page of a reduced report, turned to read
    // upwards in the left margin, its foot low on the sheet.
    const qreal left = layout->rpt.findPage(QStringLiteral("ModeloRiesgo"))->printableRect().left();
    const qreal top = layout->rpt.findPage(QStringLiteral("ModeloRiesgo"))->printableRect().top();
    int footers = 0;
    for (const auto& p : joined.pages)
        for (const auto& item : p.items)
            if (item.source.startsWith(QStringLiteral("MemoPie"))) {
                ++footers;
                EXPECT_EQ(item.text, QStringLiteral("Centro Dietético Sur"));
                EXPECT_EQ(item.rotation, 90);
                EXPECT_LT(item.rect.left(), left);
                EXPECT_NEAR(item.rect.top(), top + 1050, 4) << "the text's foot";
                EXPECT_LT(item.rect.top(), p.size.height());
            }
    EXPECT_EQ(footers, joined.pageCount());

    // With page breaks each reduced report starts a sheet.
    const report::PreparedReport apart = runWith(true);
    EXPECT_EQ(pagesOf(apart, QStringLiteral("MemoModeloCCS")).value(0).section(u':', 1), QStringLiteral("ModeloCCS"));
    EXPECT_EQ(pagesOf(apart, QStringLiteral("MemoPieCCS")).value(0), pagesOf(apart, QStringLiteral("MemoModeloCCS")).value(0));
}

TEST_F(PatientReportRunTest, PatientManagementBandsFollowTheirData)
{
    avail({"TiFichaPaciente", "PtDatosPersonales", "PtNotasPublicas", "PtMedicamentos", "PtCondicionesDieta"});
    env.values.regFichaPaciente = QStringLiteral("|EsEmpresa:True|Telefono:600|");
    env.values.nombrePaciente = QStringLiteral("ACME");
    env.values.notasPublicas = QStringLiteral("   ");
    env.values.notasPrivadas = QStringLiteral("secreto");
    env.values.condicionesDieta = [] { return QString(); };
    env.options.ocultarBarraSuperior = true;
    const QString style = QStringLiteral("|TiFichaPaciente:1|PtDatosPersonales:1|PtNotasPublicas:1|PtMedicamentos:1|"
                                         "PtCondicionesDieta:1|PtNotasPrivadas:1|");
    const report::PreparedReport r = prepare(style).Preparar();
    const QString out = text(r);
    EXPECT_TRUE(out.contains(QStringLiteral("Razón Social"))) << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Sexo")));
    EXPECT_FALSE(out.contains(QStringLiteral("Notas Públicas"))) << "blank public notes";
    EXPECT_FALSE(out.contains(QStringLiteral("secreto"))) << "private notes never print";
    EXPECT_FALSE(out.contains(QStringLiteral("Medicamentos"))) << "no medicines";
    EXPECT_FALSE(out.contains(QStringLiteral("Condiciones de la Dieta")));
    EXPECT_TRUE(out.contains(QStringLiteral("Página 1 de 1"))) << "[Pie3] footers print the page number";
    // The hidden bar: no bar shape, its memos still print.
    bool bar = false;
    for (const auto& item : r.pages[0].items)
        bar = bar || item.source == QLatin1String("PageHeader2Barra");
    EXPECT_FALSE(bar);
    EXPECT_TRUE(out.contains(QStringLiteral("ACME")));

    env.values.notasPublicas = QStringLiteral("Revisar en un mes");
    env.values.regFichaPaciente = QStringLiteral("|Medicamentos:12|");
    env.values.medicamento = [](const QString&) { return QStringLiteral("Metformina"); };
    env.options.ocultarBarraSuperior = false;
    const report::PreparedReport r2 = prepare(style).Preparar();
    const QString out2 = text(r2);
    EXPECT_TRUE(out2.contains(QStringLiteral("Revisar en un mes")));
    EXPECT_TRUE(out2.contains(QStringLiteral("Metformina.")));
    EXPECT_TRUE(out2.contains(QStringLiteral("Sexo")));
    bar = false;
    for (const auto& item : r2.pages[0].items)
        bar = bar || item.source == QLatin1String("PageHeader2Barra");
    EXPECT_TRUE(bar);
}

} // namespace

TEST_F(PatientReportRunTest, CompactChartsDrawAtTheirSizeOnPaperWithValuesAlongTheAxis)
{
    avail({"TiRiesgo", "TiCCS", "PtRcv"});
    // Each chart's picture tells how it was drawn: red the scale, green 255 with axis values.
    env.evolutivo = [](const QString&, const QSize& size, int escala, bool valores) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(escala, valores ? 255 : 0, 0));
        return img;
    };
    const report::PreparedReport r = prepare(QStringLiteral("|CbxMRCV:1|CbxMCCS:1|CbxMCCtarvex:1|")).Preparar();
    int charts = 0;
    for (const report::PreparedPage& p : r.pages)
        for (const report::DisplayItem& item : p.items) {
            if (item.kind != report::DisplayItem::Kind::Image || item.image.width() != 3100)
                continue;
            ++charts;
            const QColor drawn = item.image.pixelColor(0, 0);
            // 3100 pixels at that scale make a chart as wide as its picture on the page,
            // so that its texts print at their own size.
            EXPECT_GE(drawn.red(), 3) << item.source.toStdString();
            EXPECT_NEAR(3100.0 / drawn.red(), item.rect.width(), item.rect.width() / 8) << item.source.toStdString();
            EXPECT_EQ(drawn.green(), 255) << item.source.toStdString();
        }
    // Without trunk fat the composition report shows its three single charts.
    EXPECT_EQ(charts, 4 + 2 + 3) << "the risk, segmental and composition charts";
}

TEST_F(PatientReportRunTest, AHeadingFitsItsBoxAndALongOnePushesTheContentDown)
{
    avail({"TiCCS"});
    const QString segmental = QStringLiteral("Informe Reducido de Composición Corporal Segmental");
    for (const QString& extra : {QString(), QStringLiteral(" de todos los segmentos del cuerpo: tronco, brazos y piernas")}) {
        env.values.tra = [&](const QString& s) { return s == segmental ? s + extra : s; };
        const report::PreparedReport r = prepare(QStringLiteral("|CbxMCCS:1|")).Preparar();
        ASSERT_GE(r.pageCount(), 1);
        const report::PreparedPage& page = r.pages[0];
        QRectF box, heading;
        for (const report::DisplayItem& item : page.items) {
            if (item.source == QLatin1String("MdModeloCCSTituloFondo"))
                box |= item.rect;
            if (item.source == QLatin1String("MemoModeloCCS") && item.kind == report::DisplayItem::Kind::Text)
                heading |= item.rect;
        }
        ASSERT_FALSE(box.isEmpty()) << extra.toStdString();
        ASSERT_FALSE(heading.isEmpty());
        EXPECT_TRUE(box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(heading)) << "the heading stays in its box" << extra.toStdString();
        if (!extra.isEmpty()) {
            EXPECT_GT(heading.height(), 30) << "the long heading takes two lines";
        }
        // What follows the heading starts below its box.
        for (const report::DisplayItem& item : page.items) {
            if (item.rect.top() > box.top() && item.source != QLatin1String("MemoModeloCCS")
                && item.source != QLatin1String("MdModeloCCSTituloFondo") && item.source != QLatin1String("MemoPieCCS")) {
                EXPECT_GE(item.rect.top(), box.bottom() - 0.5) << item.source.toStdString() << extra.toStdString();
            }
        }
    }
}

TEST_F(PatientReportRunTest, TheBodyFigureShowsWholeOnItsPicture)
{
    // The segmental band's picture (180 x 300 units) at each quality, and a
    // wide short one: head and feet inside, the outline centred.
    for (const QSize size : {QSize(180, 300), QSize(540, 900), QSize(400, 120)}) {
        const PatientReportRun::ColocacionFigura at = PatientReportRun::ColocarMonigote(size, 1.2 * size.width() / 180.0);
        QRectF box;
        for (const QPolygonF& part : FiguraPoligonos(at.centro.x(), at.centro.y(), at.escala))
            box |= part.boundingRect();
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(box)) << size.width() << "x" << size.height();
        EXPECT_NEAR(box.center().y(), size.height() / 2.0, 1);
        EXPECT_NEAR(box.center().x(), size.width() / 2.0, 1);
        EXPECT_LE(at.escala, 1.2 * size.width() / 180.0);
    }
    // A figure that fits keeps the scale asked for.
    EXPECT_DOUBLE_EQ(PatientReportRun::ColocarMonigote(QSize(2000, 2000), 1.2).escala, 1.2);
}
