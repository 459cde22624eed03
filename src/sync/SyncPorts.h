#pragma once
// What the merge engine needs of the two sides: this computer's record store
// and data folder, and the account on the data server. The engine is written
// against these two so that its rules can be tried on fakes; the program
// gives it the record store (RecordStoreSide) and a data-server client
// (ServerSide).

#include "core/DateTimeTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// One row of the local scan by stamp.
struct LocalChangeRow
{
    qint64 id = 0;
    QString text;
    TDateTime columnStamp = 0; // the row's FechaRecUtc column
    bool fromBorrados = false;
};

class SyncLocalSide
{
public:
    virtual ~SyncLocalSide() = default;

    // Records
    virtual QString mainText(qint64 id) = 0;
    virtual QString deletedText(qint64 id) = 0;
    // Writes the text; keepStamp leaves the stamp it carries, else it is
    // stamped now (0 for local-only ids).
    virtual bool post(qint64 id, const QString& text, bool keepStamp) = 0;
    // Deletes the record without a new stamp; its last text, or `asText` when
    // given, stays as the deletion copy. False when there is no such record.
    virtual bool deleteQuietly(qint64 id, const QString& asText) = 0;
    // Deletes the record as a change made here: its deletion is stamped and
    // travels. False when there is no such record.
    virtual bool deleteAsChange(qint64 id)
    {
        (void)id;
        return false;
    }
    // The ids of kind `kind` whose text contains `contains` (with case).
    virtual QList<qint64> idsOfKindContaining(int kind, const QString& contains) = 0;
    // A new free id of the same kind.
    virtual qint64 nextId(qint64 sameKindAs) = 0;
    // Runs the writes as one transaction under the store lock.
    virtual void inTransaction(const std::function<void()>& writes) = 0;
    // Rows of `Borrados`, then of `Main`, whose stamp column lies from
    // `fromStamp` on, each table in stamp order. `stop` is asked before each
    // row; when it answers true the scan ends and returns false.
    virtual bool scanChangedSince(TDateTime fromStamp, const std::function<bool()>& stop,
                                  const std::function<void(const LocalChangeRow&)>& row) = 0;

    // Data-folder files, by paths relative to the data root ("Datos\x.jpg").
    virtual qint32 fileAge(const QString& path) = 0;
    virtual bool readFile(const QString& path, QByteArray& bytes) = 0;
    // Writes the file whole and gives it the age.
    virtual bool writeFile(const QString& path, const QByteArray& bytes, qint32 age) = 0;
    virtual bool copyFile(const QString& from, const QString& to) = 0;
    virtual bool deleteFile(const QString& path) = 0;
    // The names of the files of a mask ("Recursos\*.QBK"), without folder.
    virtual QStringList filesOf(const QString& mask) = 0;
    // How many rows scanChangedSince would visit from `fromStamp` on, for the
    // manual pass's progress; 0 when the side cannot tell.
    virtual qint64 countChangedSince(TDateTime fromStamp)
    {
        (void)fromStamp;
        return 0;
    }
    // The text of the id that this computer and the server last agreed on
    // (sent or taken by a pass), empty when none is known.
    virtual QString agreedText(qint64 id)
    {
        (void)id;
        return {};
    }
    // Records the agreed text (and drops a pending one).
    virtual void setAgreedText(qint64 id, const QString& text)
    {
        (void)id;
        (void)text;
    }
    // The text queued to the server for the id and not yet confirmed by the
    // server's answer, with the server's text it was measured against. It is
    // written in the transaction that queues the batch, so a pass cut off
    // between the server's commit and the confirmation still knows what the
    // server may hold; empty when none. An empty text drops it.
    virtual QString pendingAgreedText(qint64 id, QString* serverText)
    {
        (void)id;
        (void)serverText;
        return {};
    }
    virtual void setPendingAgreedText(qint64 id, const QString& text, const QString& serverText)
    {
        (void)id;
        (void)text;
        (void)serverText;
    }
    // Keeps, with its stamp, a whole text whose items lost an item-by-item
    // merge, so that it can be recovered.
    virtual void keepMergeLoser(qint64 id, const QString& text)
    {
        (void)id;
        (void)text;
    }
    // The age of the file that this computer and the server last agreed on
    // (after a transfer or an equal comparison); AgeUnknown when none is known.
    static constexpr qint32 AgeUnknown = -2;
    virtual qint32 agreedFileAge(const QString& path)
    {
        (void)path;
        return AgeUnknown;
    }
    virtual void setAgreedFileAge(const QString& path, qint32 age)
    {
        (void)path;
        (void)age;
    }
    // Keeps the bytes of a version of the file that lost to a newer one
    // changed elsewhere since the last agreement, with its age.
    virtual void keepLosingFile(const QString& path, const QByteArray& bytes, qint32 age)
    {
        (void)path;
        (void)bytes;
        (void)age;
    }
    // The rows of Borrados and of Main (the manual pass's summary).
    virtual void tableRows(qint64* deleted, qint64* main)
    {
        *deleted = 0;
        *main = 0;
    }
};

// A refused or broken exchange with the data server; the pass ends on it and
// stores no new time.
struct SyncRemoteFailure
{
    QString reply;
};

class SyncRemoteSide
{
public:
    virtual ~SyncRemoteSide() = default;

    // The server's text of the id, empty when it has none.
    virtual QString getLine(qint64 id) = 0;
    virtual bool postLine(qint64 id, const QString& text) = 0;
    // The ids of the kind-25 records holding "PCID:" + pcid.
    virtual QList<qint64> lastSyncRecordIds(const QString& pcid) = 0;
    // A free id of the kind drawn by the server; 0 when it has none.
    virtual qint64 nextId(qint64 block) = 0;
    // The server's UTC clock.
    virtual TDateTime nowUtc() = 0;

    // Change lists and exchange. Each returns the reply and fills `block`; a
    // reply that does not begin with "Ok" is a refusal.
    virtual QString findChangesRT(TDateTime cutoff, qint64 first, qint64 last, QByteArray& block) = 0;
    virtual QString findChangesByTime(TDateTime cutoff, qint64 offset, int page, QByteArray& block) = 0;
    virtual QString readingRegs(const QByteArray& request, QByteArray& block) = 0;
    virtual QString sendingChanges(const QByteArray& records) = 0;

    // Files, by their remote path. -1 when missing.
    virtual qint32 fileAge(const QString& path) = 0;
    virtual bool setFileAge(const QString& path, qint32 age) = 0;
    virtual bool download(const QString& path, QByteArray& bytes) = 0;
    virtual bool upload(const QString& path, const QByteArray& bytes) = 0;
};
