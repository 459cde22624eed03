#include "uikit/ui/UnitDlgComboBox.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("Guardar Estilo...");
const QString kLabel = QStringLiteral("Escriba o seleccione el nombre del Estilo que desea guardar...");
}

TDlgComboBox::TDlgComboBox(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgComboBox"));
    setWindowTitle(kCaption);
    resize(420, 150);
    QVBoxLayout* column = NewClientColumn();
    Lbl = new QLabel(kLabel, Client);
    Lbl->setObjectName(QStringLiteral("Lbl"));
    Lbl->setWordWrap(true);
    Cbx = new QComboBox(Client);
    Cbx->setObjectName(QStringLiteral("Cbx"));
    Cbx->setEditable(true);
    Cbx->setInsertPolicy(QComboBox::InsertAlphabetically);
    column->addWidget(Lbl);
    column->addWidget(Cbx);
    column->addStretch(1);
    TraducirGuardarYCancelar();
    FormCreate();
}

void TDlgComboBox::showEvent(QShowEvent* event)
{
    // Callers add the names in any order; the list shows them sorted.
    const QString text = Cbx->currentText();
    Cbx->model()->sort(0);
    Cbx->setEditText(text);
    TPatronDlg2::showEvent(event);
}

void TDlgComboBox::TraducirSiCambioIdioma()
{
    setWindowTitle(Tra(kCaption));
    Lbl->setText(Tra(kLabel));
    TraducirGuardarYCancelar();
}

TDlgComboBox* DlgComboBox()
{
    return DialogOfTheRun<TDlgComboBox>();
}
