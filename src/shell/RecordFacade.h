#pragma once
// The record-store facade of the main window: modules read, write, delete
// and list records through it, never through the tables. Every write is
// stamped for synchronisation, logged in the access log in the same
// transaction, and re-arms the cloud-status cycle. The facade also holds the
// current patient: the dataset `Registros` with every record of the patient
// open in the file page, and the searches over it.
//
// The main window owns one instance and forwards its methods to it. Every
// store operation runs under the record-store lock from its first lookup to
// its last write, so the user-interface thread and the background
// synchronisation thread may call it at once. Effects on windows (the
// cloud-status timer, the patient list) run on the user-interface thread; a
// call from a worker queues them there and does not wait. `Registros` and the
// searches over it belong to the user-interface thread.

#include "core/DateTimeTypes.h"
#include "shell/CurrentPatient.h"
#include "shell/ModuleHooks.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AccessLog;
class TData_Q11;
class TSES;
namespace ini {
class IniFile;
}

// The events of the user activity records (kind 28), stored as their number.
enum tTipoActividad { taProgramStart = 0, taProgramClose = 1, taLoginOk = 2, taLoginError = 3, taCompo = 4, taDieta = 5 };

class RecordFacade
{
public:
    RecordFacade(TData_Q11& data, AccessLog& accessLog, ModuleHooks& hooks, const QString& programFolder);
    ~RecordFacade();
    RecordFacade(const RecordFacade&) = delete;
    RecordFacade& operator=(const RecordFacade&) = delete;

    // The session object whose user the access log names; none before it exists.
    void setSession(TSES* session) { m_session = session; }
    // Translation of titles and names; the program's dictionary by default.
    void setTranslator(std::function<QString(const QString&)> tra) { m_tra = std::move(tra); }
    // The application INI file (`AppIni`): the last patient shown and the
    // evolution chart's last style. None: neither is remembered.
    void setAppIni(ini::IniFile* appIni) { m_appIni = appIni; }
    // The local clock of the log rows and activity records (tests fix it).
    void setClock(std::function<TDateTime()> nowLocal);

    // Records
    QString GetReg(qint64 id);
    QString GetReg(const QString& id);
    bool PostReg(const QString& vId, const QString& vCampos, bool vSinRec = false);
    bool DeleteReg(const QString& id, bool SinRec = false);
    // Writes, in one transaction, those of the records (id, text) whose id
    // does not exist yet; existing records are left as they are. Returns how
    // many were written. Either all of them are written or none.
    int PostMissingRegs(const QList<QPair<QString, QString>>& records);
    // Runs a batch of writes (through this facade) as one transaction under
    // the store lock: all of them are kept, or none when the batch raises.
    void InOneTransaction(const std::function<void()>& batch);
    QString GetList(qint64 Desde, qint64 Hasta, const QString& Con, const QString& Orden, const QString& Sin,
                    const QString& CampoRango = {}, const QString& RangoDesde = {}, const QString& RangoHasta = {},
                    int nPagina = -1, const QString& RegIni = {}, const QString& RegFin = {});
    QString GetNextId(const QString& millon);
    // Whether the record of that id was deleted (so the id is not to be used again).
    bool WasDeleted(const QString& id);
    bool BorraRegistroYRelacionados(const QString& id);
    // BorraRegistroYRelacionados for each id in turn, in one transaction:
    // each deletion stamped, logged and copied into `Borrados` as that one
    // does, the files of the deleted records removed once the whole batch is
    // committed. Ids whose record is gone already (deleted with an earlier
    // one) are passed over. All deleted or none; how many were deleted.
    int BorraRegistrosYRelacionados(const QList<qint64>& ids);

    // Access log and activity records. The start-up opens the log right
    // after the data file, before any batch of writes holds a transaction.
    void AbrirRegistroDeAccesos();
    // The end row of the run; the log is detached from the data file.
    void CerrarRegistroDeAccesos();
    void LogAccess(const QString& Accion, const QString& Texto);
    void Registra_Actividad_Usuario_TRV(tTipoActividad Tipo);

