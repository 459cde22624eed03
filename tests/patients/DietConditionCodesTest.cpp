// The canonical order of the coded diet conditions.
#include "patients/DietConditionCodes.h"

#include <gtest/gtest.h>

namespace {

TEST(DietConditionCodes, OrderedByKind)
{
    const struct
    {
        const char* list;
        const char* expected;
    } cases[] = {
        {"N3.F12.S1.F7", ".S1.F12.F7.N3."},
        {".N3.F12.S1.F7.", ".S1.F12.F7.N3."},
        {"", "."},
        {"j2.s4.Z9.A1", ".s4.A1.j2."},   // small letters count; unknown kinds go
        {"R1..P2", ".P2.R1."},
        {"I1.G2.P3.R4.N5.J6.A7.F8.S9", ".S9.F8.A7.I1.G2.P3.R4.N5.J6."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrdenarListaDeCondicionesDieta(QString::fromLatin1(c.list)), QString::fromLatin1(c.expected))
            << c.list;
}

} // namespace
