// The shared drawing helpers: text cutting, syllables, arcs and sectors as
// geometry, the shapes they send to a recording canvas and a few pixels of
// the gradient patterns. The fixed-width fake font with 10-pixel fonts gives
// characters 5 pixels wide and lines 10 pixels high.
#include "core/Errors.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "uikit/UnitGlobal_GR32.h"

#include <gtest/gtest.h>

namespace {

QFont tenPixels()
{
    QFont font;
    font.setPixelSize(10);
    return font;
}

struct Fixture
{
    explicit Fixture(const QSize& size = QSize(200, 100)) : canvas(size) { canvas.setFont(tenPixels()); }
    RecordingCanvas canvas;
};

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

TEST(DrawingHelpers, SilabeaTable)
{
    struct Case
    {
        const char* word;
        const char* marked;
    };
    const Case cases[] = {
        {"casa", "ca-sa"},         {"calle", "ca-lle"},     {"perro", "pe-rro"},   {"carta", "car-ta"},
        {"escribir", "es-cri-bir"}, {"hablar", "hablar"},   {"mucho", "mu-cho"},   {"Camión", "Ca-mión"},
        {"", ""},                  {"sándwich", "sánd-wich"}, {"pingüino", "pingüi-no"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Silabea(QString::fromUtf8(c.word), u'-'), QString::fromUtf8(c.marked)) << c.word;
}

TEST(DrawingHelpers, TextCuttingTable)
{
    Fixture f(QSize(40, 20));
    struct Case
    {
        const char* text;
        int width;
        const char* cut;
    };
    const Case toWidth[] = {
        {"abcdefghij", 50, "abcdefghij"}, {"abcdefghij", 30, "abc..."}, {"abcdefghij", 10, ".."}, {"", 0, ""},
    };
    for (const Case& c : toWidth)
        EXPECT_EQ(RecortaTextoAlAncho(f.canvas, QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.cut))
            << c.text << " " << c.width;

    const Case toBitmap[] = {
        {"ab", 35, "ab"},          // two characters always stay as they are
        {"abcdefghij", 0, "abcde..."},
        {"abcdefgh", 0, "abcdefgh"}, // fits exactly
        {"abcdefghij", 35, "ab..."},  // never fewer than two characters
    };
    for (const Case& c : toBitmap)
        EXPECT_EQ(RecortaTextoAlAnchoDelBitmap(f.canvas, QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.cut))
            << c.text << " " << c.width;
}

TEST(DrawingHelpers, PreciseWidthMeasuresAtADoubledSize)
{
    RecordingCanvas canvas(QSize(100, 100), std::make_shared<FixedFontMetrics>(0.55));
    canvas.setFont(tenPixels());
    EXPECT_EQ(AnchoDeTextoPreciso(canvas, 0, QStringLiteral("abcde")), 27); // 27.5 truncated
    EXPECT_EQ(AnchoDeTextoPreciso(canvas, 2, QStringLiteral("abcde")), 27); // 110 halved twice
    EXPECT_EQ(AnchoDeTextoPreciso(canvas, 1, QStringLiteral("abc")), 16);   // 33 halved
    EXPECT_EQ(canvas.font().pixelSize(), 10);                               // the font is put back
}

TEST(DrawingHelpers, ArcPointsAsGeometry)
{
    QPolygonF full;
    AñadeArcoAlPoligono(full, 50, 50, 10, 0.0, 1.0);
    ASSERT_EQ(full.size(), 37);
    EXPECT_NEAR(distance(full.first(), QPointF(50, 40)), 0, 1e-9);
    EXPECT_NEAR(distance(full.last(), QPointF(50, 40)), 0, 1e-9);
    EXPECT_NEAR(distance(full[9], QPointF(60, 50)), 0, 1e-9); // a quarter turn clockwise: 3 o'clock
    for (const QPointF& p : full)
        EXPECT_NEAR(distance(p, QPointF(50, 50)), 10, 1e-9);

    QPolygonF chord;
    AñadeArcoAlPoligono(chord, 0, 0, 10, 0.75, 0.25); // the end lies before the start
    ASSERT_EQ(chord.size(), 2);
    EXPECT_NEAR(distance(chord[0], QPointF(-10, 0)), 0, 1e-9);
    EXPECT_NEAR(distance(chord[1], QPointF(10, 0)), 0, 1e-9);

    QPolygonF big;
    AñadeArcoAlPoligono(big, 0, 0, 60, 0.0, 1.0); // 36 x (60 div 18) steps a turn
    EXPECT_EQ(big.size(), 109);

    QPolygonF part;
    AñadeArcoAlPoligono(part, 0, 0, 10, 0.1, 0.2); // 0.1 + 3/36 < 0.2: four points, then the end
    EXPECT_EQ(part.size(), 5);
}

TEST(DrawingHelpers, SectorsAndRingsAsGeometry)
{
    Fixture f;
    const QPointF centre(100, 50);

    const QPolygonF slice = PoligonoSectorCircular(f.canvas, centre, Colors::clRed, 40, 0.0, 0.25, 0);
    EXPECT_EQ(slice.first(), centre);
    EXPECT_NEAR(distance(slice.last(), QPointF(140, 50)), 0, 1e-9);
    EXPECT_EQ(slice.size(), 1 + 8 + 1); // centre, eight of 32 steps a turn, the end

    const QPolygonF disc = PoligonoSectorCircular(f.canvas, centre, Colors::clRed, 40, 0.0, 1.0, 0);
    EXPECT_NE(disc.first(), centre); // a whole circle has no centre point
    for (const QPointF& p : disc)
        EXPECT_NEAR(distance(p, centre), 40, 1e-9);

    const QPolygonF ring = PoligonoSectorCircular(f.canvas, centre, Colors::clBlue, 40, 0.0, 0.5, 10);
    QPointF outerStart, outerEnd, innerStart, innerEnd;
    PuntoSobreCirculo(centre, outerStart, 40, 0.005);
    PuntoSobreCirculo(centre, outerEnd, 40, 0.495);
    PuntoSobreCirculo(centre, innerEnd, 8, 0.475);
    PuntoSobreCirculo(centre, innerStart, 8, 0.025);
    EXPECT_NEAR(distance(ring.first(), outerStart), 0, 1e-9);
    EXPECT_NEAR(distance(ring.last(), innerStart), 0, 1e-9);
    EXPECT_TRUE(ring.contains(outerEnd));
    EXPECT_TRUE(ring.contains(innerEnd));

    // Each was painted once, translucent (alpha 64) in its colour.
    const auto fills = f.canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].colour, QColor(255, 0, 0, 64));
    EXPECT_EQ(fills[2].colour, QColor(0, 0, 255, 64));
    EXPECT_EQ(fills[2].points(), ring);
}

