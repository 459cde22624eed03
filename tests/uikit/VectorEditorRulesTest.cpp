// The icon editor's text rules (developer builds only): the move panel, the
// polygon panel and the clipboard.
#ifdef Q11_DEVELOPER_TOOLS

#include "core/Errors.h"
#include "uikit/ui/VectorEditorRules.h"

#include <gtest/gtest.h>

namespace {

using namespace vectoredit;

TEST(VectorEditorRules, MovePanel)
{
    const struct {
        const char* line;
        int dx, dy;
        double factor;
        const char* want;
    } cases[] = {
        {"L:100:100:900:900", 0, 0, 1.01, "L:101:101:909:909"},
        {"L:100:100:900:900", 0, 0, 1.1, "L:110:110:990:990"},
        {"L:100:100:900:900", -10, 0, 1, "L:90:100:890:900"},
        {"L:100:100:900:900:", 0, 1, 1, "L:100:101:900:901:"},
        {"R:10:20:30:40", 1, -1, 1, "R:11:19:31:39"},
        {"A:500:500:100:-250:90", 10, 0, 1.1, "A:561:550:110:-250:90"},
        {"P:1:130", 5, 5, 2, "P:1:130"},
        {"C:255", 5, 5, 2, "C:255"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveLines({QString::fromLatin1(c.line)}, c.dx, c.dy, c.factor).value(0), QString::fromLatin1(c.want))
            << c.line;
}

TEST(VectorEditorRules, PolygonPanel)
{
    EXPECT_EQ(PolygonIndependent(QStringLiteral("P:1:130"), false), QStringLiteral("P:0:130"));
    EXPECT_EQ(PolygonIndependent(QStringLiteral("P:1"), false), QStringLiteral("P:0"));
    EXPECT_EQ(PolygonWidth(QStringLiteral("P:0"), QStringLiteral("50")), QStringLiteral("P:0:50"));
    EXPECT_EQ(PolygonWidth(QStringLiteral("L:1:2:3:4"), QStringLiteral("50")), QStringLiteral("L:1:2:3:4"));
}

TEST(VectorEditorRules, Clipboard)
{
    const QStringList lines{QStringLiteral("L:1:2:3:4"), QStringLiteral("C:255")};
    EXPECT_EQ(ClipboardLines(ClipboardText(lines)), lines);
    EXPECT_EQ(ClipboardLines(QStringLiteral("dlgvectorrenders\rL:1:1:2:2")), QStringList{QStringLiteral("L:1:1:2:2")});
    try {
        ClipboardLines(QStringLiteral("L:1:2:3:4"));
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid Clipboar Text"));
    }
}

} // namespace

#endif
