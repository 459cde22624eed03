// The rules of the number-entry dialog: reading, keys, limits, the track bar.
#include "uikit/NumberEntry.h"

#include <gtest/gtest.h>

#include <optional>

TEST(NumberEntry, ReadingKeysClampAndFirstKey)
{
    using NumberEntry::ReadWholeNumber;
    const struct
    {
        const char* text;
        std::optional<int> value;
    } cases[] = {{"", 0},       {"  ", 0},       {"0", 0},          {"75", 75},         {" 250 ", 250},
                 {"-1", -1},    {"+12", 12},     {"12,5", std::nullopt}, {"12.5", std::nullopt},
                 {"abc", std::nullopt}, {"-", std::nullopt}, {"99999999999", std::nullopt}, {"1 2", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadWholeNumber(QString::fromLatin1(c.text)), c.value) << c.text;

    EXPECT_EQ(NumberEntry::Clamp(-1, 0, 9999), 0);
    EXPECT_EQ(NumberEntry::Clamp(12000, 0, 9999), 9999);
    EXPECT_EQ(NumberEntry::Clamp(0, 10, 500), 10);
    EXPECT_EQ(NumberEntry::Clamp(5, 10, 3), 10);

    for (QChar k : {QChar(u'0'), QChar(u'7'), QChar(u'-'), QChar(8), QChar(u'\r')})
        EXPECT_TRUE(NumberEntry::KeyAccepted(k)) << int(k.unicode());
    for (QChar k : {QChar(u','), QChar(u'.'), QChar(u'a'), QChar(u' '), QChar(u'+')})
        EXPECT_FALSE(NumberEntry::KeyAccepted(k)) << int(k.unicode());

    EXPECT_EQ(NumberEntry::StartText(250, u'7').text, QStringLiteral("7"));
    EXPECT_FALSE(NumberEntry::StartText(250, u'7').selectAll);
    EXPECT_EQ(NumberEntry::StartText(250, QChar(0)).text, QStringLiteral("250"));
    EXPECT_TRUE(NumberEntry::StartText(250, u'x').selectAll);
}

TEST(NumberEntry, TrackBarTable)
{
    const struct
    {
        int min, max, value, position, page, line, afterWheelDown;
    } cases[] = {
        {0, 9999, 250, 9749, 999, 199, 51},  // wheel down: one line lower
        {0, 40, 10, 30, 4, 0, 10},           // range below 50: line 0, the wheel does not move
        {0, 9, 3, 6, 0, 0, 3},               // range below 10: page 0
        {100, 600, 600, 100, 50, 10, 590},
    };
    for (const auto& c : cases) {
        const NumberEntry::TrackBar t{c.min, c.max};
        EXPECT_EQ(t.position(c.value), c.position) << c.max;
        EXPECT_EQ(t.value(c.position), c.value);
        EXPECT_EQ(t.pageSize(), c.page);
        EXPECT_EQ(t.lineSize(), c.line);
        EXPECT_EQ(t.value(t.afterWheel(t.position(c.value), -120)), c.afterWheelDown) << c.max;
    }
    // The wheel never leaves the bar.
    const NumberEntry::TrackBar t{0, 100};
    EXPECT_EQ(t.afterWheel(t.position(100), 120), t.position(100));
}
