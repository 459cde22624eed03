#pragma once
// What a painted control shows on screen: whether its picture holds a
// drawing at all, or only the flat fill of its box (a blank grey button).

#include <QHash>
#include <QImage>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace paintedpixels {

// The number of different colours inside `area` of the control's picture as
// it paints now (its own pixels, without the window around it).
inline int ColoursIn(QWidget* control, const QRect& area)
{
    const QImage picture = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect inside = area.intersected(picture.rect());
    QSet<QRgb> colours;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            colours.insert(picture.pixel(x, y));
    return int(colours.size());
}

// Whether the icon square at the control's left (its height wide), less its
// edges, shows more than one flat colour.
inline bool IconShows(QWidget* control)
{
    const int side = control->height();
    return ColoursIn(control, QRect(side / 5, side / 5, side * 3 / 5, side * 3 / 5)) > 1;
}

// The pixels of the icon square (the control's height wide, at its left)
// that differ from the square's most common colour, its background: the
// drawing's extent. A greyed icon keeps about the extent of its enabled
// form; one flat shape covers far more.
inline int DrawingPixels(QWidget* control)
{
    const QImage picture = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect square = QRect(0, 0, control->height(), control->height()).intersected(picture.rect());
    QHash<QRgb, int> counts;
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            ++counts[picture.pixel(x, y)];
    int background = 0;
    for (const int n : std::as_const(counts))
        background = std::max(background, n);
    return square.width() * square.height() - background;
}

} // namespace paintedpixels
