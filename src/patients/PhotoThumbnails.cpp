/*
 * Keeps one bitmap thumbnail per photo on disk and hands the loaded images to the caller.
 * LoadThumbnails drives the work: it asks the photo source for each photo's date, compares it with
 * the thumbnail file's own date, and on a mismatch deletes the file and has CreaMiniatura build a
 * new one. CreaMiniatura stamps the photo's date on the result, and that stamp is what the next
 * pass compares. ThumbnailName and DeleteThumbnailsOf share the " [WxH]" pattern, so the two have
 * to change together.
 */
#include "patients/PhotoThumbnails.h"

#include "core/DateText.h"
#include "shell/ModuleHooks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace Photos {

// Atomic because decoding can run on a worker thread. It counts attempts: readWith raises it
// before reading, so a picture that fails to decode counts too.
std::atomic<int> PhotosDecoded{0};

// The tag goes before the last dot, so "a.b.jpg" at 100 x 100 gives "a.b [100x100].jpg"; a name
// without a dot gets it at the end. The file name is joined outside the arg() calls, so a "%1" in
// it stays as it is.
QString ThumbnailName(const QString& fileName, int width, int height)
{
    const QString tag = QStringLiteral(" [%1x%2]").arg(width).arg(height);
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return fileName + tag;
    return fileName.left(dot) + tag + fileName.mid(dot);
}

namespace {

// A size of zero or less asks for the full picture, as does a format that cannot scale while
// reading.
QImage readWith(QImageReader& reader, int size)
{
    reader.setAutoTransform(true);
    if (size > 0 && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        QSize full = reader.size();
        // A reader that scales keeps the picture's proportions; ask for no
        // less than twice the box so the smooth reduction still has detail.
        if (full.isValid() && std::max(full.width(), full.height()) > 4 * size) {
            // With size 100, a 4000 x 3000 photo gives 200 / 4000 = 0.05 and is read at 200 x 150,
            // while one of 400 x 300 is read whole. The floor of 1 matters for strips: 4000 x 10
            // would otherwise get a height of 0.
            const double factor = double(2 * size) / std::max(full.width(), full.height());
            reader.setScaledSize(QSize(std::max(1, int(full.width() * factor)), std::max(1, int(full.height() * factor))));
        }
    }
    ++PhotosDecoded;
    return reader.read();
}

} // namespace

QImage ReadPhoto(const QByteArray& bytes, int size)
{
    // QBuffer needs a non-const array and keeps a pointer to it, so this copy must outlive both
    // the buffer and the reader.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return readWith(reader, size);
}

QImage ReadPhotoFile(const QString& fileName, int size)
{
    QImageReader reader(fileName);
    return readWith(reader, size);
}

bool SameFileDate(TDateTime a, TDateTime b)
{
    // Dates count in days, hence 86,400 seconds each. Rounding hides the fractions that a file
    // system or the floating-point conversion may alter.
    return std::llround(a * 86400.0) == std::llround(b * 86400.0);
}

TDateTime FileDate(const QString& fileName)
{
    const QFileInfo info(fileName);
    // Zero stands for "no such file".
    return info.isFile() ? FromQDateTime(info.lastModified()) : 0;
}

bool SetFileDate(const QString& fileName, TDateTime date)
{
    // Whole seconds are written so that a file system with coarser times still gives back a date
    // that SameFileDate accepts.
    const TDateTime whole = std::llround(date * 86400.0) / 86400.0;
    QFile file(fileName);
    // Setting the time needs an open file; ReadWrite keeps the content, which WriteOnly would
    // truncate.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(ToQDateTime(whole), QFileDevice::FileModificationTime);
}

bool CreaMiniatura(const QByteArray& source, const QString& destination, bool highQuality, TDateTime date, int size)
{
    if (source.isEmpty() || size <= 0)
        return false;
    const QImage picture = ReadPhoto(source, size);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return false;
    // The smaller ratio makes both sides fit. For size 100, a 200 x 150 picture gives 0.5 and
    // becomes 100 x 75; one of 50 x 40 gives 2 and grows to 100 x 80.
    const double scale = std::min(double(size) / picture.height(), double(size) / picture.width());
    const int w = std::max(1, int(picture.width() * scale));
    const int h = std::max(1, int(picture.height() * scale));
    const QImage thumb = picture.convertToFormat(QImage::Format_ARGB32)
                             .scaled(w, h, Qt::IgnoreAspectRatio,
                                     highQuality ? Qt::SmoothTransformation : Qt::FastTransformation);
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // The file's extension is the photo's; its content is always a bitmap.
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly) || !thumb.save(&out, "BMP"))
        return false;
    // Closed before dating, since a later flush of written data would move the modification time
    // again. If the dating fails the thumbnail remains, but a later pass finds its date different
    // and rebuilds it.
    out.close();
    if (date != 0)
        SetFileDate(destination, date);
    return true;
}

