#include "exchange/Purge.h"

#include "core/RecordText.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/UnitData_Q11.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace exchange {

namespace {

using namespace RecordKinds;

struct Row
{
    qint64 id = 0;
    qint64 ref = 0;
    double fecha = 0;
    double cita = 0;
    double fechaRecUtc = 0;
    QString campos;
};

enum class Order { ById, ByFecha };

// The rows of one kind, by id or by date with the id breaking ties (a row
// without a date counts as day 0). Read in id order along the index and sorted here:
// SQLite's sorter would carry every row's text through its runs.
QList<Row> RowsOfKind(TData_Q11& data, int kind, Order order, bool withText)
{
    QList<Row> rows;
    {
        auto lock = data.LockStore();
        db::Query q(data.Db(), u"SELECT Id, Ref, Fecha, Cita, FechaRecUtc%1 FROM Main WHERE Id BETWEEN ? AND ? "
                               u"ORDER BY Id"_s.arg(withText ? u", Campos"_s : QString()));
        q.bindInteger(1, FirstIdOfKind(kind)).bindInteger(2, LastIdOfKind(kind));
        while (q.next()) {
            Row row;
            row.id = q.integer(0);
            row.ref = q.integer(1);
            row.fecha = q.real(2);
            row.cita = q.real(3);
            row.fechaRecUtc = q.real(4);
            if (withText)
                row.campos = q.text(5);
            rows.append(std::move(row));
        }
    }
    if (order == Order::ByFecha)
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.fecha < b.fecha; });
    return rows;
}

bool Step(const PurgeProgress& progress, const QString& what, int index, int total)
{
    return !progress || progress(what, index, total);
}

struct KindName
{
    int kind;
    const char* name;
};
constexpr KindName RecordPurgeKinds[] = {{Acciones, "Acciones"},
                                         {ApuntesContables, "Apuntes Contables"},
                                         {SaldosContables, "Saldos Contables"},
                                         {ValoresAnaliticas, "Valores Analiticas"},
                                         {Citas, "Citas"}};

} // namespace

TDateTime PurgeLimit(TDateTime today, int years) { return today - years * 365.25; }

PurgePlan PlanPurge(TData_Q11& data, const PurgeChoice& choice, TDateTime today, const PurgeProgress& progress)
{
    PurgePlan plan;
    QSet<qint64> gonePatients;
    if (choice.patients) {
        const TDateTime limit = PurgeLimit(today, choice.patientYears);
        // The newest visit of every patient, in one pass over the visits.
        QHash<qint64, double> lastVisit;
        for (const Row& visit : RowsOfKind(data, Acciones, Order::ByFecha, false))
            lastVisit[visit.ref] = visit.fecha;
        const QList<Row> patients = RowsOfKind(data, Pacientes, Order::ById, false);
        for (int i = 0; i < patients.size(); ++i) {
            if (!Step(progress, u"Paciente"_s, i + 1, int(patients.size())))
                return plan;
            const Row& patient = patients.at(i);
            const auto found = lastVisit.constFind(patient.id);
            const double last = found != lastVisit.constEnd() ? found.value() : patient.fechaRecUtc;
            if (last < limit) {
                plan.patients.append(patient.id);
                gonePatients.insert(patient.id);
            }
        }
    }
    QSet<qint64> goneRecords;
    if (choice.records) {
        const TDateTime limit = PurgeLimit(today, choice.recordYears);
        for (const KindName& k : RecordPurgeKinds) {
            const QString what = QString::fromLatin1(k.name);
            const QList<Row> rows = RowsOfKind(data, k.kind, Order::ByFecha, true);
            for (int i = 0; i < rows.size(); ++i) {
                if (!Step(progress, what, i + 1, int(rows.size())))
                    return plan;
                const Row& row = rows.at(i);
                if (gonePatients.contains(row.ref))
                    continue;
                const double date = k.kind == Citas ? row.cita : row.fecha;
                if (date <= 0)
                    continue;
                if (date >= limit && k.kind != SaldosContables)
                    continue;
                if (GetRegImporte(row.campos, u"Importe"_s) != 0) {
                    plan.keptWithAmount.append({row.id, row.ref});
                    continue;
                }
                plan.records.append(row.id);
                goneRecords.insert(row.id);
            }
        }
    }
    if (choice.appointments) {
        const TDateTime limit = PurgeLimit(today, choice.appointmentYears);
        const QList<Row> rows = RowsOfKind(data, Citas, Order::ByFecha, false);
        for (int i = 0; i < rows.size(); ++i) {
            if (!Step(progress, u"Citas"_s, i + 1, int(rows.size())))
                return plan;
            const Row& row = rows.at(i);
            if (gonePatients.contains(row.ref) || goneRecords.contains(row.id))
                continue;
            if (row.cita < limit)
                plan.appointments.append(row.id);
        }
    }
    return plan;
}

PurgeCounts CarryOutPurge(RecordFacade& facade, TData_Q11& data, const PurgePlan& plan, const PurgeProgress& progress)
{
    Q_UNUSED(data);
    PurgeCounts counts;
    // Each batch is one transaction of the facade: the deletions are those
    // of BorraRegistroYRelacionados one by one, without a disk wait each,
    // and the files of a batch go once it is committed.
    const auto run = [&](QList<qint64> ids, const QString& what, int& counter) {
        // In id order, a batch deletes neighbouring rows: each page of the
        // file is changed and written by one or two batches, where batches
        // in date order each touched rows all over the file.
        std::sort(ids.begin(), ids.end());
        for (int i = 0; i < ids.size(); i += PurgeBatchSize) {
            if (!Step(progress, what, i + 1, int(ids.size()))) {
                counts.cancelled = true;
                return false;
            }
            counter += facade.BorraRegistrosYRelacionados(ids.mid(i, PurgeBatchSize));
        }
        return true;
    };
    if (run(plan.patients, u"Paciente"_s, counts.patients) && run(plan.records, u"Registros"_s, counts.others))
        run(plan.appointments, u"Citas"_s, counts.others);
    // A line in the access log, which also moves the batches' log rows into it.
    facade.LogAccess(u"Limpiar"_s, u"|Pacientes:%1|Registros:%2|"_s.arg(counts.patients).arg(counts.others));
    return counts;
}

} // namespace exchange
