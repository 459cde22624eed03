#pragma once
// The import of an older data file (version 7.1 "Datos.QBD" or version 8.0
// "Datos.QB8") into the current record store: one row per older patient with
// what importing it would do, and the import of a row (the patient merged or
// created, its records added under new ids unless already held, its files of
// the older "Adjuntos" folder brought into the data folder).
//
// A patient merges with a current patient of equal normalised name
// (Str2FFStr of "Nombre", or of "Nombre" and "Apellidos") and equal birth
// date; when two current patients qualify, the row merges nothing and says so.
// Every file goes into "Datos\" under a plain name; an older record naming a
// file with a folder in it is not imported.

#include "exchange/legacy/UnitSDSdat.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class DataFolderFilesHook;
class RecordFacade;

namespace legacy {

enum class ImportAction { Nuevo, Mezclar, Nada, Ok, Ambiguo };

struct ImportDe71Row
{
    int Id = 0;
    QString Nombre;
    QString IdLocal;
    int RegTotales = 0;
    int RegNuevos = 0;
    int AdjTotales = 0;
    int AdjNuevos = 0;
    ImportAction Accion = ImportAction::Nuevo;

    QString Registros() const { return QStringLiteral("%1/%2").arg(RegNuevos).arg(RegTotales); }
    QString Adjuntos() const { return QStringLiteral("%1/%2").arg(AdjNuevos).arg(AdjTotales); }
};

struct ImportCounts
{
    int patients = 0;
    int records = 0;
    int files = 0;
};

class ImportDe71
{
public:
    ImportDe71(RecordFacade& facade, DataFolderFilesHook& files);
    ~ImportDe71();

    // Loads the older file (either format) and lists its patients. progress
    // gets the position and the count of each patient listed and returns
    // false to stop the listing (the rows listed so far stay).
    void Load(const QString& fileName, const std::function<bool(int i, int n)>& progress = {});

    const QList<ImportDe71Row>& rows() const { return m_rows; }
    const ImportCounts& counts() const { return m_counts; }
    void ResetCounts() { m_counts = {}; }

    // Imports one row (rows with nothing to do, or ambiguous, are skipped).
    // Raises "Error: DI71-313 ..." when a file cannot be written; what was
    // written before stays.
    void ImportRow(int index);
    void ImportAll();

private:
    QString olderText(const QString& id);
    QStringList olderRecordIds(int patientId);
    QStringList olderAttachments(int patientId) const;
    QStringList matchingPatients(const QString& olderText);
    bool attachmentPresent(int patientId, const QString& name);
    bool importRecord(const ImportDe71Row& row, const QString& id);
    QString duplicateTerms(const QString& older, const QString& idLocal, int kind) const;
    bool copyFixedFile(const QString& source, const QString& target);
    QString adjuntosFolder() const;

    RecordFacade& m_facade;
    DataFolderFilesHook& m_files;
    std::unique_ptr<TSDSdat> m_store;
    QString m_sourceFolder;
    QList<ImportDe71Row> m_rows;
    ImportCounts m_counts;
};

} // namespace legacy
