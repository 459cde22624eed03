// Every body-composition chart of the file page painted for each demo
// patient of a real record store (the child included), at page size and
// at zoom 2, as PNG sheets in build/tests/screenshots/.

#include "FakeChartContext.h"
#include "charts/ChartPainter.h"
#include "charts/StateChart.h"
#include "core/DateText.h"
#include "core/RecordText.h"
#include "patients/CurrentPatientState.h"
#include "patients/DemoPatients.h"
#include "platform/canvas/ImageCanvas.h"
#include "shell/FacadeFixture.h"
#include "support/Screenshot.h"

#include <QPainter>

namespace {

// One fixed day both dates the seeded demo data and is the selected record date, so the sheets do
// not change with the day the test runs.
const TDateTime Hoy = EncodeDate(2026, 12, 18);

// A row of the table below. The size is in pixels at zoom 1, and the label is UTF-8 text that
// paint() splits into the chart's label lines.
struct Element
{
    int w, h;
    const char* label; // lines split by "\n"
};

// The page's body-composition chart elements at their page sizes.
const Element kElements[] = {
    {530, 346, "Título=Compartimentos Corporales\nClase=Compo"},
    {346, 346, "Título=Estado Fisiológico\nClase=Estado"},
    {530, 346, "Título=BIVA - Bioelectrical Impedance Vector Analysis\nClase=Biva"},
    {469, 286, "Título=Distribución Segmental\nClase=CSINBODY"},
    {298, 298, "Título=Somatotipo\nClase=Somatotipo"},
    {175, 130, "Título=Total Cuerpo\nClase=Distribución Segmental\nSegmento=Tot"},
    {233, 130, "Título=Tronco\nClase=Distribución Segmental\nSegmento=Tr"},
    {233, 130, "Título=Brazo Izquierdo\nClase=Distribución Segmental\nSegmento=La"},
    {233, 130, "Título=Pierna Derecha\nClase=Distribución Segmental\nSegmento=Rl"},
    {369, 207, "Título=Distribución de la Masa Muscular\nClase=Pentagono\nModo=DMM\nCampo1=MLG|MLG|Brazo Izquierdo\n"
               "Campo2=MG|MG|Brazo Derecho"},
    {369, 207, "Título=Distribución de la Masa Grasa\nClase=Pentagono\nModo=DMG\nCampo1=MLG|MLG|Pierna Izquierda\n"
               "Campo2=MG|MG|Pierna Derecha"},
    {369, 207, "Título=Balance de la Masa Muscular\nClase=Balance\nModo=BMM"},
    {369, 207, "Título=Balance de la Masa Grasa\nClase=Balance\nModo=BMG"},
    {235, 145, "Título=Reparto de la Masa Muscular\nClase=Pastel\nModo=MMS\nCampo1=MLG|MLG|Sector Superior\n"
               "Campo2=MG|MG|Sector Inferior"},
    {235, 145, "Título=Reparto de la Masa Grasa\nClase=Pastel\nModo=MGS\nCampo1=MLG|MLG|Sector Superior\n"
               "Campo2=MG|MG|Sector Inferior"},
    {329, 145, "Título=Balance Muscular en Extremidades Sup.\nClase=Pastel\nModo=EES\nCampo1=MLG|MLG|Brazo Izquierdo\n"
               "Campo2=MG|MG|Brazo Derecho"},
    {235, 92, "Título=Masa Libre de Grasa / Masa Grasa\nClase=Pastel\nCampo1=MLG|MLG|Masa Libre de Grasa\n"
              "Campo2=MG|MG|Masa Grasa"},
    {235, 92, "Título=Masa Grasa Recomendada\nClase=GrasaIdeal"},
};

// demoPatients() yields one filled page state for each patient, paint() turns a state and an
// element into an image, and saveSheet() lays those images out. The last two are static: they work
// from the copied state and need no facade.
class BodyChartSheetTest : public FacadeFixture
{
protected:
    // Holds its own page state, so a patient can still be painted after the facade has loaded the
    // next one.
    struct Patient
    {
        QString id;
        QString name;
        PatientPageState state;
    };

    // Seeds the store, then loads ids 12000001 to 12000005 one at a time. A patient that does not
    // load is left out rather than failing here; the test's check for five patients catches it.
    std::vector<Patient> demoPatients()
    {
        DemoPatients::Seed(*facade, files.get(), Hoy);
        std::vector<Patient> out;
        for (int n = 1; n <= 5; ++n) {
            const QString id = QStringLiteral("1200000%1").arg(n);
            if (!facade->CargarPacienteID(id, false))
                continue;
            Patient p;
            p.id = id;
            p.state.setFechaRegistroSel(Hoy);
            Rellenar(*facade, p.state, RellenarOptions{});
            // The name comes out of the page state, so it can only be read once Rellenar has
            // filled that state.
            p.name = GetRegStr(p.state.RegFichaPaciente, QStringLiteral("Nombre"));
            out.push_back(std::move(p));
        }
        return out;
    }

