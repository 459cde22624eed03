#include "core/TextLayout.h"

#include "platform/canvas/Canvas.h"

#include <cmath>

namespace {

const QString kEllipsis = QStringLiteral("...");

int textWidth(const Canvas& canvas, const QString& text)
{
    return int(std::ceil(canvas.textWidth(text) - 1e-9));
}

// The height of a line of text (the same for "Abc" and "Abq": the font's
// line height).
int lineHeight(const Canvas& canvas)
{
    return int(std::ceil(canvas.textHeight() - 1e-9));
}

QString withoutBreaks(QString text)
{
    text.remove(u'\r');
    text.remove(u'\n');
    return text;
}

} // namespace

void TextOutRotated(Canvas& canvas, int x, int y, int escapement, const QString& text, const QColor& colour)
{
    canvas.drawTextRotated(QPointF(x, y), text, escapement / 10.0, colour);
}

QString NextWrapWord(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u' ' || c == u'-')
            return text.left(i + 1);
    }
    return text;
}

int WrapTextOnCanvas(Canvas& canvas, int mode, const QString& text, const TRect& rect, int lineLimit,
                     const QColor& colour)
{
    if (text.isEmpty())
        return 0;
    const int lineStep = lineHeight(canvas);
    const int minimumRoom = lineHeight(canvas) - 2;
    const int width = rect.Width();
    int x = rect.Left;
    int y = rect.Top;
    int lines = 1;
    bool lineEnded = false; // the last word ended with a carriage return
    QString rest = text;
    while (!rest.isEmpty()) {
        QString word = NextWrapWord(rest);
        const bool atLineStart = x == rect.Left && !lineEnded;
        if (atLineStart) {
            while (word.size() > 1 && textWidth(canvas, withoutBreaks(word)) > width)
                word.chop(1);
        } else if (lineEnded || x + textWidth(canvas, withoutBreaks(word)) > rect.Right) {
            if (mode == 1 && lines >= lineLimit)
                break;
            const int nextY = y + lineStep;
            if (mode == 0 && rect.Bottom - nextY < minimumRoom) {
                QFont plain = canvas.font();
                plain.setBold(false);
                plain.setItalic(false);
                plain.setUnderline(false);
                plain.setStrikeOut(false);
                const QFont kept = canvas.font();
                canvas.setFont(plain);
                canvas.drawText(QPointF(rect.Right - textWidth(canvas, kEllipsis), y), kEllipsis, colour);
                canvas.setFont(kept);
                break;
            }
            y = nextY;
            x = rect.Left;
            ++lines;
            lineEnded = false;
            continue; // the word is taken again at the start of the new line
        }
        const QString shown = withoutBreaks(word);
        if (mode == 0)
            canvas.drawText(QPointF(x, y), shown, colour);
        x += textWidth(canvas, shown);
        lineEnded = word.contains(u'\r');
        rest = rest.mid(word.size());
    }
    return y + lineStep - rect.Top;
}

void tParrafo::RecortaLineas(::Canvas* sCanvas, const QString& sText, int sAnchoMaximo, int sNumMaximoDeLineas)
{
    if (sAnchoMaximo >= 0)
        AnchoMaximo = sAnchoMaximo;
    if (sNumMaximoDeLineas >= 0)
        NumMaximoDeLineas = sNumMaximoDeLineas;
    AnchoUsado = 0;
    AltoUsado = 0;
    Lineas.clear();
    Continua = false;
    Canvas = sCanvas;
    if (!Canvas)
        return;

    QString rest = sText;
    rest.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    rest.replace(u'\n', u'\r');
    const int step = lineHeight(*Canvas);
    while (!rest.isEmpty()) {
        int cut = rest.size();
        int afterSpace = -1;
        for (int i = 0; i < rest.size(); ++i) {
            const QChar c = rest.at(i);
            if (c == u'\r') {
                cut = i + 1;
                break;
            }
            if (textWidth(*Canvas, rest.left(i + 1)) > AnchoMaximo) {
                cut = afterSpace > 0 ? afterSpace : qMax(1, i);
                break;
            }
            if (c == u' ')
                afterSpace = i + 1;
        }
        const QString line = rest.left(cut);
        rest = rest.mid(cut);
        Lineas.append(line);
        AnchoUsado = qMax(AnchoUsado, textWidth(*Canvas, withoutBreaks(line)));
        AltoUsado += step;
        if (NumMaximoDeLineas > 0 && Lineas.size() >= NumMaximoDeLineas) {
            Continua = true;
            break;
        }
    }
}

int tParrafo::PintaLineas(int OffsetX, int OffsetY)
{
    if (!Canvas || Lineas.isEmpty())
        return -1;
    const int step = lineHeight(*Canvas);
    int y = OffsetY;
    for (const QString& line : Lineas) {
        Canvas->drawText(QPointF(OffsetX, y), withoutBreaks(line), Color);
        y += step;
    }
    if (Continua)
        Canvas->drawText(QPointF(OffsetX + AnchoMaximo - textWidth(*Canvas, kEllipsis), y - step), kEllipsis, Color);
    return step;
}
