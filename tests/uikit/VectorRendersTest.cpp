// The vector icon renderer: the language's robustness, colours, composition,
// mirroring, the disabled form, the silhouette fill and the cache.
#include "core/Errors.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <gtest/gtest.h>

namespace {

const QColor kMain1(0x16, 0x64, 0x99); // $996416 in $BBGGRR

// A half figure: the right half of a 340-wide body, as the silhouettes hold it.
const char* const kHalfMan = "N:Sim_Hombre|C:$996416|L:500:0:670:300|L:670:300:600:1000|L:600:1000:500:1000";

class VectorRendersTest : public ::testing::Test
{
protected:
    VectorRendersTest()
    {
        renders.SetProblemReporter([this](const QString& problem) { problems << problem; });
        renders.SetListaDeIconos(QStringList({
                                     QStringLiteral("N:Default|C:$996416|R:200:200:800:800|"),
                                     QStringLiteral("N:Raya|C:$E3A23E|L:100:500:900:500"),
                                     QStringLiteral("N:Blanco|C:$FFFFFF:clWhite|L:0:0:1000:1000"),
                                     QStringLiteral("N:A_B|C:clRed|L:0:0:1000:0"),
                                     QStringLiteral("N:Mala|C:Rojizo|L:0:0:1000:0|C:clBlue|L:0:1000:1000:1000"),
                                     QStringLiteral("N:Rara|Q:1:2|L:10|C|C:clLime|X|L:1:2:3:4:5:6||"),
                                     QStringLiteral("N:Poli|C:clBlack|F:clYellow|P|L:0:0:1000:0|L:1000:0:1000:1000|P:1"),
                                     QStringLiteral("N:Arco|C:clBlack|F:clNone|A:500:500:400:0:1000|A:500:500:400:750:250"),
                                     QStringLiteral("N:Cuña|C:clBlack|A:500:500:400:0:1000|F:clRed|P|L:500:500:500:100|A:500:500:400:0:250|P:1"),
                                     QStringLiteral("N:Lado|C:clBlack|L:100:200:300:400|A:0:0:10:0:500"),
                                     QString::fromUtf8(kHalfMan),
                                 })
                                     .join(u'\r')
                                 + u'\r');
    }

    std::vector<CanvasRecord> draw(const QString& name, int size = 100, bool disabled = false)
    {
        RecordingCanvas canvas(QSize(size, size));
        renders.DrawIcon(canvas, name, size, size, disabled);
        return canvas.records();
    }

    TDlgVectorRenders renders;
    QStringList problems;
};

int maxAlpha(const QImage& image)
{
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, image.pixelColor(x, y).alpha());
    return most;
}

} // namespace

TEST_F(VectorRendersTest, LooksIconsUpByNameIgnoringCase)
{
    EXPECT_EQ(renders.BuscaIcono(QStringLiteral("raya")), 1);
    EXPECT_EQ(renders.BuscaIcono(QStringLiteral("RAYA")), 1);
    EXPECT_EQ(renders.BuscaIcono(QStringLiteral("Ray")), -1);
    EXPECT_EQ(renders.IconNames().first(), QStringLiteral("Default"));
    EXPECT_EQ(renders.IconNames().size(), 11);
}

TEST_F(VectorRendersTest, DefaultSquareForEmptyAndUnknownNames)
{
    for (const QString& name : {QString(), QStringLiteral("NoExiste"), QStringLiteral("Default")}) {
        const auto records = draw(name);
        ASSERT_EQ(records.size(), 4u) << name.toStdString();
        EXPECT_EQ(records[0].colour, kMain1);
        EXPECT_EQ(records[0].points(), QPolygonF({{20, 20}, {80, 20}}));
        EXPECT_EQ(records[3].points(), QPolygonF({{20, 80}, {20, 20}}));
        EXPECT_NEAR(records[0].pen.widthF(), 2 * 100 / 60.0, 1e-9); // grown by H / 60 on each side
    }

    TDlgVectorRenders bare; // no library at all: the red square of DefaultIconMacro
    RecordingCanvas canvas(QSize(10, 10));
    bare.DrawIcon(canvas, QStringLiteral("Lupa"), 10, 10, false);
    ASSERT_EQ(canvas.count(CanvasRecord::Kind::Line), 4);
    EXPECT_EQ(canvas.records().front().colour, QColor(Qt::red));
}

TEST_F(VectorRendersTest, MainColoursRecolourAndWhiteIsSubstituted)
{
    renders.ColorMain1 = Colors::clRed;
    renders.ColorMain2 = Colors::clNavy;
    EXPECT_EQ(draw(QStringLiteral("Default")).front().colour, QColor(Qt::red));
    EXPECT_EQ(draw(QStringLiteral("Raya")).front().colour, QColor(0, 0, 128));
    EXPECT_EQ(draw(QStringLiteral("Blanco")).front().colour, QColor(Qt::white));
    renders.SustituirBlancoPor = Colors::clGreen;
    EXPECT_EQ(draw(QStringLiteral("Blanco")).front().colour, QColor(0, 128, 0));
}

