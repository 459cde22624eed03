#include "core/NumberText.h"

#include <gtest/gtest.h>

TEST(NumberRead, StrToFloatAnyAndParseImporte)
{
    struct Case { const char* text; double any; double importe; };
    const double d = -1; // default marker
    const Case cases[] = {
        {"12,5", 12.5, 12.5},
        {"12.5", 12.5, 125},
        {"1.234,56 €", d, 1234.56},
        {"1.234,5", d, 1234.5},
        {"12,5%", d, 12.5},
        {"-3", -3, -3},
        {" 7 ", 7, 7},
        {"1E3", 1000, 1000},
        {"", d, d},
        {"abc", d, d},
        {",", d, d},
        {"1,2,3", d, d},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StrToFloatAny(QString::fromUtf8(c.text), d), c.any) << c.text;
        EXPECT_DOUBLE_EQ(ParseImporte(QString::fromUtf8(c.text), d), c.importe) << c.text;
    }
}

TEST(NumberText, GeneralFormat)
{
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, "0"}, {12.5, "12,5"}, {1.0 / 3, "0,333333333333333"}, {2.5, "2,5"}, {-7, "-7"},
        {0.0001, "0,0001"}, {0.00001, "1E-5"}, {1e15, "1E15"}, {1.5e15, "1,5E15"},
        {999999999999999.0, "999999999999999"}, {123456789, "123456789"}, {0.1 + 0.2, "0,3"},
        {-0.000123, "-0,000123"}, {45000.75, "45000,75"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToGeneralText(c.value).toStdString(), c.text) << c.value;
    EXPECT_EQ(FloatToGeneralText(12.5, u'.'), QStringLiteral("12.5"));
}
