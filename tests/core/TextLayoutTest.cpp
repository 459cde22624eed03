// Text on a canvas: turned text, word wrapping, paragraph layout and the
// random person names, measured with the fixed-width fake font (a 10-pixel
// font: characters 5 pixels wide, lines 10 pixels high).
#include "core/Errors.h"
#include "core/RandomPersonName.h"
#include "core/TextLayout.h"
#include "platform/canvas/RecordingCanvas.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class TextLayoutTest : public ::testing::Test
{
protected:
    TextLayoutTest()
    {
        QFont font;
        font.setPixelSize(10);
        canvas.setFont(font);
    }

    QList<QPointF> textPoints() const
    {
        QList<QPointF> points;
        for (const CanvasRecord& r : canvas.records())
            points << r.rect.topLeft();
        return points;
    }

    RecordingCanvas canvas{QSize(200, 200)};
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST_F(TextLayoutTest, NextWrapWordStopsAfterBlankDashOrReturn)
{
    EXPECT_EQ(NextWrapWord(QStringLiteral("hola mundo")), QStringLiteral("hola "));
    EXPECT_EQ(NextWrapWord(QStringLiteral("ab-cd")), QStringLiteral("ab-"));
    EXPECT_EQ(NextWrapWord(QStringLiteral("x\ry z")), QStringLiteral("x\r"));
    EXPECT_EQ(NextWrapWord(QStringLiteral("abc")), QStringLiteral("abc"));
    EXPECT_EQ(NextWrapWord(QString()), QString());
}

TEST_F(TextLayoutTest, TextOutRotatedTurnsByTenthsOfADegree)
{
    TextOutRotated(canvas, 20, 100, 900, QStringLiteral("Eje"), Qt::blue);
    const CanvasRecord* r = canvas.findText(QStringLiteral("Eje"));
    ASSERT_NE(r, nullptr);
    EXPECT_DOUBLE_EQ(r->degrees, 90.0);
    EXPECT_EQ(r->colour, QColor(Qt::blue));
    EXPECT_NEAR(r->rect.top(), 85, 1e-9);
}

TEST_F(TextLayoutTest, WrapDrawsWordsLineByLine)
{
    const int used = WrapTextOnCanvas(canvas, 0, QStringLiteral("uno dos tres cuatro"), TRect{0, 0, 50, 100}, 0);
    EXPECT_EQ(used, 30);
    EXPECT_EQ(canvas.texts(), QStringList({"uno ", "dos ", "tres ", "cuatro"}));
    EXPECT_EQ(textPoints(), QList<QPointF>({{0, 0}, {20, 0}, {0, 10}, {0, 20}}));
}

TEST_F(TextLayoutTest, WrapEndsWithDotsWhenTheRectangleIsFull)
{
    const int used = WrapTextOnCanvas(canvas, 0, QStringLiteral("uno dos tres cuatro"), TRect{0, 0, 50, 25}, 0);
    EXPECT_EQ(used, 20);
    EXPECT_EQ(canvas.texts(), QStringList({"uno ", "dos ", "tres ", "..."}));
    EXPECT_EQ(canvas.findText(QStringLiteral("..."))->rect.topLeft(), QPointF(35, 10));
}

TEST_F(TextLayoutTest, WrapMeasuresAndCutsLongWords)
{
    struct Case
    {
        int mode;
        QString text;
        int width;
        int limit;
        int height;
    };
    const Case cases[] = {
        {1, QStringLiteral("x"), 50, 1, 10},
        {1, QStringLiteral("uno dos tres cuatro cinco seis"), 50, 1, 10},
        {1, QStringLiteral("uno dos tres cuatro cinco seis"), 50, 2, 20},
        {2, QStringLiteral("uno dos tres cuatro cinco seis"), 50, 1, 40},
        {2, QStringLiteral("abcdefghijklmno"), 20, 0, 40}, // cut to four letters a line
        {2, QStringLiteral("uno\rdos"), 200, 0, 20},
        {2, QString(), 50, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapTextOnCanvas(canvas, c.mode, c.text, TRect{0, 0, c.width, 100}, c.limit), c.height)
            << c.mode << " " << c.text.toStdString();
    EXPECT_TRUE(canvas.records().empty()); // measuring draws nothing
}

TEST_F(TextLayoutTest, WrapBreaksAfterACarriageReturn)
{
    WrapTextOnCanvas(canvas, 0, QStringLiteral("Línea uno\rLínea dos"), TRect{0, 0, 200, 100}, 0);
    EXPECT_EQ(canvas.texts(), QStringList({"Línea ", "uno", "Línea ", "dos"}));
    EXPECT_EQ(textPoints(), QList<QPointF>({{0, 0}, {30, 0}, {0, 10}, {30, 10}}));
}

TEST_F(TextLayoutTest, ParagraphCutsAtBlanksOrInsideLongWords)
{
    tParrafo p;
    p.RecortaLineas(&canvas, QStringLiteral("Hola mundo cruel"), 50, 0);
    EXPECT_EQ(p.Lineas, QStringList({"Hola ", "mundo ", "cruel"}));
    EXPECT_EQ(p.AnchoUsado, 30);
    EXPECT_EQ(p.AltoUsado, 30);
    EXPECT_FALSE(p.Continua);

    p.RecortaLineas(&canvas, QStringLiteral("Supercalifragilistico"), 50, -1);
    EXPECT_EQ(p.Lineas, QStringList({"Supercalif", "ragilistic", "o"}));
    EXPECT_EQ(p.AnchoMaximo, 50);

    p.RecortaLineas(&canvas, QStringLiteral("W"), 2, -1); // one character always stays
    EXPECT_EQ(p.Lineas, QStringList({"W"}));
}

TEST_F(TextLayoutTest, ParagraphLineLimitSetsContinuaAndDrawsDots)
{
    tParrafo p;
    p.RecortaLineas(&canvas, QStringLiteral("uno\r\ndos"), 100, 2);
    EXPECT_EQ(p.Lineas, QStringList({"uno\r", "dos"}));
    EXPECT_TRUE(p.Continua);

    p.RecortaLineas(&canvas, QStringLiteral("uno\ndos\ntres"), -1, -1);
    EXPECT_EQ(p.Lineas.size(), 2);
    EXPECT_TRUE(p.Continua);
    EXPECT_EQ(p.PintaLineas(5, 7), 10);
    EXPECT_EQ(canvas.texts(), QStringList({"uno", "dos", "..."}));
    EXPECT_EQ(textPoints(), QList<QPointF>({{5, 7}, {5, 17}, {90, 17}}));

    tParrafo empty;
    empty.RecortaLineas(&canvas, QString(), 100, 0);
    EXPECT_EQ(empty.PintaLineas(0, 0), -1);
}

TEST(RandomPersonName, DrawsFromTheListsButNeverTheirLastEntries)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("nombres.txt")), "Ana\r\nLuis\r\nNUNCA\r\n");
    writeFile(dir.filePath(QStringLiteral("apellidos.txt")), "Garc\xED" "a\r\nP\xE9rez\r\nNUNCA");
    SetRandomNameFolder(dir.path());
    for (int i = 0; i < 50; ++i) {
        const QString first = RandomPersonName(1);
        EXPECT_TRUE(first == QStringLiteral("Ana") || first == QStringLiteral("Luis")) << first.toStdString();
        const QString surnames = RandomPersonName(2);
        EXPECT_TRUE(surnames == QStringLiteral("García Pérez") || surnames == QStringLiteral("Pérez García"))
            << surnames.toStdString();
        const QStringList whole = RandomPersonName(0).split(u' ');
        ASSERT_EQ(whole.size(), 3);
        EXPECT_NE(whole[1], whole[2]);
        EXPECT_FALSE(whole.contains(QStringLiteral("NUNCA")));
    }

    QTemporaryDir empty;
    SetRandomNameFolder(empty.path());
    EXPECT_THROW(RandomPersonName(0), AppError);
    SetRandomNameFolder(QString());
}
