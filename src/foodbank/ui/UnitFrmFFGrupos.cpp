#include "foodbank/ui/UnitFrmFFGrupos.h"

#include "uikit/ui/DataSetGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace {

const QColor kGridBackground(0xC0, 0xC0, 0xC0);  // silver
const QColor kFixedCells(157, 188, 238);

} // namespace

TFrmFFGrupos::TFrmFFGrupos(TVM_Q11& vm, QWidget* parent) : BankPickerDialog(parent), m_table(vm)
{
    setObjectName(QStringLiteral("FrmFFGrupos"));
    setWindowTitle(QStringLiteral("Selector de Grupos"));
    resize(340, 400);
    // The current row stays visible while the focus is in the filter box,
    // where the movement keys are typed.
    ModoDbgConFocoPermamente = true;
    SetUpGrid(m_table.TbGru);
    FormCreate();
    // The grid's own colours, after the dialog base's palette.
    QPalette grid = Dbg->palette();
    grid.setColor(QPalette::Base, kGridBackground);
    Dbg->setPalette(grid);
    QPalette fixed = Dbg->horizontalHeader()->palette();
    fixed.setColor(QPalette::Button, kFixedCells);
    Dbg->horizontalHeader()->setPalette(fixed);
}

void TFrmFFGrupos::FitColumn()
{
    // The column takes the grid's width less a vertical scroll bar's.
    const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    Dbg->setColumnWidth(0, std::max(20, Dbg->width() - 2 * Dbg->frameWidth() - bar));
}

void TFrmFFGrupos::TxtFiltroChange()
{
    m_table.TxtFiltroChange(TxtFiltro->text());
    Label1->setText(m_table.CountText(Tra(QStringLiteral("de"))));
}

bool TFrmFFGrupos::ControlKeyDown(QObject* receiver, QKeyEvent* key)
{
    if (BankPickerDialog::ControlKeyDown(receiver, key))
        return true;
    const QString text = key->text();
    if (receiver == Dbg && !text.isEmpty() && text.at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        TxtFiltro->setFocus();
        TxtFiltro->insert(text);
        return true;
    }
    return false;
}

void TFrmFFGrupos::showEvent(QShowEvent* event)
{
    BankPickerDialog::showEvent(event);
    // The groups are read again on every showing: the module may hold
    // another bank since the last one.
    TxtFiltroChange();
    TxtFiltro->setFocus();
    TxtFiltro->deselect();
    TxtFiltro->setCursorPosition(std::min(1, int(TxtFiltro->text().size())));
    FitColumn();
}