TEST(DrawingHelpers, ShapesSkipTheColoursThatMeanNone)
{
    Fixture f;
    PintaRectanguloRedondeado(f.canvas, 4, 0xFF00FF00, 0, 0, 40, 20, 0);
    PintaRectanguloBiselado(f.canvas, TRect{0, 0, 40, 20}, kNoColour32, 0xFF000000);
    PintaCirculoSuavizado(f.canvas, 0, 0xFF0000FF, 10, 10, 5);
    PintaPoligono(f.canvas, QPolygonF({{0, 0}, {10, 0}, {10, 10}, {99, 99}}), 2, 0x0000FF, kNoColour32);
    PintaRectanguloConBorde(f.canvas, TRect{1, 2, 11, 12}, 0x80FF0000, 0, 0);

    const auto& r = f.canvas.records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].kind, CanvasRecord::Kind::FillPolygon); // rounded: fill only
    EXPECT_EQ(r[0].points().size(), 4 * 10);              // four quarter arcs of 9 steps and their ends
    EXPECT_EQ(r[1].kind, CanvasRecord::Kind::StrokePolyline); // chamfered: edge only
    EXPECT_EQ(r[1].points().size(), 12);
    EXPECT_EQ(r[2].kind, CanvasRecord::Kind::StrokePolyline); // circle: edge only, 37 points
    EXPECT_EQ(r[2].points().size(), 37);
    EXPECT_EQ(r[3].points().size(), 3);                    // up to the last index
    EXPECT_EQ(r[3].colour, QColor(0xFF, 0, 0));            // a plain $BBGGRR colour made opaque
    EXPECT_EQ(r[4].kind, CanvasRecord::Kind::FillRect);
    EXPECT_EQ(r[4].colour, QColor(255, 0, 0, 128));
    EXPECT_EQ(r[4].rect, QRectF(1, 2, 10, 10));
}

