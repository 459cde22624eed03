#include "practice/AgendaData.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace agenda {

QString TextoDeCita(const QString& patientName, int consultaCita, int consultaPaciente, const QString& concepto,
                    bool roomFilterSet, const std::function<QString(int)>& roomName)
{
    QString texto = patientName.trimmed();
    if (!roomFilterSet) {
        const int room = consultaCita > 0 ? consultaCita : consultaPaciente;
        if (room > 0 && roomName) {
            const QString name = roomName(room);
            if (!name.isEmpty())
                texto = u'[' + name + QStringLiteral("] ") + texto;
        }
    }
    if (!concepto.isEmpty())
        texto += QStringLiteral(" (") + concepto + u')';
    return texto;
}

QString MonthKey(TDateTime day)
{
    const QDate d = ToQDate(day);
    return ShortMonthName(d.month()) + QString::number(d.year()).rightJustified(4, u'0');
}

AgendaTable::AgendaTable(TData_Q11& data, RecordFacade& facade, std::function<QString(int)> roomName)
    : m_data(data), m_facade(facade), m_roomName(std::move(roomName))
{
}

void AgendaTable::setFilter(const AgendaFilter& filter)
{
    m_filter = filter;
    m_cache.clear();
}

void AgendaTable::CargarCitasDelMes(TDateTime fecha)
{
    if (m_cache.isEmpty()) {
        m_rows.clear();
        m_open = true;
    }
    const QString key = MonthKey(fecha) + u'.';
    if (m_cache.contains(key))
        return;
    m_cache += key;

    const QDate d = ToQDate(fecha);
    const TDateTime from = FromQDate(QDate(d.year(), d.month(), 1));
    const TDateTime to = FromQDate(QDate(d.year(), d.month(), d.daysInMonth())) + 0.999999;

    std::vector<AgendaRow> month;
    {
        auto lock = m_data.LockStore();
        db::Cursor& tb = m_data.GetTbWithIndex(QStringLiteral("Cita"));
        tb.setRange({from}, {to});
        for (tb.first(); !tb.eof(); tb.next()) {
            const qint64 id = tb.asInteger(QStringLiteral("Id"));
            if (!IsCitaId(id))
                continue;
            const QString campos = m_data.CamposAsString(&tb);
            const TDateTime cita = GetRegFloat(campos, QStringLiteral("Cita"));
            if (cita == 0 || !std::isfinite(cita))
                continue;
            const QString refText = GetRegStr(campos, QStringLiteral("Ref")).trimmed();
            if (!m_filter.accepts(!refText.isEmpty(), GetRegInt(campos, QStringLiteral("Consulta"), 0)))
                continue;
            AgendaRow row;
            row.Fecha = std::floor(cita);
            row.Hora = cita - row.Fecha;
            row.Id = id;
            row.Ref = refText.toLongLong();
            QString patientName;
            int consultaPaciente = 0;
            if (!refText.isEmpty()) {
                const QString paciente = m_facade.GetReg(refText);
                patientName = (GetRegStr(paciente, QStringLiteral("Nombre")) + u' '
                               + GetRegStr(paciente, QStringLiteral("Apellidos")))
                                  .trimmed();
                consultaPaciente = GetRegInt(paciente, QStringLiteral("Consulta"), 0);
            }
            row.Texto = TextoDeCita(patientName, GetRegInt(campos, QStringLiteral("Consulta"), 0), consultaPaciente,
                                    GetRegStr(campos, QStringLiteral("Texto")), m_filter.consulta != 0, m_roomName);
            row.Minutos = GetRegInt(campos, QStringLiteral("Minutos"), m_settings.BtnMinutosPorVisita);
            row.Terminada = GetRegBool(campos, QStringLiteral("Terminada"), false);
            row.Avisado = GetRegBool(campos, QStringLiteral("Avisado"), false);
            month.push_back(std::move(row));
        }
        tb.cancelRange();
    }
    // The rows of the month keep their index order; merge them in by date and time.
    const auto less = [](const AgendaRow& a, const AgendaRow& b) {
        return a.Fecha != b.Fecha ? a.Fecha < b.Fecha : a.Hora < b.Hora;
    };
    std::stable_sort(month.begin(), month.end(), less);
    const auto middle = m_rows.insert(m_rows.end(), month.begin(), month.end());
    std::inplace_merge(m_rows.begin(), middle, m_rows.end(), less);
}

std::pair<int, int> AgendaTable::rowsOfDay(TDateTime day) const
{
    const TDateTime d = std::floor(day);
    const auto lo = std::lower_bound(m_rows.begin(), m_rows.end(), d,
                                     [](const AgendaRow& r, TDateTime v) { return r.Fecha < v; });
    const auto hi = std::upper_bound(lo, m_rows.end(), d, [](TDateTime v, const AgendaRow& r) { return v < r.Fecha; });
    return {int(lo - m_rows.begin()), int(hi - m_rows.begin())};
}

// ---- Holidays ----

QString HolidayAnnualKey(TDateTime day)
{
    const QDate d = ToQDate(day);
    return u'.' + QString::number(d.day()) + u'/' + QString::number(d.month()) + u'.';
}

QString HolidayOneOffKey(TDateTime day)
{
    const QDate d = ToQDate(day);
    return u'.' + QString::number(d.day()) + u'/' + QString::number(d.month()) + u'/'
           + QString::number(d.year()).rightJustified(4, u'0') + u'.';
}

