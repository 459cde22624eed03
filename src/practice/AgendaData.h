#pragma once
// The appointment records (kind 19) and the agenda's data: the day table
// `Agenda` loaded a month at a time through the `Cita` index with its month
// cache and its two filters, the display text of a row, the holiday list
// "ListaDeFestivos.LDF" with its edit rules, the birthdays of a day from the
// patient search table, and the rules by which appointments are written.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class DataFolderFilesHook;
class RecordFacade;
class TData_Q11;

namespace agenda {

constexpr qint64 CitasHeaderId = 19000000;
constexpr qint64 FirstCitaId = 19000001;
constexpr qint64 LastCitaId = 19999999;
inline bool IsCitaId(qint64 id) { return id >= FirstCitaId && id <= LastCitaId; }
inline bool IsPacienteId(qint64 id) { return id >= 12000001 && id <= 12999999; }

// The agenda's settings (the settings dialog's `Ajustes` page).
struct AgendaSettings
{
    int BtnHoraInicio = 9;
    int BtnHoraFinal = 22;
    int BtnMinutosPorVisita = 15;
    int BtnRedondeoMinutos = 5;
    bool BtnChkAniversariosEnLaAgenda = true;
};

// The two filters of the agenda window as one typed predicate: a consulting
// room (0 = all rooms) and only appointments without a patient.
struct AgendaFilter
{
    int consulta = 0;
    bool VerSoloCitasSinPaciente = false;

    // Whether an appointment with or without a patient, booked in the room
    // (0 = none), shows. A patient's own room plays no part.
    bool accepts(bool hasPatient, int consultaCita) const
    {
        if (VerSoloCitasSinPaciente && hasPatient)
            return false;
        return consulta == 0 || consultaCita == consulta;
    }
    // Whether a birthday of a patient of the room shows.
    bool acceptsBirthday(int consultaPaciente) const { return consulta == 0 || consultaPaciente == consulta; }
};

// One row of the day table `Agenda`.
struct AgendaRow
{
    TDateTime Fecha = 0; // whole day
    TDateTime Hora = 0;  // fraction of a day
    qint64 Id = 0;
    qint64 Ref = 0;
    QString Texto; // display text
    int Minutos = 0;
    bool Terminada = false;
    bool Avisado = false;
};

// The display text of a row: the patient's name, the room in brackets in
// front when no room filter is set, and the concept in brackets behind.
// roomName: the room's name (`GetNombreConsulta`), empty for none.
QString TextoDeCita(const QString& patientName, int consultaCita, int consultaPaciente, const QString& concepto,
                    bool roomFilterSet, const std::function<QString(int)>& roomName);

// The month key of the month cache ("mmmyyyy").
QString MonthKey(TDateTime day);

// The day table `Agenda` with its month cache, held as rows sorted by date
// and time (rows of equal time keep the order they were read in).
class AgendaTable
{
public:
    // roomName gives `GetNombreConsulta`.
    AgendaTable(TData_Q11& data, RecordFacade& facade, std::function<QString(int)> roomName);

    void setSettings(const AgendaSettings& settings) { m_settings = settings; }
    const AgendaSettings& settings() const { return m_settings; }
    // A change of filter empties the cache.
    void setFilter(const AgendaFilter& filter);
    const AgendaFilter& filter() const { return m_filter; }

    // Makes sure the appointments of the month holding the day are in the table.
    void CargarCitasDelMes(TDateTime fecha);
    // Empties the cache: the next load rebuilds the table from nothing.
    void VaciarCache() { m_cache.clear(); }
    const QString& Cache() const { return m_cache; }
    // True once a month load has opened the table.
    bool isOpen() const { return m_open; }

    const std::vector<AgendaRow>& rows() const { return m_rows; }
    // The 0-based positions of the day's rows, in time order.
    std::pair<int, int> rowsOfDay(TDateTime day) const;

private:
    TData_Q11& m_data;
    RecordFacade& m_facade;
    std::function<QString(int)> m_roomName;
    AgendaSettings m_settings;
    AgendaFilter m_filter;
    QString m_cache;
    bool m_open = false;
    std::vector<AgendaRow> m_rows;
};

// ---- Holidays ----

enum class HolidayMark { Anual, Puntual, Desmarcar };

QString HolidayAnnualKey(TDateTime day);  // ".25/12."
QString HolidayOneOffKey(TDateTime day);  // ".25/12/2025."
// The list line after marking or unmarking the day.
QString EditHolidayLine(const QString& line, TDateTime day, HolidayMark mark);
// Saturday, Sunday, or an annual or one-off entry of the line.
bool IsHoliday(const QString& line, TDateTime day);

// The holiday list kept in "ListaDeFestivos.LDF" through the data-folder
// file operations; read on first use, written whole after every edit.
class HolidayList
{
public:
    static inline const QString FileName = QStringLiteral("ListaDeFestivos.LDF");
    explicit HolidayList(DataFolderFilesHook* files) : m_files(files) {}

    bool EsDiaFestivo(TDateTime day);
    void Marcar(TDateTime day, HolidayMark mark);
    const QString& ListaDeFestivos() { load(); return m_line; }

private:
    void load();
    DataFolderFilesHook* m_files;
    QString fnListaDeFestivos;
    QString m_line;
};

// ---- Birthdays ----

struct Birthday
{
    qint64 Id = 0;
    QString NombreApellidos;
    int Consulta = 0;
};
// The patients whose birthday falls on the day, in the search table's order;
// on 1 March of a year that is not a leap year, those born on 29 February
// follow (as a second list, which the painter heads again).
QList<QList<Birthday>> BirthdaysOfDay(TData_Q11& data, TDateTime day, const AgendaFilter& filter);
// " Ana de la V. R.,": the first word whole, later words of three or more
// characters as their initial and ".", then ",".
QString AbreviaNombreCumple(const QString& nombreApellidos);

// ---- Writing appointments ----

struct CitaEdit
{
    QString id;          // empty for a new appointment
    QString concepto;
    qint64 pacienteId = 0;
    TDateTime cita = 0;
    QString minutos;     // as typed
    int consulta = 0;
    bool terminada = false;
    bool avisado = false;
    QList<TDateTime> masFechas; // extra dates of a repeated appointment
};
// Saves by the editor's rules (items it does not name survive; an existing
// `Ref` is never removed), then posts the repeated copies. Returns the id.
QString GuardarCita(RecordFacade& facade, const CitaEdit& edit);
// Posts a copy of the saved text, without `Terminada` and `Avisado`, under a
// new id for each extra date.
void AnadeMasFechas(RecordFacade& facade, QString sReg, const QList<TDateTime>& masFechas);
// Sets the Boolean item to the opposite of its value and posts the record.
bool ToggleCitaItem(RecordFacade& facade, const QString& id, const QString& item);

} // namespace agenda
