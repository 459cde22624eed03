/*
 * Copies a grid on screen into an ExportTable that no longer depends on it. TableFromGrid chooses
 * the path: a DataSetGrid is read through its dataset, record by record, and any other grid
 * through its model, cell by cell. Both paths take their columns from VisibleColumns and keep
 * columns and row cells at matching positions. An unset cell stands for no value. The progress
 * callback is asked before each row is copied and can end the copy early.
 */
#include "exchange/ui/GridExportSource.h"

#include "platform/dataset/DataSet.h"
#include "uikit/GridExportRoles.h"
#include "uikit/ui/DataSetGrid.h"

#include <QHeaderView>
#include <QTableView>

#include <cmath>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// Field types without a case of their own are exported as text, so a new type works without a
// change here but loses its number or date form.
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

// A stored value as the export's type holds it; a null or empty value, or a
// number that does not read, stays unset.
QVariant TypedValue(const QVariant& value, ExportType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (type == ExportType::Text) {
        const QString text = value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return {};
    bool ok = false;
    // Whole numbers stay 64-bit integers, so large ones lose no digits on the way through a
    // double.
    if (type == ExportType::Integer) {
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    // Currency and dates travel as double too, the column's type telling the writer how to show
    // them. Infinity and NaN are left unset.
    const double d = value.toDouble(&ok);
    return ok && std::isfinite(d) ? QVariant(d) : QVariant();
}

// The grid's visible columns in the order they are shown.
QList<int> VisibleColumns(QTableView* grid)
{
    // The header is walked by position on screen and translated to the model's column: if the user
    // dragged column 2 to the front, the list starts with 2.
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
    // Runs parallel to table.columns: entry c is the dataset field that fills cell c of each row.
    // The two must be appended together.
    QList<int> fields;
    for (int column : VisibleColumns(grid)) {
        const int fieldIndex = model->fieldOfColumn(column);
        // A grid column with no dataset field behind it has nothing to export.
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
    // Reading moves the dataset's own cursor, so the bound controls are held still until the walk
    // is over. The cursor is then left on the first record, not on the one it had before.
    data.disableControls();
    int done = 0;
    for (data.first(); !data.eof(); data.next(), ++done) {
        if (progress && !progress(done, total))
            break;
        QVector<QVariant> row(fields.size());
        for (int c = 0; c < fields.size(); ++c) {
            const dataset::Field& field = data.field(fields.at(c));
            // A null field leaves the cell unset, which keeps it apart from 0 or an empty text.
            if (field.isNull())
                continue;
            const ExportType type = table.columns.at(c).type;
            // Dates have no branch of their own and are taken as their number, like floats and
            // currency.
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
    // A model that names its fields' types hands over its stored values.
    QList<bool> typed;
    for (int column : columns) {
        ExportColumn out;
        const QVariant fieldType = model->headerData(column, Qt::Horizontal, gridexport::FieldTypeRole);
        const QString fieldName = model->headerData(column, Qt::Horizontal, gridexport::FieldNameRole).toString();
        // A model that gives no field name is exported under its visible column title.
        out.name = fieldName.isEmpty() ? model->headerData(column, Qt::Horizontal).toString() : fieldName;
        out.label = out.name;
        out.type = fieldType.isValid() ? TypeOfField(dataset::FieldType(fieldType.toInt())) : ExportType::Text;
        out.width = grid->columnWidth(column);
        table.columns.append(out);
        typed.append(fieldType.isValid());
    }
    const int total = model->rowCount();
    for (int r = 0; r < total; ++r) {
        // Rows hidden in the view are left out. Progress still counts by model row, so its numbers
        // can jump over them.
        if (grid->isRowHidden(r))
            continue;
        if (progress && !progress(r, total))
            break;
        QVector<QVariant> row(columns.size());
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model->index(r, columns.at(c));
            if (typed.at(c)) {
                row[c] = TypedValue(index.data(gridexport::ValueRole), table.columns.at(c).type);
                continue;
            }
            // Without a declared type only the displayed text is available, and an empty one stays
            // unset.
            const QString text = index.data().toString();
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
    // No grid, or a grid without a model, gives a table with no columns and no rows.
    if (!grid || !grid->model())
        return {};
    if (auto* dataGrid = qobject_cast<DataSetGrid*>(grid))
        return FromDataSet(dataGrid, progress);
    return FromModel(grid, progress);
}

} // namespace exchange
