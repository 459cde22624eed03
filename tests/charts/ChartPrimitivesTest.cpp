// The zone bar and the thermometer tube zone: rounded ends, labels fitted to
// the room they have, the value box's centred label, hot zones and the
// vivid-colours tints. Text is measured with the recording canvas's fixed
// font (a 12-point character is 8 pixels wide).

#include "FakeChartContext.h"
#include "charts/ChartPrimitives.h"
#include "core/ColourValues.h"
#include "platform/canvas/CutTexts.h"
#include "platform/canvas/RecordingCanvas.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ChartPrimitivesTest, ZoneBarEndsLabelsAndHotZone)
{
    FakeChartContext c;
    RecordingCanvas canvas(QSize(469, 92));

    // A rounded left end of radius 10: its points lie on the corner circles.
    PintarBarraZona(c, canvas, 0, 0, 100, 30, 0x8000, QString(), QStringLiteral("pista"), 10, 0, false);
    const auto fills = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
    ASSERT_EQ(fills.size(), 1u);
    int onArc = 0;
    for (const QPointF& p : fills[0].points()) {
        if (p.x() >= 10 || p.x() <= 1.01)
            continue;
        const QPointF centre(10, p.y() < 15 ? 10 : 20);
        EXPECT_NEAR(std::hypot(p.x() - centre.x(), p.y() - centre.y()), 10, 1e-6);
        ++onArc;
    }
    EXPECT_GT(onArc, 8);
    EXPECT_EQ(fills[0].colour, ColorToQColor(MixColor(0x8000, 80, 0xFFFFFF)));
    ASSERT_EQ(c.zones.size(), 1u);
    EXPECT_EQ(c.zones[0].rect, QRect(QPoint(0, 0), QPoint(100, 30)));

    // A label that is too wide at 12 points steps down, to 8 at the least;
    // one that fits not even then is left out, never shown cut.
    struct LabelCase
    {
        double x1, x2;
        const char* text;
        const char* shown; // null: no label
        double x;
        int points;
    };
    const LabelCase cases[] = {
        {0, 100, "Saludable", "Saludable", 5, 12},     // 72 px within the 90 px room
        {0, 100, "Saludable y algo", "Saludable y algo", 5, 8}, // 128 px at 12 points, 85 at 8
        {0, 100, "Saludable y algo más", nullptr, 0, 0}, // 107 px at 8 points in a 93 px room
        {0, 30, "Saludable", nullptr, 0, 0},
        {0, 29, "Bajo", "Bajo", 5, 8},                // 21 px at 8 points: 5 from the left, 2 from the end
        {0, 27, "Bajo", nullptr, 0, 0},
        {0, 200, "Normal", "Normal", 5, 12},
    };
    for (const LabelCase& k : cases) {
        RecordingCanvas rc(QSize(469, 92));
        QFont font = rc.font();
        font.setPointSize(8);
        rc.setFont(font);
        PintarBarraZona(c, rc, k.x1, 0, k.x2, 30, 255, QString::fromUtf8(k.text), QString(), 0, 0, false);
        const QStringList texts = rc.texts();
        if (!k.shown) {
            EXPECT_TRUE(texts.isEmpty()) << k.text;
            continue;
        }
        ASSERT_EQ(texts.size(), 1) << k.text;
        EXPECT_EQ(texts[0], QString::fromUtf8(k.shown));
        EXPECT_EQ(rc.findText(texts[0])->rect.left(), k.x);
        EXPECT_EQ(rc.findText(texts[0])->font.pointSize(), k.points) << k.text;
        EXPECT_EQ(rc.findText(texts[0])->colour, ColorToQColor(MixColor(0, 50, 255)));
    }

    // The value box at the right edge: its label at 14 points, centred.
    RecordingCanvas box(QSize(469, 92));
    PintarBarraZona(c, box, 368, 0, 469, 92, 0x808080, QStringLiteral("24,3"), QString(), 5, 5, false);
    const CanvasRecord* label = box.findText(QStringLiteral("24,3"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font.pointSize(), 14);
    EXPECT_NEAR(label->rect.center().x(), (368 + 469) / 2.0, 1);

    // A value with its unit wider than the box at 14 points: smaller steps
    // until it fits whole (75 px at 14 points, 64 at 12, in a 69 px box).
    RecordingCanvas narrow(QSize(469, 92));
    PintarBarraZona(c, narrow, 400, 0, 469, 92, 0x808080, QStringLiteral("92 mg/dl"), QString(), 5, 5, false);
    ASSERT_EQ(narrow.texts(), QStringList{QStringLiteral("92 mg/dl")});
    EXPECT_EQ(narrow.findText(QStringLiteral("92 mg/dl"))->font.pointSize(), 12);

    // A value that fits not even at 8 points is painted cut, and said so to
    // the watcher of cut texts.
    QStringList heard;
    const CutTextWatcher before =
        SetCutTextWatcher([&heard](const QString& whole, const QString& shown) { heard << whole + u'>' + shown; });
    RecordingCanvas tiny(QSize(469, 92));
    PintarBarraZona(c, tiny, 440, 0, 469, 92, 0x808080, QStringLiteral("1234,5 mg/dl"), QString(), 5, 5, false);
    SetCutTextWatcher(before);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard[0].startsWith(QStringLiteral("1234,5 mg/dl>"))) << heard[0].toStdString();
    EXPECT_EQ(tiny.texts(), QStringList{heard[0].section(u'>', 1)});
}

