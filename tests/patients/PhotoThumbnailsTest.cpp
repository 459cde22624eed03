// The thumbnail cache on real files: names, freshness by date, EXIF
// orientation, the size limit, unreadable and emptied photos, the stop flag.
#include "patients/PhotoThumbnails.h"

#include "shell/LocalDataFolderFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Photos;

namespace {

// Runs the thumbnail pass on real JPEG files in a temporary root folder and checks the images
// handed back and the files left in the cache. Jpeg and Write put photos under Datos, the
// fixture's pass pairs each photo with its thumbnail name, and LoadThumbnails reads the photos
// through the source. Images come back keyed by job index, so a photo that gave no image shows as
// a missing key. Passes within a test share one cache folder, which is how reuse, remaking and
// deletion are seen.
QByteArray Jpeg(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Creates missing parent folders and truncates, so a second call replaces the photo and empty
// bytes leave a file of 0 bytes. A failed ASSERT ends just this helper; the calling test runs on.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// gtest builds a new object for each TEST_F, so every test starts with an empty root folder and
// cache.
class PhotoThumbnailsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = std::make_unique<LocalDataFolderFiles>(root.path());
        // Takes a bare pointer to files, so files has to be created first.
        source = std::make_unique<DataFolderPhotoSource>(files.get(), root.path());
        cache = ThumbnailCache::UnderRoot(root.path());
    }

    // Full path for writing a photo. The jobs carry the bare name, which the source looks up under
    // the root.
    QString datos(const QString& name) const { return root.path() + QStringLiteral("/Datos/") + name; }

    // One pass; the images loaded by job index.
    QMap<int, QImage> pass(const QStringList& names, int size = 100, std::function<bool()> stop = [] { return false; })
    {
        QList<ThumbnailJob> jobs;
        for (const QString& n : names)
            jobs.append({ThumbnailName(n, size, size), n});
        QMap<int, QImage> loaded;
        // The callback fills a local map by reference, so all images must have been delivered when
        // LoadThumbnails returns.
        LoadThumbnails(jobs, *source, cache, size, stop, [&](int i, const QImage& image) { loaded[i] = image; });
        return loaded;
    }

    // Members are destroyed in reverse order: source goes before the files object it points to,
    // and the folder is removed last.
    QTemporaryDir root;
    std::unique_ptr<LocalDataFolderFiles> files;
    std::unique_ptr<DataFolderPhotoSource> source;
    ThumbnailCache cache;
};

} // namespace

TEST(PhotoThumbnailNames, SizeGoesBeforeTheExtension)
{
    EXPECT_EQ(ThumbnailName(QStringLiteral("12345678_Frente.jpg"), 100, 100), QStringLiteral("12345678_Frente [100x100].jpg"));
    EXPECT_EQ(ThumbnailName(QStringLiteral("12345678_Frente.jpg"), 200, 200), QStringLiteral("12345678_Frente [200x200].jpg"));
    // The last dot marks the extension, so "a.b" stays whole, and JPEG keeps its capitals.
    EXPECT_EQ(ThumbnailName(QStringLiteral("12_a.b.JPEG"), 100, 100), QStringLiteral("12_a.b [100x100].JPEG"));
}

TEST_F(PhotoThumbnailsTest, MadeOnceDatedAsThePhotoAndRemadeWhenReplaced)
{
    Write(datos(QStringLiteral("12345678_Frente.jpg")), Jpeg(400, 200));
    // PhotosDecoded keeps counting from test to test, so the checks use the difference from this
    // reading.
    const int before = PhotosDecoded;
    auto loaded = pass({QStringLiteral("12345678_Frente.jpg")});
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].size(), QSize(100, 50));
    EXPECT_EQ(PhotosDecoded - before, 1);
    const QString thumb = cache.folder + QStringLiteral("12345678_Frente [100x100].jpg");
    ASSERT_TRUE(QFileInfo(thumb).isFile());
    EXPECT_TRUE(QFile(thumb).open(QIODevice::ReadOnly));
    QFile t(thumb);
    t.open(QIODevice::ReadOnly);
    EXPECT_EQ(t.read(2), QByteArray("BM")); // a bitmap whatever the extension
    EXPECT_TRUE(SameFileDate(FileDate(thumb), FileDate(datos(QStringLiteral("12345678_Frente.jpg")))));

    // Unchanged: loaded from the cache without decoding the photo.
    loaded = pass({QStringLiteral("12345678_Frente.jpg")});
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(PhotosDecoded - before, 1);

    // A 200-pixel box makes a sibling and leaves the 100 one.
    loaded = pass({QStringLiteral("12345678_Frente.jpg")}, 200);
    EXPECT_EQ(loaded[0].size(), QSize(200, 100));
    EXPECT_TRUE(QFileInfo(thumb).isFile());
    EXPECT_TRUE(QFileInfo(cache.folder + QStringLiteral("12345678_Frente [200x200].jpg")).isFile());

    // Replaced by a portrait photo with a new date: a new thumbnail.
    Write(datos(QStringLiteral("12345678_Frente.jpg")), Jpeg(100, 300));
    // Both writes happen within moments of each other, so the date is moved on by hand to make it
    // clearly different from the thumbnail's.
    SetFileDate(datos(QStringLiteral("12345678_Frente.jpg")), FileDate(thumb) + 1.0);
    loaded = pass({QStringLiteral("12345678_Frente.jpg")});
    // The height of 300 comes down to 100, and the width of 100 to 33.3, cut to 33.
    EXPECT_EQ(loaded[0].size(), QSize(33, 100));
    // One decode each for the first thumbnail, the 200-pixel one and the remade one; the pass
    // served from the cache added none.
    EXPECT_EQ(PhotosDecoded - before, 3);
}

