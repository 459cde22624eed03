#pragma once
// The design of a banded report: pages (paper, margins, columns) holding
// bands (title, page header and footer, data bands over in-memory datasets,
// group headers and footers, child bands, summary), bands holding objects
// (memos, pictures, lines, shapes).
//
// Geometry is in layout units of 1/96 inch (a pixel of the preview at 100 %);
// paper and margins are in millimetres. Report code may change any of it
// while the report prepares, from the before-print event: the engine puts
// the heights and positions of a band and its objects back after the band
// prints, but not their visibility nor their texts.

#include "platform/canvas/FontMetricsSource.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QVariant>

class QTextDocument;

#include <functional>
#include <memory>
#include <vector>

namespace dataset {
class DataSet;
}

namespace report {

constexpr qreal kUnitsPerInch = 96.0;
constexpr qreal kUnitsPerMm = kUnitsPerInch / 25.4;

class Band;
class Report;

// Anything the before-print and after-print events are called for.
class ReportComponent
{
public:
    enum class Kind { Memo, Picture, Line, Shape, Band };

    ReportComponent(Kind kind, const QString& name) : m_kind(kind), m_name(name) {}
    virtual ~ReportComponent() = default;
    ReportComponent(const ReportComponent&) = delete;
    ReportComponent& operator=(const ReportComponent&) = delete;

    Kind kind() const { return m_kind; }
    const QString& name() const { return m_name; }
    bool isBand() const { return m_kind == Kind::Band; }

    bool visible = true;

private:
    Kind m_kind;
    QString m_name;
};

// The lines drawn around an object.
struct FrameLines
{
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    QPen pen = QPen(Qt::black, 1);

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
};

class ReportObject : public ReportComponent
{
public:
    using ReportComponent::ReportComponent;

    // Position and size inside the band.
    QRectF rect;
    FrameLines frame;
    // Background; transparent draws none.
    QColor fill = Qt::transparent;
    // A tag the report code may use to group objects (a style name).
    QString tag;
    // When set, the object sits belowGap under that object of its band as
    // it printed (grown), rather than at its own top.
    const ReportObject* below = nullptr;
    qreal belowGap = 0;
    Band* band() const { return m_band; }

private:
    friend class Band;
    Band* m_band = nullptr;
};

// A text. Bracketed names are replaced when it prints: "[Page#]",
// "[TotalPages#]", "[Line#]", "[Date]", a dataset field "[Data."Field"]", a
// report variable, or whatever the get-value event answers. With allowHtml
// the text may hold <b>, <i>, <u>, <s>, <br>, <font color="...">,
// <img src="name"> (an image of the report's image list) and the entities
// &lt; &gt; &amp; &quot; &nbsp;; of the values put in, only report
// variables (the report code's own texts) may carry tags: fields and
// get-value answers are data and print as written.
class MemoObject : public ReportObject
{
public:
    explicit MemoObject(const QString& name) : ReportObject(Kind::Memo, name) {}

    QString text;
    QFont font = QFont(QStringLiteral("Liberation Sans"), 10);
    QColor colour = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = true;
    // Grows downwards to hold all its lines (never shrinks below its height).
    bool stretch = false;
    // In a stretching band, grows with the band as well, so that the boxes of
    // one row (day headings, grid cells) keep one height whichever holds the
    // most lines. In a band whose rows follow, it grows down to the objects
    // under it (to the band's end when there is none).
    bool growWithBand = false;
    bool allowExpressions = true;
    bool allowHtml = false;
    // A memo that does not stretch shows only the lines that fit whole in its box.
    bool clip = false;
    // Space between the frame and the text.
    qreal gapX = 2;
    qreal gapY = 1;
    // The get-value answers of this memo are the report code's own texts
    // and may carry HTML-lite tags (an unknown tag still prints as text).
    bool valuesAreMarkup = false;
    // Prints its text only when it differs from what it printed for the
    // previous row of its band; a new master row starts afresh.
    bool suppressRepeated = false;
    // The text turned counter-clockwise by 90, 180 or 270 degrees inside the
    // memo's box: at 90 it reads upwards from the box's bottom-left corner, at
    // 270 downwards from its top-right corner, its lines following one
    // another across the box. A turned memo keeps its box (it neither
    // stretches nor splits) and prints the text of its runs, not their images.
    int rotation = 0;
    // A rich-text document printed instead of the text: measured at the memo's
    // width, growing it when it stretches, split at line boundaries with its
    // band, and kept as text in the PDF. Shared when copied from another memo.
    std::shared_ptr<const QTextDocument> document;
};

class PictureObject : public ReportObject
{
public:
    explicit PictureObject(const QString& name) : ReportObject(Kind::Picture, name) {}

