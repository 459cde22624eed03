// The developer builds' sync-lines panel: lines coloured by what they say,
// newest first.

#include "support/Screenshot.h"
#include "sync/ui/SyncLinesPanel.h"

#include <gtest/gtest.h>

namespace {

TEST(SyncLinesPanel, ColoursFollowTheLineText)
{
    struct Case
    {
        const char* line;
        QColor colour;
    };
    const QColor red(0xbf, 0x40, 0x40), green(0x40, 0x80, 0x40), black(0x40, 0x40, 0x40);
    for (const Case& c : {Case{"10:00:01 - Error: no connection", red}, Case{"10:00:02 - Start Sincro", black},
                          Case{"10:00:03 - 12 Processed", green}, Case{"10:00:04 - Start: Error", red},
                          Case{"10:00:05 - Waiting", black}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SyncLineColour(QString::fromUtf8(c.line)), c.colour);
    }
}

TEST(SyncLinesPanel, ShowsTheLogNewestFirst)
{
    TPnlNubeRT panel;
    panel.resize(260, 160);
    panel.show();
    panel.AddLine(QStringLiteral("Start Sincro"), false);
    panel.AddLine(QStringLiteral("40 Processed"), false);
    panel.AddLine(QStringLiteral("Error: Clock"), false);
    ASSERT_EQ(panel.Log.lines().size(), 3);
    EXPECT_TRUE(panel.Log.lines().first().endsWith(QStringLiteral("Error: Clock")));
    SaveScreenshot(&panel, QStringLiteral("PnlNubeRT"));
    panel.AddLine(QStringLiteral("Start again"), true);
    EXPECT_EQ(panel.Log.lines().size(), 1);
}

} // namespace
