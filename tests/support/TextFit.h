#pragma once
// Finds the controls of a window whose own text does not fit them: a label
// narrower than its text, a push, check or radio button narrower than its
// caption wants, a read-only value box narrower than its value, a table cell
// narrower than its text, a painted button that paints its caption shortened
// (with "...") or loses part of it. Painted buttons are painted into a recording
// canvas with the installed fonts' metrics, as the screen shows them.

#include "platform/canvas/FontMetricsSource.h"
#include "platform/canvas/RecordingCanvas.h"
#include "uikit/ButtonPainter.h"
#include "support/QStringPrinter.h"
#include "uikit/ui/GridCellDelegate.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace textfit {

inline QString Squeezed(QString s)
{
    s.remove(u' ');
    s.remove(u'-');
    s.remove(u'\n');
    s.remove(u'\r');
    return s;
}

// The caption the painted button paints, joined from its drawn lines; what
// it should show is its caption in full.
inline bool PaintedCaptionFits(const PaintedImageButton& b)
{
    const QString caption = b.Caption();
    if (caption.isEmpty() || b.CustomPainter)
        return true;
    RecordingCanvas canvas(b.size(), std::make_shared<QtFontMetrics>());
    GenericBtnBitmapResize(canvas, b.Model(), ButtonLookFromPalette());
    // Only what lands inside the button shows (a narrow icon bar's button
    // paints its caption beyond its right edge).
    QString drawn;
    for (const CanvasRecord& r : canvas.records())
        if (r.kind == CanvasRecord::Kind::Text && r.rect.left() < b.width())
            drawn += r.text;
    if (drawn.isEmpty())
        return true; // an icon-only look (a narrow icon bar button)
    return Squeezed(drawn).contains(Squeezed(caption));
}

// The cells shown in a table whose text is wider than the cell: "row,column
// text" of each. A cell holds its text with a few pixels of margin each side.
inline QStringList CutCells(const QTableView& table)
{
    QStringList cut;
    const QAbstractItemModel* model = table.model();
    if (!model)
        return cut;
    const QRect shown = table.viewport()->rect();
    for (int r = 0; r < model->rowCount(); ++r) {
        if (table.isRowHidden(r))
            continue;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (table.isColumnHidden(c))
                continue;
            const QModelIndex index = model->index(r, c);
            const QRect cell = table.visualRect(index);
            if (!cell.intersects(shown) || cell.right() > shown.right() || table.columnSpan(r, c) > 1)
                continue;
            // A cell text's part after "|" is the program's own (a field
            // name, a kind) and not drawn.
            const QString text = index.data(Qt::DisplayRole).toString().section(u'|', 0, 0);
            if (text.isEmpty() || !index.data(Qt::DecorationRole).isNull())
                continue;
            // The dialogs' cell painter shortens a text its own way.
            if (dynamic_cast<const GridCellDelegate*>(table.itemDelegate())) {
                if (GridCellDelegate::ShownText(table, text, cell.width()) != text)
                    cut << QStringLiteral("%1,%2 \"%3\" width %4").arg(r).arg(c).arg(text).arg(cell.width());
                continue;
            }
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table.font());
            int widest = 0;
            for (const QString& line : text.split(u'\n'))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            // A table that wraps its texts holds one in the lines its row's
            // height allows.
            const bool wrappedFits = table.wordWrap()
                                     && metrics.boundingRect(QRect(0, 0, cell.width() - 6, 100000), Qt::TextWordWrap, text)
                                                .height() <= cell.height();
            if (widest + 6 > cell.width() && !wrappedFits)
                cut << QStringLiteral("%1,%2 \"%3\" width %4").arg(r).arg(c).arg(text).arg(cell.width());
        }
    }
    return cut;
}

// The names and texts of the visible controls under `root` whose text is cut.
inline QStringList CutControls(QWidget* root)
{
    QStringList cut;
    const auto describe = [](const QWidget* w, const QString& text) {
        return w->objectName() + QStringLiteral(" \"") + text + QStringLiteral("\" width ") + QString::number(w->width());
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            QString text = label->text();
            if (label->buddy())
                text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            if (text.isEmpty() || label->wordWrap() || Qt::mightBeRichText(text) || !label->pixmap().isNull())
                continue;
            int widest = 0;
            for (const QString& line : text.split(u'\n'))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            if (widest > label->contentsRect().width())
                cut << describe(label, text);
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            // The caption (its mnemonic mark left out) and its icon with the
            // frame's margins; the style's minimum width is no part of it.
            QString text = push->text();
            text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            if (!text.isEmpty() && push->fontMetrics().horizontalAdvance(text) + icon + 8 > push->width())
                cut << describe(push, push->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
                cut << describe(button, button->text());
        } else if (auto* painted = qobject_cast<PaintedImageButton*>(w)) {
            if (!PaintedCaptionFits(*painted))
                cut << describe(painted, painted->Caption());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // A value box shows its value whole (a box the user types in
            // scrolls; a read-only one must hold it).
            const QString text = edit->displayText();
            if (edit->isReadOnly() && !text.isEmpty()
                && edit->fontMetrics().horizontalAdvance(text) + 8 > edit->contentsRect().width())
                cut << describe(edit, text);
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            for (const QString& cell : CutCells(*table))
                cut << table->objectName() + QStringLiteral(" cell ") + cell;
        }
    }
    return cut;
}

} // namespace textfit
