#include "exchange/ui/GridExportSource.h"

#include "platform/dataset/DataSet.h"
#include "uikit/ui/DataSetGrid.h"

#include <QHeaderView>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

ExportType TypeOfField(dataset::FieldType type)
{
    using dataset::FieldType;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
        return ExportType::Integer;
    case FieldType::Float:
        return ExportType::Float;
    case FieldType::Currency:
        return ExportType::Currency;
    case FieldType::Date:
        return ExportType::Date;
    case FieldType::DateTime:
        return ExportType::DateTime;
    default:
        return ExportType::Text;
    }
}

// The grid's visible columns in the order they are shown.
QList<int> VisibleColumns(QTableView* grid)
{
    QList<int> columns;
    QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical))
            columns.append(logical);
    }
    return columns;
}

ExportTable FromDataSet(DataSetGrid* grid, const std::function<bool(int, int)>& progress)
{
    ExportTable table;
    dataset::DataSet& data = grid->dataSet();
    dataset::DataSetModel* model = grid->dataSetModel();
    QList<int> fields;
    for (int column : VisibleColumns(grid)) {
        const int fieldIndex = model->fieldOfColumn(column);
        if (fieldIndex < 0)
            continue;
        const dataset::Field& field = data.field(fieldIndex);
        ExportColumn out;
        out.name = field.fieldName();
        out.label = field.fieldName();
        out.type = TypeOfField(field.dataType());
        out.width = grid->columnWidth(column);
        table.columns.append(out);
        fields.append(fieldIndex);
    }
    const int total = data.recordCount();
    data.disableControls();
    int done = 0;
    for (data.first(); !data.eof(); data.next(), ++done) {
        if (progress && !progress(done, total))
            break;
        QVector<QVariant> row(fields.size());
        for (int c = 0; c < fields.size(); ++c) {
            const dataset::Field& field = data.field(fields.at(c));
            if (field.isNull())
                continue;
            const ExportType type = table.columns.at(c).type;
            if (type == ExportType::Text)
                row[c] = field.asString();
            else if (type == ExportType::Integer)
                row[c] = field.asLargeInt();
            else
                row[c] = field.asFloat();
        }
        table.rows.append(row);
    }
    data.first();
    data.enableControls();
    return table;
}

ExportTable FromModel(QTableView* grid, const std::function<bool(int, int)>& progress)
{
    ExportTable table;
    QAbstractItemModel* model = grid->model();
    const QList<int> columns = VisibleColumns(grid);
    for (int column : columns) {
        ExportColumn out;
        out.name = model->headerData(column, Qt::Horizontal).toString();
        out.label = out.name;
        out.width = grid->columnWidth(column);
        table.columns.append(out);
    }
    const int total = model->rowCount();
    for (int r = 0; r < total; ++r) {
        if (grid->isRowHidden(r))
            continue;
        if (progress && !progress(r, total))
            break;
        QVector<QVariant> row(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = model->index(r, columns.at(c)).data().toString();
            if (!text.isEmpty())
                row[c] = text;
        }
        table.rows.append(row);
    }
    return table;
}

} // namespace

ExportTable TableFromGrid(QTableView* grid, const std::function<bool(int, int)>& progress)
{
    if (!grid || !grid->model())
        return {};
    if (auto* dataGrid = qobject_cast<DataSetGrid*>(grid))
        return FromDataSet(dataGrid, progress);
    return FromModel(grid, progress);
}

} // namespace exchange