bool FolderPhotoSource::stat(const QString& fileName, TDateTime& date, qint64& size)
{
    // The folder and the name are simply joined, so the folder must come with its closing
    // separator.
    const QFileInfo info(m_folder + fileName);
    if (!info.isFile() || info.size() == 0)
        return false;
    date = FromQDateTime(info.lastModified());
    size = info.size();
    return true;
}

bool FolderPhotoSource::read(const QString& fileName, QByteArray& bytes)
{
    QFile file(m_folder + fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return !bytes.isEmpty();
}

bool DataFolderPhotoSource::stat(const QString& fileName, TDateTime& date, qint64& size)
{
    const QString path = QStringLiteral("Datos/") + fileName;
    if (!m_files || !m_files->fileExists(path, true))
        return false;
    date = m_files->fileDate(path);
    // The data folder is local: the size is the local copy's.
    size = QFileInfo(QDir(m_root).filePath(path)).size();
    return true;
}

bool DataFolderPhotoSource::read(const QString& fileName, QByteArray& bytes)
{
    return m_files && m_files->cargaFicheroBytes(QStringLiteral("Datos/") + fileName, bytes) && !bytes.isEmpty();
}

ThumbnailCache ThumbnailCache::UnderRoot(const QString& dataRoot)
{
    const QDir root(dataRoot);
    // LoadThumbnails appends names to these paths directly, hence the closing slash.
    return {root.filePath(QStringLiteral("CacheCorvista")) + u'/',
            root.filePath(QStringLiteral("Datos/CacheCorvista")) + u'/'};
}

void LoadThumbnails(const QList<ThumbnailJob>& jobs, PhotoSource& source, const ThumbnailCache& cache, int size,
                    const std::function<bool()>& stop, const std::function<void(int, const QImage&)>& loaded,
                    const std::function<void()>& step)
{
    QDir().mkpath(cache.folder);
    for (int i = 0; i < jobs.size(); ++i) {
        if (stop())
            return;
        const ThumbnailJob& job = jobs[i];
        const QString thumb = cache.folder + job.Nombre;
        TDateTime date = 0;
        qint64 bytes = 0;
        const bool present = source.stat(job.FileName, date, bytes);
        // Only existence and date are tested, not the box size, so the job's thumbnail name must
        // carry the size. A missing photo is never current, which sends its leftovers through the
        // deletions below.
        const bool current = present && QFileInfo(thumb).isFile() && SameFileDate(FileDate(thumb), date);
        if (!current) {
            QFile::remove(cache.oldFolder + job.Nombre);
            // A stale thumbnail never stands for a photo it no longer shows.
            QFile::remove(thumb);
            QByteArray data;
            // A photo over the size limit is not even read; its old thumbnail is already gone and
            // none replaces it.
            if (present && bytes < kMaxPhotoBytes && source.read(job.FileName, data))
                CreaMiniatura(data, thumb, true, date, size);
        }
        // Tested anew because the thumbnail may have been left unmade or failed just above; such a
        // job passes without a call to `loaded`.
        if (QFileInfo(thumb).isFile()) {
            if (present) {
                // The format is named because the extension, such as ".jpg", does not match the
                // content.
                QImage image(thumb, "BMP");
                if (!image.isNull())
                    loaded(i, image);
            } else {
                QFile::remove(thumb);
            }
        }
        if (step)
            step();
        if (stop())
            return;
    }
}

void DeleteThumbnailsOf(const ThumbnailCache& cache, const QString& fileName)
{
    const int dot = fileName.lastIndexOf(u'.');
    const QString base = dot < 0 ? fileName : fileName.left(dot);
    const QString ext = dot < 0 ? QString() : fileName.mid(dot);
    for (const QString& folder : {cache.folder, cache.oldFolder}) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files)) {
            // The " [" right after the base keeps other photos out: "12_Ana.jpg" matches "12_Ana
            // [100x100].jpg" but not "12_Anabel [100x100].jpg".
            if (!name.startsWith(base + QStringLiteral(" ["), Qt::CaseInsensitive)
                || !name.endsWith(QStringLiteral("]") + ext, Qt::CaseInsensitive))
                continue;
            // Cuts out what stands between the brackets. For "12_Ana [100x100].jpg" that is 20 - 6
            // - 3 - 4 = 7 characters from position 8, "100x100".
            const QString middle = name.mid(base.size() + 2, name.size() - base.size() - 3 - ext.size());
            const int x = middle.indexOf(u'x');
            bool okW = false, okH = false;
            if (x > 0) {
                middle.left(x).toInt(&okW);
                middle.mid(x + 1).toInt(&okH);
            }
            // Both halves must be whole numbers, so a photo that is itself called "12_Ana
            // [copy].jpg" survives.
            if (okW && okH)
                QFile::remove(dir.filePath(name));
        }
    }
}

} // namespace Photos
