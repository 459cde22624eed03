#include "uikit/ui/DataSetGrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>

DataSetGrid::DataSetGrid(dataset::DataSet& dataSet, const QStringList& fields, QWidget* parent)
    : QTableView(parent), m_model(new dataset::DataSetModel(dataSet, fields, this))
{
    setModel(m_model);
    // Cells, not rows: the dialogs' grid drawing then shows the current row
    // when the grid has the focus or the dialog keeps a permanent focus.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    connect(m_model, &dataset::DataSetModel::currentRowChanged, this, &DataSetGrid::followCursor);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_following || !current.isValid())
                    return;
                m_following = true;
                m_model->setCurrentRow(current.row());
                m_following = false;
                emit dataOrRowChanged();
            });
    followCursor(m_model->currentRow());
}

int DataSetGrid::visibleRowCount() const
{
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / rowHeight);
}

void DataSetGrid::followCursor(int row)
{
    if (m_following)
        return;
    m_following = true;
    if (row >= 0) {
        const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
    }
    m_following = false;
    emit dataOrRowChanged();
}
