#pragma once
// The merge engine of the synchronisation, free of any window: one pass
// brings this computer's record store and data folder in step with the
// cloud account. The manual synchronisation runs it with a cut-off of 0 (a
// full pass) or the last manual time; the background worker runs it
// incrementally from the later of the manual time and its own.
//
// A pass lists the changes on both sides since the cut-off, exchanges the
// texts of the listed ids in batches, merges each id (the newer stamp wins,
// deletions travel, two different records that share an id are separated by
// moving the local one to a new id with whatever refers to it) and brings
// the files named by the merged records in step. A pass that stops or fails
// stores no new time, so the next pass finds the same changes again.

#include "core/DateTimeTypes.h"
#include "platform/error/Q11Error.h"
#include "sync/SyncPorts.h"
#include "sync/SyncRules.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct SyncOptions
{
    bool background = false;      // pages of 101 positions, batches of 100
    bool sendOnly = false;        // gives only: takes nothing, sends patients anonymised
    QString installationNumber;   // in anonymised names
    // Local changes are scanned from the cut-off less this margin, so that a
    // local clock that stepped back does not hide writes (the echo test
    // absorbs the overlap). In days.
    TDateTime localScanMargin = 15.0 / 1440.0;
    // Builds and counts the change lists and exchanges nothing.
    bool listOnly = false;
};

// Where a manual pass stands, for its dialog.
struct SyncProgress
{
    enum class Stage { RemotePage, LocalScan, Lists, Batch, FileDown, FileUp };
    Stage stage = Stage::RemotePage;
    qint64 idsSoFar = 0;      // RemotePage: ids listed so far, this page's, request time
    qint64 pageIds = 0;
    qint64 pageMs = 0;
    qint64 scanRow = 0;       // LocalScan: the row reached of the rows to scan,
    qint64 scanRows = 0;      // and the rows since the last report
    qint64 scanSinceLast = 0;
    qint64 remoteEntries = 0; // Lists
    qint64 remoteBytes = 0;
    qint64 localEntries = 0;
    qint64 localBytes = 0;
    qint64 processedBytes = 0; // Batch: before a batch and after it
    qint64 totalBytes = 0;
    qint64 initialEntries = 0;
    qint64 remainingEntries = 0;
    QString file;              // FileDown, FileUp
};

// What the manual engine counts (its summary).
struct SyncCounters
{
    int addRemote = 0;
    int deleteRemote = 0;
    int refreshRemote = 0;
    int addLocal = 0;
    int deleteLocal = 0;
    int refreshLocal = 0;
    int filesDown = 0;
    int filesUp = 0;
    // Records changed on both sides since they last agreed, merged item by item.
    int mergedItems = 0;
    // Notes changed on both sides, kept with both versions.
    int notesKeptBoth = 0;
};

// Raised for the failures that end a pass ("E804dsn", "E520dsn", ...).
class SyncError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

class SyncEngine
{
public:
    SyncEngine(SyncLocalSide& local, SyncRemoteSide& remote, QString pcid, SyncOptions options);

    // Asked at every test point of a pass (pause or cancel); true stops it.
    std::function<bool()> shouldStop;
    // A status line (the worker queues it to the cloud-status log).
    std::function<void(const QString&)> log;
    // Where the pass stands (the manual dialog's status and bar).
    std::function<void(const SyncProgress&)> progress;
    // The patient open in the user interface, and the one a pass found
    // changed by a remote text (read and reset by the shell).
    std::atomic<qint64> IdRegistroActual{0};
    std::atomic<qint64> IdRegistroConCambios{0};

    // ----- last-synchronisation times
    TDateTime GetFRUbyPcID();
    void SetFRUbyPcID(TDateTime vNewFRU);
    // The background cut-off: the later of the manual time and this PC's
    // record 14000008.
    TDateTime BackgroundCutoff(TDateTime manual);
    void StoreBackgroundTime(TDateTime t);

    // ----- one pass
    enum class PassEnd { Done, Stopped, Failed };
    // Runs one pass from the cut-off (0: full). On Done, `startTime` is the
    // time to store as the new cut-off. A refused exchange ends as Failed
    // with its error code and the reply in lastFailure() ("E580dsn: FindChanges
    // >> " + reply for a change page, "E1516dsn: " for a batch read,
    // "E1564dsn: " for the changes sent).
    PassEnd RunPass(TDateTime cutoff, TDateTime* startTime = nullptr);
    QString lastFailure() const { return m_lastFailure; }

    // ----- the rules of one id (public for the tests)
    void ResuelveId(qint64 id, QString L, const QString& R);
    enum class FileStep { Same, Down, Up, Skipped, Failed };
    FileStep SincronizaFichero(const QString& localPath, const QString& remotePath);
    // Registers every file of the masks that is not registered yet.
    int RegisterMaskFiles();

    // The outgoing queue of the current batch.
    QList<QPair<qint64, QString>> CdsCambiosAEnviar;
    SyncCounters counters;
    // Files whose transfer failed, retried on the next pass (local path).
    QStringList pendingFiles() const { return m_pendingFiles; }

private:
    bool stopNow() const { return shouldStop && shouldStop(); }
    void say(const QString& line) const;
    void dropDoubledUser(qint64 id, const QString& R);
    void report(const SyncProgress& p) const
    {
        if (progress)
            progress(p);
    }
    QString localText(qint64 id);
    void relocate(qint64 old, QString L, const QString& R);
    void moveReferences(qint64 old, qint64 neu, QStringList& movedFiles);
    void fileStepOf(qint64 id, const QString& L, const QString& R, TDateTime tL, TDateTime tR);
    // The file step of the files one text names.
    void fileStepOfText(qint64 id, const QString& text);
    // The base of an item-by-item merge of the id against the server's text.
    QString agreedBase(qint64 id, const QString& R);
    void syncFile(const QString& localPath);
    FileStep keepBothNotes(const QString& localPath, const QString& remotePath, const QByteArray& kept,
                           const QByteArray& other, bool otherIsLocal, qint32 a, qint32 r);
    void resetBalance(const QString& R);
    void takeConcerns(qint64 id, const QString& L, const QString& R);
    // Queues the text to send; `serverText` is the server's text it was
    // measured against.
    void queue(qint64 id, const QString& text, const QString& serverText);
    void loadPending();
    void savePending();
    qint64 drawNewId(qint64 old);
    // Two different records under one id.
    static bool IsConflict(qint64 id, const QString& L, const QString& R);

    SyncLocalSide& m_local;
    SyncRemoteSide& m_remote;
    QString m_pcid;
    SyncOptions m_options;
    bool m_full = false;
    QString m_lastFailure;
    QStringList m_pendingFiles;
    bool m_deferFiles = false;
    QStringList m_deferredFiles;
    QMap<qint64, qint64> m_newIds; // conflicts of the batch: old id -> new id
};
