#include "uikit/ui/InPlaceEditor.h"

#include "core/ProcessHooks.h"
#include "core/ui/DialogSupport.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

InPlaceEditor::InPlaceEditor(QAbstractItemView& view, QLineEdit& edit, CommitFn commit)
    : QObject(&view), m_view(view), m_viewport(view.viewport()), m_edit(edit), m_commit(std::move(commit))
{
    m_viewport->installEventFilter(this);
}

bool InPlaceEditor::IsOpen() const
{
    return m_row >= 0 && !m_edit.isHidden();
}

bool InPlaceEditor::Open(int row, int column, const QString& typed, const QString& current)
{
    if (IsOpen() && (row != m_row || column != m_column) && !Commit())
        return false;
    const QModelIndex cell = m_view.model() ? m_view.model()->index(row, column) : QModelIndex();
    if (!cell.isValid())
        return false;
    m_view.scrollTo(cell);
    m_row = row;
    m_column = column;
    m_edit.setGeometry(m_view.visualRect(cell));
    m_edit.show();
    m_edit.raise();
    if (typed.isEmpty()) {
        m_edit.setText(current);
        m_edit.selectAll();
    } else {
        m_edit.setText(typed);
        m_edit.end(false);
    }
    m_edit.setFocus();
    return true;
}

bool InPlaceEditor::Commit()
{
    if (!IsOpen())
        return true;
    const int row = m_row, column = m_column;
    if (!m_commit(row, column, m_edit.text())) {
        m_edit.setFocus();
        return false;
    }
    Cancel();
    if (Committed)
        Committed(row, column);
    return true;
}

void InPlaceEditor::Cancel()
{
    const bool focused = m_edit.hasFocus();
    m_edit.hide();
    m_row = m_column = -1;
    if (focused)
        m_view.setFocus();
}

bool InPlaceEditor::eventFilter(QObject* watched, QEvent* event)
{
    // A value being typed is taken into its own cell before the press moves
    // the grid; a refused one keeps the editor open and the press is dropped.
    // Only a press looks at the view: the viewport's other events also come
    // while the view is being destroyed.
    const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (press && watched == m_viewport && IsOpen() && !Commit())
        return true;
    return QObject::eventFilter(watched, event);
}

// ---- CheckedCellDelegate ------------------------------------------------------

CheckedCellDelegate::CheckedCellDelegate(QAbstractItemView& view, RefusalFn refusal, SetUpFn setUp)
    : QStyledItemDelegate(&view), m_view(view), m_refusal(std::move(refusal)), m_setUp(std::move(setUp))
{
}

QWidget* CheckedCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        m_open = edit;
        if (m_setUp)
            m_setUp(*edit, index);
    }
    return w;
}

void CheckedCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    if (edit && m_reopen.isValid() && QModelIndex(m_reopen) == index) {
        // Opened again after a refusal: the text as it was typed.
        edit->setText(m_reopenText);
        m_reopen = QPersistentModelIndex();
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void CheckedCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const QString reason = edit && m_refusal ? m_refusal(index, edit->text()) : QString();
    if (reason.isEmpty()) {
        m_refused = false;
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // Nothing is written: once the view has closed this editor the reason is
    // told and the cell is edited again with its typed text.
    m_refused = true;
    m_reopen = QPersistentModelIndex(index);
    m_reopenText = edit->text();
    QPointer<QAbstractItemView> view(&m_view);
    const QPersistentModelIndex cell(index);
    QTimer::singleShot(0, &m_view, [this, view, cell, reason] {
        if (!view || !cell.isValid())
            return;
        ShowRefusal(reason);
        view->setCurrentIndex(cell);
        view->edit(cell);
    });
}

bool CheckedCellDelegate::CommitOpenEditor()
{
    QLineEdit* edit = m_open.data();
    if (!edit || !edit->isVisible())
        return true;
    m_refused = false;
    emit commitData(edit);
    if (m_refused)
        return false;
    emit closeEditor(edit, QAbstractItemDelegate::NoHint);
    return true;
}

void ShowRefusal(const QString& reason)
{
    CallBeep();
    CallMessageDlgChoice(DlgTra(QStringLiteral("Error")), reason, DlgTra(QStringLiteral("Cerrar")), 1, true);
}
