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
