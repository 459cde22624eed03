/*
 * Shows the cloud status log as a page of coloured text. AddLine stores a line in Log and has the
 * page rebuilt; the OnPaint function then walks the whole log and picks a line's colour from the
 * words in it.
 */
#include "sync/ui/SyncLinesPanel.h"

#include "core/DateText.h"

#include <QPainter>

namespace {

// Averages with mid grey, rounding down: pure red (255, 0, 0) becomes (191, 64, 64).
QColor Mixed(QColor colour)
{
    const QColor grey(0x80, 0x80, 0x80);
    return QColor((colour.red() + grey.red()) / 2, (colour.green() + grey.green()) / 2,
                  (colour.blue() + grey.blue()) / 2);
}

} // namespace

QColor SyncLineColour(const QString& line)
{
    // The order decides when several words occur: a line with both "Error" and "Processed" is red.
    // Upper and lower case matter.
    if (line.contains(QStringLiteral("Error")))
        return Mixed(QColor(0xff, 0, 0));
    if (line.contains(QStringLiteral("Start")))
        return Mixed(Qt::black);
    if (line.contains(QStringLiteral("Processed")))
        return Mixed(QColor(0, 0x80, 0));
    return Mixed(Qt::black);
}

TPnlNubeRT::TPnlNubeRT(QWidget* parent) : TFramePaint32(parent)
{
    setObjectName(QStringLiteral("PnlNubeRT"));
    // Light blue ($EAC6A5 as blue-green-red) mixed 75 per cent towards white.
    const QColor blue(0xA5, 0xC6, 0xEA);
    // Integer arithmetic, rounded down: 165, 198 and 234 become 232, 240 and 249.
    auto towardsWhite = [](int c) { return c + (255 - c) * 3 / 4; };
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(towardsWhite(blue.red()), towardsWhite(blue.green()), towardsWhite(blue.blue())));
    setPalette(colours);
    setAutoFillBackground(true);
    AnchoScroll = 8;
    ModoFocoEnOtroLayer = true;
    OnPaint = [this](FramePaint32Page& page) {
        page.MargenIzquierdo = 5;
        page.MargenSuperior = 5;
        page.MargenDerecho = 30;
        page.Reset();
        QFont font = page.FrameFont;
        font.setPointSize(8);
        page.FrameFont = font;
        for (const QString& line : Log.lines()) {
            page.FontColour = SyncLineColour(line);
            page.WriteText(line);
            page.NewLine(1.15);
        }
    };
}

void TPnlNubeRT::AddLine(const QString& line, bool deleteAll, bool debug)
{
    Log.add(line, deleteAll, NowLocal(), debug);
    ImaBitmapResize();
}

void TPnlNubeRT::paintEvent(QPaintEvent* event)
{
    TFramePaint32::paintEvent(event);
    // A faint outline around the page.
    QPainter painter(this);
    painter.setPen(QColor(0, 0, 0, 26));
    // Drawn after the base class so that it lies on top. A one-pixel outline reaches one pixel
    // beyond the rectangle's width and height, hence the reduction.
    painter.drawRect(rect().adjusted(0, 0, -2, -2));
}
