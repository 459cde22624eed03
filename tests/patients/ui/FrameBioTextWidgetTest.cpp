// The text page frame as a widget: the host painting through the signal, the
// placeholder, hints, clicks and the focus frame under a real mouse.
#include "patients/ui/UnitFrameBioText.h"
#include "platform/canvas/Canvas.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// A host laying out three columns of values and more lines than fit, so that
// the footer offers the next page.
struct Host
{
    explicit Host(TFrameBioText& frame)
    {
        QObject::connect(&frame, &TFrameBioText::RepaintAsked, &frame, [&frame](bool* painted) {
            *painted = true;
            frame.Margen = QMargins(10, 10, 10, 10);
            frame.AdditionalBottomMarg = 20; // room for the footer
            frame.CursorX = 10;
            frame.CursorY = 10;
            frame.PageCounter = 1;
            QFont bold = frame.canvas()->font();
            bold.setBold(true);
            frame.canvas()->setFont(bold);
            frame.WriteText(QStringLiteral("Estado actual"), 0, QString());
            frame.canvas()->setFont(QApplication::font());
            frame.NewLineAndHalf();
            frame.SetColumnas(3, 10);
            for (int i = 1; i <= 30; ++i)
                frame.WriteText(QStringLiteral("Valor %1: %2 kg de masa").arg(i).arg(60 + i), i, QString());
            frame.SetColumnas(1, 0);
            frame.PaintFooter();
        });
    }
};

bool FocusShown(const TFrameBioText& frame)
{
    for (QWidget* line : frame.FocusLines())
        if (!line->isVisible())
            return false;
    return true;
}

TEST(FrameBioTextWidget, PlaceholderWhenNobodyPaints)
{
    TFrameBioText frame;
    frame.resize(200, 80);
    SaveScreenshot(&frame, QStringLiteral("FrameBioText-placeholder"));
    ASSERT_EQ(frame.Zones.size(), 1u);
    EXPECT_EQ(frame.Zones[0].id, 2);
}

TEST(FrameBioTextWidget, HostPagesHintsAndClicks)
{
    TFrameBioText frame;
    frame.resize(520, 170);
    Host host(frame);
    SaveScreenshot(&frame, QStringLiteral("FrameBioText-columns-page1"));
    ASSERT_GT(frame.PageCounter, 1);
    ASSERT_EQ(frame.Zones.back().id, kZonaSiguiente);
    EXPECT_EQ(frame.Zones.front().id, 1);

    QSignalSpy hints(&frame, &TFrameBioText::Hint);
    QSignalSpy clicks(&frame, &TFrameBioText::Click);
    QSignalSpy doubles(&frame, &TFrameBioText::DblClick);
    const QPoint inFirst = frame.Zones[0].r.center();
    QTest::mouseMove(&frame, inFirst);
    ASSERT_EQ(hints.count(), 1);
    EXPECT_EQ(hints.takeFirst().at(0).toInt(), 1);
    EXPECT_TRUE(FocusShown(frame));
    EXPECT_EQ(frame.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(frame.FocusLines()[1]->palette().color(QPalette::Window), QColor(127, 127, 191));
    // The top edge lies two pixels above the zone.
    EXPECT_EQ(frame.FocusLines()[1]->y(), frame.Zones[0].r.top() - 2);

    QTest::mouseMove(&frame, QPoint(frame.width() - 2, frame.Zones[0].r.top()));
    ASSERT_EQ(hints.count(), 1);
    EXPECT_EQ(hints.takeFirst().at(0).toInt(), 0);
    EXPECT_FALSE(FocusShown(frame));
    EXPECT_EQ(frame.cursor().shape(), Qt::ArrowCursor);

    QTest::mouseClick(&frame, Qt::LeftButton, {}, inFirst);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
    QTest::mouseDClick(&frame, Qt::LeftButton, {}, inFirst);
    ASSERT_EQ(doubles.count(), 1);
    EXPECT_EQ(doubles.takeFirst().at(0).toInt(), 1);
    QTest::mouseClick(&frame, Qt::RightButton, {}, inFirst);
    QTest::mouseDClick(&frame, Qt::RightButton, {}, inFirst);
    EXPECT_TRUE(clicks.isEmpty());
    EXPECT_TRUE(doubles.isEmpty());

    // The host turns the page when "Siguiente >>>" is clicked.
    QObject::connect(&frame, &TFrameBioText::Click, &frame, [&frame](int id) {
        if (id == kZonaSiguiente)
            frame.SetPageNumber(frame.CurrentPage + 1);
    });
    QTest::mouseClick(&frame, Qt::LeftButton, {}, frame.Zones.back().r.center());
    SaveScreenshot(&frame, QStringLiteral("FrameBioText-columns-page2"));
    EXPECT_EQ(frame.CurrentPage, 2);
    bool previous = false;
    for (const tZone& z : frame.Zones)
        previous = previous || z.id == kZonaAnterior;
    EXPECT_TRUE(previous);
    EXPECT_GT(frame.Zones.front().id, 1); // the first value of page 2

    // A disabled frame says nothing.
    frame.setEnabled(false);
    QTest::mouseMove(&frame, frame.Zones.front().r.center());
    QTest::mouseClick(&frame, Qt::LeftButton, {}, frame.Zones.front().r.center());
    EXPECT_TRUE(hints.isEmpty());

    // Each paint writes in black again; only the footer is navy.
    EXPECT_EQ(frame.FontColor, Colors::clNavy);
    frame.BeginPaint(frame.size());
    EXPECT_EQ(frame.FontColor, Colors::clBlack);
}

} // namespace
