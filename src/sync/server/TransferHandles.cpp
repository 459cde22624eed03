/*
 * Moves files in blocks under numbered handles. An upload goes from create through writeBlock to
 * save, which checks the whole file and renames it into place; a download goes from openRead
 * through readBlock to close. The list of handles and the remembered checksums are under m_lock,
 * while each handle has a lock of its own for its file, so a slow block does not stop other
 * transfers. A method finds the handle under m_lock, lets that go and then locks the handle. Idle
 * handles are swept out when the next transfer is opened.
 */
#include "sync/server/TransferHandles.h"

#include "sync/LinkProtocol.h"
#include "sync/server/OwnerOnly.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

namespace server {

// Shared ownership keeps a handle alive for a thread still working with it after it has left the
// list. The account decides who may use it, the owner only whose limit it counts against.
struct TransferHandles::Handle
{
    QString account;
    QString owner;
    // Decides whether the file at path is deleted when the handle is closed, expires or is
    // destroyed: a temporary upload is, a stored file never.
    bool upload = false;
    QString path;          // the temporary file of an upload, or the stored file
    qint64 size = 0;
    QFile file;
    // Guards the file, idle and running. A seek and the read or write after it must stay together
    // under it.
    QMutex lock;
    QElapsedTimer idle;
    // The final checks taken as the blocks of an upload arrive in order;
    // dropped when a block comes out of order (the file is then read again).
    std::unique_ptr<wire::WholeCheck> running = std::make_unique<wire::WholeCheck>();
};

TransferHandles::TransferHandles(const QString& temporaryFolder, int expirySeconds, int maxPerOwner)
    : m_folder(temporaryFolder), m_expirySeconds(expirySeconds), m_maxPerOwner(maxPerOwner)
{
    MakeOwnerFolder(QFileInfo(m_folder).absolutePath(), m_folder);
    // Uploads left over from an earlier run cannot be finished any more. One
    // written to within the expiry time may be an upload in flight of another
    // server process that shares the data folder: it is left alone.
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-qint64(expirySeconds));
    for (const QFileInfo& info : QDir(m_folder).entryInfoList({QStringLiteral("*.part")}, QDir::Files)) {
        if (info.lastModified().toUTC() < stale)
            QFile::remove(info.filePath());
    }
}

// Takes no handle locks, so no other call may still be running. Saved uploads have already left
// the list and are not touched.
TransferHandles::~TransferHandles()
{
    QMutexLocker lock(&m_lock);
    for (const auto& handle : std::as_const(m_handles)) {
        handle->file.close();
        if (handle->upload)
            QFile::remove(handle->path);
    }
}

namespace {
QString NewHandleNumber()
{
    // 15 decimal digits: the clients compare handles as numbers.
    return QString::number(100000000000000LL + qint64(QRandomGenerator::system()->bounded(899999999999999ULL)));
}
} // namespace

void TransferHandles::sweep()
{
    QMutexLocker lock(&m_lock);
    for (auto it = m_handles.begin(); it != m_handles.end();) {
        const std::shared_ptr<Handle> handle = it.value();
        // A handle in use is not idle; waiting for it here could deadlock.
        if (!handle->lock.tryLock()) {
            ++it;
            continue;
        }
        // The cast comes before the multiplication because an int would overflow from 2147484
        // seconds on.
        const bool expired = handle->idle.elapsed() > qint64(m_expirySeconds) * 1000;
        if (expired) {
            handle->file.close();
            if (handle->upload)
                QFile::remove(handle->path);
        }
        // Unlocked before the entry goes; the local pointer keeps the mutex alive until the end of
        // this turn.
        handle->lock.unlock();
        it = expired ? m_handles.erase(it) : std::next(it);
    }
}

int TransferHandles::count() const
{
    QMutexLocker lock(&m_lock);
    return int(m_handles.size());
}

int TransferHandles::countOf(const QString& owner) const
{
    QMutexLocker lock(&m_lock);
    return int(std::count_if(m_handles.cbegin(), m_handles.cend(),
                             [&owner](const std::shared_ptr<Handle>& h) { return h->owner == owner; }));
}

// An early refusal, before a file is made or read. The sweep comes first so that expired handles
// do not count. Both calls take m_lock themselves, so the caller must not hold it.
bool TransferHandles::roomFor(const QString& owner, QString* reason)
{
    sweep();
    if (countOf(owner) < m_maxPerOwner)
        return true;
    m_refused.fetchAndAddRelaxed(1);
    *reason = QStringLiteral("Too many open transfers");
    return false;
}

