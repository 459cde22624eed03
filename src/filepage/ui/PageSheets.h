#pragma once
// What the file page keeps for its text sheets: the rows of the section
// loaders (cash entries, appointments, attachments, surveys, notes), the
// food bank of the diet conditions, and the balance left to store once the
// page has painted. The page builds the sheets' environment from it.

#include "filepage/DataTable.h"
#include "filepage/Sheets.h"
#include "patients/DietConditionCodes.h"

#include <QImage>

#include <map>
#include <memory>
#include <optional>

class ShellContext;
namespace dataset {
class DataSet;
}
struct PatientPageState;

class PageSheets
{
public:
    PageSheets(ShellContext& context, PatientPageState& state);
    ~PageSheets();

    // The current food bank's path (the shell asks the user when none is set).
    std::function<QString()> bancoActual;
    // `CondicionesDietaStr`: the text of the last diet-conditions render.
    QString CondicionesDietaStr;

    // The environment of one render; compact mode, the buttons' widths and
    // the page's sizes are the caller's.
    SheetEnv env();

    // The loaders (`CargarCaja` ... `CargarNotasPrivadas`).
    const CashEntries& CdsCaja(bool reload);
    const std::vector<AppointmentRow>& CdsCitas(bool reload);
    const std::vector<AttachmentRow>& CdsAdjuntos(bool reload);
    const std::vector<SurveyRow>& CdsEncuesta(bool fitness, bool reload);
    QString Notas(bool privadas, bool reload);
    // The same rows as the datasets the record editor and the reports read,
    // refilled by every load.
    dataset::DataSet& CdsCajaDataSet() { return *m_cdsCaja; }
    dataset::DataSet& CdsCitasDataSet() { return *m_cdsCitas; }
    dataset::DataSet& CdsAdjuntosDataSet() { return *m_cdsAdjuntos; }
    dataset::DataSet& CdsCaracteristicasDataSet() { return *m_cdsEncuesta[0]; }
    dataset::DataSet& CdsCarFitnessDataSet() { return *m_cdsEncuesta[1]; }
    // Forgets every loaded row (another patient, or the patient closed).
    void Olvida();
    // Stores the balance computed by the last cash load when it differs from
    // the stored one; runs once after a render. Returns whether it wrote.
    bool GuardaSaldoPendiente();
    ConditionsBank& banco() { return *m_banco; }

    // The data table (`CdsTablaDeDatos`), built once per patient on first
    // need; closed when a patient is loaded or closed.
    const DataTable& CdsTablaDeDatos() const { return m_tabla; }
    void LlenarTablaDeDatosTRV();
    void CerrarTablaDeDatos() { m_tabla = DataTable(); }
    // The input the table is built from, read from the store.
    DataTableInput EntradaDeTabla();
    int OffsetXTDD = 0;
    // The fixed column's width as last drawn (FixedXTDD or wider for a long name).
    int AnchoFijoTDD = FixedXTDD;
    bool MostrarDiferenciasEnLaTabla = true;

private:
    QString patientId() const;
    ShellContext& m_context;
    PatientPageState& m_state;
    std::optional<CashEntries> m_caja;
    std::optional<std::vector<AppointmentRow>> m_citas;
    std::optional<std::vector<AttachmentRow>> m_adjuntos;
    std::optional<std::vector<SurveyRow>> m_encuesta[2];
    std::optional<QString> m_notas[2];
    bool m_saldoPendiente = false;
    std::unique_ptr<ConditionsBank> m_banco;
    std::map<QString, QImage> m_tipologias;
    DataTable m_tabla;
    std::unique_ptr<dataset::DataSet> m_cdsCaja, m_cdsCitas, m_cdsAdjuntos, m_cdsEncuesta[2];
};
