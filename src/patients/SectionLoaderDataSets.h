#pragma once
// The loaders' rows as the in-memory datasets other windows read
// (`CdsCaja`, `CdsCitas`, `CdsAdjuntos`, `CdsCaracteristicas`,
// `CdsCarFitness`): each is recreated empty with its columns, filled and
// left on its first row. Dates are date-time serials; the display formats
// ("dd/mm/yyyy", "#,##0.00 €") are the readers'.

#include "patients/SectionLoaders.h"

namespace dataset {
class DataSet;
}

void LlenaCdsCaja(dataset::DataSet& cds, const CashEntries& cash);
// Indexed on `FechaInv` (minus the date): the latest appointment first.
void LlenaCdsCitas(dataset::DataSet& cds, const std::vector<AppointmentRow>& rows);
void LlenaCdsAdjuntos(dataset::DataSet& cds, const std::vector<AttachmentRow>& rows);
// Indexed on `Orden`.
void LlenaCdsEncuesta(dataset::DataSet& cds, const std::vector<SurveyRow>& rows);
