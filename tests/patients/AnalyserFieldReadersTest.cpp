// The file page's display names of analyser measurements and the readers of
// the latest reading's raw line.
#include "patients/AnalyserFieldReaders.h"

#include "shell/PatientPageState.h"

#include <gtest/gtest.h>

namespace {

TEST(AnalyserFieldReaders, DisplayNames)
{
    struct Case
    {
        const char* s;
        bool corto, setting, inBody;
        const char* expected;
    };
    const Case cases[] = {
        {"Masa Magra", false, true, false, "Masa Muscular Total"},
        {"Masa Magra", false, false, false, "Masa Magra"},
        {"Masa Magra", false, true, true, "Masa Muscular Total"},
        {"Masa Magra", false, false, true, "Masa Magra"},
        {"Masa Muscular Total", false, true, false, "Masa Muscular Total"},
        {"Masa Muscular Total", false, false, false, "Masa Magra"},
        {"Masa Muscular Total", false, true, true, "Masa Magra"},
        {"Masa Muscular Total", false, false, true, "Masa Magra"},
        {"masa magra", false, true, false, "Masa Muscular Total"},
        // The small accented letter does not match the capital.
        {"masa ósea", false, false, true, "masa ósea"},
        {"MASA ÓSEA", true, false, true, "C. M. Óseo"},
        {"Masa Ósea", false, false, true, "Contenido Mineral Óseo"},
        {"Mineral Óseo", true, false, true, "C. M. Óseo"},
        {"Masa Ósea", false, false, false, "Masa Ósea"},
        {"Peso según el Imc", false, false, true, "IMC"},
        {"Peso según el Imc", false, false, false, "Peso según el Imc"},
        {"Agua", false, true, true, "Agua"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetFieldNameInBody(QString::fromUtf8(c.s), c.corto, c.setting, c.inBody), QString::fromUtf8(c.expected))
            << c.s << " corto " << c.corto << " setting " << c.setting << " inBody " << c.inBody;
    }
}

TEST(AnalyserFieldReaders, FieldByCodeReadsTheStatesLineUnlessGivenOne)
{
    PatientPageState state;
    state.SerialBioimpedancia = QStringLiteral("{0#MO#MC-780#pF#6,2#Sl#1#SL#2#");
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(state, QStringLiteral("pF")), 6.2);
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(state, QStringLiteral("Sl")), 1);
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(state, QStringLiteral("SL")), 2);
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(state, QStringLiteral("Wk")), 0);
    // Without the closing "#" the value is empty.
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(state, QStringLiteral("pF"), QStringLiteral("#MO#x#pF#6,2")), 0);
    // A value equal to the code, earlier in the line, is taken for the code.
    EXPECT_DOUBLE_EQ(GetTanitaFieldFromSerial(state, QStringLiteral("pF"), QStringLiteral("#A#pF#7#pF#6,2#")), 7);
}

TEST(AnalyserFieldReaders, FieldByIndexReadsOnlyInBodyLines)
{
    PatientPageState state;
    state.SerialBioimpedancia = QStringLiteral("12345#x#179.0#40");
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(state, QStringLiteral("|Serial:other|"), 3), 179);
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(state, {}, 9), 0);
    state.SerialBioimpedancia = QStringLiteral("##0#179");
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(state, {}, 4), 179);
    state.SerialBioimpedancia.clear();
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(state, {}, 1), 0);
    state.SerialBioimpedancia = QStringLiteral("#MO#MC-780#Wk#70#");
    EXPECT_DOUBLE_EQ(GetTanitaFieldByIndex(state, {}, 5), 0);
}

} // namespace
