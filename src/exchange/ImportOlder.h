#pragma once
// The import of the older generations' data (`TDlgImportar` without its
// window): a source (a version-8.0 "Datos.QB8", a version-7.1 "Datos.QBD" or a
// folder of version-7.0 "*.BFF" patient files) read into the line table, one
// grid row per older patient with its match among the current patients, and
// the import of users, consulting rooms, appointments without patient, survey
// patterns and patients with their records into the current data file.
//
// Patients merge only with a current patient of equal normalised name
// (Str2FFStr of name and surnames) and equal birth date; a current patient
// whose name merely begins with the older one is named in the row, not merged.
// Older users keep no password in the clear: `Clave` is stored as its hash.

#include "core/DateTimeTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class DataFolderFilesHook;
class RecordFacade;

namespace exchange {

enum class ttTipoOrigen { ttIndefinido, ttOrvane8, ttOrvane71, ttOrvane70 };

// A line of `TbLineas_`.
struct TbLinea
{
    QString Campos;
    int Ref = 0;
};

// A row of the patient grid (`Cds`).
struct ImportRow
{
    int Id = 0;
    QString NombreApellidos;
    QString IdLocal; // empty when unmatched
    int RegTotales = 0;
    int RegNuevos = 0;
    int AdjTotales = 0;
    int AdjNuevos = 0;
    QString Accion; // "Mezclar", "Añadir", "Nada", "Ok" (untranslated keys)
    QString File70;
    QString Parecido; // a current patient whose name only begins with this one

    QString Registros() const { return QStringLiteral("%1/%2").arg(RegNuevos).arg(RegTotales); }
    QString Adjuntos() const { return QStringLiteral("%1/%2").arg(AdjNuevos).arg(AdjTotales); }
};

// The options of the import, as the dialog's check boxes.
struct ImportOptions
{
    bool Usuarios = true;
    bool NombresDeConsulta = true;
    bool CitasSinPaciente = true;
    bool Pacientes = true;
    bool Visitas = true;
    bool ValoresDeControl = true;
    bool ApuntesContables = true;
    bool Citas = true;
    bool CaracteristicasNutricionales = true;
    bool CaracteristicasFitness = true;
    bool UsarFechaDesde = false;
    TDateTime FechaDesde = 0;
};

// Counts of one option's items in the loaded source.
struct ImportContentCounts
{
    int Usuarios = 0, Pacientes = 0, Visitas = 0, ApuntesDeCaja = 0, ValoresDeControl = 0, CitasDeAgenda = 0,
        NombresDeConsultas = 0, EncuestasDeHabitos = 0, EncuestasDeFitness = 0, CitasSinPaciente = 0;
};

class ImportOlder
{
public:
    ImportOlder(RecordFacade& facade, DataFolderFilesHook& files);

    // progress(text) refreshes the wait panel; false stops the step.
    using Progress = std::function<bool(const QString&)>;

    // The source kind of a path (extension compared with case: ".QB8",
    // ".QBD", "*.BFF"); raises "E650: Undefined File Type" otherwise.
    static ttTipoOrigen ClassifySource(const QString& path);
    // A path ending in ".BFF" (any case) becomes its folder's "*.BFF" mask.
    static QString SourceMask(const QString& path);

    // Told, with the folder's path, before a folder of version-7.0 files is
    // read when its "Adjuntos" folder is missing or empty: the patients'
    // attached files cannot be imported then.
    std::function<void(const QString& folder)> AvisoSinAdjuntos;

    // `CargarLineas`: reads the source and builds the grid. A read stopped
    // by progress drops every line.
    void CargarLineas(const QString& path, const Progress& progress = {});

    ttTipoOrigen TipoOrigen() const { return m_tipo; }
    const std::map<int, TbLinea>& lines() const { return m_lines; }
    QString GetRegTbLineas(int id) const;
    QList<ImportRow>& rows() { return m_rows; }
    const QList<ImportRow>& rows() const { return m_rows; }
    ImportContentCounts ContentCounts() const;
    // The lines of unknown kinds met by the last patient imports, "id: text".
    const QStringList& UnknownLines() const { return m_unknown; }

    int ConPac = 0, ConReg = 0, ConFic = 0, ConOtros = 0;
    void ResetCounters();

    // progress(step, index, total) before each item of a step: step is
    // "Usuarios", "Consultas", "Paciente", "Citas", "Encuesta de Hábitos" or
    // "Encuesta Fitness" (untranslated), index counts from 1; false cancels.
    using StepProgress = std::function<bool(const QString& step, int index, int total)>;

    // The steps of the run, each by its option; false when cancelled.
    bool ImportarUsuarios(const StepProgress& progress = {});
    bool ImportarConsultas(const StepProgress& progress = {});
    bool ImportarCitasSinPaciente(const ImportOptions& options, const StepProgress& progress = {});
    bool ImportarPatrones(int kind, const StepProgress& progress = {}); // 21 habits, 23 fitness
    void ImportarPaciente(int row, const ImportOptions& options);
    // The record steps in the run's order; false when a step was cancelled,
    // which skips the steps after it (what was written stays).
    bool ImportarTodo(const ImportOptions& options, const StepProgress& progress = {});

    // The automatic search over candidate files: each "label=path" of the
    // candidates (a file or a "*.BFF" mask) kept when it matches a file, as
    // the choices "file=message 467". Joined with "|", each followed by "|".
    static QStringList BuscarCandidatos(const QStringList& candidates);
    // The scan of a folder tree: data files and the first ".BFF" of each
    // folder. progress gets the folder; false stops (what was found stays).
    static QStringList Escanear(const QString& root, const Progress& progress = {});

private:
    void importarPaciente(int row, const ImportOptions& options);
    QList<int> idsIn(int from, int to) const;
    const QList<int>& linesOf(int ref) const;
    bool walk(const QList<int>& ids, const QString& step, const StepProgress& progress,
              const std::function<void(int id, const TbLinea& line)>& body);
    void readDataFile(const QString& path, const Progress& progress);
    void readBffFolder(const QString& mask, const Progress& progress);
    void readBff(const QString& file, int idPaciente, int& idVisita);
    void put(int id, QString campos, bool fromFormat2Ref = false, int ref = 0);
    void buildGrid();
    QString matchPatient(const QString& older, const QString& name, int id, QString& parecido);
    QString adjuntosFolder() const;
    QStringList olderAttachments(int patientId) const;
    bool copyFixedFile(const QString& source, const QString& target, bool fitPhoto);
    bool convertLine(const ImportRow& row, int id, const ImportOptions& options);
    bool convertValores(QString& text);
    bool convertAnswer(QString& text, int answerKind);
    QString mapByName(int kind, int olderId, const QString& name);
    QString writeNew(int kind, QString text);
    bool before(const QString& text, const QString& item, const ImportOptions& options) const;

    RecordFacade& m_facade;
    DataFolderFilesHook& m_files;
    ttTipoOrigen m_tipo = ttTipoOrigen::ttIndefinido;
    QString m_sourceFolder;
    std::map<int, TbLinea> m_lines;
    QHash<int, QList<int>> m_byRef; // the ids of the lines of each Ref, in id order
    QList<ImportRow> m_rows;
    QStringList m_unknown;
};

} // namespace exchange
