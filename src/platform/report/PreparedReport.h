#pragma once
// A prepared report: the display list of each page, in layout units (1/96
// inch) from the page's top-left corner, ready for the renderer, the PDF
// writer, the printer and the preview. Text is kept as laid-out runs, so
// the outputs only place it.

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace report {

struct DisplayItem
{
    enum class Kind {
        Text,      // text in font and colour with its line box at rect
        FillRect,  // rect filled with brush
        Line,      // from rect's top-left to its bottom-right with pen
        Rect,      // outline of rect with pen, filled with brush
        RoundRect, // same with corners of radius
        Ellipse,   // same, inscribed in rect
        Image,     // image scaled into rect
    };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    QFont font;
    QColor colour;
    QPen pen;
    QBrush brush;
    qreal radius = 0;
    QImage image;
    // The object or band the item comes from.
    QString source;
    // Text turned counter-clockwise by so many degrees about the top-left
    // corner of its unturned line box (rect keeps the unturned size).
    qreal rotation = 0;
};

struct PreparedPage
{
    QSizeF size;
    // Name of the page template the page was built from.
    QString templateName;
    std::vector<DisplayItem> items;

    // The text items in drawing order.
    QStringList texts() const;
};

struct OutlineEntry
{
    QString text;
    int page = 0; // 0-based
    qreal top = 0;
    int level = 0;
};

struct PreparedReport
{
    std::vector<PreparedPage> pages;
    std::vector<OutlineEntry> outline;

    int pageCount() const { return int(pages.size()); }
};

} // namespace report
