#pragma once
// The data module over the practice's data file Datos/Datos.QB11: the tables
// `Main` (every record of every kind as its record text plus a few columns
// copied from it), `Borrados` (the last text of every deleted record) and
// `Pacientes` (the search copy of the patient records).
//
// Every write of a record goes through PostRecord and DeleteRecord, which do
// in one transaction what the tables' events did: the change stamp, the column
// copy, the patient search copy and the deletion copy. The cursors this module
// hands out are read-only, so nothing else writes these tables.
//
// One record-store lock serialises every operation for the user-interface
// thread and the background worker; callers that need several operations to
// be one (the record-store facade) hold it through LockStore().

#include "core/DateTimeTypes.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/RecordListQuery.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

class TextCommandService;

class TSES;

class TData_Q11
{
public:
    // Positions of the columns of `Main` (and `Borrados`), which every part of
    // the program relies on.
    static constexpr int IxId = 0;
    static constexpr int IxCampos = 1;
    static constexpr int IxRef = 2;
    static constexpr int IxFecha = 3;
    static constexpr int IxCita = 4;
    static constexpr int IxFechaRecUtc = 5;

    static db::TableDef MainDef();
    static db::TableDef BorradosDef();
    static db::TableDef PacientesDef();

    // The data file under a data root, and the tables every copy of it must hold.
    static QString DataFilePath(const QString& dataRoot);
    static QStringList TableNames();

    // Checks the table definitions (DataModuleCreate).
    TData_Q11();
    // Closes the data file (DataModuleDestroy).
    ~TData_Q11();
    TData_Q11(const TData_Q11&) = delete;
    TData_Q11& operator=(const TData_Q11&) = delete;

    // Opens Datos/Datos.QB11 under the data root, creating a new empty data
    // file (private to its owner) when there is none, then creates missing
    // tables, brings the columns and indexes into line with the definitions,
    // checks the column order and puts the patient search copy back in step
    // with `Main` where it is not (a new or damaged `Pacientes`).
    void OpenDatabaseTRV(const QString& dataRoot);
    void Close();
    bool IsOpen() const { return m_db.isOpen(); }
    QString FileName() const { return m_db.fileName(); }
    // Grows at every opening and every change this module makes to the
    // patient search table `Pacientes` (its only writer on this connection),
    // so that a reader keeping its rows knows when to read them again.
    quint64 PacientesGeneration() const { return m_pacientesGeneration.load(); }
    // The patients whose rows of `Pacientes` this module changed after the
    // given generation (each once), so that a reader can read just those
    // again. False when that is not known (the file was opened or repaired
    // since, or more changes came than are remembered): read everything.
    // Call under the record-store lock.
    bool PacientesChangedSince(quint64 generation, std::vector<qint64>& ids) const;
    // The summary of the last opening's structure changes; empty when none.
    QString UpgradeSummary() const { return m_upgradeSummary; }

    // The record-store lock (recursive: an operation may call others).
    std::unique_lock<std::recursive_mutex> LockStore() { return std::unique_lock(m_lock); }
    // The database, for batches: hold LockStore() and a db::Database::Transaction.
    db::Database& Db() { return m_db; }

    // Raises the "Correlation Error" texts when the columns of `Main` and
    // `Borrados` differ or `Main` breaks the fixed column positions.
    static void CheckStructure(const QStringList& mainFields, const QStringList& borradosFields);

