#include "foodbank/ui/UnitFrmFF_ABS.h"

#include "core/CommandLine.h"
#include "uikit/ui/DataSetGrid.h"
#include "uikit/ui/GridCellDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The room the window keeps beside the screen's edges.
constexpr int kScreenRoom = 10;

} // namespace

TFrmFF_ABS::TFrmFF_ABS(QWidget* parent) : BankPickerDialog(parent), m_table(QStringLiteral("FrmFF_ABS_Tb"))
{
    setObjectName(QStringLiteral("FrmFF_ABS"));
    setWindowTitle(QStringLiteral("Selector de Recetas"));
    resize(360, 420);
    ModoDbgConFocoPermamente = true;

    Pbr = new QProgressBar(Client);
    Pbr->setObjectName(QStringLiteral("Pbr"));
    Pbr->setTextVisible(false);
    Pbr->setFixedHeight(8);
    Pbr->hide();
    m_column->addWidget(Pbr);
    SetUpGrid(m_table.Tb);
    // The name column fills the grid whenever the grid's own width changes
    // (also when it is first laid out, after the window's resize).
    Dbg->horizontalHeader()->setStretchLastSection(true);
    m_table.progress = [this](int position, int maximum) { showProgress(position, maximum); };
    FormCreate();
}

void TFrmFF_ABS::FitColumn()
{
    GenDbgAjustaColumnaAlAncho(Dbg, 0);
}

void TFrmFF_ABS::showProgress(int position, int maximum)
{
    Pbr->setMaximum(std::max(1, maximum));
    Pbr->setValue(position);
}

void TFrmFF_ABS::fill(const std::function<void()>& filler)
{
    Dbg->setUpdatesEnabled(false);
    Pbr->show();
    try {
        filler();
    } catch (...) {
        Pbr->hide();
        Dbg->setUpdatesEnabled(true);
        throw;
    }
    Pbr->hide();
    Dbg->setUpdatesEnabled(true);
    // A fill leaves the filter off: the box says so too, so that a caller
    // setting the text it held before still filters the new rows.
    {
        const QSignalBlocker quiet(TxtFiltro);
        TxtFiltro->clear();
    }
    LbFiltro->clear();
    Label1->setText(m_table.CountText(Tra(QStringLiteral("de"))));
    FitColumn();
}

void TFrmFF_ABS::widenToTheNames()
{
    // Wider than it is, within its screen, until the longest name fits the
    // name column; it never narrows.
    dataset::DataSet& rows = m_table.Tb;
    const int nombre = rows.fieldByName(u"Nombre").index();
    int column = 0;
    for (int r = 0; r < rows.recordCount(); ++r)
        column = std::max(column, GridCellDelegate::WidthFor(*Dbg, rows.rowAt(r).at(nombre).toString()));
    const int chrome = width() - Dbg->width() + 2 * Dbg->frameWidth() + Dbg->verticalScrollBar()->sizeHint().width();
    int wanted = column + chrome;
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width() - (frameGeometry().width() - width()) - 2 * kScreenRoom);
    if (wanted > width())
        resize(wanted, height());
}

void TFrmFF_ABS::LlenarTabla(db::Cursor& table)
{
    fill([this, &table] { m_table.LlenarTabla(table); });
}

void TFrmFF_ABS::LlenarTabla(dataset::DataSet& table)
{
    fill([this, &table] { m_table.LlenarTabla(table); });
}

void TFrmFF_ABS::LlenarTablaDesdeString(const QString& items)
{
    fill([this, &items] { m_table.LlenarTablaDesdeString(items); });
}

void TFrmFF_ABS::TxtFiltroChange()
{
    m_table.TxtFiltroChange(TxtFiltro->text());
    Label1->setText(m_table.CountText(Tra(QStringLiteral("de"))));
    LbFiltro->setVisible(IsDebugOption());
    LbFiltro->setText(m_table.filter().describe());
}

void TFrmFF_ABS::showEvent(QShowEvent* event)
{
    // Laid out by now: the grid's room beside the window's is known.
    widenToTheNames();
    BankPickerDialog::showEvent(event);
    QTimer::singleShot(1, this, [this] {
        TxtFiltro->setFocus();
        TxtFiltro->deselect();
        TxtFiltro->setCursorPosition(int(TxtFiltro->text().size()));
    });
}

TFrmFF_ABS* FrmFF_ABS()
{
    return DialogOfTheRun<TFrmFF_ABS>();
}
