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

// The decimals come from the caller's display format, and the text is read
// with those decimals only: never cut, never rounded.
TEST(NumberEntry, DecimalsFromTheCallersFormat)
{
    const struct
    {
        const char* format;
        int decimals;
    } formats[] = {{"0", 0},          {"0 g.", 0},      {"#,##0 kcal\".\"", 0}, {"0.0", 1},
                   {"0.# Kg\".\"", 1}, {"0.0%", 1},     {"#,##0.00", 2},      {"0.00;-0.0", 2},
                   {"'x.00' 0", 0},   {"", 0}};
    for (const auto& f : formats)
        EXPECT_EQ(NumberEntry::DecimalsOfFormat(QString::fromUtf8(f.format)), f.decimals) << f.format;

    const struct
    {
        const char* text;
        int decimals;
        std::optional<double> value;
    } cases[] = {
        {"12,5", 0, std::nullopt}, {"12.5", 0, std::nullopt}, {"12", 0, 12},           {"12,5", 1, 12.5},
        {"12.5", 1, 12.5},         {"12,55", 1, std::nullopt}, {"12,55", 2, 12.55},    {"-0,5", 1, -0.5},
        {",5", 1, 0.5},            {"12,", 1, 12},            {"1,2,3", 2, std::nullopt}, {"", 1, 0},
        {"1.000", 0, std::nullopt}, {"2147483648", 0, std::nullopt}, {"-2147483648", 0, -2147483648.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberEntry::ReadNumber(QString::fromLatin1(c.text), c.decimals), c.value) << c.text << " " << c.decimals;

    EXPECT_TRUE(NumberEntry::KeyAccepted(u',', 1));
    EXPECT_TRUE(NumberEntry::KeyAccepted(u'.', 2));
    EXPECT_FALSE(NumberEntry::KeyAccepted(u',', 0));

    const struct
    {
        double v;
        int decimals;
        const char* text;
    } shown[] = {{68, 1, "68"}, {68.5, 1, "68,5"}, {68.25, 1, "68,2"}, {68.35, 0, "68"}, {2.5, 0, "2"},
                 {-0.04, 1, "0"}, {12.5, 2, "12,5"}};
    for (const auto& c : shown)
        EXPECT_EQ(NumberEntry::NumberText(c.v, c.decimals), QString::fromLatin1(c.text)) << c.v << " " << c.decimals;
    EXPECT_EQ(NumberEntry::StartText(68.5, QChar(0), 1).text, QStringLiteral("68,5"));
}
