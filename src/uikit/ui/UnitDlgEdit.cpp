#include "uikit/ui/UnitDlgEdit.h"

#include "core/ui/DialogSupport.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TDlgEdit::TDlgEdit(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgEdit"));
    resize(420, 150);
    QVBoxLayout* column = NewClientColumn();
    LblEdit = new QLabel(Client);
    LblEdit->setObjectName(QStringLiteral("LblEdit"));
    LblEdit->setWordWrap(true);
    TxtEdit = new QLineEdit(Client);
    TxtEdit->setObjectName(QStringLiteral("TxtEdit"));
    TxtEdit->setFrame(false);
    TxtEdit->setMinimumHeight(24);
    column->addWidget(LblEdit);
    column->addWidget(TxtEdit);
    column->addStretch(1);
    Enter2ok(TxtEdit);
    TraducirGuardarYCancelar();
    FormCreate();
}

void TDlgEdit::Preparar(const QString& Titulo, const QString& Pregunta, const QString& Default)
{
    setWindowTitle(Titulo);
    LblEdit->setText(Pregunta);
    TxtEdit->setText(Default);
    TxtEdit->selectAll();
    TxtEdit->setFocus();
}

bool TDlgEdit::Texto(const QString& Titulo, const QString& Pregunta, QString& Default)
{
    Preparar(Titulo, Pregunta, Default);
    if (exec() != QDialog::Accepted)
        return false;
    Default = TxtEdit->text();
    return true;
}

bool TDlgEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TxtEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool control = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        const bool handledByBase = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
            || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!key->text().isEmpty() && !control && !handledByBase) {
            const QChar typed = key->text().at(0);
            const bool refused = IsTypedCharacter(typed)
                && ((SoloCaracteresDeFileName && !FileNameCharAllowed(typed))
                    || (SoloCaracteresDePassword && !PasswordCharAllowed(typed)));
            if (refused) {
                DlgBeep();
                return true;
            }
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgEdit::hideEvent(QHideEvent* event)
{
    TPatronDlg2::hideEvent(event);
    if (!event->spontaneous()) {
        SoloCaracteresDeFileName = false;
        SoloCaracteresDePassword = false;
    }
}

void TDlgEdit::TraducirSiCambioIdioma()
{
    TraducirGuardarYCancelar();
}

TDlgEdit* DlgEdit()
{
    return DialogOfTheRun<TDlgEdit>();
}
