#include "practice/ContactList.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "practice/CashBook.h"
#include "shell/RecordFacade.h"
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
    cds.addFieldDef(QStringLiteral("Diagnostico"), FieldType::String, 19);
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
    cds.field(6).setAsString(r.diagnostico.left(19));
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

TDateTime LastVisitOf(TData_Q11& data, qint64 patient)
{
    auto lock = data.LockStore();
    db::Cursor& tb = data.GetTbWithIndex(QStringLiteral("Ref;Fecha"));
    tb.setRange({patient}, {patient});
    if (!tb.last())
        return 0;
    const double fecha = tb.value(TData_Q11::IxFecha).toDouble();
    return std::isfinite(fecha) ? fecha : 0;
}

int VisitCountOf(TData_Q11& data, qint64 patient)
{
    auto lock = data.LockStore();
    db::Cursor& tb = data.GetTbWithIndex(QStringLiteral("Ref;Id"));
    tb.setRange({patient, qint64(13000001)}, {patient, qint64(13999999)});
    return int(tb.recordCount());
}

Money BalanceOfPatient(TData_Q11& data, RecordFacade* facade, qint64 patient)
{
    QStringList entries;
    QString stored;
    qint64 storedId = 0;
    {
        auto lock = data.LockStore();
        db::Cursor& tb = data.GetTbWithIndex(QStringLiteral("Ref;Id"));
        tb.setRange({patient, EntryIdFirst}, {patient, EntryIdLast});
        for (tb.first(); !tb.eof(); tb.next())
            entries << tb.value(TData_Q11::IxCampos).toString();
        tb.setRange({patient, BalanceIdFirst}, {patient, BalanceIdLast});
        if (tb.first()) {
            storedId = tb.value(TData_Q11::IxId).toLongLong();
            stored = tb.value(TData_Q11::IxCampos).toString();
        }
    }
    const Money balance = BalanceOf(entries);
    if (!facade)
        return balance;
    Money current = 0;
    const bool readable = ParseMoney(GetRegStr(stored, QStringLiteral("Importe")), current);
    const bool differs = storedId ? (!readable || current != balance) : balance != 0;
    if (differs) {
        QString reg = stored;
        SetRegStr(reg, QStringLiteral("Ref"), QString::number(patient));
        SetRegStr(reg, QStringLiteral("Importe"), BalanceText(balance));
        const QString id = storedId ? QString::number(storedId) : facade->GetNextId(BalanceMillion);
        facade->PostReg(id, reg);
    }
    return balance;
}

ContactLoadResult LoadContacts(TData_Q11& data, RecordFacade* facade, dataset::DataSet& cds,
                               const ContactComputed& shown, LoadCounter& counter, int ticket,
                               const std::function<QString(int)>& roomName,
                               const std::function<QString(int)>& stateName,
                               const std::function<bool(int, int)>& progress, int pageSize)
{
    ContactLoadResult result;
    int total = 0;
    {
        auto lock = data.LockStore();
        db::Cursor& tb = data.GetTbWithIndex(QStringLiteral("Id"));
        tb.setRange({PatientIdFirst}, {PatientIdLast});
        total = int(tb.recordCount());
    }
    // The rows are gathered first, so that a superseded load leaves the table alone.
    std::vector<ContactRow> rows;
    rows.reserve(size_t(total));
    WalkRecords(data, PatientIdFirst, PatientIdLast, pageSize, [&](qint64 id, const QString& campos) {
        ContactRow row = ContactRowOf(id, campos, roomName, stateName);
        if (shown.diaUV)
            row.diaUV = LastVisitOf(data, id);
        if (shown.numVisitas)
            row.numVisitas = VisitCountOf(data, id);
        if (shown.saldo)
            row.saldo = BalanceOfPatient(data, facade, id);
        rows.push_back(std::move(row));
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
