#include "practice/ContactList.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "practice/CashBook.h"
#include "shell/RecordFacade.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"

#include <QDate>

#include <cmath>

namespace cash {

using dataset::FieldType;

void DefineContactFields(dataset::DataSet& cds)
{
    cds.close();
    cds.clearFieldDefs();
    cds.addFieldDef(QStringLiteral("Ref"), FieldType::Integer);
    cds.addFieldDef(QStringLiteral("Paciente"), FieldType::String, 99);
    cds.addFieldDef(QStringLiteral("Sexo"), FieldType::String, 1);
    cds.addFieldDef(QStringLiteral("Aniv"), FieldType::Date);
    cds.addFieldDef(QStringLiteral("Saldo"), FieldType::Currency);
    cds.addFieldDef(QStringLiteral("Email"), FieldType::String, 99);
    // The diagnosis is a free text of the patient's card ("Ganancia de masa
    // muscular"): kept whole, as the name and the e-mail address are.
    cds.addFieldDef(QStringLiteral("Diagnostico"), FieldType::String, 99);
    cds.addFieldDef(QStringLiteral("Telefono"), FieldType::String, 19);
    cds.addFieldDef(QStringLiteral("CP"), FieldType::String, 25);
    cds.addFieldDef(QStringLiteral("DiaUV"), FieldType::Date);
    cds.addFieldDef(QStringLiteral("Consulta"), FieldType::String, 29);
    cds.addFieldDef(QStringLiteral("Estado"), FieldType::String, 19);
    cds.addFieldDef(QStringLiteral("NumVisitas"), FieldType::Integer);
}

QStringList ContactHiddenFields()
{
    return {QStringLiteral("Ref")};
}

QString ExtraerCodigoPostal(const QString& direccion)
{
    int run = 0;
    for (int i = 0; i < direccion.size(); ++i) {
        const QChar c = direccion.at(i);
        run = (c >= u'0' && c <= u'9') ? run + 1 : 0;
        if (run == 5) {
            const int start = i - 4;
            int end = start;
            while (end < direccion.size() && direccion.at(end) != u'\r' && direccion.at(end) != u'\n')
                ++end;
            return direccion.mid(start, end - start);
        }
    }
    return {};
}

ContactRow ContactRowOf(qint64 id, const QString& campos, const std::function<QString(int)>& roomName,
                        const std::function<QString(int)>& stateName)
{
    ContactRow r;
    r.ref = id;
    r.paciente =
        (GetRegStr(campos, QStringLiteral("Nombre")) + u' ' + GetRegStr(campos, QStringLiteral("Apellidos"))).trimmed();
    const bool company = GetRegBool(campos, QStringLiteral("EsEmpresa"), false);
    if (!company) {
        r.sexo = GetRegInt(campos, QStringLiteral("Sexo"), 0) == 1 ? QStringLiteral("M") : QStringLiteral("F");
        const double birth = GetRegFloat(campos, QStringLiteral("FechaNacimiento"));
        if (birth != 0 && std::isfinite(birth) && IsValidSerial(birth)) {
            const QDate d = ToQDate(birth);
            // The year 2000 is a leap year: 29 February keeps its day.
            r.aniv = FromQDate(QDate(2000, d.month(), d.day()));
        }
        r.diagnostico = GetRegStr(campos, QStringLiteral("SS"));
    }
    r.email = GetRegStr(campos, QStringLiteral("Email"));
    r.telefono = GetRegStr(campos, QStringLiteral("Telefono"));
    r.cp = ExtraerCodigoPostal(GetRegStr(campos, QStringLiteral("Direccion")));
    if (roomName)
        r.consulta = roomName(GetRegInt(campos, QStringLiteral("Consulta"), 0));
    if (stateName)
        r.estado = stateName(GetRegInt(campos, QStringLiteral("Estado"), 0));
    return r;
}

void AppendContact(dataset::DataSet& cds, const ContactRow& r, const ContactComputed& shown)
{
    cds.append();
    cds.field(0).setAsInteger(r.ref);
    cds.field(1).setAsString(r.paciente.left(99));
    if (!r.sexo.isEmpty())
        cds.field(2).setAsString(r.sexo);
    if (r.aniv != 0)
        cds.field(3).setAsDateTime(r.aniv);
    if (shown.saldo)
        cds.field(4).setAsFloat(MoneyToDouble(r.saldo));
    cds.field(5).setAsString(r.email.left(99));
    cds.field(6).setAsString(r.diagnostico.left(99));
    cds.field(7).setAsString(r.telefono.left(19));
    cds.field(8).setAsString(r.cp.left(25));
    if (shown.diaUV && r.diaUV != 0)
        cds.field(9).setAsDateTime(r.diaUV);
    cds.field(10).setAsString(r.consulta.left(29));
    cds.field(11).setAsString(r.estado.left(19));
    if (shown.numVisitas)
        cds.field(12).setAsInteger(r.numVisitas);
    cds.post();
}

ContactAggregates ReadContactAggregates(TData_Q11& data, const ContactComputed& shown)
{
    ContactAggregates a;
    auto lock = data.LockStore();
    db::Database& db = data.Db();
    if (shown.numVisitas) {
        db::Query q(db, QStringLiteral("SELECT Ref, count(*) FROM Main WHERE Id BETWEEN 13000001 AND 13999999 GROUP BY Ref"));
        while (q.next())
            a.visits.insert(q.integer(0), int(q.integer(1)));
    }
    if (shown.diaUV) {
        // The latest date among the records of any kind that name the patient.
        db::Query q(db, QStringLiteral("SELECT Ref, max(Fecha) FROM Main WHERE Ref BETWEEN ? AND ? GROUP BY Ref"));
        q.bindInteger(1, PatientIdFirst).bindInteger(2, PatientIdLast);
        while (q.next())
            if (!q.isNull(1) && std::isfinite(q.real(1)))
                a.lastVisit.insert(q.integer(0), q.real(1));
    }
    if (shown.saldo) {
        db::Query entries(db, QStringLiteral("SELECT Campos FROM Main WHERE Id BETWEEN ? AND ?"));
        entries.bindInteger(1, EntryIdFirst).bindInteger(2, EntryIdLast);
        while (entries.next()) {
            const QString campos = entries.text(0);
            const qint64 ref = GetRegStr(campos, QStringLiteral("Ref")).trimmed().toLongLong();
            if (ref > 0)
                a.balance[ref] += RegMoney(campos, QStringLiteral("Paga")) - RegMoney(campos, QStringLiteral("Debe"));
        }
        db::Query stored(db, QStringLiteral("SELECT Id, Campos FROM Main WHERE Id BETWEEN ? AND ? ORDER BY Id"));
        stored.bindInteger(1, BalanceIdFirst).bindInteger(2, BalanceIdLast);
        while (stored.next()) {
            const QString campos = stored.text(1);
            const qint64 ref = GetRegStr(campos, QStringLiteral("Ref")).trimmed().toLongLong();
            if (ref > 0 && !a.stored.contains(ref))
                a.stored.insert(ref, {stored.integer(0), campos});
        }
    }
    return a;
}

Money BalanceToStore(const ContactAggregates& a, qint64 patient, QString& reg, qint64& storedId)
{
    const Money balance = a.balance.value(patient, 0);
    const auto it = a.stored.constFind(patient);
    Money current = 0;
    const bool exists = it != a.stored.cend();
    const bool readable = exists && ParseMoney(GetRegStr(it->second, QStringLiteral("Importe")), current);
    // Rewritten only when it holds another value; a genuine zero is left alone.
    const bool differs = exists ? (!readable || current != balance) : balance != 0;
    reg.clear();
    storedId = exists ? it->first : 0;
    if (differs) {
        reg = exists ? it->second : QString();
        SetRegStr(reg, QStringLiteral("Ref"), QString::number(patient));
        SetRegStr(reg, QStringLiteral("Importe"), BalanceText(balance));
    }
    return balance;
}

namespace {

// Writes the page's balance records through the facade in one transaction.
void WriteBalances(TData_Q11& data, RecordFacade& facade, std::vector<std::pair<qint64, QString>>& writes)
{
    if (writes.empty())
        return;
    auto lock = data.LockStore();
    db::Database::Transaction tx(data.Db());
    for (const auto& [id, reg] : writes)
        facade.PostReg(id ? QString::number(id) : facade.GetNextId(BalanceMillion), reg);
    tx.commit();
    writes.clear();
}

} // namespace

ContactLoadResult LoadContacts(TData_Q11& data, RecordFacade* facade, dataset::DataSet& cds,
                               const ContactComputed& shown, LoadCounter& counter, int ticket,
                               const std::function<QString(int)>& roomName,
                               const std::function<QString(int)>& stateName,
                               const std::function<bool(int, int)>& progress, int pageSize)
{
    ContactLoadResult result;
    const int total = CountRecords(data, PatientIdFirst, PatientIdLast);
    const ContactAggregates aggregates = ReadContactAggregates(data, shown);
    // The rows are gathered first, so that a superseded load leaves the table alone.
    std::vector<ContactRow> rows;
    rows.reserve(size_t(total));
    std::vector<std::pair<qint64, QString>> writes;
    WalkRecords(data, PatientIdFirst, PatientIdLast, pageSize, [&](qint64 id, const QString& campos) {
        ContactRow row = ContactRowOf(id, campos, roomName, stateName);
        row.diaUV = aggregates.lastVisit.value(id, 0);
        row.numVisitas = aggregates.visits.value(id, 0);
        if (shown.saldo) {
            QString reg;
            qint64 storedId = 0;
            row.saldo = BalanceToStore(aggregates, id, reg, storedId);
            if (facade && !reg.isEmpty())
                writes.emplace_back(storedId, reg);
        }
        rows.push_back(std::move(row));
        if (int(rows.size()) % pageSize == 0 && facade)
            WriteBalances(data, *facade, writes);
        if (int(rows.size()) % pageSize == 0 && progress) {
            if (!progress(int(rows.size()), total))
                result.stopped = true;
            if (!counter.current(ticket))
                result.superseded = true;
            if (result.stopped || result.superseded)
                return false;
        }
        return true;
    });
    if (facade)
        WriteBalances(data, *facade, writes);
    if (result.superseded || !counter.current(ticket)) {
        result.superseded = true;
        return result;
    }
    dataset::ControlsDisabled quiet(cds);
    if (cds.active())
        cds.emptyDataSet();
    else
        cds.createDataSet();
    for (const ContactRow& r : rows)
        AppendContact(cds, r, shown);
    result.rows = int(rows.size());
    return result;
}

} // namespace cash
