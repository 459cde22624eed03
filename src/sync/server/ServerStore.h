#pragma once
// The server's storage behind a small interface, so that a server for many
// practices can keep it elsewhere (another SQL engine) without touching the
// dispatcher. Everything is per account; the link server keeps its shared
// customer and chat records under the account LinkSpace.

#include "shell/RecordListQuery.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

namespace server {

inline const QString LinkSpace = QStringLiteral("#link");

// One entry of a change listing: the record's own stamp text exactly as it
// arrived, its identity token and the size of its text.
struct ChangeItem
{
    qint64 id = 0;
    QString dna;
    QString stamp;
    qint64 size = 0;
};

struct CacheItem
{
    qint64 id = 0;
    double stamp = 0;
    QString dna;
    bool deleted = false;
};

// A batch of records refused whole; what() is the reason for the sender.
class RefusedBatch : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Every store keeps a record text exactly as it came or not at all: a text
// with a NUL character (which a database text column cannot hold) refuses
// its whole batch.
inline void CheckStorableRecords(const QList<QPair<qint64, QString>>& records)
{
    for (const auto& [id, campos] : records)
        if (campos.contains(QChar(0)))
            throw RefusedBatch("Record " + std::to_string(id) + " holds a NUL character");
}

class ServerStore
{
public:
    virtual ~ServerStore() = default;

    // Accounts: the secret is kept as a salted hash only.
    virtual void createAccount(const QString& account, const QString& secret) = 0;
    virtual bool accountExists(const QString& account) = 0;
    virtual bool checkSecret(const QString& account, const QString& secret) = 0;

    // Records. putRecords stores all of them or, on any failure, none; each
    // gets the account's next arrival number and the arrival time. Deleted
    // records are kept as they came (their text carries the deletion mark).
    // A batch that cannot be kept as it came throws RefusedBatch.
    virtual bool getRecord(const QString& account, qint64 id, QString* campos) = 0;
    virtual void putRecords(const QString& account, const QList<QPair<qint64, QString>>& records,
                            double arrivalUtc) = 0;
    virtual qint64 recordCount(const QString& account) = 0;
    virtual void wipeRecords(const QString& account) = 0;
    // Records that arrived after the cut-off, in arrival order.
    virtual QList<ChangeItem> changesAfter(const QString& account, double cutoffUtc) = 0;
    virtual qint64 countChangesAfter(const QString& account, double cutoffUtc) = 0;
    virtual std::vector<ListRow> recordsInRange(const QString& account, qint64 from, qint64 to) = 0;
    // The first id after `id` whose stamp is not earlier than minStamp; 0 when none.
    virtual qint64 nextIdAfter(const QString& account, qint64 id, double minStamp) = 0;
    virtual QList<CacheItem> stampedFrom(const QString& account, double minStamp) = 0;
    virtual bool idTaken(const QString& account, qint64 id) = 0;

    virtual void appendLog(const QString& account, const QString& kind, const QString& text) = 0;
    // A link login bound to a practice's customer code sees only that
    // customer's record and its chat; empty: not bound.
    virtual void bindCustomer(const QString& account, const QString& customerCode)
    {
        (void)account;
        (void)customerCode;
    }
    virtual QString boundCustomer(const QString& account)
    {
        (void)account;
        return {};
    }
    // Writes a copy of the account's records into a new database file.
    virtual void backupAccount(const QString& account, const QString& targetFile) = 0;

    // Tests only: called inside the transaction of putRecords after each record.
    std::function<void(int stored, int total)> afterBatchRecord;

protected:
    // The end of every secret check: the slow hash runs once, against the
    // account's stored hash or, where there is none (an unknown account, the
    // link space) or the secret is empty, against a stand-in hash of the same
    // cost. So a refusal takes as long as any other and tells nothing about
    // which accounts exist, and no check is ever skipped or remembered.
    bool secretMatches(const QString& storedHash, const QString& secret);
    // One run of the slow hash (Argon2id).
    virtual bool runSlowHash(const QString& hash, const QString& secret);
};

} // namespace server
