#include "foodbank/ui/BankPickerDialog.h"

#include "uikit/ui/DataSetGrid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

BankPickerDialog::BankPickerDialog(QWidget* parent) : TPatronDlg2(parent)
{
    m_column = NewClientColumn();
    auto* line = new QHBoxLayout;
    LblFiltro = new QLabel(QStringLiteral("Filtro:"), Client);
    LblFiltro->setObjectName(QStringLiteral("LblFiltro"));
    TxtFiltro = new QLineEdit(Client);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    Label1 = new QLabel(QStringLiteral("0000 de 0000"), Client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(LblFiltro);
    line->addWidget(TxtFiltro, 1);
    line->addWidget(Label1);
    m_column->addLayout(line);

    LbFiltro = new QLabel(Client);
    LbFiltro->setObjectName(QStringLiteral("LbFiltro"));
    LbFiltro->setWordWrap(true);
    LbFiltro->setTextFormat(Qt::PlainText);
    LbFiltro->hide();
    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] { TxtFiltroChange(); });
}

void BankPickerDialog::SetUpGrid(dataset::DataSet& rows)
{
    Dbg = new DataSetGrid(rows, {QStringLiteral("Nombre")}, Client);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    m_column->addWidget(Dbg, 1);
    m_column->addWidget(LbFiltro);
    GenDbgAjustaColumnaAlAncho(Dbg, -2);
    GenDbgDrawColumnCell(Dbg);
    connect(Dbg, &DataSetGrid::dataOrRowChanged, this, [this] { FitColumn(); });
    connect(Dbg, &QAbstractItemView::doubleClicked, this, [this] { BtnOK->Click(); });
}

bool BankPickerDialog::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (!Dbg || (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
        return TPatronDlg2::ControlKeyDown(receiver, key);
    dataset::DataSet& rows = Dbg->dataSet();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BtnOK->Click();
        return true;
    case Qt::Key_PageUp:
        rows.moveBy(-PageRows);
        return true;
    case Qt::Key_PageDown:
        rows.moveBy(PageRows);
        return true;
    case Qt::Key_Up:
        rows.moveBy(-1);
        return true;
    case Qt::Key_Down:
        rows.moveBy(1);
        return true;
    default:
        return TPatronDlg2::ControlKeyDown(receiver, key);
    }
}

void BankPickerDialog::TraducirSiCambioIdioma()
{
    LblFiltro->setText(Tra(QStringLiteral("Filtro")) + u':');
    // The painted buttons show their hints as captions: sized to them.
    TraducirGuardarYCancelar();
}

void BankPickerDialog::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    if (Dbg)
        FitColumn();
}