TEST(DrawingHelpers, GradientRectangleRows)
{
    Fixture f;
    PintaRectanguloDegradado(f.canvas, 0, 5, 20, 5, Colors::clRed, Colors::clBlue, 200, 0);
    ASSERT_EQ(f.canvas.records().size(), 1u); // one row in the top colour
    EXPECT_EQ(f.canvas.records()[0].colour, QColor(255, 0, 0, 200));

    f.canvas.reset();
    PintaRectanguloDegradado(f.canvas, 0, 0, 20, 4, Colors::clWhite, Colors::clBlack, 255, 0xFF000000);
    EXPECT_EQ(f.canvas.count(CanvasRecord::Kind::FillRect), 5);
    EXPECT_EQ(f.canvas.count(CanvasRecord::Kind::Line), 4);
    const QList<QColor> colours = f.canvas.colours().mid(0, 5);
    EXPECT_EQ(colours, QList<QColor>({QColor(255, 255, 255), QColor(191, 191, 191), QColor(127, 127, 127),
                                      QColor(63, 63, 63), QColor(0, 0, 0)}));

    f.canvas.reset();
    PintaRectanguloDegradado(f.canvas, 0, 5, 20, 4, Colors::clRed, Colors::clBlue, 255, 0); // upside down
    EXPECT_TRUE(f.canvas.records().empty());
}

TEST(DrawingHelpers, GradientKindsPixelProbes)
{
    const TColor32 white = 0xFFFFFFFF;
    const TColor32 black = 0xFF000000;
    const TRect box{0, 0, 40, 40};
    auto probe = [&](int kind, int x, int y) {
        ImageCanvas canvas(QSize(40, 40));
        PintaRectanguloConEfecto(canvas, box, kind, white, black, 0);
        return canvas.image().pixelColor(x, y).red();
    };
    EXPECT_EQ(probe(0, 20, 20), 255);
    EXPECT_GT(probe(1, 20, 1), 240); // fill colour at the top
    EXPECT_LT(probe(1, 20, 38), 20); // second colour at the bottom
    EXPECT_GT(probe(2, 1, 20), 240);
    EXPECT_LT(probe(2, 38, 20), 20);
    EXPECT_GT(probe(3, 20, 1), 240); // fill at both edges, second in the middle
    EXPECT_GT(probe(3, 20, 39), 200);
    EXPECT_LT(probe(3, 20, 20), 20);
    EXPECT_LT(probe(4, 20, 20), 20);
    EXPECT_GT(probe(5, 20, 20), 200); // fill at the centre, second outwards
    EXPECT_LT(probe(5, 1, 1), 60);
    EXPECT_GT(probe(6, 20, 20), 200);
    EXPECT_LT(probe(6, 1, 1), 120);
}