TEST(ChartPrimitivesTest, TubeZoneLabelRoomTintsAndClosingCap)
{
    for (bool tipo2 : {false, true}) {
        for (bool vivid : {false, true}) {
            FakeChartContext c;
            c.tipo2 = tipo2;
            c.vivos = vivid;
            RecordingCanvas canvas(QSize(469, 92));
            QFont font = canvas.font();
            font.setPointSize(12);
            canvas.setFont(font);
            // 10 characters are 80 px at 12 points: they fit the 100 px band
            // less two radii; less three, the label steps down to 10 points.
            PintarSegmentoTermometro(c, canvas, 0x8000, 0, 0, 100, 40, 10, QStringLiteral("Normalidad"), vivid);
            ASSERT_EQ(canvas.texts().size(), 1);
            EXPECT_EQ(canvas.texts()[0], QStringLiteral("Normalidad"));
            EXPECT_EQ(canvas.findText(QStringLiteral("Normalidad"))->font.pointSize(), tipo2 ? 10 : 12);
            // A label too wide even at three quarters of the size is left
            // out, not shown cut.
            RecordingCanvas narrow(QSize(469, 92));
            narrow.setFont(font);
            PintarSegmentoTermometro(c, narrow, 0x8000, 0, 0, 60, 40, 10, QStringLiteral("Normalidad"), vivid);
            EXPECT_TRUE(narrow.texts().isEmpty()) << narrow.texts().join(u'|').toStdString();
            // The band is one polygon: a staircase of the pixel rows, from
            // the bottom edge up to the top one.
            const auto band = canvas.recordsOf(CanvasRecord::Kind::FillPolygon);
            ASSERT_EQ(band.size(), 1u);
            QColor expected = ColorToQColor(MixColor(0x8000, vivid ? 5 : 25, 0xFFFFFF));
            expected.setAlpha(vivid ? 114 : 64);
            EXPECT_EQ(band[0].colour, expected);
            EXPECT_GE(band[0].points().size(), 4 * 38);
            EXPECT_NEAR(band[0].rect.top(), 0, 1);
            EXPECT_NEAR(band[0].rect.bottom(), 40, 1);
            // The middle row bulges by the whole radius to x 0; the right
            // end reaches furthest on the rows by the top and bottom edges,
            // one step of 1/36 turn into the curve (last pixel included).
            EXPECT_NEAR(band[0].rect.left(), 0, 1e-6);
            EXPECT_NEAR(band[0].rect.right(), 91 - 10 * std::sin(2 * 3.14159265358979 / 36), 1e-6);
            // The outline is open on the right unless the zone is the last.
            const auto outline = canvas.recordsOf(CanvasRecord::Kind::StrokePolyline);
            ASSERT_EQ(outline.size(), 1u);
            const QPolygonF pts = outline[0].points();
            EXPECT_EQ(pts.last() == QPointF(90, 40), vivid);
        }
    }
}

TEST(ChartPrimitivesTest, ArcEndsExactlyAtItsEndAngle)
{
    QPolygonF arc;
    AgregarArcoElipse(arc, 0, 0, 20, 20, 0.5, 0.75);
    ASSERT_EQ(arc.size(), 10);
    EXPECT_NEAR(arc.first().x(), 10, 1e-9);
    EXPECT_NEAR(arc.first().y(), 20, 1e-9);
    EXPECT_NEAR(arc.last().x(), 0, 1e-9);
    EXPECT_NEAR(arc.last().y(), 10, 1e-9);
    QPolygonF none;
    AgregarArcoElipse(none, 0, 0, 20, 20, 0.75, 0.75);
    EXPECT_TRUE(none.isEmpty());
}

} // namespace
