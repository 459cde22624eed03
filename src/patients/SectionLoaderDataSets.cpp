/*
 * Copies rows already loaded in memory into datasets that are read by column name. The fill
 * functions share one path: the dataset is rebuilt with a fixed column list, one record is
 * appended and posted per row, and the cursor goes back to the start. Values pass through small
 * typed setters, so the names used there must match the list given at the rebuild. Appointments
 * and survey answers also get an index that decides the order a reader sees; cash entries and
 * attachments keep the order of the incoming vector.
 */
#include "patients/SectionLoaderDataSets.h"

#include "platform/dataset/DataSet.h"

using dataset::FieldType;

namespace {

// The order matters: the dataset is closed before its definitions change, and the old definitions
// are cleared so that a second fill of the same dataset does not add its columns twice. The lists
// give a length for String columns and 0 for the other types.
void recreate(dataset::DataSet& cds, const std::vector<std::tuple<const char*, FieldType, int>>& columns)
{
    cds.close();
    cds.clearFieldDefs();
    for (const auto& [name, type, size] : columns)
        cds.addFieldDef(QString::fromLatin1(name), type, size);
    cds.createDataSet();
}

void set(dataset::DataSet& cds, const char* name, const QString& value)
{
    cds.fieldByName(QString::fromLatin1(name)).setAsString(value);
}

void set(dataset::DataSet& cds, const char* name, double value)
{
    cds.fieldByName(QString::fromLatin1(name)).setAsFloat(value);
}

// It has a name of its own because an integer passed to `set` would convert silently to double and
// be written through setAsFloat.
void setInt(dataset::DataSet& cds, const char* name, qint64 value)
{
    cds.fieldByName(QString::fromLatin1(name)).setAsInteger(value);
}

// Kept apart from `set` for the same reason: a bool also converts to double.
void setBool(dataset::DataSet& cds, const char* name, bool value)
{
    cds.fieldByName(QString::fromLatin1(name)).setAsBoolean(value);
}

} // namespace

// Id is 9 characters long, the length CargarCaja cuts the id to. Debe and Paga leave their
// fixed-point form through FromCurrency because the setter takes a double.
void LlenaCdsCaja(dataset::DataSet& cds, const CashEntries& cash)
{
    recreate(cds, {{"Id", FieldType::String, 9},
                   {"Fecha", FieldType::DateTime, 0},
                   {"Concepto", FieldType::Memo, 0},
                   {"Debe", FieldType::Currency, 0},
                   {"Paga", FieldType::Currency, 0},
                   {"Base", FieldType::Float, 0},
                   {"PorIva", FieldType::Float, 0},
                   {"ImporteIva", FieldType::Float, 0},
                   {"Numero", FieldType::Integer, 0},
                   {"FormaDePago", FieldType::Integer, 0},
                   {"Usuario", FieldType::Memo, 0},
                   {"CodPostal", FieldType::String, 12},
                   {"CodNut", FieldType::String, 12},
                   {"CodDis", FieldType::String, 12},
                   {"CodPago", FieldType::String, 12}});
    for (const CashRow& r : cash.rows) {
        cds.append();
        set(cds, "Id", r.Id);
        set(cds, "Fecha", r.Fecha);
        set(cds, "Concepto", r.Concepto);
        set(cds, "Debe", FromCurrency(r.Debe));
        set(cds, "Paga", FromCurrency(r.Paga));
        set(cds, "Base", r.Base);
        set(cds, "PorIva", r.PorIva);
        set(cds, "ImporteIva", r.ImporteIva);
        setInt(cds, "Numero", qint64(r.Numero));
        setInt(cds, "FormaDePago", r.FormaDePago);
        set(cds, "Usuario", r.Usuario);
        cds.post();
    }
    cds.first();
}

// TextoMixto is 99 characters long to match the cut in TextoMixtoDeCita; change both together.
void LlenaCdsCitas(dataset::DataSet& cds, const std::vector<AppointmentRow>& rows)
{
    recreate(cds, {{"Id", FieldType::Integer, 0},
                   {"Fecha", FieldType::DateTime, 0},
                   {"Ref", FieldType::Integer, 0},
                   {"Texto", FieldType::Memo, 0},
                   {"FechaInv", FieldType::DateTime, 0},
                   {"Consulta", FieldType::Integer, 0},
                   {"TextoMixto", FieldType::String, 99},
                   {"Minutos", FieldType::Integer, 0},
                   {"Terminada", FieldType::Boolean, 0},
                   {"Avisado", FieldType::Boolean, 0}});
    for (const AppointmentRow& r : rows) {
        cds.append();
        setInt(cds, "Id", r.Id);
        set(cds, "Fecha", r.Fecha);
        setInt(cds, "Ref", r.Ref);
        set(cds, "Texto", r.Texto);
        set(cds, "FechaInv", -r.Fecha);
        setInt(cds, "Consulta", r.Consulta);
        set(cds, "TextoMixto", r.TextoMixto);
        setInt(cds, "Minutos", r.Minutos);
        setBool(cds, "Terminada", r.Terminada);
        setBool(cds, "Avisado", r.Avisado);
        cds.post();
    }
    // Set before first(), so that first() lands on the top of the sorted order. Ascending on the
    // negated date puts the latest first: serials 45000 and 45010 are stored as -45000 and -45010,
    // and -45010 is the smaller.
    cds.setIndexFieldNames(QStringLiteral("FechaInv"));
    cds.first();
}

// No index is set, so readers get the order CargarAdjuntos built by walking its list backwards.
void LlenaCdsAdjuntos(dataset::DataSet& cds, const std::vector<AttachmentRow>& rows)
{
    recreate(cds, {{"Id", FieldType::Integer, 0},
                   {"Fecha", FieldType::DateTime, 0},
                   {"File", FieldType::Memo, 0},
                   {"Texto", FieldType::Memo, 0},
                   {"Tipo", FieldType::String, 19},
                   {"FileAge", FieldType::Integer, 0}});
    for (const AttachmentRow& r : rows) {
        cds.append();
        setInt(cds, "Id", r.Id);
        set(cds, "Fecha", r.Fecha);
        set(cds, "File", r.File);
        set(cds, "Texto", r.Texto);
        cds.post();
    }
    cds.first();
}

// Serves both surveys, as their rows share one type. Padre holds 99 characters, the length
// loadSurvey cuts the parent's name to.
void LlenaCdsEncuesta(dataset::DataSet& cds, const std::vector<SurveyRow>& rows)
{
    recreate(cds, {{"Id", FieldType::Integer, 0},
                   {"IdCar", FieldType::Integer, 0},
                   {"Orden", FieldType::Integer, 0},
                   {"Padre", FieldType::String, 99},
                   {"Nombre", FieldType::Memo, 0},
                   {"Valor", FieldType::Memo, 0}});
    for (const SurveyRow& r : rows) {
        cds.append();
        setInt(cds, "Id", r.Id);
        setInt(cds, "IdCar", r.IdCar);
        setInt(cds, "Orden", r.Orden);
        set(cds, "Padre", r.Padre);
        set(cds, "Nombre", r.Nombre);
        set(cds, "Valor", r.Valor);
        cds.post();
    }
    cds.setIndexFieldNames(QStringLiteral("Orden"));
    cds.first();
}
