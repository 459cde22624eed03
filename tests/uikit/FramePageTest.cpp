// The drawing frame's page on a recording canvas with fixed font metrics: a
// 9-point font is 12 pixels, each character 6 pixels wide and a line 12 high,
// so a new line of 1 moves the cursor round(1.2 x 12) = 14 pixels down.
#include "uikit/FramePaint32Page.h"

#include "core/ColourScheme.h"
#include "platform/canvas/RecordingCanvas.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

using Kind = CanvasRecord::Kind;

class FramePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFont f;
        f.setPointSize(9);
        page.FrameFont = f;
        page.RequestRepaint = [this] { paint(); };
    }

    // Paints the page on a new recording canvas of the frame's size.
    RecordingCanvas& paint()
    {
        canvas = std::make_unique<RecordingCanvas>(size);
        page.PaintPage(*canvas, Qt::white);
        return *canvas;
    }

    // Runs the writes inside a paint, as an owner's drawing routine does.
    RecordingCanvas& draw(std::function<void(FramePaint32Page&)> writes)
    {
        page.OnPaint = std::move(writes);
        return paint();
    }

    FramePaint32Page page;
    QSize size{200, 300};
    std::unique_ptr<RecordingCanvas> canvas;
};

} // namespace

TEST_F(FramePage, WriteTextAdvancesTheCursorAndAddsItsZone)
{
    RecordingCanvas& c = draw([](FramePaint32Page& p) {
        p.WriteText(QStringLiteral("Hola"), 7, QString(), QStringLiteral("saludo"));
        p.WriteText(QString(), 8);
    });
    const CanvasRecord* text = c.findText(QStringLiteral("Hola"));
    ASSERT_NE(text, nullptr);
    // Drawn 0.2 x the text height (2 pixels) above the cursor.
    EXPECT_EQ(text->rect.topLeft(), QPointF(0, -2));
    EXPECT_EQ(page.CursorX, 24);
    EXPECT_EQ(page.LastCursorXAfterWrite, 24);
    // The dummy zone first, then the text's; the empty text adds nothing.
    ASSERT_EQ(page.Focos.Count(), 2);
    EXPECT_EQ(page.Focos.Zonas.at(0).Id, FrameZoneId::Dummy);
    EXPECT_EQ(page.Focos.Zonas.at(1).r, EdgesRect(-3, -2, 27, 10));
    EXPECT_EQ(page.Focos.Zonas.at(1).Tx, QStringLiteral("saludo"));
}

TEST_F(FramePage, CursorLayoutTable)
{
    struct Case
    {
        const char* name;
        int startX;
        const char* text;
        const char* ops;
        const char* drawn;  // "" when nothing is drawn
        int endX;
        int endY;
        int lastX;          // LastCursorXAfterWrite
    } cases[] = {
        // "E": dropped until the text with "..." ends before the right edge (200).
        {"cut", 150, "abcdefghijkl", "E", "abcde...", 198, 0, 198},
        {"fits", 150, "abcde", "E", "abcde", 180, 0, 180},
        // "S": a text that does not fit starts a new line.
        {"new line", 190, "abc", "S", "abc", 18, 14, 18},
        // An empty text changes nothing, not even LastCursorXAfterWrite.
        {"empty", 40, "", "E", "", 40, 0, -1},
    };
    for (const Case& k : cases) {
        page.LastCursorXAfterWrite = -1;
        RecordingCanvas& c = draw([&k](FramePaint32Page& p) {
            p.CursorX = k.startX;
            p.WriteText(QString::fromUtf8(k.text), -1, QString::fromUtf8(k.ops));
        });
        const QStringList texts = c.texts();
        if (*k.drawn)
            EXPECT_EQ(texts, QStringList{QString::fromUtf8(k.drawn)}) << k.name;
        else
            EXPECT_TRUE(texts.isEmpty()) << k.name;
        EXPECT_EQ(page.CursorX, k.endX) << k.name;
        EXPECT_EQ(page.CursorY, k.endY) << k.name;
        EXPECT_EQ(page.LastCursorXAfterWrite, k.lastX) << k.name;
    }
}

