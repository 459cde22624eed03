#pragma once
// The Qt model of an in-memory dataset, for the grids that show one (the
// data-aware grids): one table row per row of the dataset's view (filtered
// and in its active order), one column per listed field, the header naming
// the field. The model follows every change of the dataset's rows; the
// dataset's cursor stays the dataset's own: a grid reads it through
// currentRow() and moves it with setCurrentRow(). A dataset that goes away
// before its model leaves the model empty.

#include "platform/dataset/DataSet.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace dataset {

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // fields: the fields shown, by name; empty shows every field.
    DataSetModel(DataSet& dataSet, const QStringList& fields = {}, QObject* parent = nullptr);
    ~DataSetModel() override;

    // The dataset shown (not to be called once it went away).
    DataSet& dataSet() const { return *m_dataSet; }
    // The field of a column, -1 when out of range.
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and edit roles: the stored value, numbers with fractions as the
    // dataset's number text; null is an invalid value.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The 0-based model row of the dataset's current row; -1 when none.
    int currentRow() const;
    // Moves the dataset's cursor to a model row.
    void setCurrentRow(int row);

signals:
    // The dataset's cursor moved, or its rows changed (the cursor's row may
    // be another one).
    void currentRowChanged(int row);

private:
    void resolveFields();
    void hear(DataSetEvent event);

    DataSet* m_dataSet;  // null once it went away
    QStringList m_fieldNames;
    QList<int> m_fields;
    int m_listener = 0;
    bool m_resetting = false;
};

} // namespace dataset