TEST(DrawingHelpers, LineIconLanguage)
{
    Fixture f(QSize(100, 20));
    LineIconTarget target;
    target.name = QStringLiteral("BtnIcoPrueba");
    PintaIconoDeLineas(f.canvas, target, QStringLiteral("C:navy|L:10:20:50:20|X:1|R:0:0:50:50|"), QStringLiteral("Guardar"));
    // Five shifted strokes per line: one L and the four sides of R.
    EXPECT_EQ(f.canvas.count(CanvasRecord::Kind::Line), 25);
    const CanvasRecord first = f.canvas.records().front();
    EXPECT_EQ(first.colour, QColor(0, 0, 128, 32));
    EXPECT_EQ(f.canvas.records()[4].points(), QPolygonF({{2, 4}, {10, 4}})); // unshifted, in per cent of 20
    EXPECT_EQ(f.canvas.texts(), QStringList({"Guardar"}));
    EXPECT_EQ(f.canvas.findText(QStringLiteral("Guardar"))->rect.topLeft(), QPointF(20, 5));

    f.canvas.reset();
    target.disabled = true;
    PintaIconoDeLineas(f.canvas, target, QStringLiteral("C:orange|L:0:0:10:10"), QStringLiteral("Un texto muy largo"));
    EXPECT_EQ(f.canvas.records().front().colour, QColor(128, 128, 128, 32));
    EXPECT_EQ(f.canvas.texts(), QStringList({"Un texto muy..."})); // 75 pixels of room

    target.disabled = false;
    f.canvas.reset();
    PintaIconoDeLineas(f.canvas, target, QStringLiteral("C:clOrange|L:0:0:10:10"), QString());
    EXPECT_EQ(f.canvas.records().front().colour, QColor(255, 128, 0, 32));

    target.reportInvalid = true;
    try {
        PintaIconoDeLineas(f.canvas, target, QStringLiteral("L:1:1:2:2|X:1"), QString());
        FAIL() << "an invalid item must raise";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid \"X:1\" en BtnIcoPrueba >> L:1:1:2:2|X:1"));
    }
}

TEST(DrawingHelpers, SyllableParagraphBreaksWithDashesAndEndsWithDots)
{
    Fixture f;
    // 35 pixels: seven characters a line; lines 9 pixels apart (0.9 x 10).
    PintaParrafoSilabeado(f.canvas, TRect{0, 0, 35, 100}, QStringLiteral("camarero"));
    EXPECT_EQ(f.canvas.texts(), QStringList({"camare-", "ro"}));

    f.canvas.reset();
    PintaParrafoSilabeado(f.canvas, TRect{0, 0, 40, 20}, QStringLiteral("la camarera come paella"));
    const QStringList lines = f.canvas.texts();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("..."))) << lines.join(u'/').toStdString();
    EXPECT_FALSE(lines.last().endsWith(QStringLiteral("-..."))) << lines.join(u'/').toStdString();
    for (const CanvasRecord& r : f.canvas.records())
        EXPECT_LE(r.rect.right(), 40.0) << r.text.toStdString();
}

// The real fonts' estimated widths only spare measuring: the lines are those
// found measuring every line tried, for names of the kinds a diet shows,
// ligatures and kerned pairs, a word longer than the box, and boxes from
// narrower than a word to wider than the text, one line high or several.
TEST(DrawingHelpers, SyllableParagraphWithEstimatesBreaksAsMeasuringEachLine)
{
    struct MeasuredOnly : FontMetricsSource
    {
        QtFontMetrics real;
        qreal width(const QFont& f, const QString& t) const override { return real.width(f, t); }
        qreal height(const QFont& f) const override { return real.height(f); }
        qreal ascent(const QFont& f) const override { return real.ascent(f); }
    };
    const QtFontMetrics estimating;
    const MeasuredOnly measuring;
    const QStringList texts = {QStringLiteral("112 g. de Garbanzos estofados con espinacas"),
                               QStringLiteral("Pechuga de pavo con judías verdes y arroz integral"),
                               QStringLiteral("Grupo de platos 3"),
                               QStringLiteral("Ffiffl effluvio ofuscado AVATAR Tía Yolanda, Ty, Vo, LT"),
                               QStringLiteral("Desoxirribonucleicoxilófono"),
                               QStringLiteral("180 g. de Café con leche (0,5%) y azúcar - 1/2 taza"),
                               QStringLiteral("Κρέας με ρύζι"), QStringLiteral("ffffffffffffffffffffffffffffff")};
    QFont font;
    for (int points : {8, 10, 14}) {
        font.setPointSize(points);
        for (const QString& text : texts)
            for (int width = 12; width <= 420; width += 7)
                for (int height : {10, 40, 200}) {
                    const ParrafoSilabeado a = ComponeParrafoSilabeado(estimating, font, width, height, text);
                    const ParrafoSilabeado b = ComponeParrafoSilabeado(measuring, font, width, height, text);
                    ASSERT_EQ(a.lineas, b.lineas) << text.toStdString() << " in " << width << " x " << height
                                                  << " at " << points << " points";
                    EXPECT_EQ(a.paso, b.paso);
                }
    }
}
