#include "platform/report/ReportText.h"
#include "support/QStringPrinter.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace report;

namespace {

QFont pixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

QStringList lineTexts(const std::vector<LaidLine>& lines)
{
    QStringList result;
    for (const LaidLine& line : lines) {
        QString text;
        for (const LaidPiece& piece : line.pieces)
            text += piece.image.isNull() ? piece.text : QStringLiteral("#");
        result << text;
    }
    return result;
}

} // namespace

TEST(ReportTextTest, ExpandsBracketedNamesOnce)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Página [Page#] de [TotalPages#]", "Página <Page#> de <TotalPages#>"},
        {"[Pacientes.\"Nombre\"]", "<Pacientes.\"Nombre\">"},
        {"sin nombres", "sin nombres"},
        {"abierto [sin cerrar", "abierto [sin cerrar"},
        {"[a][b]", "<a><b>"},
        {"[]", "<>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandText(QString::fromUtf8(c.text), [](const QString& name) { return "<" + name + ">"; }),
                  QString::fromUtf8(c.expected))
            << c.text;
    // A value holding brackets is not expanded again.
    EXPECT_EQ(expandText("[Notas]", [](const QString&) { return QStringLiteral("[Page#]"); }), "[Page#]");
}

TEST(ReportTextTest, HtmlLiteGivesStyledRunsAndKeepsUnknownTags)
{
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    const auto runs = htmlRuns(QStringLiteral("a <b>negrita</b><br><font color=\"#ff0000\">rojo</font> <img src=\"gluten\"> 1 &lt; 2 <x>"),
                               pixelFont(10), Qt::black, [&](const QString& name) {
                                   return name == QLatin1String("gluten") ? icon : QImage();
                               });
    ASSERT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs[0].text, "a ");
    EXPECT_FALSE(runs[0].font.bold());
    EXPECT_EQ(runs[1].text, "negrita");
    EXPECT_TRUE(runs[1].font.bold());
    EXPECT_TRUE(runs[2].lineBreak);
    EXPECT_EQ(runs[3].text, "rojo");
    EXPECT_EQ(runs[3].colour, QColor(Qt::red));
    EXPECT_EQ(runs[4].colour, QColor(Qt::black));
    EXPECT_EQ(runs[5].image.size(), QSize(8, 8));
    EXPECT_EQ(runs[6].text, " 1 < 2 <x>");
    EXPECT_EQ(stripHtml(QStringLiteral("<b>Hola</b> <i>mundo</i>")), "Hola mundo");
}

TEST(ReportTextTest, WrapsAtSpacesAndCutsLongWords)
{
    const FixedFontMetrics metrics; // 10-pixel font: 5 units per character, lines 10 high
    struct Case
    {
        const char* text;
        qreal width;
        bool wrap;
        QStringList lines;
    };
    const Case cases[] = {
        {"uno dos tres", 100, true, {"uno dos tres"}},
        {"uno dos tres", 40, true, {"uno dos", "tres"}},
        {"uno dos tres", 20, true, {"uno", "dos", "tres"}},
        {"abcdefghij", 25, true, {"abcde", "fghij"}},
        {"uno\n\ndos", 100, true, {"uno", "", "dos"}},
        {"uno dos tres", 20, false, {"uno dos tres"}},
        {"", 100, true, {}},
    };
    for (const Case& c : cases) {
        const auto lines = layoutRuns(plainRuns(QString::fromUtf8(c.text), pixelFont(10), Qt::black), c.width, c.wrap, metrics);
        EXPECT_EQ(lineTexts(lines), c.lines) << c.text << " at " << c.width;
        for (const LaidLine& line : lines)
            EXPECT_DOUBLE_EQ(line.height, 10);
    }
}

TEST(ReportTextTest, NonBreakingSpaceJoinsIconAndName)
{
    const FixedFontMetrics metrics; // 5 units per character
    QImage icon(8, 8, QImage::Format_ARGB32);
    const auto images = [&](const QString&) { return icon; };
    struct Case
    {
        const char* html;
        qreal width;
        QStringList lines;
    };
    const Case cases[] = {
        // The second icon fits after "sal", its name does not: both move on.
        {"sal <img src=\"a\">&nbsp;Gluten <img src=\"b\">&nbsp;Huevo", 80, {"sal #\u00a0Gluten", "#\u00a0Huevo"}},
        {"Alérgenos:&nbsp; <img src=\"a\">&nbsp;Sulfitos", 70, {"Alérgenos:\u00a0", "#\u00a0Sulfitos"}},
        // A joined group alone on its line has nowhere else to go.
        {"<img src=\"a\">&nbsp;Crustáceos", 30, {"#", "\u00a0Crust", "áceos"}},
        // No non-breaking space: the line still breaks before the text after an icon.
        {"sal <img src=\"a\">Gluten", 30, {"sal #", "Gluten"}},
    };
    for (const Case& c : cases) {
        const auto lines = layoutRuns(htmlRuns(QString::fromUtf8(c.html), pixelFont(10), Qt::black, images), c.width, true, metrics);
        EXPECT_EQ(lineTexts(lines), c.lines) << c.html;
    }
}

TEST(ReportTextTest, InlineImageSetsLineHeightAndBaseline)
{
    const FixedFontMetrics metrics;
    QImage icon(12, 16, QImage::Format_ARGB32);
    std::vector<TextRun> runs = plainRuns("sal", pixelFont(10), Qt::black);
    runs.push_back(TextRun{QString(), pixelFont(10), Qt::black, icon, false});
    const auto lines = layoutRuns(runs, 200, true, metrics);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lineTexts(lines), QStringList{"sal#"});
    EXPECT_DOUBLE_EQ(lines[0].ascent, 16);
    EXPECT_DOUBLE_EQ(lines[0].height, 16 + 2); // the text's descent below the image's bottom
    EXPECT_DOUBLE_EQ(lines[0].pieces[1].x, 15);
}