TEST_F(FramePage, TextOutsideTheVisibleBandIsMeasuredButNeitherDrawnNorGivenAZone)
{
    RecordingCanvas& c = draw([](FramePaint32Page& p) {
        p.CursorY = 1000;
        p.WriteText(QStringLiteral("lejos"), 3);
    });
    EXPECT_TRUE(c.texts().isEmpty());
    EXPECT_EQ(page.Focos.BuscarPorId(3), -1);
    EXPECT_EQ(page.CursorX, 30);
}

TEST_F(FramePage, ParagraphFlowsWordsOntoNewLines)
{
    size = QSize(60, 300);
    RecordingCanvas& c = draw([](FramePaint32Page& p) { p.WriteText(QStringLiteral("uno dos tres cuatro"), -1, QStringLiteral("P")); });
    QList<QPointF> at;
    for (const CanvasRecord& r : c.recordsOf(Kind::Text))
        at << r.rect.topLeft();
    EXPECT_EQ(c.texts(), QStringList({QStringLiteral("uno "), QStringLiteral("dos "), QStringLiteral("tres "),
                                      QStringLiteral("cuatro")}));
    // "uno dos " is 48 pixels; "tres " would pass 60 and starts the second
    // line, "cuatro" the third.
    EXPECT_EQ(at, QList<QPointF>({{0, -2}, {24, -2}, {0, 12}, {0, 26}}));
}

TEST_F(FramePage, ColumnsFieldsAndNewLines)
{
    size = QSize(400, 300);
    RecordingCanvas& c = draw([](FramePaint32Page& p) {
        p.Columnas.AnchosDeColumnas(QStringLiteral("100|50|80"));
        p.WriteColumna(1, QString(), 5);
        p.WriteColumna(2, QStringLiteral("ab"), -1, QString(), QString(), Qt::AlignRight);
        p.WriteColumna(1, QStringLiteral("abcdefghijklmnop"));
        p.WriteColumna(0, QStringLiteral("ab"), -1, QString(), QString(), Qt::AlignHCenter);
    });
    EXPECT_EQ(c.texts(), QStringList({QStringLiteral("-"), QStringLiteral("ab"), QStringLiteral("abcde..."),
                                      QStringLiteral("ab")}));
    const auto records = c.recordsOf(Kind::Text);
    EXPECT_EQ(records.at(0).rect.left(), 100);
    EXPECT_EQ(records.at(1).rect.left(), 150 + 80 - 12);
    EXPECT_EQ(records.at(2).rect.left(), 100);
    EXPECT_EQ(records.at(3).rect.left(), 44);
    EXPECT_GE(page.Focos.BuscarPorId(5), 0);

    // A field that does not fit after the cursor starts a new line of 1.25.
    size = QSize(200, 300);
    draw([](FramePaint32Page& p) {
        p.CursorX = 160;
        p.WriteField(QStringLiteral("Peso: "), QStringLiteral("70"), 4);
    });
    EXPECT_EQ(page.CursorY, 18);
    EXPECT_EQ(page.CursorX, 36 + 12 + 18);
    draw([](FramePaint32Page& p) {
        p.NewLine(1);
        p.NewLine(0.5);
    });
    EXPECT_EQ(page.CursorY, 14 + 7);
}

TEST_F(FramePage, ButtonThatDoesNotFitStartsTheNextRow)
{
    draw([](FramePaint32Page& p) {
        p.MargenIzquierdo = 10;
        p.CursorX = 180;
        p.PintaBoton(QStringLiteral("OK"), QString(), 42, false);
    });
    const int i = page.Focos.BuscarPorId(42);
    ASSERT_GE(i, 0);
    // 38 pixels lower, at the left margin plus 5 (the zone starts 3 pixels left of it).
    EXPECT_EQ(page.Focos.Zonas.at(i).r, EdgesRect(12, 38, 15 + 48 + 3, 38 + 33));
}

