#include "core/CommaLine.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
std::string s(const QString& text) { return text.toStdString(); }
}

TEST(NumberText, FormatFloatPatterns)
{
    struct Case { const char* pattern; double value; const char* text; };
    const Case cases[] = {
        // grouping, optional and forced digits
        {"#,##0", 1234567.4, "1.234.567"}, {"#,##0", 999.5, "1.000"}, {"#,##0", 0, "0"},
        {"#,##0.##", 1234.5, "1.234,5"}, {"#,##0.##", 1234, "1.234"}, {"#,##0.00", 0.5, "0,50"},
        {"0,000.#", 950, "0.950"}, {"#.##", 0.5, ",5"}, {"000.0", 7.25, "007,3"},
        {"#,##0.#########", 1.0 / 3, "0,333333333"}, {"0.", 12.7, "13"},
        // halves round away from zero on the decimal form
        {"0", 2.5, "3"}, {"0", 3.5, "4"}, {"0", -2.5, "-3"}, {"0.00", 0.125, "0,13"},
        {"0.00", 2.675, "2,67"}, {"0.0", 0.05, "0,1"}, {"0", 0.49999999999999994, "0"},
        // negatives, sections, literals
        {"0.0", -3.14, "-3,1"}, {"+0.00%;-0.00%", 5.125, "+5,13%"}, {"+0.00%;-0.00%", -5.1, "-5,10%"},
        {"+0.00%;-0.00%", 0, "+0,00%"}, {"0;(0);cero", -4, "(4)"}, {"0;(0);cero", 0, "cero"},
        {"0;;cero", -4, "-4"}, {"0.00", -0.001, "0,00"}, {"0;(0);cero", -0.2, "cero"},
        {"0%", 25, "25%"}, {"el 0%", 25.4, "el 25%"}, {"0.0 kg", 70.25, "70,3 kg"},
        {"#,##0.00 €", -1234.5, "-1.234,50 €"}, {"\"Total: \"0", 5, "Total: 5"}, {"0' h;x'", 3, "3 h;x"},
        {"$#,##0.00", 1.5, "$1,50"}, {"#,#.0 Kb", 1.0009765625, "1,0 Kb"},
        {"0.0 cm.", 87.5, "87,5 cm."}, {"#,##0 bytes", 1024, "1.024 bytes"},
        // exponent and the general format outside plain range
        {"0.00E+00", 12345, "1,23E+04"}, {"0.00E-00", 0.00012345, "1,23E-04"}, {"0.0E+0", 0, "0,0E+0"},
        {"", 12.5, "12,5"}, {"#,##0", 1e20, "1E20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(FormatFloat(QString::fromUtf8(c.pattern), c.value)), c.text)
            << c.pattern << " of " << c.value;
}

TEST(NumberText, EveryWritersTextOfAFiniteDoubleReadsBack)
{
    const double max = std::numeric_limits<double>::max();
    const double values[] = {max,
                             -max,
                             std::nextafter(max, 0.0),
                             1.79769313486231e308,
                             1.7976931348623149e308,
                             9.999999999999999e307,
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             1e-320,
                             123456789012345678.0,
                             0.1,
                             -2.5};
    for (const double v : values) {
        const auto near = [v](double read) { return std::fabs(read - v) <= std::fabs(v) * 1e-14; };
        double read = 0;
        ASSERT_TRUE(TryTextToFloat(FloatToGeneralText(v), read)) << FloatToGeneralText(v).toStdString();
        EXPECT_TRUE(near(read)) << v;
        ASSERT_TRUE(TryTextToFloat(FloatToStrDot(v), read, u'.')) << FloatToStrDot(v).toStdString();
        EXPECT_TRUE(near(read)) << v;
        EXPECT_TRUE(near(StrToFloatAny(FloatToStrComma(v), 0))) << v;
        QString line;
        CsvPutFloat(line, v);
        EXPECT_NO_THROW(read = CsvGetFloat(line)) << v;
        EXPECT_TRUE(near(read)) << v;
        QString reg;
        SetRegFloat(reg, QStringLiteral("X"), v);
        EXPECT_TRUE(near(GetRegFloat(reg, QStringLiteral("X")))) << v;
    }
    // The largest double is cut, not rounded up past itself.
    EXPECT_EQ(FloatToGeneralText(max), QStringLiteral("1,79769313486231E308"));
}

TEST(NumberText, RoundingHalfToEven)
{
    struct Case { double value; int digits; double rounded; };
    const Case cases[] = {
        {2.5, 0, 2}, {3.5, 0, 4}, {-2.5, 0, -2}, {0.5, 0, 0}, {2.3456, -2, 2.35}, {0.125, -2, 0.12},
        {0.375, -2, 0.38}, {2.675, -2, 2.67}, {1250, 2, 1200}, {1350, 2, 1400}, {12345.67, -1, 12345.7},
        {1e300, -20, 1e300},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDigits(c.value, c.digits), c.rounded) << c.value << " at " << c.digits;
    EXPECT_EQ(RoundHalfEvenInt(122.5), 122);
    EXPECT_EQ(RoundHalfEvenInt(1e30), std::numeric_limits<qint64>::max());
    EXPECT_EQ(RoundHalfEvenInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(NumberText, NumToTextAndFriends)
{
    EXPECT_EQ(s(NumToText(-2, false, 2.3456)), "2,35");
    EXPECT_EQ(s(NumToText(-1, true, 12345.67)), "12.345,7");
    EXPECT_EQ(s(NumToText(99, false, 0.1)), "0,1");
    EXPECT_EQ(s(NumToText(99, true, 18.6)), "18,6");
    EXPECT_EQ(s(NumToText(0, false, 2.5)), "2");
    EXPECT_EQ(s(NumToText(0, true, -1234567.5)), "-1.234.568");
    EXPECT_EQ(s(NumToText(2, false, 1250)), "1200");
    EXPECT_EQ(s(NumToText(-2, true, -0.004)), "0");

    EXPECT_EQ(s(NumToTextFixed(-2, 3)), "3,00");
    EXPECT_EQ(s(NumToTextFixed(0, 1234.5)), "1.234");
    EXPECT_EQ(s(NumToTextFixed(-1, -1234.25)), "-1.234,2");

    EXPECT_EQ(s(PercentText(-1, 0, 5)), "0%");
    EXPECT_EQ(s(PercentText(-1, 200, 50)), "25%");
    EXPECT_EQ(s(PercentText(-1, 3, 1)), "33,3%");

    EXPECT_EQ(s(FloatToStrDot(-12.5)), "-12.5");
    EXPECT_EQ(s(FloatToStrComma(12.5)), "12,5");
    EXPECT_EQ(s(CurrencyText(1234.5)), "1.234,50 €");
    EXPECT_EQ(s(CurrencyText(-3)), "-3,00 €");
}

TEST(NumberText, SizesAtTheirThresholds)
{
    struct Case { qint64 bytes; const char* text; };
    const qint64 K = 1024, G = K * K * K, T = G * K;
    const Case cases[] = {
        {-1, "?? bytes"}, {0, "0 bytes"}, {1024, "1.024 bytes"}, {1025, "1,0 Kb"}, {1536, "1,5 Kb"},
        {K * K, "1.024,0 Kb"}, {K * K + 1, "1,0 Mb"}, {5 * G, "5,0 Gb"}, {2 * T, "2,0 Tb"},
        {5000 * T, "5.000,0 Tb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(SizeToText(c.bytes)), c.text) << c.bytes;

    QTemporaryDir dir;
    QFile file(dir.filePath("a.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    file.close();
    EXPECT_EQ(s(FileSizeText(file.fileName())), "1,5 Kb");
    EXPECT_EQ(s(FileSizeText(dir.filePath("missing"))), "?? Kb");
}

TEST(NumberText, DurationsAtTheirThresholds)
{
    struct Case { int h, m, s, ms; bool showMs; const char* text; };
    const Case cases[] = {
        {1, 23, 45, 0, false, "1 h. 23 m. "}, {6, 10, 0, 0, false, "6 h. "}, {4, 0, 0, 0, false, "4 h. 0 m. "},
        {0, 5, 30, 0, false, "5 m. 30 s. "}, {0, 10, 30, 0, false, "10 m. "}, {0, 0, 3, 500, false, "3,50 s. "},
        {0, 0, 3, 500, true, "3 s. 500 ms. "}, {0, 0, 5, 0, false, "5 s. "}, {0, 0, 12, 250, true, "12 s. "},
        {0, 0, 0, 0, false, "0,00 s. "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(DurationText(EncodeTime(c.h, c.m, c.s, c.ms), c.showMs)), c.text)
            << c.h << ":" << c.m << ":" << c.s << "." << c.ms;
    EXPECT_EQ(s(DurationText(2 + EncodeTime(0, 5, 30, 0), false)), "5 m. 30 s. ");
}

TEST(NumberText, TextTests)
{
    struct Case { const char* text; bool textIsFloat, isFloat, isInt, isInt64; };
    const Case cases[] = {
        {"123456", true, true, true, true}, {"12,5", true, true, false, false}, {"12.5", false, true, false, false},
        {"1.234,5", false, false, false, false}, {"abc", false, false, false, false}, {"", false, false, false, false},
        {"-7", true, true, true, true}, {"3000000000", true, true, false, true},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(TextIsFloat(t), c.textIsFloat) << c.text;
        EXPECT_EQ(IsFloatText(t), c.isFloat) << c.text;
        EXPECT_EQ(IsIntegerText(t), c.isInt) << c.text;
        EXPECT_EQ(IsInt64Text(t), c.isInt64) << c.text;
    }
    EXPECT_DOUBLE_EQ(StrToFloatAny("abc", 7), 7);
    EXPECT_DOUBLE_EQ(StrToFloatAny("7.25", 0), 7.25);
    EXPECT_DOUBLE_EQ(VariantToFloatDef(QVariant(3), 9), 3);
    EXPECT_DOUBLE_EQ(VariantToFloatDef(QVariant(QStringLiteral("3")), 9), 9);
    EXPECT_DOUBLE_EQ(VariantToFloatDef(QVariant(), 9), 9);
}

TEST(NumberText, SafeDivAndMapRange)
{
    EXPECT_DOUBLE_EQ(SafeDiv(5, 0), 0);
    EXPECT_DOUBLE_EQ(SafeDiv(5, 2), 2.5);
    EXPECT_DOUBLE_EQ(MapRange(true, 0, 10, 15, 0, 100), 100);
    EXPECT_DOUBLE_EQ(MapRange(false, 0, 10, 15, 0, 100), 150);
    EXPECT_DOUBLE_EQ(MapRange(true, 0, 10, -5, 0, 100), 0);
    EXPECT_DOUBLE_EQ(MapRange(false, 3, 3, 7, 20, 100), 20);
    EXPECT_EQ(MapRangeRound(false, 0, 4, 1, 0, 10), 2); // 2.5 to even
    FloatPair pair;
    SetFloatPair(pair, 1.5, -2);
    EXPECT_EQ(pair.x, 1.5f);
    EXPECT_EQ(pair.y, -2.0f);
}