    QImage image;
    // Scales without distortion and centres in the rectangle.
    bool keepAspectRatio = true;
};

// A line from the top-left to the bottom-right corner of its rectangle (a
// rectangle of height 0 is a horizontal line, of width 0 a vertical one).
class LineObject : public ReportObject
{
public:
    explicit LineObject(const QString& name) : ReportObject(Kind::Line, name) {}

    QPen pen = QPen(Qt::black, 1);
};

class ShapeObject : public ReportObject
{
public:
    enum class Shape { Rectangle, RoundRectangle, Ellipse };

    explicit ShapeObject(const QString& name) : ReportObject(Kind::Shape, name) {}

    Shape shape = Shape::Rectangle;
    QPen pen = QPen(Qt::black, 1);
    QBrush brush = Qt::NoBrush;
    qreal radius = 6;
};

enum class BandKind {
    ReportTitle,   // once, at the top of the first page of its page template
    PageHeader,    // at the top of every page
    PageFooter,    // at the bottom of every page
    MasterData,    // once per row of its dataset (or rowCount times)
    DetailData,    // once per row of its dataset that belongs to the master's row
    GroupHeader,   // before the first row of each group of its master band
    GroupFooter,   // after the last row of each group
    Child,         // right after the band that names it as its child
    ReportSummary, // once, after the data of its page template
};

class Band : public ReportComponent
{
public:
    Band(BandKind kind, const QString& name, qreal height)
        : ReportComponent(Kind::Band, name), bandKind(kind), height(height)
    {
    }

    const BandKind bandKind;
    qreal height;
    // Grows to hold its stretching memos.
    bool stretch = false;
    // In a stretching band whose objects stand in rows (a grid of cells): an
    // object moves down by as much as the objects that end above its top
    // grew or moved, so that the rows under a taller row keep their order,
    // and the band's end moves with its lowest row; a memo that grows with
    // the band then reaches down to the objects under it, so that the boxes
    // of one row keep one height.
    bool rowsFollow = false;
    // Splits across pages when it does not fit; otherwise it moves whole to
    // the next column or page.
    bool allowSplit = false;
    // Starts a new page before it prints (not on the first band of a page).
    bool startNewPage = false;
    // Moves to the next column or page with its chain of child bands when
    // they do not all fit where it would start.
    bool keepChildTogether = false;
    // A heading: stays on the column or page of the band printed after it.
    // When that band does not start where this one ends (it does not fit, or
    // starts a new page), this band goes on with it, unless it stood at the
    // top of its column. Consecutive such bands go on together.
    bool keepWithNext = false;

    // The band printed right after this one, and hidden with it.
    Band* child = nullptr;

    // Data bands: the rows, or a fixed number of rows when there is no dataset.
    dataset::DataSet* dataSet = nullptr;
    int rowCount = 0;
    // Detail bands printed after each row of this master band.
    std::vector<Band*> details;
    // A detail band prints the rows whose detailField equals masterField of
    // its master's current row (all rows when the fields are empty).
    QString masterField;
    QString detailField;
    // Group headers of this data band, outermost first.
    std::vector<Band*> groups;
    // Printed after the rows of this data band when at least one printed;
    // for a detail band, after the rows of each master row.
    Band* footer = nullptr;

    // Group headers: the text whose value changes from one group to the
    // next (expanded like a memo: "[Data."Field"]"), the footer that closes
    // the group, and whether it waits for room for its first row.
    QString condition;
    Band* groupFooter = nullptr;
    bool keepWithData = false;

    // Page headers: printed on the first page too.
    bool printOnFirstPage = true;

    // A text for the outline of the preview (expanded like a memo).
    QString outlineText;

    // Objects, in drawing order.
    MemoObject& addMemo(const QString& name, const QRectF& rect, const QString& text = {});
    PictureObject& addPicture(const QString& name, const QRectF& rect);
    LineObject& addLine(const QString& name, const QRectF& rect);
    ShapeObject& addShape(const QString& name, const QRectF& rect, ShapeObject::Shape shape);
    const std::vector<std::unique_ptr<ReportObject>>& objects() const { return m_objects; }
    ReportObject* findObject(const QString& name) const;
    // Frees the object of that name (compared without regard to case): it is
    // no longer part of the band and no object sits below it any more. False
    // when the band has none. Not while the band itself prints; the
    // begin-of-document event and the time between runs are safe.
    bool removeObject(const QString& name);

private:
    template<class T> T& add(std::unique_ptr<T> object, const QRectF& rect);

