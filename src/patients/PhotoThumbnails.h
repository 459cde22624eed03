#pragma once
// The thumbnail cache of the photo strips: one thumbnail file per photo and
// box size in the cache folder, named "<photo name> [WxH].<ext>", holding an
// uncompressed bitmap (BMP) whatever its extension, and dated as its photo:
// a thumbnail is current while the two dates match. Photos of 10,000,000
// bytes or more get none. A loading pass runs on a worker thread and tests
// the owner's stop flag before and after each thumbnail.

#include "core/DateTimeTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

class DataFolderFilesHook;

namespace Photos {

constexpr qint64 kMaxPhotoBytes = 10000000;
constexpr int kDefaultBox = 100;

// "12345678_Frente.jpg" at 100 x 100 -> "12345678_Frente [100x100].jpg".
QString ThumbnailName(const QString& fileName, int width, int height);

// How many photos were decoded (a seam for the cache tests and the benchmark).
extern std::atomic<int> PhotosDecoded;

// Decodes a photo as the camera held it (EXIF orientation applied), asking
// the reader for a smaller picture where the format can give one, so that
// the longer side is not far below `size`. A null image when it cannot be read.
QImage ReadPhoto(const QByteArray& bytes, int size);
QImage ReadPhotoFile(const QString& fileName, int size);

// Makes one thumbnail (`CreaMiniatura`): the picture scaled so that its
// longer side fills `size` (enlarged or reduced), written as BMP at
// `destination` and given `date` (a zero date leaves the file's own).
// False when the picture cannot be read or the file cannot be written.
bool CreaMiniatura(const QByteArray& source, const QString& destination, bool highQuality, TDateTime date,
                   int size);

// Whether two file dates name the same second.
bool SameFileDate(TDateTime a, TDateTime b);
TDateTime FileDate(const QString& fileName);
bool SetFileDate(const QString& fileName, TDateTime date);

// Where the photos of a strip come from.
class PhotoSource
{
public:
    virtual ~PhotoSource() = default;
    // The photo's date and size; false when missing or empty.
    virtual bool stat(const QString& fileName, TDateTime& date, qint64& size) = 0;
    virtual bool read(const QString& fileName, QByteArray& bytes) = 0;
};

// Files of an ordinary folder (the folder browser).
class FolderPhotoSource : public PhotoSource
{
public:
    explicit FolderPhotoSource(const QString& folder) : m_folder(folder) {}
    bool stat(const QString& fileName, TDateTime& date, qint64& size) override;
    bool read(const QString& fileName, QByteArray& bytes) override;

private:
    QString m_folder;
};

// Files of the data folder `Datos`, through the data-folder operations; an
// empty file counts as absent.
class DataFolderPhotoSource : public PhotoSource
{
public:
    DataFolderPhotoSource(DataFolderFilesHook* files, const QString& dataRoot) : m_files(files), m_root(dataRoot) {}
    bool stat(const QString& fileName, TDateTime& date, qint64& size) override;
    bool read(const QString& fileName, QByteArray& bytes) override;

private:
    DataFolderFilesHook* m_files;
    QString m_root;
};

struct ThumbnailJob
{
    QString Nombre;   // the thumbnail's name in the cache
    QString FileName; // the photo's name in its source
};

// The cache folders: `CacheCorvista` under the data root, and the older
// `Datos/CacheCorvista`, which is only cleaned.
struct ThumbnailCache
{
    QString folder;    // with a closing "/"
    QString oldFolder; // with a closing "/"
    static ThumbnailCache UnderRoot(const QString& dataRoot);
};

// One loading pass over the jobs in order. For each, the thumbnail is made
// when missing or stale; then, when it exists and its photo too, it is
// loaded and handed to `loaded` (job index, image); a thumbnail whose photo
// is gone is deleted. The pass stops as soon as `stop` is set, tested before
// and after each job. `step` is called after each job handled.
void LoadThumbnails(const QList<ThumbnailJob>& jobs, PhotoSource& source, const ThumbnailCache& cache, int size,
                    const std::function<bool()>& stop, const std::function<void(int, const QImage&)>& loaded,
                    const std::function<void()>& step = {});

// Deletes every cached thumbnail of that photo, at any size:
// "<name> [WxH].<ext>" only, never another photo's whose name begins alike.
void DeleteThumbnailsOf(const ThumbnailCache& cache, const QString& fileName);

} // namespace Photos
