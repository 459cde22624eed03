#pragma once
// The server's transfer handles: uploads collect their blocks in a temporary
// file of the announced size, downloads read the stored file. A handle belongs
// to one account, is numbered at random, and is forgotten (its temporary file
// deleted) after a time without use; a client that abandons a transfer thus
// leaves nothing behind for long. Uploads without a name (unnamed data) stay
// readable through their handle until they expire.

#include <QByteArray>
#include <QHash>
#include <QAtomicInt>
#include <QMutex>
#include <QString>

#include <memory>

namespace server {

class TransferHandles
{
public:
    // At most `maxPerOwner` handles are open at once for one logged-in account.
    TransferHandles(const QString& temporaryFolder, int expirySeconds, int maxPerOwner = 16);
    ~TransferHandles();

    // An upload handle; empty with a reason when the size is out of bounds,
    // the owner has too many handles open or the file cannot be made.
    QString create(const QString& account, const QString& owner, qint64 size, QString* reason);
    // A download handle on a stored file, with its size and final checks;
    // empty with a reason as above or when the file cannot be read.
    QString openRead(const QString& account, const QString& owner, const QString& path, qint64* size,
                     qint32* checksum, QByteArray* sha, QString* reason);
    // Writes a block at the 1-based position; false with a reason on any mismatch.
    bool writeBlock(const QString& account, const QString& handle, qint64 position, const QByteArray& bytes,
                    QString* reason);
    // Reads up to `length` bytes from the 1-based position.
    bool readBlock(const QString& account, const QString& handle, qint64 position, qint64 length, QByteArray* out);
    // Checks the whole upload and moves it to `target` (folders made as needed).
    bool save(const QString& account, const QString& handle, qint64 size, qint32 checksum, const QByteArray& sha,
              const QString& target, QString* reason);
    bool close(const QString& account, const QString& handle);
    void sweep();
    int count() const;
    int countOf(const QString& owner) const;
    // Transfers refused because their owner had too many open.
    int refusedForLimit() const { return m_refused.loadRelaxed(); }

private:
    struct Handle;
    std::shared_ptr<Handle> find(const QString& account, const QString& handle);
    bool roomFor(const QString& owner, QString* reason);
    bool insert(const QString& number, std::shared_ptr<Handle> handle, QString* reason);

    // The final checks of stored files, by path, while their size and date
    // stay as they were: a file fetched by every computer is read once.
    struct KnownChecks
    {
        qint64 size = 0;
        qint64 modifiedMs = 0;
        qint32 checksum = 13;
        QByteArray sha;
    };
    void remember(const QString& path, qint32 checksum, const QByteArray& sha);
    QHash<QString, KnownChecks> m_known;

    QString m_folder;
    int m_expirySeconds;
    int m_maxPerOwner;
    QAtomicInt m_refused;
    mutable QMutex m_lock;
    QHash<QString, std::shared_ptr<Handle>> m_handles;
};

} // namespace server
