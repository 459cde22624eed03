/*
 * Supplies the line parsing, the unit conversion and the small widgets of the icon editor's
 * window. The widgets hold little state: they paint through the owner or from an image they refer
 * to, and hand mouse input back to the owner as calls. A handle drag runs as handlePressed, then
 * DragHandleTo for each move, then ReleaseHandle. Owner and images are kept by reference, so they
 * must outlive the widgets. Line coordinates are in thousandths of the drawing's side, and
 * toPixels and toUnits convert them to and from pixels.
 */
#pragma once
// The icon editor's own pieces shared by its source files (UnitDlgVectorRendersEdit.cpp
// and VectorEditorWindow*.cpp): its settings section, sizes and unit conversions, and
// the small widgets of the window (thumbnails, previews, the canvas, the handles, the
// palette's swatches and the line list's rows). Included only by those files.

#include "uikit/ui/UnitDlgVectorRendersEdit.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "core/ColourGeometry.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/VectorEditorRules.h"

#include <QColor>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWidget>

namespace vectoredit {

inline const QString kSection = QStringLiteral("DlgVectorRenders");
inline constexpr int kHandleSize = 15;
inline constexpr int kThumbWidth = 50;
inline constexpr int kThumbHeight = 70;
inline constexpr int kPreviewSizes[6] = {16, 20, 32, 48, 64, 128};
inline const QColor kSkyBlue(0xA6, 0xCA, 0xF0);

// A missing, empty or non-integer field counts as 0: in "L:100::abc", field 1 gives 100 and fields
// 2, 3 and 9 give 0.
inline int fieldValue(const QStringList& f, int i)
{
    bool ok = false;
    const int v = f.value(i).trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Tolerates spaces and lower case, so " c:Blue" gives "C". A line without a colon is returned
// whole.
inline QString kindOf(const QString& line)
{
    return line.section(u':', 0, 0).trimmed().toUpper();
}

inline int toPixels(int units, int factor)
{
    return int(RoundHalfEvenInt(units / 1000.0 * factor));
}

// The inverse of toPixels, but not exact below 1000 pixels, where several units share one: at 300
// pixels, 251 units become pixel 75, which comes back as 250.
inline int toUnits(int pixels, int factor)
{
    return int(RoundHalfEvenInt(SafeDiv(pixels, factor) * 1000.0));
}

} // namespace vectoredit

namespace vectoredit {

// Tag is the icon's index, sent to SelectIcon on a left click. The drawing itself is the owner's,
// which gets the whole widget to read Tag and HelpKeyword from.
class Thumbnail : public QWidget
{
public:
    Thumbnail(TDlgVectorRendersEdit& owner, int index, const QString& name, QWidget* parent)
        : QWidget(parent), m_owner(owner), Tag(index), HelpKeyword(name)
    {
        setObjectName(QStringLiteral("LibIco%1").arg(index));
        setFixedSize(kThumbWidth, kThumbHeight);
        setToolTip(name);
    }
    TDlgVectorRendersEdit& m_owner;
    int Tag;
    QString HelpKeyword;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_owner.paintThumbnail(p, *this);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_owner.SelectIcon(Tag);
    }
};

class Preview : public QWidget
{
public:
    Preview(const QImage& image, int side, QWidget* parent) : QWidget(parent), m_image(image)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    // A reference, so an image redrawn by its holder appears at the next paint. Never pass a
    // temporary.
    const QImage& m_image;
};

class Canvas : public QWidget
{
public:
    Canvas(TDlgVectorRendersEdit& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
    {
        setObjectName(QStringLiteral("ImaEdit"));
        setMinimumSize(150, 150);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_owner.paintCanvas(p);
    }
    void resizeEvent(QResizeEvent*) override { m_owner.RepaintViews(); }

private:
    TDlgVectorRendersEdit& m_owner;
};

// A draggable point of the current line on the edit canvas.
class Handle : public QWidget
{
public:
    Handle(TDlgVectorRendersEdit& owner, int n, const QImage& background, QWidget* parent)
        : QWidget(parent), m_owner(owner), m_n(n), m_background(background)
    {
        setObjectName(QStringLiteral("Punto%1").arg(n));
        setFixedSize(kHandleSize, kHandleSize);
        setCursor(Qt::SizeAllCursor);
        // A child left unhidden would appear together with its parent; a handle stays out of sight
        // until it is shown explicitly.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Copies the part of the background that lies under the handle, which makes it look
        // transparent. This needs the image to share the parent's origin and scale, as pos() is in
        // the parent's coordinates.
        p.drawImage(QPoint(0, 0), m_background, QRect(pos(), size()));
        const QColor ink(0, 0, 0, 0x40);
        p.setPen(ink);
        p.drawRect(0, 0, width() - 1, height() - 1);
        p.drawLine(0, 0, width() - 1, height() - 1);
        p.drawLine(width() - 1, 0, 0, height() - 1);
        p.setPen(Qt::black);
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QRect(3, 0, width() - 3, height()), Qt::AlignLeft | Qt::AlignTop, QString::number(m_n));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        m_press = e->position().toPoint();
        m_owner.handlePressed(m_n);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Only the left button alone, with no modifier key held, drags the handle.
        if (e->buttons() != Qt::LeftButton || e->modifiers() != Qt::NoModifier || m_press.isNull())
            return;
        // Measured from the press point inside the widget, so it is the distance still to move. A
        // handle at x 100, pressed at 7 and now hovered at 12, asks for a centre at 100 + 5 + 7 =
        // 112.
        const QPoint delta = e->position().toPoint() - m_press;
        // The handle's centre follows the pointer.
        m_owner.DragHandleTo(m_n, pos() + delta + QPoint(kHandleSize / 2, kHandleSize / 2));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        // Cleared so that a move arriving after the release doesn't continue the drag.
        m_press = QPoint();
        m_owner.ReleaseHandle();
    }

private:
    TDlgVectorRendersEdit& m_owner;
    int m_n;
    const QImage& m_background;
    QPoint m_press;
};

// One colour of the palette panel; its outline turns black under the pointer.
class Swatch : public QWidget
{
public:
    explicit Swatch(QWidget* parent) : QWidget(parent) { setFixedSize(24, 16); }
    // Assigning the colour repaints nothing; the caller must call update() too, as fillPalette
    // does.
    QColor colour = Qt::white;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), colour);
        p.setPen(m_over ? QColor(Qt::black) : palette().color(QPalette::Button));
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
    void enterEvent(QEnterEvent*) override
    {
        m_over = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_over = false;
        update();
    }

