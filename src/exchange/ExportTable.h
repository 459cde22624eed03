#pragma once
// The table an export writes: typed columns and rows of values (an unset
// cell is an invalid QVariant). In patient mode it is built from the record
// store, one row per dated patient record with the patient's own fields
// beside the record's; in embedded mode it is a copy of a window's grid.

#include "exchange/ExportFields.h"

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class TData_Q11;

namespace exchange {

struct ExportColumn
{
    QString name;   // the field name (patient mode: the key "Table.Item")
    QString label;  // the header text
    ExportType type = ExportType::Text;
    int width = 0;  // preview width in pixels (embedded mode)
};

struct ExportTable
{
    QList<ExportColumn> columns;
    QList<QVector<QVariant>> rows;

    void appendRow() { rows.append(QVector<QVariant>(columns.size())); }
    // True when any cell of the row is set (`FilaConDatos`).
    bool rowHasData(int row) const;
};

// The date range of a patient-mode export: records of kind 13 outside it
// fill nothing. 0 and the largest date mean no limit.
struct DateRange
{
    TDateTime from = 0;
    TDateTime to = 2958465.99999;
    bool active() const { return from > 0 || to < 2958465.99999; }
};

// What the row filler needs beyond the record.
struct FillContext
{
    DateRange range;
    TDateTime today = 0;
    Translate tra;
};

// The patient-mode columns: one per key, typed by its item name, labelled
// with the display names' translated table and field parts.
QList<ExportColumn> PatientColumns(const QStringList& keys, const QStringList& displayNames, const Translate& tra);

// Fills the row from one record (`LlenarFila`): the record's table is
// "Paciente" for a patient id and its "Tabla" item for a patient record;
// other ids fill nothing.
void FillRow(ExportTable& table, int row, qint64 id, const QString& text, const FillContext& context);

// Builds the patient-mode rows (`ConstruirDatos`) from the data file.
// progress(done, total) is called between patients; it answers false to
// stop, and the rows built so far are kept.
void BuildPatientRows(TData_Q11& data, ExportTable& table, const FillContext& context,
                      const std::function<bool(int done, int total)>& progress = {});

// The laboratory parameter definitions in the order of their "Orden" item.
QList<LabParameter> ReadLabParameters(TData_Q11& data);

} // namespace exchange