    // Attached files
    static QString GetPathAdjuntos();
    QString GetPathAdjuntosWID(const QString& id) const;
    static QString GetFileNameTXE(const QString& id);
    // True for a plain file name inside the data folder: no folder
    // separators, no drive, no "..".
    static bool IsPlainDataFileName(const QString& name);
    // True for a file of the record store itself: the data file, its
    // journals, its backups and the access log.
    static bool IsStoreFileName(const QString& name);
    // True for a plain name of an attachment the system gave the owner: the
    // owner's id, "_" and the file's own name; never a file of the store.
    static bool IsAttachmentOf(const QString& name, const QString& ownerId);
    // Writes an empty file of 0 bytes (creating or emptying it); a path not
    // under the program folder is taken relative to it.
    void BorrarFichero_CeroBytes(const QString& fp);
    // Adds a record of the attached file to the current patient, once.
    void AgregarRegistroDeAdjunto(const QString& fn, TDateTime EnFecha);
    // Registers a file under the program folder for synchronisation: one
    // kind-26 record per file, stamped again on every registration.
    void RegistrarFicheroParaSincro(const QString& fp);

    // Names
    QString GetNombreConsulta(int i);
    QString GetNombreEstado(int i) const;

    // Current patient
    dataset::DataSet& Registros();
    qint64 IdPacienteActual() const;
    QString NombrePaciente;
    // Called when the loaded patient changes (loaded or closed): the main
    // window repaints its title bar, which shows the patient's name.
    std::function<void()> patientChanged;
    QString BuscaValorRegistroCompleto;
    qint64 BuscaValorRegistroId = 0;
    // Loads a patient into `Registros`; false (with a beep) when it does not exist.
    bool CargarPacienteID(const QString& Id, bool AndShow);
    void CerrarPaciente();
    double BuscaValor(const QString& NombreCampo, const QString& NombreTabla, TDateTime DesdeFecha, TDateTime HastaFecha);
    QString BuscaValorStr(const QString& NombreCampo, const QString& NombreTabla);
    double BuscaValorEnSerial(const QString& NombreCampo, TDateTime DesdeFecha, TDateTime HastaFecha);
    QString GetNombrePaciente(const QString& id);
    // Whether the loaded patient's consent stops a report: it never does.
    bool ComprobarRGPDdelPacienteActual_TRV() const;

private:
    // Runs a write under the store lock in one transaction with its log rows;
    // writeIsWhole: the store writes it whole on its own (one record).
    void inWriteTransaction(const QString& id, const std::function<void()>& write, bool writeIsWhole = false);
    // Writes a record under a new id of the kind.
    bool postNew(const QString& millon, const QString& campos);
    void deleteLocked(qint64 id, const QString& idGiven, bool sinRec);
    // The record's text; AppError "ID not found" when there is none.
    QString readLocked(qint64 id, const QString& idGiven);
    // Deletes the record whose text `campos` was just read, with its
    // patient's records and files when it is a patient.
    void deleteRelatedLocked(qint64 id, QStringList& filesToDelete, const QString& campos);
    void deleteFilesOf(const QStringList& filesToDelete);
    void logLocked(const QString& accion, const QString& texto);
    // The time of a log row: within a write transaction, the one reading of
    // the clock taken when it began, as all its rows commit at once.
    TDateTime logTime() const { return m_writeTime ? *m_writeTime : m_nowLocal(); }
    // Takes that reading for the outermost write transaction and drops it
    // when that transaction is over.
    class WriteTimePin
    {
    public:
        explicit WriteTimePin(RecordFacade& facade) : m_facade(facade), m_own(!facade.m_writeTime)
        {
            if (m_own)
                m_facade.m_writeTime = m_facade.m_nowLocal();
        }
        ~WriteTimePin()
        {
            if (m_own)
                m_facade.m_writeTime.reset();
        }
        WriteTimePin(const WriteTimePin&) = delete;
        WriteTimePin& operator=(const WriteTimePin&) = delete;

    private:
        RecordFacade& m_facade;
        bool m_own;
    };
    QString currentUser() const;
    void afterWrite(qint64 id);
    PatientPageShow pageRequest();
    QVariant takeFound(const CurrentPatient::Found& found, bool asNumber);
    void runOnUiThread(std::function<void()> effect);
    QString relativeToProgramFolder(const QString& path) const;

    TData_Q11& m_data;
    AccessLog& m_log;
    ModuleHooks& m_hooks;
    QString m_programFolder;
    TSES* m_session = nullptr;
    ini::IniFile* m_appIni = nullptr;
    std::function<QString(const QString&)> m_tra;
    std::function<TDateTime()> m_nowLocal;
    std::optional<TDateTime> m_writeTime;
    std::unique_ptr<CurrentPatient> m_patient;
};