    // One element painted as the page paints it: white, the title in the
    // top band, the chart under it.
    static QImage paint(const Patient& p, const Element& e, int zoom, FakeChartContext* out = nullptr)
    {
        // Sizes, title band and fonts are all multiplied by zoom, and factor tells the chart the
        // same scale. At zoom 2 the 530 x 346 element becomes 1060 x 692 with a title band of 50.
        FakeChartContext c;
        c.size = QSize(e.w * zoom, e.h * zoom);
        c.topMargin = 25 * zoom;
        c.factor = zoom;
        c.compacto = false;
        c.state = p.state;
        c.label = QString::fromUtf8(e.label).split(u'\n');
        c.label.prepend(QStringLiteral("Tipo=Gráfico"));
        ImageCanvas canvas(c.size);
        canvas.clear(Qt::white);
        QFont font = canvas.font();
        font.setPointSize(8 * zoom);
        canvas.setFont(font);
        {
            // The saver's scope ends before the chart is painted, so the chart starts from the
            // 8-point font and not from the bold title font.
            CanvasStateSaver saver(canvas);
            QFont titleFont = font;
            titleFont.setPointSize(10 * zoom);
            titleFont.setBold(true);
            canvas.setFont(titleFont);
            const QString title = c.LabelValue(QStringLiteral("Título"));
            canvas.drawText(QPointF(4 * zoom, 2 * zoom), title, QColor(24, 62, 104));
            // The title's right end: its left offset plus its width, measured while the title font
            // is still set.
            c.pxFinalTitulo = 4 * zoom + int(canvas.textWidth(title));
        }
        PintarGrafico(c, canvas, 0);
        // Copied after the painting, so the caller also gets what the chart recorded in the
        // context, such as its zones.
        if (out)
            *out = c;
        return canvas.takeImage();
    }

    // The elements in rows no wider than the sheet.
    static void saveSheet(const Patient& p, int zoom)
    {
        // At zoom 1 the first three elements take x from 6 to 1430. The fourth would need 1430 +
        // 469 + 6 = 1905, more than 1600, so it starts a new row at y = 30 + 346 + 6 = 382.
        const int maxWidth = 1600 * zoom;
        std::vector<std::pair<QPoint, QImage>> placed;
        int x = 6, y = 30 * zoom, rowHeight = 0, width = 0;
        for (const Element& e : kElements) {
            QImage image = paint(p, e, zoom);
            if (x + image.width() + 6 > maxWidth) {
                x = 6;
                y += rowHeight + 6;
                rowHeight = 0;
            }
            placed.push_back({QPoint(x, y), image});
            x += image.width() + 6;
            // x already includes the 6-pixel gap after the image, so the widest row brings its own
            // right margin.
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, image.height());
        }
        // The sheet's size is known only once every element has a place, so the images are kept
        // and drawn in a second pass.
        QImage sheet(width, y + rowHeight + 6, QImage::Format_ARGB32);
        sheet.fill(QColor(230, 234, 240));
        QPainter painter(&sheet);
        QFont font = painter.font();
        font.setPointSize(10 * zoom);
        painter.setFont(font);
        painter.drawText(QPointF(6, 20 * zoom), p.name);
        for (const auto& [at, image] : placed)
            painter.drawImage(at, image);
        painter.end();
        // The zoom is part of the name, so a patient's second sheet does not overwrite the first.
        const QString name = QStringLiteral("BodyCharts-") + p.id + (zoom == 2 ? QStringLiteral("-zoom2") : QString());
        EXPECT_TRUE(sheet.save(ScreenshotPath(name)));
    }
};

TEST_F(BodyChartSheetTest, DemoPatientsAtPageSizeAndZoomTwo)
{
    const std::vector<Patient> patients = demoPatients();
    ASSERT_EQ(patients.size(), 5u);
    int segmental = 0;
    for (const Patient& p : patients) {
        // A segmental reading fills the cards, the pentagons and the state.
        if (GetRegFloat(p.state.RegBioimpedancia, QStringLiteral("trffm")) > 0) {
            ++segmental;
            FakeChartContext c;
            // Element 1 is the state chart. It is painted here only for the zones it leaves in the
            // context; the image is dropped.
            paint(p, kElements[1], 1, &c);
            EXPECT_EQ(c.zones.size(), 9u) << p.name.toStdString();
        }
        saveSheet(p, 1);
        saveSheet(p, 2);
    }
    // Without a segmental patient the zone check above would never run and the test would prove
    // nothing about it.
    EXPECT_GE(segmental, 1);

    // The state chart's two alternative layouts (the plain grid and, in the
    // compact mode, the grid of physique figures) beside the standard one.
    const Patient& p = patients.front();
    // Three charts of 469 pixels, each with a gap of 6, plus the left margin: 3 * 475 + 6 = 1431.
    // The height is 286 with 6 above and below.
    QImage sheet(3 * 475 + 6, 298, QImage::Format_ARGB32);
    sheet.fill(QColor(230, 234, 240));
    QPainter painter(&sheet);
    const struct
    {
        bool tarvex, compact;
    } layouts[3] = {{false, false}, {true, false}, {true, true}};
    for (int i = 0; i < 3; ++i) {
        // Each layout gets a new context, so zones from one painting do not carry over into the
        // next.
        FakeChartContext c;
        c.size = QSize(469, 286);
        c.topMargin = 25;
        c.compacto = layouts[i].compact;
        c.state = p.state;
        c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Estado")};
        ImageCanvas canvas(c.size);
        canvas.clear(Qt::white);
        QFont font = canvas.font();
        font.setPointSize(8);
        canvas.setFont(font);
        // Called directly instead of through PintarGrafico, because the layout option is passed as
        // an argument here.
        PintarGraficoEstado(c, canvas, EstadoOpciones{layouts[i].tarvex});
        painter.drawImage(QPoint(6 + i * 475, 6), canvas.image());
    }
    painter.end();
    EXPECT_TRUE(sheet.save(ScreenshotPath(QStringLiteral("BodyCharts-Estado-layouts"))));
}

} // namespace