TEST_F(FramePage, SetOffsetClampsToThePage)
{
    // A page of 50 lines of 14 pixels: 700 pixels in a frame of 300.
    draw([](FramePaint32Page& p) {
        for (int i = 0; i < 50; ++i) {
            p.WriteText(QStringLiteral("línea"));
            p.NewLine(1);
        }
    });
    ASSERT_EQ(page.PageLength(), 700);
    struct Case
    {
        int request, expected;
    } cases[] = {{-50, -50}, {-1000, -400}, {50, 0}, {-400, -400}, {-399, -399}};
    for (const Case& k : cases) {
        page.SetOffset(k.request);
        EXPECT_EQ(page.Offset, k.expected) << k.request;
    }
    page.SetOffset(-400);
    page.SetOffsetDelta(100);
    EXPECT_EQ(page.Offset, -300);

    // A page shorter than the frame stays at the top.
    page.Offset = 0;
    draw([](FramePaint32Page& p) { p.WriteText(QStringLiteral("corta")); });
    page.SetOffset(-50);
    EXPECT_EQ(page.Offset, 0);
    EXPECT_EQ(page.Focos.BuscarPorId(FrameZoneId::ScrollThumb), -1);
    EXPECT_EQ(page.Focos.BuscarPorId(FrameZoneId::ScrollDown), -1);
}

TEST_F(FramePage, ScrollBarShowsTheArrowsThatCanMoveAndTheThumbHasNoOutline)
{
    const auto longPage = [](FramePaint32Page& p) {
        for (int i = 0; i < 50; ++i)
            p.NewLine(1);
    };
    draw(longPage);
    EXPECT_GE(page.Focos.BuscarPorId(FrameZoneId::ScrollDown), 0);
    EXPECT_EQ(page.Focos.BuscarPorId(FrameZoneId::ScrollUp), -1);
    const int thumb = page.Focos.BuscarPorId(FrameZoneId::ScrollThumb);
    ASSERT_GE(thumb, 0);
    // Track 300 - 66 over a page of 700: the thumb runs from 27 to 0.334 x 300 + 33.
    EXPECT_EQ(page.Focos.Zonas.at(thumb).r.top(), 27 - 4);

    // Hovering the thumb: no outline and no hint.
    const QPoint onThumb = page.Focos.Zonas.at(thumb).r.center();
    page.ImaMouseMove(onThumb.x(), onThumb.y());
    EXPECT_EQ(page.Focos.Zonas.at(page.ZonaBajoElRaton).Id, FrameZoneId::ScrollThumb);
    EXPECT_FALSE(page.HoverOutlined());
    EXPECT_TRUE(page.HoverHint().isEmpty());
    paint();
    EXPECT_FALSE(canvas->colours().contains(Palette().ColorFoco));

    page.SetOffset(-400);
    EXPECT_GE(page.Focos.BuscarPorId(FrameZoneId::ScrollUp), 0);
    EXPECT_EQ(page.Focos.BuscarPorId(FrameZoneId::ScrollDown), -1);
}

TEST_F(FramePage, HoveredZoneIsOutlinedInTheFocusColour)
{
    const auto owner = [](FramePaint32Page& p) { p.WriteText(QStringLiteral("Pulse aquí"), 9, {}, QStringLiteral("ayuda")); };
    draw(owner);
    const QRect zone = page.Focos.Zonas.at(page.Focos.BuscarPorId(9)).r;
    EXPECT_TRUE(page.ImaMouseMove(zone.center().x(), zone.center().y()));
    EXPECT_EQ(page.HoverHint(), QStringLiteral("ayuda"));
    EXPECT_EQ(canvas->count(Kind::Line), 4);
    EXPECT_EQ(canvas->recordsOf(Kind::Line).front().colour, Palette().ColorFoco);
    // Moving within the same zone changes nothing.
    EXPECT_FALSE(page.ImaMouseMove(zone.center().x() + 1, zone.center().y()));
    EXPECT_TRUE(page.ImaMouseLeave());
    EXPECT_EQ(canvas->count(Kind::Line), 0);
}

