/*
 * Builds the patient-mode export rows from the record store and reads the laboratory parameter
 * definitions. PatientColumns fixes each column's key, type and label; BuildPatientRows then
 * passes stored records to FillRow, which sets only the cells whose table part matches the record.
 * A row is thus filled in up to two passes, first from a dated record and then from the patient's
 * own. The columns must be in place before rows are appended, because appendRow sizes a row by
 * them. The store lock is taken just for each query, not for the filling or the progress callback.
 */
#include "exchange/ExportTable.h"

#include "core/ClinicalFormulas.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "shell/RecordKinds.h"
#include "shell/UnitData_Q11.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

// Both ends of each range belong to it, in FillRow's comparisons as in the BETWEEN queries.
constexpr qint64 FirstPatient = 12000001;
constexpr qint64 LastPatient = 12999999;
constexpr qint64 FirstAction = 13000001;
constexpr qint64 LastAction = 13999999;

QString TableOfColumn(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// Only the first dot splits, so "A.B.C" gives "B.C". Without a dot the item is empty and FillRow
// finds nothing to read.
QString ItemOfColumn(const QString& name)
{
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

} // namespace

// A cell counts by being set, not by its value: a stored 0 is data too. The row index must exist.
bool ExportTable::rowHasData(int row) const
{
    const QVector<QVariant>& cells = rows.at(row);
    return std::any_of(cells.begin(), cells.end(), [](const QVariant& v) { return v.isValid(); });
}

QList<ExportColumn> PatientColumns(const QStringList& keys, const QStringList& displayNames, const Translate& tra)
{
    // Calling an empty std::function throws, so without a translator the text is used as it is.
    const auto t = [&tra](const QString& s) { return tra ? tra(s) : s; };
    QList<ExportColumn> columns;
    for (int i = 0; i < keys.size(); ++i) {
        ExportColumn column;
        column.name = keys.at(i);
        column.type = TypeOfItem(ItemOfColumn(column.name));
        // The two lists run in parallel; a key beyond the end of the display names is labelled
        // with itself.
        const QString display = i < displayNames.size() ? displayNames.at(i) : column.name;
        const qsizetype dot = display.indexOf(u'.');
        column.label = dot < 0 ? t(display) : t(display.left(dot)) + u'.' + t(display.mid(dot + 1));
        column.width = column.type == ExportType::Text ? 19 * 7 : 64;
        columns.append(column);
    }
    return columns;
}

// Cells that the record does not supply keep their value, which lets two records share a row. The
// row must already exist with one cell per column.
void FillRow(ExportTable& table, int row, qint64 id, const QString& text, const FillContext& context)
{
    QString recordTable;
    if (id >= FirstPatient && id <= LastPatient)
        recordTable = u"Paciente"_s;
    else if (id >= FirstAction && id <= LastAction)
        recordTable = GetRegStr(text, u"Tabla"_s);
    else
        return;
    // The date range judges the patient's records only: the patient's own
    // record has no date and would otherwise be kept out by a start date.
    if (id >= FirstAction && context.range.active()) {
        const double fecha = StrToFloatAny(GetRegStr(text, u"Fecha"_s), 0);
        // Both limits are inclusive. A record outside them leaves the row untouched, and
        // BuildPatientRows then drops that row as empty.
        if (fecha < context.range.from || fecha > context.range.to)
            return;
    }
    const auto t = [&context](const QString& s) { return context.tra ? context.tra(s) : s; };
    QVector<QVariant>& cells = table.rows[row];
    for (int c = 0; c < table.columns.size(); ++c) {
        const ExportColumn& column = table.columns.at(c);
        if (TableOfColumn(column.name) != recordTable)
            continue;
        if (column.name.endsWith("SexoNombre"_L1, Qt::CaseInsensitive)) {
            cells[c] = GetRegInt(text, u"Sexo"_s, 0) == 1 ? t(u"Masculino"_s) : t(u"Femenino"_s);
            continue;
        }
        // The age is worked out from the birth date as of context.today. Without a positive birth
        // date the column falls through and is read like an ordinary item.
        if (column.name.endsWith("Edad"_L1, Qt::CaseInsensitive)) {
            const double birth = StrToFloatAny(GetRegStr(text, u"FechaNacimiento"_s), 0);
            if (birth > 0) {
                cells[c] = CalculaEdad(birth, context.today);
                continue;
            }
        }
        const QString item = ItemOfColumn(column.name);
        if (item.isEmpty())
            continue;
        const QString value = GetRegStr(text, item);
        // The cell stays unset rather than holding an empty string, which rowHasData would count
        // as data.
        if (value.isEmpty())
            continue;
        switch (column.type) {
        case ExportType::Integer:
            // Cuts toward zero: 3.9 becomes 3 and -3.9 becomes -3.
            cells[c] = qint64(std::trunc(StrToFloatAny(value, 0)));
            break;
        case ExportType::Float:
        case ExportType::Currency:
        case ExportType::Date:
        case ExportType::DateTime:
            cells[c] = StrToFloatAny(value, 0);
            break;
        case ExportType::Text:
            cells[c] = value;
            break;
        }
    }
}

void BuildPatientRows(TData_Q11& data, ExportTable& table, const FillContext& context,
                      const std::function<bool(int, int)>& progress)
{
    QList<QPair<qint64, QString>> patients;
    {
        // The block releases the lock once the list is complete, before the loop below takes it
        // again for each patient.
        auto lock = data.LockStore();
        db::Query q(data.Db(), u"SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id"_s);
        q.bindInteger(1, FirstPatient).bindInteger(2, LastPatient);
        while (q.next())
            patients.append({q.integer(0), q.text(1)});
    }
    const int total = int(patients.size());
    for (int p = 0; p < total; ++p) {
        // The callback gets the number of patients already finished: for three patients it sees 0,
        // 1 and 2, never 3.
        if (progress && !progress(p, total))
            break;
        const auto& [patientId, patientText] = patients.at(p);
        QList<QPair<qint64, QString>> records;
        {
            auto lock = data.LockStore();
            db::Query q(data.Db(),
                        u"SELECT Id, Campos FROM Main WHERE Ref = ? AND Id BETWEEN ? AND ? ORDER BY Fecha, Id"_s);
            q.bindInteger(1, patientId).bindInteger(2, FirstAction).bindInteger(3, LastAction);
            while (q.next())
                records.append({q.integer(0), q.text(1)});
        }
        bool kept = false;
        for (const auto& [id, text] : records) {
            table.appendRow();
            const int row = int(table.rows.size()) - 1;
            FillRow(table, row, id, text, context);
            // The test must come before the patient's own fields are added; afterwards those
            // fields alone would make the row look filled.
            if (table.rowHasData(row)) {
                FillRow(table, row, patientId, patientText, context);
                kept = true;
            } else {
                table.rows.removeLast();
            }
        }
        // A patient without any kept record still gets one row of their own fields, even when the
        // date range excluded all the records.
        if (!kept) {
            table.appendRow();
            const int row = int(table.rows.size()) - 1;
            FillRow(table, row, patientId, patientText, context);
            if (!table.rowHasData(row))
                table.rows.removeLast();
        }
    }
}

QList<LabParameter> ReadLabParameters(TData_Q11& data)
{
    struct Definition
    {
        double order;
        LabParameter parameter;
    };
    QList<Definition> definitions;
    {
        auto lock = data.LockStore();
        const qint64 first = RecordKinds::FirstIdOfKind(RecordKinds::ParametrosAnaliticas);
        db::Query q(data.Db(), u"SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id"_s);
        q.bindInteger(1, first).bindInteger(2, RecordKinds::LastIdOfKind(RecordKinds::ParametrosAnaliticas));
        while (q.next()) {
            const QString text = q.text(1);
            definitions.append({StrToFloatAny(GetRegStr(text, u"Orden"_s), 0), {q.integer(0), GetRegStr(text, u"Nombre"_s)}});
        }
    }
    // The sort is stable, so definitions with an equal order value stay in the id order of the
    // query.
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const Definition& a, const Definition& b) { return a.order < b.order; });
    QList<LabParameter> out;
    for (const Definition& d : definitions)
        out.append(d.parameter);
    return out;
}

} // namespace exchange