QString EditHolidayLine(const QString& line, TDateTime day, HolidayMark mark)
{
    const QString annual = HolidayAnnualKey(day);
    const QString oneOff = HolidayOneOffKey(day);
    QString s = line;
    s.replace(oneOff, QStringLiteral("."));
    s.replace(annual, QStringLiteral("."));
    if (mark == HolidayMark::Anual)
        s += annual;
    else if (mark == HolidayMark::Puntual)
        s += oneOff;
    // One left-to-right pass: every ".." becomes ".".
    s.replace(QStringLiteral(".."), QStringLiteral("."));
    return s;
}

bool IsHoliday(const QString& line, TDateTime day)
{
    const int dow = ToQDate(day).dayOfWeek(); // ISO: Monday 1 .. Sunday 7
    if (dow > 5)
        return true;
    return line.contains(HolidayAnnualKey(day)) || line.contains(HolidayOneOffKey(day));
}

void HolidayList::load()
{
    if (!fnListaDeFestivos.isEmpty())
        return;
    fnListaDeFestivos = FileName;
    QByteArray bytes;
    if (m_files && m_files->fileExists(fnListaDeFestivos, false) && m_files->cargaFicheroBytes(fnListaDeFestivos, bytes))
        m_line = AnsiToUnicode(bytes);
}

bool HolidayList::EsDiaFestivo(TDateTime day)
{
    load();
    return IsHoliday(m_line, day);
}

void HolidayList::Marcar(TDateTime day, HolidayMark mark)
{
    load();
    m_line = EditHolidayLine(m_line, day, mark);
    if (m_files)
        m_files->grabaFicheroBytes(fnListaDeFestivos, UnicodeToAnsi(m_line));
}

// ---- Birthdays ----

namespace {
QList<Birthday> birthdaysOfKey(TData_Q11& data, const QString& key, const AgendaFilter& filter)
{
    QList<Birthday> list;
    QList<Birthday> candidates;
    {
        auto lock = data.LockStore();
        db::Cursor& tb = data.GetTbWithIndex(QStringLiteral("Cumpleaños"), QStringLiteral("TbPacientes"));
        tb.setRange({key}, {key});
        for (tb.first(); !tb.eof(); tb.next()) {
            Birthday b;
            b.Id = tb.asInteger(QStringLiteral("Id"));
            b.NombreApellidos = tb.asString(QStringLiteral("NombreApellidos"));
            b.Consulta = int(tb.asInteger(QStringLiteral("Consulta")));
            if (filter.acceptsBirthday(b.Consulta))
                candidates.append(b);
        }
        tb.cancelRange();
    }
    for (const Birthday& b : candidates) {
        // Older search copies give a patient without a birth date the key of
        // day 0 (30 December): such a patient has no birthday.
        if (key == QStringLiteral("1230")
            && GetRegFloat(data.GetRecord(b.Id), QStringLiteral("FechaNacimiento")) == 0)
            continue;
        list.append(b);
    }
    return list;
}
} // namespace

QList<QList<Birthday>> BirthdaysOfDay(TData_Q11& data, TDateTime day, const AgendaFilter& filter)
{
    const QDate d = ToQDate(day);
    QList<QList<Birthday>> passes;
    passes.append(birthdaysOfKey(data, d.toString(QStringLiteral("MMdd")), filter));
    if (d.month() == 3 && d.day() == 1 && !QDate::isLeapYear(d.year()))
        passes.append(birthdaysOfKey(data, QStringLiteral("0229"), filter));
    return passes;
}

QString AbreviaNombreCumple(const QString& nombreApellidos)
{
    const QStringList words = nombreApellidos.split(u' ', Qt::SkipEmptyParts);
    QString s;
    for (int i = 0; i < words.size(); ++i) {
        s += u' ';
        if (i == 0 || words[i].size() < 3)
            s += words[i];
        else
            s += words[i].left(1) + u'.';
    }
    return s + u',';
}

// ---- Writing ----

QString GuardarCita(RecordFacade& facade, const CitaEdit& edit)
{
    QString id = edit.id;
    QString reg;
    if (!id.isEmpty())
        reg = facade.GetReg(id);
    else
        id = facade.GetNextId(QString::number(CitasHeaderId));
    SetRegStr(reg, QStringLiteral("Texto"), edit.concepto);
    if (edit.pacienteId > 0)
        SetRegStr(reg, QStringLiteral("Ref"), QString::number(edit.pacienteId));
    SetRegStr(reg, QStringLiteral("Cita"), FloatToStrComma(edit.cita));
    SetRegStr(reg, QStringLiteral("Minutos"), edit.minutos);
    SetRegStr(reg, QStringLiteral("Consulta"), QString::number(edit.consulta).rightJustified(2, u'0'));
    SetRegBool(reg, QStringLiteral("Terminada"), edit.terminada);
    SetRegBool(reg, QStringLiteral("Avisado"), edit.avisado);
    facade.PostReg(id, reg, false);
    AnadeMasFechas(facade, reg, edit.masFechas);
    return id;
}

void AnadeMasFechas(RecordFacade& facade, QString sReg, const QList<TDateTime>& masFechas)
{
    DelRegKey(sReg, QStringLiteral("Terminada"));
    DelRegKey(sReg, QStringLiteral("Avisado"));
    for (TDateTime fecha : masFechas) {
        SetRegStr(sReg, QStringLiteral("Cita"), FloatToStrComma(fecha));
        facade.PostReg(facade.GetNextId(QString::number(CitasHeaderId)), sReg, false);
    }
}

bool ToggleCitaItem(RecordFacade& facade, const QString& id, const QString& item)
{
    QString reg = facade.GetReg(id);
    if (reg.isEmpty())
        return false;
    SetRegBool(reg, item, !GetRegBool(reg, item, false));
    return facade.PostReg(id, reg, false);
}

} // namespace agenda