private:
    bool m_over = false;
};

// The line list's rows (TxtMacroDrawItem).
class LineDelegate : public QStyledItemDelegate
{
public:
    LineDelegate(TDlgVectorRendersEdit& owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The height is fixed at 23 pixels, which makes the colour box in paint a square of 19.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 23);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        // The current row is marked even when it isn't selected, so the line being edited can
        // still be seen.
        const bool marked = option.state.testFlag(QStyle::State_Selected) || index.row() == m_owner.IxLinea;
        p->fillRect(r, marked ? MixColor(QColor(0xC0, 0xC0, 0xC0), 50, Qt::white) : QColor(Qt::white));
        const QString line = index.data().toString();
        const QString kind = kindOf(line);
        QString text = line;
        if (kind == QLatin1String("N"))
            text = QStringLiteral("Nombre: \"") + line.section(u':', 1) + u'"';
        else if (kind == QLatin1String("C"))
            text = QStringLiteral("Color Linea");
        else if (kind == QLatin1String("F"))
            text = QStringLiteral("Color Relleno");
        QFont f = option.font;
        // Lines in the mute list are struck out. The key joins the macro's name with the full line
        // text, so editing a line changes its key.
        const QSet<QString>& mute = m_owner.MuteList();
        if (!mute.isEmpty() && mute.contains(MuteKey(m_owner.CurrentMacroName, line)))
            f.setStrikeOut(true);
        p->save();
        p->setFont(f);
        p->setPen(Qt::black);
        // The 22 pixels kept free on the right hold the colour box, which starts 20 pixels from
        // the edge.
        p->drawText(r.adjusted(2, 2, -22, 0), Qt::AlignLeft | Qt::AlignTop, text);
        p->restore();
        if (kind == QLatin1String("C") || kind == QLatin1String("F")) {
            // Stays transparent for clNone or an unreadable colour, leaving just the grey outline.
            // The exception is caught here so that one bad line doesn't break the painting of the
            // list.
            QColor swatch = Qt::transparent;
            try {
                const TColor c = TDlgVectorRenders::ColorDeTexto(line.section(u':', 1, 1));
                if (c != Colors::clNone)
                    swatch = ColorToQColor(c);
            } catch (const Q11Error&) {
            }
            const QRect box(QPoint(r.right() - 20, r.top() + 2), QPoint(r.right() - 2, r.bottom() - 2));
            p->fillRect(box, swatch);
            p->setPen(QColor(0xC0, 0xC0, 0xC0));
            p->drawRect(box);
        }
    }

private:
    TDlgVectorRendersEdit& m_owner;
};

} // namespace vectoredit

#endif