TEST_F(VectorRendersTest, DisabledIconsAreSilverButKeepTheirWhiteFills)
{
    for (const QString& name : {QStringLiteral("Default"), QStringLiteral("Raya"), QStringLiteral("Poli")})
        for (const CanvasRecord& r : draw(name, 100, true))
            EXPECT_EQ(r.colour, QColor(0xC0, 0xC0, 0xC0)) << name.toStdString();
    // White parts stay white: the greyed picture is not one flat silver shape.
    for (const CanvasRecord& r : draw(QStringLiteral("Blanco"), 100, true))
        EXPECT_EQ(r.colour, QColor(Qt::white));
}

TEST_F(VectorRendersTest, ParserSkipsWhatItDoesNotKnow)
{
    // Unknown commands, missing numbers (read as 0) and trailing bars pass;
    // the first line has no colour yet (transparent), so only the second,
    // in lime, is drawn. A bare "C" has no colour text: it is reported.
    const auto records = draw(QStringLiteral("Rara"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].points(), QPolygonF({{0.1, 0.2}, {0.3, 0.4}}));
    EXPECT_EQ(records[0].colour, QColor(0, 255, 0));
    EXPECT_EQ(problems.size(), 1);
}

TEST_F(VectorRendersTest, MalformedColourIsReportedOnceAndItsItemSkipped)
{
    for (int i = 0; i < 3; ++i) {
        const auto records = draw(QStringLiteral("Mala"));
        // The first line has no colour (it stays transparent): only the blue one shows.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].colour, QColor(Qt::blue));
    }
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Rojizo"))) << problems[0].toStdString();
    EXPECT_TRUE(problems[0].contains(QStringLiteral("Mala"))) << problems[0].toStdString();
    EXPECT_THROW(TDlgVectorRenders::ColorDeTexto(QStringLiteral("Rojizo")), ColorConversionError);
}

TEST_F(VectorRendersTest, PolygonsCollectLinesAndArcsAndCloseAtTheEnd)
{
    const auto poly = draw(QStringLiteral("Poli"));
    ASSERT_EQ(poly.size(), 2u);
    EXPECT_EQ(poly[0].kind, CanvasRecord::Kind::FillPolygon);
    EXPECT_EQ(poly[0].colour, QColor(Qt::yellow));
    EXPECT_EQ(poly[0].rule, Qt::WindingFill);
    EXPECT_EQ(poly[0].points(), QPolygonF({{0, 0}, {100, 0}, {100, 0}, {100, 100}}));
    EXPECT_EQ(poly[1].kind, CanvasRecord::Kind::StrokePolyline);
    EXPECT_TRUE(poly[1].closed);

    const auto arcs = draw(QStringLiteral("Arco"));
    ASSERT_EQ(arcs.size(), 2u); // clNone: no fill, strokes only
    EXPECT_EQ(arcs[0].points().size(), 37);
    EXPECT_EQ(arcs[0].points().first(), arcs[0].points().last());
    EXPECT_EQ(arcs[1].points().size(), 2); // end before start: a chord

    // "P" starts a new polygon: the circle's points do not join the wedge.
    const auto wedge = draw(QStringLiteral("Cuña"));
    ASSERT_EQ(wedge.size(), 3u);
    EXPECT_EQ(wedge[1].kind, CanvasRecord::Kind::FillPolygon);
    EXPECT_EQ(wedge[1].points().size(), 2 + 10);
    EXPECT_EQ(wedge[1].points().first(), QPointF(50, 50));
}

TEST_F(VectorRendersTest, SimNamesMirrorTheirLines)
{
    const auto records = draw(QStringLiteral("Sim_Hombre"));
    ASSERT_EQ(records.size(), 6u);
    // The mirror pass walks the lines backwards: (1000 - x2, y2) to (1000 - x1, y1).
    EXPECT_EQ(records[3].points(), QPolygonF({{50, 100}, {40, 100}}));
    EXPECT_EQ(records[5].points(), QPolygonF({{33, 30}, {50, 0}}));

    // Only lines are mirrored.
    RecordingCanvas canvas(QSize(100, 100));
    renders.RenderMacro(canvas, renders.ListaDeIconos().at(renders.BuscaIcono(QStringLiteral("Lado"))), 100, 100,
                        false, true);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::Line), 2);
    EXPECT_EQ(canvas.count(CanvasRecord::Kind::StrokePolyline), 1);

    // Parts of a combination are never mirrored.
    const auto half = draw(QStringLiteral("Sim_Hombre+Raya"));
    EXPECT_EQ(half.size(), 3u + 1u);
}