bool TransferHandles::insert(const QString& number, std::shared_ptr<Handle> handle, QString* reason)
{
    QMutexLocker lock(&m_lock);
    // Counted again under the lock: two commands of one owner may race here.
    const auto open = std::count_if(m_handles.cbegin(), m_handles.cend(),
                                    [&handle](const std::shared_ptr<Handle>& h) { return h->owner == handle->owner; });
    // With a limit of 4 and three open, two threads can both pass roomFor; the first insert makes
    // four and the second is refused here.
    if (open >= m_maxPerOwner) {
        m_refused.fetchAndAddRelaxed(1);
        *reason = QStringLiteral("Too many open transfers");
        return false;
    }
    m_handles.insert(number, std::move(handle));
    return true;
}

// An unknown number and a number of another account give the same empty result. The number is
// trimmed, so save and close have to trim it as well when they remove it.
std::shared_ptr<TransferHandles::Handle> TransferHandles::find(const QString& account, const QString& handle)
{
    QMutexLocker lock(&m_lock);
    const auto found = m_handles.value(handle.trimmed());
    if (!found || found->account != account)
        return {};
    return found;
}

QString TransferHandles::create(const QString& account, const QString& owner, qint64 size, QString* reason)
{
    if (size < 0 || size > wire::MaxFileSize) {
        *reason = QStringLiteral("Invalid size");
        return {};
    }
    if (!roomFor(owner, reason))
        return {};
    auto handle = std::make_shared<Handle>();
    handle->account = account;
    handle->owner = owner;
    handle->upload = true;
    handle->size = size;
    const QString number = NewHandleNumber();
    handle->path = QDir(m_folder).filePath(number + QStringLiteral(".part"));
    handle->file.setFileName(handle->path);
    // The file gets its full length at once, so a block can be written at any place in it, in any
    // order.
    if (!handle->file.open(QIODevice::ReadWrite | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || !MakeOwnerFile(handle->path) || !handle->file.resize(size)) {
        handle->file.close();
        QFile::remove(handle->path);
        *reason = QStringLiteral("Cannot make the file");
        return {};
    }
    // Started before the handle enters the list, because a sweep may read the timer from then on.
    handle->idle.start();
    // A refused handle is in no list, so nothing else would delete its file.
    if (!insert(number, handle, reason)) {
        handle->file.close();
        QFile::remove(handle->path);
        return {};
    }
    return number;
}

// The reason is set to "Not found" in advance and holds for each failure below, unless insert
// replaces it with the limit message.
QString TransferHandles::openRead(const QString& account, const QString& owner, const QString& path, qint64* size,
                                  qint32* checksum, QByteArray* sha, QString* reason)
{
    if (!roomFor(owner, reason))
        return {};
    *reason = QStringLiteral("Not found");
    auto handle = std::make_shared<Handle>();
    handle->account = account;
    handle->owner = owner;
    handle->path = path;
    handle->file.setFileName(path);
    if (!QFileInfo(path).isFile() || !handle->file.open(QIODevice::ReadOnly))
        return {};
    handle->size = handle->file.size();
    const QFileInfo info(path);
    bool known = false;
    {
        // Remembered checks count only while size and modification time are unchanged. The lock is
        // released before a file is read through, which can take long.
        QMutexLocker lock(&m_lock);
        const auto found = m_known.constFind(path);
        if (found != m_known.cend() && found->size == handle->size
            && found->modifiedMs == info.lastModified().toMSecsSinceEpoch()) {
            *checksum = found->checksum;
            *sha = found->sha;
            known = true;
        }
    }
    if (!known) {
        wire::WholeCheck whole;
        QByteArray piece;
        // Read in pieces of 1 MiB, so a large file is never in memory whole. A read error also
        // ends the loop; the size comparison below catches it.
        while (!(piece = handle->file.read(1 << 20)).isEmpty())
            whole.add(piece);
        if (whole.size() != handle->size)
            return {};
        *checksum = whole.checksum();
        *sha = whole.sha256Hex();
        remember(path, *checksum, *sha);
    }
    *size = handle->size;
    handle->idle.start();
    const QString number = NewHandleNumber();
    if (!insert(number, handle, reason))
        return {};
    return number;
}

bool TransferHandles::writeBlock(const QString& account, const QString& handleNo, qint64 position,
                                 const QByteArray& bytes, QString* reason)
{
    const auto handle = find(account, handleNo);
    if (!handle || !handle->upload) {
        *reason = QStringLiteral("Unknown handle");
        return false;
    }
    QMutexLocker lock(&handle->lock);
    handle->idle.start();
    // Positions count from 1. The bounds on position are tested first, and subtracting instead of
    // adding avoids an overflow. With size 10, position 9 takes 2 bytes but not 3, and position 11
    // only an empty block.
    if (position < 1 || position > handle->size + 1 || bytes.size() > handle->size - (position - 1)) {
        *reason = QStringLiteral("Block out of range");
        return false;
    }
    if (!handle->file.seek(position - 1) || handle->file.write(bytes) != bytes.size()) {
        *reason = QStringLiteral("Cannot write");
        return false;
    }
    // After 4 bytes the next block in order has position 5. Any other, such as a block sent again,
    // drops the running check, and save reads the file back.
    if (handle->running && handle->running->size() == position - 1)
        handle->running->add(bytes);
    else
        handle->running.reset();
    return true;
}

// Reading past the end is cut short: with size 10, position 9 and length 5 give 2 bytes, position
// 11 gives none but succeeds, and position 12 fails.
bool TransferHandles::readBlock(const QString& account, const QString& handleNo, qint64 position, qint64 length,
                                QByteArray* out)
{
    const auto handle = find(account, handleNo);
    if (!handle)
        return false;
    QMutexLocker lock(&handle->lock);
    handle->idle.start();
    if (position < 1 || length < 0 || position - 1 > handle->size)
        return false;
    if (!handle->file.seek(position - 1))
        return false;
    *out = handle->file.read(std::min(length, handle->size - (position - 1)));
    return true;
}

bool TransferHandles::save(const QString& account, const QString& handleNo, qint64 size, qint32 checksum,
                           const QByteArray& sha, const QString& target, QString* reason)
{
    const auto handle = find(account, handleNo);
    if (!handle || !handle->upload) {
        *reason = QStringLiteral("Unknown handle");
        return false;
    }
    QMutexLocker lock(&handle->lock);
    handle->idle.start();
    if (size != handle->size) {
        *reason = QStringLiteral("Size differs");
        return false;
    }
    handle->file.flush();
    // Holds for blocks that came out of order and for an upload with parts not written.
    if (!handle->running || handle->running->size() != size) {
        handle->running = std::make_unique<wire::WholeCheck>();
        handle->file.seek(0);
        QByteArray piece;
        while (!(piece = handle->file.read(1 << 20)).isEmpty())
            handle->running->add(piece);
    }
    const wire::WholeCheck& whole = *handle->running;
    // The SHA-256 is compared only when the client sent one. After a mismatch the handle and its
    // file stay open, so blocks can be sent again before another save.
    if (whole.size() != size || whole.checksum() != checksum || (!sha.isEmpty() && sha.toLower() != whole.sha256Hex())) {
        *reason = QStringLiteral("Checksum differs");
        return false;
    }
    handle->file.close();
    if (!MakeOwnerFolder(QFileInfo(m_folder).absolutePath(), QFileInfo(target).absolutePath())) {
        *reason = QStringLiteral("Cannot make the folder");
        return false;
    }
    // One step that replaces the file: a reader, or another server process
    // storing the same file, sees the old copy or the new one, and a failed
    // store leaves the old copy in place.
    if (::rename(QFile::encodeName(handle->path).constData(), QFile::encodeName(target).constData()) != 0) {
        *reason = QStringLiteral("Cannot store the file");
        return false;
    }
    {
        // The rename keeps the time of the last write, so the time of storing is set here. It must
        // precede remember, which notes the modification time; otherwise the next openRead would
        // find a different time and read the whole file again.
        QFile stored(target);
        if (stored.open(QIODevice::ReadWrite))
            stored.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    }
    remember(target, whole.checksum(), whole.sha256Hex());
    // Taken only after remember, which locks m_lock itself. The handle's lock is still held here;
    // sweep holds the two in the opposite order but only tries the handle's, so neither waits for
    // the other.
    QMutexLocker listLock(&m_lock);
    m_handles.remove(handleNo.trimmed());
    return true;
}

void TransferHandles::remember(const QString& path, qint32 checksum, const QByteArray& sha)
{
    const QFileInfo info(path);
    QMutexLocker lock(&m_lock);
    // Dropping everything bounds the memory simply; a forgotten file only costs one more full read
    // at its next openRead.
    if (m_known.size() > 1000)
        m_known.clear();
    m_known.insert(path, KnownChecks{info.size(), info.lastModified().toMSecsSinceEpoch(), checksum, sha});
}

// Abandons an upload, deleting its temporary file, or ends a download. After a successful save the
// number is gone, and this returns false.
bool TransferHandles::close(const QString& account, const QString& handleNo)
{
    const auto handle = find(account, handleNo);
    if (!handle)
        return false;
    {
        QMutexLocker lock(&handle->lock);
        handle->file.close();
        if (handle->upload)
            QFile::remove(handle->path);
    }
    QMutexLocker listLock(&m_lock);
    m_handles.remove(handleNo.trimmed());
    return true;
}

} // namespace server
