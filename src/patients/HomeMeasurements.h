#pragma once
// Home measurements: readings that patients upload from their scale at home
// through the patient web portal, stored by the data server as records of
// `Main` whose `TipoEquipo` is "OrvaneWeb". The rules of their list (which
// records, the row read from each, marking them supervised, the count of
// those not yet supervised) and of the portal invitation (its payload, link
// and message templates). The window is patients/ui.

#include "core/DateTimeTypes.h"
#include "shell/ModuleHooks.h"

#include <QString>

#include <vector>

class RecordFacade;
class TData_Q11;

// The equipment type of a home measurement.
extern const QString kTipoEquipoOrvaneWeb;

// The ids of the home measurements in the order of the `TipoEquipo` index;
// with onlyUnsupervised, those whose `Supervisado` is not "Si".
std::vector<qint64> HomeMeasurementIds(TData_Q11& data, bool onlyUnsupervised);

// One row of the list.
struct HomeMeasurementRow
{
    qint64 Id = 0;
    TDateTime Fecha = 0;
    qint64 Ref = 0;
    QString Paciente; // the patient's display name
    double Altura = 0, Peso = 0, MG = 0, MLG = 0, ACT = 0, MasaMuscular = 0;
    QString Supervisado;
};
HomeMeasurementRow ReadHomeMeasurement(RecordFacade& facade, qint64 id);

// "No" for a supervised measurement ("Si"), else "Si".
QString ToggledSupervisado(const QString& supervisado);
// Marks the measurement supervised or back to not supervised and writes it.
// False when there is no such record.
bool MarcarMedicion(RecordFacade& facade, qint64 id);

// The count of home measurements not supervised, taken again after Limpiar.
struct tPendientes
{
    int Contador = -1; // -1: not counted since the last reset
    bool Hay(TData_Q11& data);
    void Limpiar() { Contador = -1; }
};

// The shell's question for its utilities button: are there home
// measurements to review? Counted once until reset.
class HomeMeasurementsPending : public HomeMeasurementsHook
{
public:
    explicit HomeMeasurementsPending(TData_Q11& data) : m_data(data) {}
    // False while no data file is open.
    bool hasPending() override;
    void reset() override { Pendientes.Limpiar(); }
    tPendientes Pendientes;

private:
    TData_Q11& m_data;
};

// The invitation to the portal.
struct FerluneInvitation
{
    QString account;   // the practice's cloud account number
    qint64 patientId = 0;
    QString password;  // the patient's own web password (never empty)
    TDateTime today = 0;
    QString marker;    // the 9-character marker the portal checks
    QString letters;   // 3 random capitals
};
// "ABC" + account + "|" + id + "|" + password + "|" + expiry + "|" + marker + "|",
// the expiry today + 10 as a whole date serial number. Raises AppError for a
// missing password or a marker that is not 9 characters.
QString FerluneInvitationPayload(const FerluneInvitation& invitation);
// "http://" + host + ":9006/?AE=" + the scrambled payload in hexadecimal.
// Raises AppError without a host.
QString FerluneInvitationLink(const QString& host, const QString& payload);
// 3 capital letters from the system's cryptographic source.
QString RandomCapitalLetters();
// The message from the template: it must hold "<13>", "%1" and "%2" (checked
// in that order, tagged E145/E147/E149UFFRL for WhatsApp and E171/E173/E175UFFRL
// for e-mail); "%1" becomes the date and "%2" the link in one pass, so that
// neither is scanned again, and "<13>" a line break (CR LF for WhatsApp, CR
// for e-mail).
QString FillFerluneTemplate(const QString& plantilla, const QString& fecha, const QString& link, bool whatsApp);
