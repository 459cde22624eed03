// The file page's headers and plain element frames as drawn on a recording
// canvas: the header's title in capitals after its expand button, the date
// of the record each section shows in the program's short date format, the
// group band's caption over its underline, and the frame of the hot zone
// under the mouse.
#include "filepage/PagePainter.h"

#include "core/DateText.h"
#include "platform/canvas/RecordingCanvas.h"
#include "shell/PatientPageState.h"

#include <gtest/gtest.h>

namespace {

TEST(PagePainter, DateAfterEachHeaderTitle)
{
    PatientPageState state;
    state.RegControlDePeso = QStringLiteral("|Tabla:PesoIdeal|Fecha:46300,4|Peso:68|");
    state.RegBioimpedancia = QStringLiteral("|Tabla:BioImpedancia|Fecha:46299|");
    state.setFechaRegistroSel(46301);
    const QString del = QStringLiteral("del");
    const struct
    {
        const char16_t* header;
        QString expected;
    } cases[] = {
        {u"TiControlDePeso", QStringLiteral(" del 05/10/2026")},
        {u"TitCC1", QStringLiteral(" del 04/10/2026")},
        {u"TiCCS", QStringLiteral(" del 04/10/2026")},
        {u"TiTendencias", QStringLiteral(" del 06/10/2026")},
        {u"TiRiesgo", QString()},          // no record
        {u"TiFichaPaciente", QString()},   // the header shows no date
        {u"TiTablaDeDatos", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FechaDeCabecera(QString::fromUtf16(c.header), state, del), c.expected)
            << QString::fromUtf16(c.header).toStdString();
}

TEST(PagePainter, HeaderBandTitleAndDate)
{
    RecordingCanvas canvas(QSize(900, 30));
    PintaCabecera(canvas, QStringLiteral("Control de Peso"), QStringLiteral(" del 05/10/2026"), 42);
    const CanvasRecord* title = canvas.findText(QStringLiteral("CONTROL DE PESO"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->rect.topLeft(), QPointF(42, 4));
    EXPECT_EQ(title->font.pointSize(), 12);
    const CanvasRecord* date = canvas.findText(QStringLiteral(" del 05/10/2026"));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->font.pointSize(), 8);
    EXPECT_GT(date->rect.left(), title->rect.right());
    // The separator runs from x 111 to 10 px before the right edge.
    const auto lines = canvas.recordsOf(CanvasRecord::Kind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points(), QPolygonF({QPointF(111, 1), QPointF(890, 1)}));
}

TEST(PagePainter, BandAndElementFrame)
{
    RecordingCanvas band(QSize(600, 35));
    PintaBanda(band, QStringLiteral("Músculos"));
    const CanvasRecord* caption = band.findText(QStringLiteral("Músculos"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->rect.left(), 0);
    EXPECT_DOUBLE_EQ(caption->rect.top(), 35 - band.textHeight() - 5);
    const auto underline = band.recordsOf(CanvasRecord::Kind::FillRect);
    ASSERT_EQ(underline.size(), 1u);
    EXPECT_EQ(underline[0].rect, QRectF(0, 29, 600, 1));

    RecordingCanvas element(QSize(200, 80));
    ElementFrame frame;
    frame.title = QStringLiteral("Peso");
    frame.zone = QRect(QPoint(0, 10), QPoint(20, 30));
    const int titleHeight = PintaElementoBasico(element, frame);
    EXPECT_GT(titleHeight, 0);
    EXPECT_NE(element.findText(QStringLiteral("Peso ")), nullptr);
    // The element's frame below the title, then the zone grown by 2 px and
    // cut at the bitmap's edge.
    const auto frames = element.recordsOf(CanvasRecord::Kind::StrokeRect);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].rect, QRectF(0.5, 8.5, 22, 24));
    // Without a title there is no title band.
    RecordingCanvas bare(QSize(200, 80));
    EXPECT_EQ(PintaElementoBasico(bare, ElementFrame{}), 0);
    EXPECT_TRUE(bare.texts().isEmpty());
}

} // namespace

#include "platform/canvas/ImageCanvas.h"

namespace {

TEST(PagePainter, DifferenceColourByField)
{
    const QColor green(0, 0x80, 0), red(0xFF, 0, 0), grey(0x80, 0x80, 0x80);
    const struct
    {
        const char* campo;
        QColor cl;
        bool on;
        QColor expected;
    } cases[] = {
        {"Peso|MG|Masa Grasa", green, false, green},       // off: as given
        {"Peso|MG|Masa Grasa", green, true, red},          // a rise of fat is red
        {"Peso|porfat|%", red, true, green},               // a fall of fat is green
        {"Peso|MasaMuscular|Músculo", green, true, green}, // lean keeps the colour
        {"Peso|rlffm|", red, true, red},
        {"Peso|Peso|Peso", green, true, grey},              // weight: grey
        {"Peso", green, true, grey},                        // no item
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorSegunElElCampo(c.cl, QString::fromUtf8(c.campo), c.on), c.expected) << c.campo << c.on;
}

TEST(PagePainter, MarginColoursFollowThePanels)
{
    MarginPanels p;
    p.historicoWidth = 200;
    p.scrollLeft = 900;
    p.pestanasHeight = 55;
    const QColor evo(10, 20, 30), his(40, 50, 60), scr(70, 80, 90), tabs(100, 110, 120);
    p.evolutivoColour = evo;
    p.historicoColour = his;
    p.scrollColour = scr;
    p.pestanasColour = tabs;
    const auto bottom = [&](const MarginPanels& panels) {
        ImageCanvas c(QSize(1000, 4));
        PintaMargenInferior(c, panels);
        return c.takeImage();
    };
    const auto right = [&](const MarginPanels& panels) {
        ImageCanvas c(QSize(4, 600));
        PintaMargenDerecho(c, panels);
        return c.takeImage();
    };
    // The evolution panel hidden, the history panel shown: its colour
    // under it, white elsewhere.
    p.historico = true;
    QImage b = bottom(p);
    EXPECT_EQ(b.pixelColor(100, 2), his);
    EXPECT_EQ(b.pixelColor(500, 2), QColor(Qt::white));
    EXPECT_EQ(b.pixelColor(950, 2), QColor(Qt::white));
    p.scroll = true;
    b = bottom(p);
    EXPECT_EQ(b.pixelColor(950, 2), scr);
    p.evolutivo = true;
    b = bottom(p);
    EXPECT_EQ(b.pixelColor(100, 2), evo);
    EXPECT_EQ(b.pixelColor(500, 2), evo);
    // The right strip: the scroll strip's colour, or white under the tabs'.
    QImage r = right(p);
    EXPECT_EQ(r.pixelColor(2, 300), scr);
    p.scroll = false;
    p.pestanas = true;
    r = right(p);
    EXPECT_EQ(r.pixelColor(2, 20), tabs);
    EXPECT_EQ(r.pixelColor(2, 300), QColor(Qt::white));
}

} // namespace
