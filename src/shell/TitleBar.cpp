#include "shell/TitleBar.h"

#include "platform/canvas/Canvas.h"

#include <cmath>

namespace {

constexpr int StripUnits = 600;
const QColor TitleGrey(0x60, 0x60, 0x60);

struct Piece
{
    int from;
    int to;
};

// The pieces of the logo strip drawn on the title bar, with the spaces after them.
constexpr Piece Pieces[] = {{0, 215}, {480, 490}, {490, 506}};
constexpr int SpaceAfter[] = {0, 5, 15};

int scaled(int units, int logoWidth)
{
    return int(std::lround(double(std::min(units, StripUnits)) * logoWidth / StripUnits));
}

QFont sized(QFont font, int points)
{
    font.setPointSize(points);
    return font;
}

} // namespace

int TitleBarLogoWidth(int logoWidth)
{
    int x = 0;
    for (int i = 0; i < 3; ++i)
        x += scaled(Pieces[i].to, logoWidth) - scaled(Pieces[i].from, logoWidth) + SpaceAfter[i];
    return x;
}

void BarraTituloPaint(Canvas& canvas, const TitleBarContent& c)
{
    const int W = canvas.size().width();
    const int H = canvas.size().height();
    canvas.clear(c.background);
    // The pen starts at the strip's top for both coordinates and moves 3 pixels down.
    int x = 0;
    const int y = 3;
    if (!c.logo.isNull()) {
        for (int i = 0; i < 3; ++i) {
            const int from = scaled(Pieces[i].from, c.logo.width());
            const int to = scaled(Pieces[i].to, c.logo.width());
            canvas.drawImage(QRectF(x, y, to - from, c.logo.height()), c.logo, QRectF(from, 0, to - from, c.logo.height()));
            x += to - from + SpaceAfter[i];
        }
    }
    const int left = x;
    const int right = c.cloudButtonLeft >= 0 ? c.cloudButtonLeft - 10 : W - 10;

    canvas.setFont(sized(c.font, 12));
    const QString centre = (c.centro + QStringLiteral(" - ") + c.doctor).trimmed();
    const qreal centreLeft = right - canvas.textWidth(centre);
    canvas.drawText(QPointF(centreLeft, std::floor(H * 0.05)), centre, TitleGrey);

    if (!c.sessionExists)
        return;
    canvas.setFont(sized(c.font, 14));
    const qreal room = centreLeft - left - 10;
    QString name = c.patientName;
    if (room <= canvas.textWidth(name.left(3) + QStringLiteral("...")))
        return;
    if (canvas.textWidth(name) > room) {
        while (!name.isEmpty() && canvas.textWidth(name + QStringLiteral("...")) > room)
            name.chop(1);
        name += QStringLiteral("...");
    }
    const qreal spare = (centreLeft - 5) - (left + 5) - canvas.textWidth(name);
    const qreal nameX = left + 5 + std::trunc(spare / 2);
    canvas.drawText(QPointF(nameX, std::round(H * 0.20)), name, TitleGrey);
}
