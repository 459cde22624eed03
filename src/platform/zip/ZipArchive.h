#pragma once
// Writing and checking ZIP archives over libzip. An archive is written under
// a temporary name in its destination folder, read back and checked entry by
// entry (every byte read and its CRC compared), and only then renamed to its
// final name: a cut or damaged archive never carries the final name.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ziparc {

class ZipWriter
{
public:
    // Creates the archive under a temporary name beside finalPath.
    explicit ZipWriter(QString finalPath);
    ~ZipWriter(); // discards an archive that was not committed
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Opens the temporary archive; false and error() on failure.
    bool open();
    // Adds the file's bytes under entryName ("/"-separated), Deflate, with
    // its modification time and permission bits. The file is read when the
    // archive is written (commit).
    bool addFile(const QString& path, const QString& entryName);
    // Adds bytes held in memory under entryName; stored (not compressed)
    // when asked, as a package's leading "mimetype" entry must be.
    bool addBytes(const QByteArray& bytes, const QString& entryName, bool stored = false);
    // Writes the archive, checks it and renames it to the final name.
    // progress gets the fraction done (0..1) and may answer false to cancel.
    bool commit(const std::function<bool(double)>& progress = {});
    // Throws the temporary archive away.
    void discard();

    const QString& error() const { return m_error; }
    const QString& temporaryPath() const { return m_tempPath; }
    const QString& finalPath() const { return m_finalPath; }
    // The name given at commit (the temporary file stays in the first name's folder).
    void setFinalPath(const QString& path) { m_finalPath = path; }
    bool cancelled() const { return m_cancelled; }

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    QString m_finalPath;
    QString m_tempPath;
    QString m_error;
    bool m_cancelled = false;
};

// Reads every entry of the archive whole; empty when it is sound, else the
// fault. entries receives the entry names in order.
QString CheckZip(const QString& path, QStringList* entries = nullptr);

} // namespace ziparc