TEST_F(PhotoThumbnailsTest, ExifOrientationGivesAPortraitThumbnail)
{
    const QString exiftool = QStandardPaths::findExecutable(QStringLiteral("exiftool"));
    ASSERT_FALSE(exiftool.isEmpty()) << "exiftool is installed by scripts/install-deps.sh";
    const QString photo = datos(QStringLiteral("12_Perfil.jpg"));
    Write(photo, Jpeg(400, 200));
    QProcess p;
    // Orientation 6 means the picture is to be shown turned by 90 degrees, and -n lets exiftool
    // take the bare number. The stored pixels stay 400 by 200, so a pass that ignored the tag
    // would give 100 by 50.
    p.start(exiftool, {QStringLiteral("-overwrite_original"), QStringLiteral("-Orientation=6"), QStringLiteral("-n"), photo});
    ASSERT_TRUE(p.waitForFinished(20000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const auto loaded = pass({QStringLiteral("12_Perfil.jpg")});
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].size(), QSize(50, 100));
}

TEST_F(PhotoThumbnailsTest, LargeUnreadableAndEmptiedPhotosGetNoThumbnailAndThePassGoesOn)
{
    QByteArray big = Jpeg(50, 50);
    // The zeros follow a complete JPEG and push the file past kMaxPhotoBytes by the length of that
    // JPEG, so its size is the reason for refusing it.
    big.append(QByteArray(int(kMaxPhotoBytes), '\0'));
    Write(datos(QStringLiteral("12_Grande.jpg")), big);
    Write(datos(QStringLiteral("12_Roto.jpg")), QByteArray("not a picture"));
    Write(datos(QStringLiteral("12_Bueno.jpg")), Jpeg(80, 80));
    const auto loaded = pass({QStringLiteral("12_Grande.jpg"), QStringLiteral("12_Roto.jpg"), QStringLiteral("12_Bueno.jpg")});
    // The good photo stands last, at index 2, so it loads only if the two before it did not end
    // the pass.
    EXPECT_EQ(loaded.keys(), QList<int>{2});
    EXPECT_FALSE(QFileInfo(cache.folder + QStringLiteral("12_Grande [100x100].jpg")).exists());

    // Emptied to 0 bytes: the thumbnail is deleted and nothing is loaded.
    Write(datos(QStringLiteral("12_Bueno.jpg")), QByteArray());
    EXPECT_TRUE(pass({QStringLiteral("12_Bueno.jpg")}).isEmpty());
    EXPECT_FALSE(QFileInfo(cache.folder + QStringLiteral("12_Bueno [100x100].jpg")).exists());
}

TEST_F(PhotoThumbnailsTest, StopFlagLeavesTheRestEmptyAndOldCacheIsCleaned)
{
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        names << QStringLiteral("12_F%1.jpg").arg(i);
        Write(datos(names.last()), Jpeg(60, 60));
    }
    Write(cache.oldFolder + QStringLiteral("12_F0 [100x100].jpg"), QByteArray("old"));
    // Counts finished jobs through the last callback, and the stop callback reads it. With two
    // done, jobs 2 to 4 are never started.
    int handled = 0;
    QList<ThumbnailJob> jobs;
    for (const QString& n : names)
        jobs.append({ThumbnailName(n, 100, 100), n});
    QMap<int, QImage> loaded;
    LoadThumbnails(jobs, *source, cache, 100, [&] { return handled >= 2; },
                   [&](int i, const QImage& image) { loaded[i] = image; }, [&] { ++handled; });
    EXPECT_EQ(loaded.keys(), (QList<int>{0, 1}));
    EXPECT_FALSE(QFileInfo(cache.folder + QStringLiteral("12_F2 [100x100].jpg")).exists());
    EXPECT_FALSE(QFileInfo(cache.oldFolder + QStringLiteral("12_F0 [100x100].jpg")).exists());
}

TEST_F(PhotoThumbnailsTest, DeletingThumbnailsOfOnePhotoSparesItsNamesakes)
{
    // Two of the names merely begin with FotoReceta12. Only the name followed by a size in
    // brackets belongs to that photo, so a plain prefix match would delete too much.
    for (const char* name : {"FotoReceta12 [100x100].jpg", "FotoReceta12 [200x200].jpg", "FotoReceta123 [100x100].jpg",
                             "FotoReceta12x.jpg"})
        Write(cache.folder + QString::fromLatin1(name), QByteArray("x"));
    DeleteThumbnailsOf(cache, QStringLiteral("FotoReceta12.jpg"));
    QStringList left = QDir(cache.folder).entryList(QDir::Files);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("FotoReceta123 [100x100].jpg"), QStringLiteral("FotoReceta12x.jpg")}));
}
