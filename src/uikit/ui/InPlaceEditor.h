#pragma once
// The in-place editors of the grids, lists and tables. Whatever editor a
// grid uses, its typed text belongs to the cell it was opened over: it is
// committed there whatever cell is current by then, and a mouse press
// anywhere in the grid, the OK button or closing the window commits it first.
// A text the cell refuses keeps the editor open over its cell, with the
// reason shown by the caller, and the press that wanted to move on is
// swallowed.
//
// InPlaceEditor serves a line edit the window lays over a cell itself;
// CheckedCellDelegate serves the item views' own editors (a delegate).

#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

class InPlaceEditor : public QObject
{
public:
    // The commit of a cell: writes `text` into (row, column) and tells
    // whether it was taken; on a refusal it has shown the reason.
    using CommitFn = std::function<bool(int row, int column, const QString& text)>;

    // `edit` is the window's editor, a child of the view's viewport; the
    // session watches the viewport's presses.
    InPlaceEditor(QAbstractItemView& view, QLineEdit& edit, CommitFn commit);

    // Lays the editor over the cell and focuses it: with nothing typed the
    // cell's own `current` text is selected, else the typed text stands with
    // the caret at its end. An editor still open over another cell is
    // committed there first; false (and nothing opened) when it refused.
    bool Open(int row, int column, const QString& typed, const QString& current);
    bool IsOpen() const;
    int Row() const { return m_row; }
    int Column() const { return m_column; }

    // Commits an open editor into its own cell and hides it; true when there
    // was nothing to commit or the cell took the text.
    bool Commit();
    // Hides the editor without a change.
    void Cancel();

    // Called once a commit was taken and the editor hidden (the window shows
    // the cell anew, for one).
    std::function<void(int row, int column)> Committed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& m_view;
    QObject* m_viewport; // the view's viewport, compared with, never called
    QLineEdit& m_edit;
    CommitFn m_commit;
    int m_row = -1;
    int m_column = -1;
};

// The editor delegate of an item view whose cells check what is typed:
// `refusal` gives the reason a text is refused in a cell (empty when it is
// taken). A refused text is not written: the reason is shown, and the editor
// opens again over the same cell with the text as typed. The view's own
// editor already commits into the cell it was opened over when another cell
// becomes current.
class CheckedCellDelegate : public QStyledItemDelegate
{
public:
    using RefusalFn = std::function<QString(const QModelIndex& cell, const QString& text)>;
    using SetUpFn = std::function<void(QLineEdit& edit, const QModelIndex& cell)>;

    CheckedCellDelegate(QAbstractItemView& view, RefusalFn refusal, SetUpFn setUp = {});

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    // Commits the view's open editor, if any, into its cell (the OK button
    // and closing call it first); false when the cell refused the text.
    bool CommitOpenEditor();

private:
    QAbstractItemView& m_view;
    RefusalFn m_refusal;
    SetUpFn m_setUp;
    mutable QPointer<QLineEdit> m_open;
    mutable bool m_refused = false;
    mutable QPersistentModelIndex m_reopen;
    mutable QString m_reopenText;
};

// The reason shown for a refused cell or field (translated by the caller):
// the warning and an "Error" message with its "Cerrar" button.
void ShowRefusal(const QString& reason);
