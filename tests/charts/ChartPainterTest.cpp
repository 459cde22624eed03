// The chart painter's frame values, its dispatch on the chart class, and
// the chart settings read from the settings and the installation values.

#include "FakeChartContext.h"
#include "charts/ChartPainter.h"
#include "platform/canvas/RecordingCanvas.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The returned class tells which painter was chosen, not whether anything was drawn: "Pastel" on
// pass 0 returns its class although its canvas stays empty here.
TEST(ChartPainterTest, DispatchIsExactAndPaintsOnPassZeroOnly)
{
    struct Case
    {
        const char* clase;
        int pass;
        ChartClass expected;
    };
    const Case cases[] = {
        {"Termometro", 0, ChartClass::Termometro},
        {"Termometro", 2, ChartClass::None},
        {"Pastel", 1, ChartClass::None},
        {"Pastel", 0, ChartClass::Pastel},
        {"pastel", 0, ChartClass::None},     // case matters
        {"EstadoOS", 0, ChartClass::EstadoOS},
        {"Estado", 0, ChartClass::Estado},
        {"Distribución Segmental", 0, ChartClass::DistribucionSegmental},
        {"Lineas", 0, ChartClass::None},     // the line charts are not this painter's
        {"", 0, ChartClass::None},
    };
    // Context and canvas are new for each case, so zones or records left by one class cannot spoil
    // the emptiness checks of the next.
    for (const Case& c : cases) {
        FakeChartContext context;
        // The class name goes through fromUtf8 because the match is exact and "Distribución
        // Segmental" holds an accented letter.
        context.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=") + QString::fromUtf8(c.clase)};
        RecordingCanvas canvas(context.size);
        EXPECT_EQ(PintarGrafico(context, canvas, c.pass), c.expected) << c.clase << " pass " << c.pass;
        // Without a patient and a record only the segment list draws (its
        // labels, the figure and the zones of its empty percentages).
        const bool draws = c.expected == ChartClass::Termometro || c.expected == ChartClass::DistribucionSegmental;
        // The two exempted classes are checked by their return value alone; a refused pass, an
        // unknown class or a class without data must leave neither canvas records nor hover zones.
        if (!draws) {
            EXPECT_TRUE(canvas.records().empty()) << c.clase;
            EXPECT_TRUE(context.zones.empty());
        }
    }
}

// The area is what the top and bottom margins leave of the height: 200 - 40 - 12 = 148.
TEST(ChartPainterTest, FrameValuesFollowTheScaleFactor)
{
    FakeChartContext context;
    context.size = QSize(300, 200);
    context.topMargin = 40;
    context.factor = 2;
    const ChartFrame f = ComputeChartFrame(context, 2);
    EXPECT_EQ(f.BottomMargin, 12);
    EXPECT_EQ(f.RightPad, 30);
    EXPECT_EQ(f.LeftPad, 20);
    EXPECT_EQ(f.AreaHeight, 200 - 40 - 12);
    // Both coordinates come from half the area height, 148 / 2 = 74, so the centre sits towards
    // the left of the 300-pixel width and not at its middle, 150; vertically the top margin is
    // added, giving 114.
    EXPECT_DOUBLE_EQ(f.Centre.x(), 74);
    EXPECT_DOUBLE_EQ(f.Centre.y(), 40 + 74);
}

// The text before the first bar of a "CampoN" line is the key looked up in RegBioimpedancia: "MG"
// finds 20 and "MLG" finds 50, so the sum is 70. Campo1 fills index 0 and Campo2 index 1.
TEST(ChartPainterTest, CampoLinesSumUntilANamedValueIsMissing)
{
    struct Case
    {
        QStringList lines;
        double v1, v2, sum;
        bool secondRead;
    };
    const Case cases[] = {
        {{"Campo1=MG|MG|Masa Grasa", "Campo2=MLG|MLG|Masa Libre"}, 20, 50, 70, true},
        // A named item without a value: the sum is 0 and the second line stays unread.
        {{"Campo1=Inexistente|X|Nada", "Campo2=MLG|MLG|Masa Libre"}, 0, 0, 0, false},
        // An absent first line adds nothing and does not stop the reading.
        {{"Campo2=MLG|MLG|Masa Libre"}, 0, 50, 50, true},
        {{}, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        FakeChartContext context;
        context.state.RegBioimpedancia = QStringLiteral("|MG:20|MLG:50|");
        context.label = c.lines;
        const ChartFrame f = ComputeChartFrame(context, 2);
        EXPECT_DOUBLE_EQ(f.Value[0], c.v1) << c.lines.join(" ").toStdString();
        EXPECT_DOUBLE_EQ(f.Value[1], c.v2) << c.lines.join(" ").toStdString();
        EXPECT_DOUBLE_EQ(f.Sum, c.sum) << c.lines.join(" ").toStdString();
        // Value[1] is 0 both for an unread line and for a value of 0, so the text is what shows
        // whether the second line was reached.
        EXPECT_EQ(!f.Text[1].isEmpty(), c.secondRead);
    }
}

} // namespace


namespace {

TEST(ChartSettingsTest, InstallationValuesAreOffUnlessConfigured)
{
    // Declared first and so destroyed last: the directory outlives the ini file and the store,
    // whose paths lie inside it.
    QTemporaryDir dir;
    ini::IniFile appIni(QDir(dir.path()).filePath(QStringLiteral("Q11.ini")));
    TSettingsStore store(appIni, QDir(dir.path()).filePath(QStringLiteral("proxy.ini")),
                         QDir(dir.path()).filePath(QStringLiteral("keys")));
    // Nothing has been written to the new directory yet, so this reading shows the defaults.
    ChartSettings s = ReadChartSettings(store, appIni, false);
    EXPECT_FALSE(s.usarGrasaDir);
    EXPECT_FALSE(s.usarCriterioClub);
    EXPECT_TRUE(s.nombreCriterioClub.isEmpty());
    EXPECT_FALSE(s.imcEnKg);
    // Compared with the store's own getter instead of a fixed number, so the check holds whatever
    // the default criterion is.
    EXPECT_EQ(s.criterioObesidad, store.GetCriterioObesidad());

    appIni.WriteBool(QStringLiteral("Instalacion"), QStringLiteral("UsarGrasaDir"), true);
    appIni.WriteBool(QStringLiteral("Instalacion"), QStringLiteral("UsarCriterioClub"), true);
    appIni.WriteString(QStringLiteral("Instalacion"), QStringLiteral("NombreCriterioClub"), QStringLiteral("Club Atlético"));
    // Unlike the three values above, which sit in the "Instalacion" section, this one is taken
    // from the store's live settings.
    store.Live().Ajustes.BtnChkGraficoIMCenKG = true;
    // The same ini object and store are read again, so the values just set must show without
    // reopening anything; the last argument comes back as the debug flag.
    s = ReadChartSettings(store, appIni, true);
    EXPECT_TRUE(s.usarGrasaDir);
    EXPECT_TRUE(s.usarCriterioClub);
    EXPECT_EQ(s.nombreCriterioClub, QStringLiteral("Club Atlético"));
    EXPECT_TRUE(s.imcEnKg);
    EXPECT_TRUE(s.debug);
}

} // namespace