TEST_F(VectorRendersTest, FadeHalvesWhatWasDrawnBeforeIt)
{
    const auto records = draw(QStringLiteral("Default+Fade+Raya"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, CanvasRecord::Kind::Image);
    EXPECT_EQ(maxAlpha(records[0].image), 0x80);
    EXPECT_EQ(records[1].kind, CanvasRecord::Kind::Line); // the later part at full strength
    EXPECT_EQ(records[1].colour.alpha(), 255);

    const auto trailing = draw(QStringLiteral("Raya+Fade"));
    ASSERT_EQ(trailing.size(), 1u);
    EXPECT_EQ(maxAlpha(trailing[0].image), 0x80);

    ImageCanvas plain(QSize(120, 120));
    renders.RenderIcon(plain, QStringLiteral("Default"), 120, 120, 0, 0, false, false);
    EXPECT_EQ(maxAlpha(plain.image()), 255);
}

TEST_F(VectorRendersTest, CacheKeysAreUnambiguousAndBounded)
{
    const QImage combo = renders.Icon(QStringLiteral("Raya+Blanco"), 20, 20);
    const QImage named = renders.Icon(QStringLiteral("A_B"), 20, 20);
    EXPECT_NE(combo, named);
    EXPECT_EQ(renders.CacheCount(), 2);

    // A blank is drawn as "_": the same icon and the same entry.
    EXPECT_EQ(renders.Icon(QStringLiteral("A B"), 20, 20), named);
    EXPECT_EQ(renders.CacheCount(), 2);
    renders.Icon(QStringLiteral("A_B"), 20, 20, true);
    EXPECT_EQ(renders.CacheCount(), 3); // the disabled form apart

    // Recolouring makes new entries instead of showing stale ones.
    const QImage before = renders.Icon(QStringLiteral("Default"), 20, 20);
    renders.ColorMain1 = Colors::clRed;
    const QImage after = renders.Icon(QStringLiteral("Default"), 20, 20);
    EXPECT_NE(before, after);
    EXPECT_EQ(after.pixelColor(4, 10).red(), 255);

    renders.SetCacheLimit(3);
    EXPECT_EQ(renders.CacheCount(), 3);
    renders.Icon(QStringLiteral("Raya"), 16, 16);
    renders.Icon(QStringLiteral("Raya"), 24, 24);
    EXPECT_EQ(renders.CacheCount(), 3);
    renders.LiberaRenders();
    EXPECT_EQ(renders.CacheCount(), 0);
}

TEST_F(VectorRendersTest, RenderIconBlendsAtTheOffsetAndRepaintsOnRequest)
{
    RecordingCanvas canvas(QSize(100, 100));
    renders.RenderIcon(canvas, QStringLiteral("Default"), 30, 20, 5, 7, false, false);
    ASSERT_EQ(canvas.records().size(), 1u);
    EXPECT_EQ(canvas.records()[0].rect, QRectF(5, 7, 30, 20));

    const QImage first = renders.Icon(QStringLiteral("Default"), 30, 20);
    renders.SetListaDeIconos(QStringLiteral("N:Default|C:clRed|L:0:0:1000:1000\r"));
    EXPECT_EQ(renders.Icon(QStringLiteral("Default"), 30, 20), first); // kept until asked to repaint
    EXPECT_NE(renders.Icon(QStringLiteral("Default"), 30, 20, false, true), first);
}

TEST_F(VectorRendersTest, RenderCompoFillsTheFigureUpToTheLevel)
{
    const QColor green(0, 200, 0);
    for (double percent : {0.0, 50.0, 100.0}) {
        RecordingCanvas canvas(QSize(200, 200));
        renders.RenderCompo(canvas, true, 100, 10, 20, percent, green.rgba());
        const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
        const auto mask = fills.back();
        EXPECT_EQ(mask.colour, QColor(Qt::white));
        EXPECT_EQ(mask.rule, Qt::OddEvenFill);
        ASSERT_EQ(mask.polygons.size(), 2);
        EXPECT_EQ(mask.polygons[0].boundingRect(), QRectF(10, 20, 34, 100));
        EXPECT_EQ(mask.polygons[1].size(), 12); // three lines, then mirrored
        if (percent == 0) {
            EXPECT_EQ(fills.size(), 1u); // no colour in the figure
            continue;
        }
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0].colour, green);
        EXPECT_NEAR(fills[0].rect.top(), 20 + 100 - percent, 1e-9);
        EXPECT_NEAR(fills[0].rect.bottom(), 120, 1e-9);
    }

    // Pixels: inside the figure the colour shows, outside it is white.
    ImageCanvas image(QSize(60, 120));
    renders.RenderCompo(image, true, 100, 0, 0, 100, green.rgba());
    EXPECT_EQ(image.image().pixelColor(17, 50), green); // centre of the body
    EXPECT_EQ(image.image().pixelColor(2, 90), QColor(Qt::white)); // beside the legs

    try {
        renders.RenderCompo(image, false, 100, 0, 0, 50, green.rgba());
        FAIL() << "the woman's silhouette is missing";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E1626udvr: Not found\"Sim_Mujer\""));
    }
}
