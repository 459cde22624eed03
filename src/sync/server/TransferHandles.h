#pragma once
// The server's transfer handles: uploads collect their blocks in a temporary
// file of the announced size, downloads read the stored file. A handle belongs
// to one account, is numbered at random, and is forgotten (its temporary file
// deleted) after a time without use; a client that abandons a transfer thus
// leaves nothing behind for long. Uploads without a name (unnamed data) stay
// readable through their handle until they expire.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

namespace server {

class TransferHandles
{
public:
    TransferHandles(const QString& temporaryFolder, int expirySeconds);
    ~TransferHandles();

    // An upload handle; empty when the size is out of bounds or the file cannot be made.
    QString create(const QString& account, qint64 size);
    // A download handle on a stored file, with its size and final checks.
    QString openRead(const QString& account, const QString& path, qint64* size, qint32* checksum, QByteArray* sha);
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

private:
    struct Handle;
    std::shared_ptr<Handle> find(const QString& account, const QString& handle);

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
    mutable QMutex m_lock;
    QHash<QString, std::shared_ptr<Handle>> m_handles;
};

} // namespace server