    // ----- writing (the one write path)
    enum class Stamp {
        Now,  // FechaRecUTC := now (UTC), or 0 for a local-only id
        Keep, // the text keeps the stamp it carries (a record received by synchronisation)
    };
    // Writes the record with that id (appending or replacing it); false and
    // nothing written for an id below 1.
    bool PostRecord(qint64 id, const QString& campos, Stamp stamp = Stamp::Now);
    // Deletes the record, leaving its last text in `Borrados` marked
    // BorradoREC "SI". With Stamp::Now the record is first written again with
    // a new stamp (so the copy carries the time of the deletion) and the
    // access log gets a "Delete" entry. False when there is no such record.
    // `readText`: the record's text as the caller read it with ReadRecord
    // under the same hold of the lock and in the same transaction; the
    // record is then not looked up again.
    bool DeleteRecord(qint64 id, Stamp stamp = Stamp::Now, const QString* readText = nullptr);
    // The record's text; nothing when there is no record of that id (an
    // empty text is a record).
    std::optional<QString> ReadRecord(qint64 id);
    // Whether a record of that id was deleted (its last text is in `Borrados`).
    bool WasDeleted(qint64 id);

    // The access log: called inside the write's transaction with "Append",
    // "Edit" or "Delete", the id and the record text (which still holds its
    // password items: the log must remove them); `isStored` says the text is
    // the one the data file now holds for that id. `beforeChange` is called
    // in the same transaction before a record is written again or deleted.
    using AccessLogHook = std::function<void(const QString& accion, qint64 id, const QString& campos, bool isStored)>;
    using BeforeChangeHook = std::function<void(qint64 id)>;
    void SetAccessLogHook(AccessLogHook hook, BeforeChangeHook beforeChange = {});

    // ----- reading
    QString SDSGetReg(const QString& id);
    QString GetRecord(qint64 id);
    QString SDSGetList(qint64 Desde, qint64 Hasta, const QString& Con, const QString& Orden, const QString& Sin,
                       const QString& CampoRango, const QString& RangoDesde, const QString& RangoHasta);
    // The rows of a list query that pass its conditions, in its cursor's order.
    std::vector<ListRow> ReadListRows(const ListQuery& query);
    QString ValidaUsuario(const QString& sUsuario, const QString& sPassword);
    qint64 NextID(qint64 IdMillion);
    QString GetResumen();

    // ----- cursors (read-only)
    db::Cursor& TbMain();
    db::Cursor& TbBorrados();
    db::Cursor& TbPacientes();
    // The cached cursor named base + "_" + the fields without ";" (TbMain_RefId),
    // made on first use; it keeps the order it was made with. The cursor is
    // put on its first row with no range. `base` is "TbMain", "TbBorrados" or "TbPacientes".
    db::Cursor& GetTbWithIndex(const QString& vIndexFieldNames, const QString& base = QStringLiteral("TbMain"));
    // A new cursor each time (the caller owns it).
    std::unique_ptr<db::Cursor> NewTbWithIndex(const QString& vIndexFieldNames,
                                               const QString& base = QStringLiteral("TbMain"));
    // A clone of an in-memory dataset ordered by the given fields, made on
    // first use and kept; the dataset itself for the order "Id". The clone
    // uses the dataset's index of that name when it has one. It shows the
    // rows the dataset held when the clone was made.
    dataset::DataSet& GetCdsWithIndex(dataset::DataSet& vCds, const QString& vIndexFieldsNames);
    // The `Campos` text of the cursor's current row (TbMain when none is given).
    QString CamposAsString(db::Cursor* cursor = nullptr);

    // ----- copies
    // A copy of the data file beside it named Datos.<dd-mm-yyyy hh-nn-ss>.QB11
    // (HacerBackUp) or Datos.<dd-mm-yyyy>.QB11 (HacerBackUpDia), made online.
    // A copy of that name that is already complete is kept; an incomplete one
    // is made again. True when the copy exists.
    bool HacerBackUp();
    bool HacerBackUpDia();
    bool HacerBackUpEn(const QDateTime& localTime, bool daily);
    static QString BackUpFileName(const QString& dataFile, const QDateTime& localTime, bool daily);
    // A consistent copy of the open data file written to target (SQLite's
    // backup API, under the record-store lock, so the file stays usable by
    // the rest of the program while a backup runs). True when written.
    bool CopiaOnline(const QString& target);
    void FlushAllData();