    std::vector<std::unique_ptr<ReportObject>> m_objects;
};

class ReportPage
{
public:
    explicit ReportPage(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }
    bool visible = true;

    // A4 portrait by default; landscape swaps the sides.
    qreal paperWidthMm = 210;
    qreal paperHeightMm = 297;
    bool landscape = false;
    qreal leftMarginMm = 10;
    qreal topMarginMm = 10;
    qreal rightMarginMm = 10;
    qreal bottomMarginMm = 10;
    // Data bands and their groups flow through the columns, left to right.
    int columns = 1;
    qreal columnWidthMm = 0;
    // Prints on the last page of the page templates before it, below what
    // printed there, when that page has the same size; the page header is
    // not repeated there and the page keeps the footer it has. The pages it
    // goes on to are its own. A template with columns always starts a page.
    bool printOnPreviousPage = false;
    // One outline entry at the page's first printed page, at the root
    // level; left out when it repeats the entry added just before.
    QString outlineText;

    // Page size in layout units, orientation applied.
    QSizeF pageSize() const;
    // The printable rectangle (inside the margins) in layout units.
    QRectF printableRect() const;
    qreal columnWidth() const;

    Band& addBand(BandKind kind, const QString& name, qreal height);
    const std::vector<std::unique_ptr<Band>>& bands() const { return m_bands; }
    Band* findBand(const QString& name) const;
    // The first visible band of the kind; null when none.
    Band* bandOf(BandKind kind) const;

private:
    QString m_name;
    std::vector<std::unique_ptr<Band>> m_bands;
};

// What the report code can ask the engine while it prepares.
struct EngineState
{
    int page = 0;       // 1-based number of the page being built
    int totalPages = 0; // 0 in the first of two passes
    bool finalPass = false;
    int line = 0;       // row number of the data band within its group
    int absoluteLine = 0; // row number of the data band within its run
    qreal freeSpace = 0; // height left on the page above the footer
};

class Report
{
public:
    Report();
    ~Report();

    ReportPage& addPage(const QString& name);
    const std::vector<std::unique_ptr<ReportPage>>& pages() const { return m_pages; }
    ReportPage* findPage(const QString& name) const;
    Band* findBand(const QString& name) const;
    // An object of any band of any page, the name compared without regard to case.
    ReportObject* findObject(const QString& name) const;

    // Prepares in two passes so that "[TotalPages#]" is known; one pass
    // leaves it 0.
    bool doublePass = true;

    // Values of "[Name]" that no dataset or counter answers. Names are
    // compared without regard to case.
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;
    // Datasets reachable by name from "[Name."Field"]".
    void registerDataSet(const QString& name, dataset::DataSet* data);
    dataset::DataSet* dataSet(const QString& name) const;
    // Images for <img src="name"> in HTML-lite memos.
    void setImage(const QString& name, const QImage& image);
    QImage image(const QString& name) const;

    // Metrics the text is laid out with (default: the installed fonts at 96 dpi).
    void setMetrics(std::shared_ptr<const FontMetricsSource> metrics);
    const FontMetricsSource& metrics() const { return *m_metrics; }

    // Events, in the order they are called: begin-of-document once per
    // pass; for each band that prints, before-print for the band, then,
    // object by object, before-print and get-value for each name in its
    // text, then after-print for each object and for the band;
    // end-of-document.
    std::function<void()> onBeginDoc;
    std::function<void(ReportComponent&)> onBeforePrint;
    std::function<void(ReportComponent&)> onAfterPrint;
    std::function<void(const QString& name, QVariant& value)> onGetValue;
    std::function<void()> onEndDoc;

    const EngineState& engine() const { return m_engine; }
    // Asks a preparation under way to stop after the band it is printing.
    void stop() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }
    bool running() const { return m_running; }

private:
    friend class ReportEngine;

    std::vector<std::unique_ptr<ReportPage>> m_pages;
    QHash<QString, QVariant> m_variables;
    QHash<QString, dataset::DataSet*> m_dataSets;
    QHash<QString, QImage> m_images;
    std::shared_ptr<const FontMetricsSource> m_metrics;
    EngineState m_engine;
    bool m_stopRequested = false;
    bool m_running = false;
};

} // namespace report