TEST_F(FramePage, SectionMarkerFoldsWithoutReachingTheOwner)
{
    int bodies = 0;
    const auto owner = [&bodies](FramePaint32Page& p) {
        if (p.WriteTitle(QStringLiteral("Datos"), QStringLiteral("3"), -1, true)) {
            ++bodies;
            p.WriteText(QStringLiteral("cuerpo"), 20);
        }
    };
    draw(owner);
    EXPECT_EQ(bodies, 1);
    EXPECT_TRUE(canvas->findText(QStringLiteral("> ")));
    const QRect marker = page.Focos.Zonas.at(page.Focos.BuscarPorId(FrameZoneId::SectionBase)).r;
    page.ImaMouseMove(marker.center().x(), marker.center().y());  // the hover repaints once
    bodies = 0;
    EXPECT_EQ(page.ImaMouseDown(marker.center().y()), FramePaint32Page::MouseDown::Handled);
    EXPECT_TRUE(page.SeccionContraida.at(0));
    EXPECT_EQ(bodies, 0);  // repainted folded
    EXPECT_TRUE(canvas->findText(QStringLiteral("+ ")));
    EXPECT_FALSE(canvas->findText(QStringLiteral("cuerpo")));
    paint();
    EXPECT_EQ(bodies, 0);  // still folded after another repaint

    // A zone of the owner's continues to the owner.
    page.SeccionContraida[0] = false;
    paint();
    const QRect body = page.Focos.Zonas.at(page.Focos.BuscarPorId(20)).r;
    page.ImaMouseMove(body.center().x(), body.center().y());
    EXPECT_EQ(page.ImaMouseDown(body.center().y()), FramePaint32Page::MouseDown::Continue);
    EXPECT_EQ(page.ZonaBajoElRatonEnElUltimoMouseDown, page.Focos.BuscarPorId(20));
}

TEST_F(FramePage, KilocalorieBarShowsOnlyTheMiddleLabelAndTicksEvery500)
{
    size = QSize(400, 100);
    RecordingCanvas& c = draw([](FramePaint32Page& p) {
        p.CursorY = 40;
        p.PintaBarraHEF(0, 2000, 500, 1000, 1, 2, QStringLiteral("1.000 kcal|x"), QStringLiteral("dentro|encima"),
                        QStringLiteral("tres|arriba"));
    });
    const QStringList texts = c.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1.000 kcal|x")));
    EXPECT_FALSE(texts.contains(QStringLiteral("dentro")));
    EXPECT_FALSE(texts.contains(QStringLiteral("encima")));
    EXPECT_TRUE(texts.contains(QStringLiteral("500")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1.500")));
    EXPECT_FALSE(texts.contains(QStringLiteral("10")));
    EXPECT_GE(page.Focos.BuscarPorId(FrameZoneId::KcalBarMiddle), 0);
    EXPECT_DOUBLE_EQ(page.escala1, 2000.0 / 400);

    RecordingCanvas& pc = draw([](FramePaint32Page& p) {
        p.CursorY = 40;
        p.PintaBarraHEF(0, 100, 30, 40, 1, 2, QStringLiteral("HC|50%"), QStringLiteral("Gr|30%"),
                        QStringLiteral("Pr|20%"));
    });
    EXPECT_TRUE(pc.texts().contains(QStringLiteral("HC")));
    EXPECT_TRUE(pc.texts().contains(QStringLiteral("30%")));
    EXPECT_TRUE(pc.texts().contains(QStringLiteral("90")));
    EXPECT_EQ(page.Focos.BuscarPorId(FrameZoneId::KcalBarMiddle), -1);
}

TEST_F(FramePage, ChatBubbleSitsAgainstTheRightMarginWithALightShadow)
{
    size = QSize(300, 200);
    QRect bubble;
    RecordingCanvas& c = draw([&bubble](FramePaint32Page& p) {
        p.MargenDerecho = 10;
        bubble = p.PintaPastillaChat(QStringLiteral("Hola"), true);
    });
    // "Hola" is 24 pixels wide: the bubble's left edge is 300 - 10 - 24 - 21.
    EXPECT_EQ(bubble.left(), 245);
    EXPECT_EQ(bubble.right() + 1, 245 + 24 + 14);
    const auto fills = c.recordsOf(Kind::FillPolygon);
    ASSERT_GE(fills.size(), 2u);
    EXPECT_EQ(fills.at(0).colour, QColor(229, 229, 229));  // white mixed with 10% black
    EXPECT_TRUE(c.findText(QStringLiteral("Hola")));
    EXPECT_EQ(page.CursorY, 12 + 20);
}

TEST(FramePageColours, Color32TRVReadsThePlatformForms)
{
    EXPECT_EQ(Color32TRV(0x1FFFFFFF).alpha(), 0);
    EXPECT_EQ(Color32TRV(0x0000FF), QColor(255, 0, 0));        // blue-green-red: red
    EXPECT_EQ(Color32TRV(0x80FF0000), QColor(255, 0, 0, 0x80)); // with alpha: red
}
