#pragma once
// The access log: a database file of its own in the program folder, named
// after the practice's cloud account number, with one row in table `Log` for
// every record written or deleted through the record-store facade, every
// login and every start and end of the program. It stays on the computer
// where it was written.
//
// The log is attached to the data file's connection under the name
// "AbsLog". A commit over two files in WAL mode is not atomic, so a row is
// first written into an outbox table of the data file, in the record's own
// transaction, and moved into the log file when the transaction is over (or
// at the next opening when a crash came in between): a record and its log
// row commit together or not at all. Use it under the record-store lock.
//
// A row logging a record as the data file now holds it keeps only the
// record's id in the outbox: its text is the record's own, read when the row
// moves. Before that record changes again or goes, the row takes a copy of
// the text it logged (`beforeRecordChange`), so every row moves with the
// text of its own moment.

#include "core/DateTimeTypes.h"
#include "platform/db/Schema.h"

#include <QList>
#include <QSet>
#include <QString>

namespace db {
class Database;
}

struct AccessLogRow
{
    TDateTime Fecha = 0;
    QString User;
    QString Accion;
    QString Texto;
};

class AccessLog
{
public:
    // The user written in the start and end rows, and while no session exists.
    static const QString StartUser;   // ">>>"
    static const QString EndUser;     // "<<<"
    static const QString NoSessionUser; // "StartUp"

    // The log file of an account in the program folder.
    static QString FileNameFor(const QString& programFolder, const QString& numeroCuenta);
    // The definition of table `Log` with its index `IndFecha`.
    static db::TableDef LogTableDef();
    // The text without any item `Clave` or `HashClave`, however often they occur.
    static QString SinClaves(const QString& texto);

    explicit AccessLog(const QString& filePath);

    const QString& filePath() const { return m_filePath; }

    // Attaches the log to the data file's connection, creating the file and
    // the table `Log` when missing. The first opening of the run appends the start
    // row. Raises AppError when the file cannot be opened or is locked.
    // Must not be called inside a transaction.
    void ensureOpen(db::Database& dataDb, TDateTime nowLocal);
    bool isOpen() const { return m_started; }

    // Appends one row, without password items, inside the caller's
    // transaction when there is one. Raises AppError on failure.
    void append(db::Database& dataDb, TDateTime nowLocal, const QString& user, const QString& accion,
                const QString& texto);
    // The same for the record `id` whose text the data file holds now, as
    // `texto`, in the caller's transaction.
    void appendStoredRecord(db::Database& dataDb, TDateTime nowLocal, const QString& user, const QString& accion,
                            qint64 id, const QString& texto);
    // Called before the record `id` changes or goes, in the same transaction:
    // rows still waiting for its current text take a copy of it.
    void beforeRecordChange(db::Database& dataDb, qint64 id);

    // Moves the rows of committed writes into the log file; nothing inside a
    // transaction. Raises AppError when the log cannot be written; the rows
    // then wait in the data file for the next move.
    void flush(db::Database& dataDb);

    // Appends the end row and detaches the log.
    void close(db::Database& dataDb, TDateTime nowLocal);

    // Every row in the order of `IndFecha` (rows of one moment in the order written).
    QList<AccessLogRow> rows(db::Database& dataDb);

private:
    bool attached(db::Database& dataDb);
    void prepareFile();
    void dropMoved(db::Database& dataDb, bool all);
    void insertRow(db::Database& dataDb, TDateTime nowLocal, const QString& user, const QString& accion,
                   const QString* texto, qint64 recordId);
    void takeOverOlderOutbox(db::Database& dataDb);
    [[noreturn]] void fail(const QString& what, const QString& detail) const;

    QString m_filePath;
    bool m_started = false;
    const db::Database* m_attachedTo = nullptr; // the connection the log is attached to,
    quint64 m_attachedGeneration = 0;           // as it was then
    bool m_pending = false;   // outbox rows may wait for a move
    qint64 m_movedUpTo = 0;   // the last outbox row in the log file
    qint64 m_deletedUpTo = 0; // the outbox rows up to here are gone from the data file
    bool m_hasRecords = false; // the data file has the records table rows can refer to
    qint64 m_lastSeq = 0;     // the number of the last outbox row written (rolled back or not)
    // The records whose rows in the outbox may still wait for their text;
    // emptied once every row has moved.
    QSet<qint64> m_byReference;
};
