#include "uikit/ui/UnitDlgEditText.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

TDlgEditText::TDlgEditText(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgEditText"));
    resize(400, 220);
    QVBoxLayout* column = NewClientColumn();
    M = new QPlainTextEdit(Client);
    M->setObjectName(QStringLiteral("M"));
    M->setTabChangesFocus(true);
    column->addWidget(M, 1);
    TraducirGuardarYCancelar();
    FormCreate();
}

void TDlgEditText::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    QTextCursor cursor = M->textCursor();
    cursor.setPosition(std::clamp(Tag, 0, int(M->document()->characterCount()) - 1));
    M->setTextCursor(cursor);
    M->setFocus();
}

void TDlgEditText::TraducirSiCambioIdioma()
{
    TraducirGuardarYCancelar();
}

bool TDlgEditText::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    // Enter breaks the memo's line instead of pressing OK.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (receiver == M && enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        M->insertPlainText(QStringLiteral("\n"));
        return true;
    }
    return TPatronDlg2::ControlKeyDown(receiver, key);
}

TDlgEditText* DlgEditText()
{
    return DialogOfTheRun<TDlgEditText>();
}
