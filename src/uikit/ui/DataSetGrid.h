#pragma once
// A dialog's data grid over an in-memory dataset (a data-aware grid): it
// shows the dataset's view through a DataSetModel, one row current at a
// time, read-only, and keeps the grid's current row and the dataset's cursor
// together, whichever of the two moves. Styling, column fitting and cell
// drawing come from the dialog base (TPatronDlg2::GenDbgAjustaColumnaAlAncho,
// GenDbgDrawColumnCell).

#include "platform/dataset/DataSetModel.h"

#include <QTableView>

class DataSetGrid : public QTableView
{
    Q_OBJECT
public:
    // fields: the columns, by field name. The dataset must outlive the grid.
    DataSetGrid(dataset::DataSet& dataSet, const QStringList& fields, QWidget* parent = nullptr);

    dataset::DataSet& dataSet() const { return m_model->dataSet(); }
    dataset::DataSetModel* dataSetModel() const { return m_model; }
    // The number of whole rows the grid shows at once (at least 1).
    int visibleRowCount() const;

signals:
    // The rows or the current row changed (after the grid followed them).
    void dataOrRowChanged();

private:
    void followCursor(int row);

    dataset::DataSetModel* m_model;
    bool m_following = false;
};