    // ----- text-command service (serving copies of the program files and
    // records to another copy; see TextCommandService.h). Nothing in the
    // program calls these: a server that speaks them must put its own login
    // in front. Served one at a time under the record-store lock.
    QString ProcesaComando(const QString& s, QString& User, const QString& UserName,
                           dataset::DataSet* CdsLocal = nullptr);
    QString ProcesaComandoBytes(const QString& s, QByteArray& bytes);
    // The next id after `id` on the cursor (TbMain when none) whose row is
    // unstamped or stamped at `dt` or later; empty when there is none.
    QString BuscaSiguienteIdPosteriorA(const QString& id, TDateTime dt, db::Cursor* Cds = nullptr);
    // The open transfers (FileData); the program folder is its root until set.
    TextCommandService& FileData();
    // The session whose user's rights the text commands follow (the copies
    // of the data file are the administrator's); none: every command runs.
    void setSession(const TSES* session) { m_session = session; }

    // ----- record text helpers of the data module
    // The raw value of an item (not unescaped); empty when missing.
    static QString GetValue(const QString& s, const QString& f);
    // Sets an item without escaping, for values without "|", CR or LF.
    static void SetValue(QString& s, const QString& t, const QString& v);
    static void SetDate(QString& s, const QString& t, TDateTime v);
    static void DeleteValue(QString& s, const QString& t);
    static int GetPaCount(const QString& s);
    // The text normalised for searching (names, telephone and tax numbers).
    static QString Str2FFStr(const QString& s);

    // ----- user passwords (Argon2id)
    // The stored form of a password or secret (user logins, the administrator
    // key, a data-server account's secret), compared exactly, letter case
    // included.
    static QString HashPassword(const QString& password);
    static bool PasswordMatches(const QString& stored, const QString& password);
    // True for a stored password in its hashed form; any other is refused.
    static bool IsPasswordHash(const QString& stored);

private:
    void requireOpen() const;
    db::Cursor& baseCursor(const QString& base);
    bool idTaken(qint64 id);
    // TbMainBeforePost: binds the columns copied from the record text from parameter firstParam on.
    static void bindColumnCopy(db::Query& query, int firstParam, const db::TableDef& def, const QString& campos);
    static void bindRow(db::Query& row, const db::TableDef& def, qint64 id, const QString& campos);
    void writeRow(const db::TableDef& def, qint64 id, const QString& campos, bool exists);
    // Inserts the row unless its id is taken; false when it was (nothing written).
    bool insertRowIfNew(const db::TableDef& def, qint64 id, const QString& campos);
    void TbMainAfterPost(qint64 id, const QString& campos);
    // Puts the write's stamp (item FechaRecUTC) into a record text.
    void stampRecord(QString& campos, qint64 id);
    void TbMainBeforeDelete(qint64 id, const QString& campos);
    void upsertBorrados(qint64 id, const QString& campos);
    void repairPacientes();
    // A change of `Pacientes`: the patient's id, or 0 for the whole table.
    void notePacientesChange(qint64 id);

    std::recursive_mutex m_lock;
    db::Database m_db;
    // The text of the last stamp written: the clock gives the same value to
    // every record written within one millisecond.
    double m_stampValue = 0;
    QString m_stampText = QStringLiteral("0");
    QString m_upgradeSummary;
    AccessLogHook m_accessLog;
    BeforeChangeHook m_beforeChange;
    std::unique_ptr<db::Cursor> m_tbMain, m_tbBorrados, m_tbPacientes;
    std::map<QString, std::unique_ptr<db::Cursor>> m_indexCursors;
    std::map<std::pair<const dataset::DataSet*, QString>, std::unique_ptr<dataset::DataSet>> m_cdsClones;
    bool m_modoGuardarBorrados = true;
    std::unique_ptr<TextCommandService> m_fileData;
    const TSES* m_session = nullptr;
    std::atomic<quint64> m_pacientesGeneration{1};
    // The latest changes of `Pacientes`: (generation, patient id or 0).
    std::deque<std::pair<quint64, qint64>> m_pacientesChanges;
};
