/*
 * Checks the file helpers against real files: names and folders, whole reads and writes, listings,
 * copies, trash, images and the guard against a second running program. Nearly all tests use a
 * fixture that owns a fresh temporary folder, prepare files there without the helpers under test,
 * and then compare results and disk contents. The data root folder is shared by the whole process,
 * so the fixture tests that set it clear it at their end. The guard needs a real second process,
 * for which the test program starts itself again with a filter that selects one disabled test.
 */
#include "core/Errors.h"
#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Gives each test its own temporary folder, which is deleted with the fixture, and plain Qt access
// to it, so that a fault in the helpers under test cannot hide itself.
class FilesTest : public ::testing::Test
{
protected:
    QString at(const QString& name) const { return m_dir.filePath(name); }
    // Creates missing parent folders first, so a name such as "Sub1/x.txt" needs no preparation.
    // An existing file is replaced.
    void make(const QString& name, const QByteArray& bytes = "x") const
    {
        QDir().mkpath(QFileInfo(at(name)).path());
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Returns empty bytes for a file that cannot be opened, so a missing file and an empty one
    // look the same here.
    QByteArray bytesOf(const QString& name) const
    {
        QFile f(at(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
};

// Turns the AppError of a call into its message, so that error texts can be compared in one line.
// Other exception types pass through and fail the test.
template <typename F>
QString ErrorOf(F&& call)
{
    try {
        call();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("no error");
}

} // namespace

TEST_F(FilesTest, NamesAndFolders)
{
    EXPECT_EQ(CleanFileName(QStringLiteral("a/b:c"), u'-'), QStringLiteral("a-b-c"));
    // A null character as the replacement removes the forbidden characters instead of replacing
    // them.
    EXPECT_EQ(CleanFileName(QStringLiteral("a/b:c"), QChar()), QStringLiteral("abc"));
    // Each forbidden character gets its own "_", with no merging: the final "*", CR and LF give
    // three. The comma and "¿" are replaced too, while the accented letter stays.
    EXPECT_EQ(CleanFileName(QStringLiteral("¿Qué?\"x\"<y>|z,1\\2*\r\n"), u'_'), QStringLiteral("_Qué__x__y__z_1_2___"));
    // Only the last extension is cut off, so the dot inside the name survives.
    EXPECT_EQ(FileNameOnly(QStringLiteral("/datos/Fotos/Ana.López.jpg")), QStringLiteral("Ana.López"));
    EXPECT_EQ(IncludeSlash(QStringLiteral("/tmp")), QStringLiteral("/tmp/"));
    EXPECT_EQ(IncludeSlash(QStringLiteral("/tmp/")), QStringLiteral("/tmp/"));
    EXPECT_TRUE(TempFolder().endsWith(u'/'));
    const QString temp = TempFileName();
    EXPECT_TRUE(QFileInfo(temp).fileName().startsWith(QStringLiteral("zzz")));
    // TempFileName creates the file as well as naming it, which reserves the name. The caller must
    // therefore delete it, as done below.
    EXPECT_TRUE(QFileInfo(temp).isFile());
    const QString other = TempFileName();
    EXPECT_NE(other, temp);
    QFile::remove(temp);
    QFile::remove(other);
    // An unknown folder number falls back to the current folder.
    EXPECT_EQ(SpecialFolderPath(12345), QDir::currentPath());
    EXPECT_FALSE(SpecialFolderPath(SpecialFolder::Pictures).isEmpty());
    // The time goes between name and extension, with "-" in place of ":" in the clock part.
    EXPECT_EQ(TimestampedFileName(QStringLiteral("/x/Informe.pdf"), QDateTime(QDate(2026, 12, 15), QTime(19, 30, 5))),
              QStringLiteral("/x/Informe (2026-12-15 19-30-05).pdf"));
    SetDataRootFolder(m_dir.path());
    EXPECT_EQ(ExeFolder(), m_dir.path() + u'/');
    // The settings file takes its name from the running program, here the test program, and its
    // place from the data root folder.
    EXPECT_EQ(AppIniFileName(), m_dir.path() + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                    + QStringLiteral(".INI"));
    // An empty name takes the override back, so that later tests do not point into a deleted
    // folder.
    SetDataRootFolder(QString());
}

TEST_F(FilesTest, NamesJoinedFromSettingsStayInTheirFolderLinksResolved)
{
    make(QStringLiteral("Programa/Datos/a.txt"));
    make(QStringLiteral("Fuera/secreto.txt"));
    const QString folder = at(QStringLiteral("Programa/Datos"));
    // Three links with different fates: a folder outside, a file outside, and a target that does
    // not exist.
    ASSERT_TRUE(QFile::link(at(QStringLiteral("Fuera")), at(QStringLiteral("Programa/Datos/enlace"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("Fuera/secreto.txt")), at(QStringLiteral("Programa/Datos/falso.txt"))));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("no-existe/x")), at(QStringLiteral("Programa/Datos/roto.txt"))));
    // A name passes only if it is a plain file name and does not lead out through a link. The file
    // need not exist yet, as "nuevo.txt" shows. "x/../a.txt" is refused although it would end
    // inside the folder, and so are drive letters, backslashes, absolute paths and the empty name.
    const struct
    {
        const char* name;
        bool inside;
    } cases[] = {
        {"a.txt", true},          {"nuevo.txt", true},     {"1234", true},         {"falso.txt", false},
        {"roto.txt", false},      {"enlace", false},       {"enlace/secreto.txt", false}, {"../a.txt", false},
        {"..", false},            {"", false},             {"x/../a.txt", false},  {"C:a.txt", false},
        {"..\\Fuera\\x", false}, {"/etc/passwd", false},
    };
    for (const auto& c : cases) {
        const QString path = PlainFileInFolder(folder, QString::fromLatin1(c.name));
        // An empty path is the sign of refusal.
        EXPECT_EQ(!path.isEmpty(), c.inside) << c.name;
        if (c.inside) {
            EXPECT_EQ(path, QDir(folder).filePath(QString::fromLatin1(c.name)));
        }
    }
    // A path through a link is judged by where it leads.
    EXPECT_FALSE(IsInsideFolder(folder, at(QStringLiteral("Programa/Datos/enlace/secreto.txt"))));
    // Neither "sub" nor the file in it exists, yet the path counts as inside, so a place can be
    // checked before it is created.
    EXPECT_TRUE(IsInsideFolder(folder, at(QStringLiteral("Programa/Datos/sub/nuevo.txt"))));
    // A link without a target cannot be resolved, and the empty result is how the caller learns
    // it.
    EXPECT_TRUE(ResolvedPath(at(QStringLiteral("Programa/Datos/roto.txt"))).isEmpty());
    // A file whose name differs only in letter case is found as itself; an
    // exact name wins; a missing file keeps the asked name; a link that leads
    // out stays refused.
    make(QStringLiteral("Programa/Datos/Banco.vm11b"));
    EXPECT_EQ(FileInFolderAnyCase(folder, QStringLiteral("Banco.VM11B")), QDir(folder).filePath(QStringLiteral("Banco.vm11b")));
    EXPECT_EQ(FileInFolderAnyCase(folder, QStringLiteral("a.txt")), QDir(folder).filePath(QStringLiteral("a.txt")));
    EXPECT_EQ(FileInFolderAnyCase(folder, QStringLiteral("Otro.VM11B")), QDir(folder).filePath(QStringLiteral("Otro.VM11B")));
    // Ignoring case finds the link "falso.txt", and the check of where it leads still applies to
    // the name that was found.
    EXPECT_TRUE(FileInFolderAnyCase(folder, QStringLiteral("FALSO.TXT")).isEmpty());
    EXPECT_TRUE(FileInFolderAnyCase(folder, QStringLiteral("../a.txt")).isEmpty());
}

TEST_F(FilesTest, UniqueFileNames)
{
    // A name that is free comes back unchanged.
    EXPECT_EQ(UniqueFileName(at(QStringLiteral("Nuevo.pdf")), QString()), at(QStringLiteral("Nuevo.pdf")));
    make(QStringLiteral("Informe.pdf"));
    make(QStringLiteral("Informe (1).pdf"));
    EXPECT_EQ(UniqueFileName(at(QStringLiteral("Informe.pdf")), QString()), at(QStringLiteral("Informe (2).pdf")));
    make(QStringLiteral("Informe (3).pdf"));
    // A counter already in the name is replaced and not extended: from "Informe (3)" the base is
    // "Informe", number 1 is taken and 2 is free.
    EXPECT_EQ(UniqueFileName(at(QStringLiteral("Informe (3).pdf")), QString()), at(QStringLiteral("Informe (2).pdf")));
    make(QStringLiteral("Foto_copia1.jpg"));
    // "Foto.jpg" itself does not exist here, yet with a suffix the result still carries suffix and
    // number. As "Foto_copia1.jpg" is taken, the number is 2.
    EXPECT_EQ(UniqueFileName(at(QStringLiteral("Foto.jpg")), QStringLiteral("copia")), at(QStringLiteral("Foto_copia2.jpg")));
    // No extension, and a dot in a folder name: the counter goes after the name.
    make(QStringLiteral("mi.carpeta/Notas"));
    EXPECT_EQ(UniqueFileName(at(QStringLiteral("mi.carpeta/Notas")), QString()), at(QStringLiteral("mi.carpeta/Notas (1)")));
    RenameWithTimestamp(at(QStringLiteral("Foto_copia1.jpg")));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("Foto_copia1.jpg"))));
    // The time of the renaming is not known to the test, so a mask stands for it and exactly one
    // match is expected.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("Foto_copia1 (*).jpg")}).size(), 1);
}

TEST_F(FilesTest, WholeFileReadsAndWrites)
{
    StringToFile(at(QStringLiteral("ansi.txt")), QStringLiteral("Año €"));
    // Text is written as Windows-1252, one byte for each character: ñ is F1 and the euro sign is
    // 80.
    EXPECT_EQ(bytesOf(QStringLiteral("ansi.txt")), QByteArray("A\xF1o \x80"));
    EXPECT_EQ(FileToString(at(QStringLiteral("ansi.txt"))), QStringLiteral("Año €"));
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // literal at once.
    EXPECT_TRUE(BytesToFile(at(QStringLiteral("b.bin")), QByteArray("\x00\x01\xFF", 3)));
    EXPECT_EQ(FileToBytes(at(QStringLiteral("b.bin"))), QByteArray("\x00\x01\xFF", 3));
    QByteArray read;
    EXPECT_TRUE(ReadFileBytes(at(QStringLiteral("b.bin")), read));
    EXPECT_EQ(read.size(), 3);

    // The literal is split after ED because the following "a" is a hexadecimal digit and would be
    // read as part of the escape. All three kinds of line end, including a lone CR, become CR LF,
    // and the last line gets one too.
    make(QStringLiteral("lineas.txt"), "uno\r\ndos\nGarc\xED" "a\rfin");
    EXPECT_EQ(LoadTextFile(at(QStringLiteral("lineas.txt"))), QStringLiteral("uno\r\ndos\r\nGarcía\r\nfin\r\n"));
    // The leading byte order mark makes the file read as UTF-8 and is not part of the text.
    // Without a mark, as in the file above, the bytes are read as ANSI.
    make(QStringLiteral("utf8.txt"), "\xEF\xBB\xBFMar\xC3\xAD" "a\n");
    EXPECT_EQ(LoadTextFile(at(QStringLiteral("utf8.txt"))), QStringLiteral("María\r\n"));

    const QString missing = at(QStringLiteral("falta.txt"));
    // Each function has its own wording for a missing file, and the tests hold it to the letter.
    EXPECT_EQ(ErrorOf([&] { FileToString(missing); }),
              QStringLiteral("ERROR FileToString: File Not exists: \"%1\"").arg(missing));
    EXPECT_EQ(ErrorOf([&] { LoadTextFile(missing); }), QStringLiteral("File not Found \"%1\"").arg(missing));
    EXPECT_EQ(ErrorOf([&] { FileToBytes(missing); }),
              QStringLiteral("Error In FileToBytes. File Not Found: \"%1\"").arg(missing));
    EXPECT_TRUE(ErrorOf([&] { StringToFile(at(QStringLiteral("no/hay/x.txt")), QStringLiteral("x")); })
                    .startsWith(QStringLiteral("Cannot create file")));
}

TEST_F(FilesTest, FileTests)
{
    make(QStringLiteral("lleno.txt"), "12345");
    make(QStringLiteral("vacio.txt"), "");
    const QString readOnly = at(QStringLiteral("solo.txt"));
    make(QStringLiteral("solo.txt"), "abc");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    EXPECT_EQ(FileSizeBytes(readOnly), 3); // measured without write access
    EXPECT_EQ(FileSizeBytes(at(QStringLiteral("falta"))), -1);
    EXPECT_TRUE(FileExistsNotEmpty(at(QStringLiteral("lleno.txt"))));
    EXPECT_FALSE(FileExistsNotEmpty(at(QStringLiteral("vacio.txt"))));
    EXPECT_FALSE(FileExistsNotEmpty(at(QStringLiteral("falta"))));
    // FileSizeOf accepts a mask. Only "lleno.txt" fits this one, so its five bytes are returned.
    // No match gives -1, which keeps it apart from an empty file.
    EXPECT_EQ(FileSizeOf(at(QStringLiteral("ll*.txt"))), 5);
    EXPECT_EQ(FileSizeOf(at(QStringLiteral("z*.txt"))), -1);
    EXPECT_TRUE(FileCanBeOpened(readOnly));
    EXPECT_FALSE(FileCanBeOpened(at(QStringLiteral("falta"))));
    // A folder is not a readable file, even though it exists.
    EXPECT_FALSE(FileIsReadable(m_dir.path()));
    // A file without version data reports zeros and raises no error.
    EXPECT_EQ(GetFileVersionText(at(QStringLiteral("lleno.txt")), false), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(FileVersionStr(at(QStringLiteral("lleno.txt"))), QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(FileDateTime(at(QStringLiteral("lleno.txt"))).isValid());

    const QString locked = at(QStringLiteral("lleno.txt"));
    EXPECT_FALSE(FileIsLocked(at(QStringLiteral("falta"))));
    EXPECT_FALSE(FileIsLocked(locked));
    // A flock lock belongs to one opening of the file, not to the process. The check opens the
    // file anew and so meets this lock even from the same process, and closing the descriptor
    // releases it. Opening for reading is enough to take it.
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_TRUE(FileIsLocked(locked));
    ::close(fd);
    EXPECT_FALSE(FileIsLocked(locked));
}

TEST_F(FilesTest, ListsAndMasks)
{
    make(QStringLiteral("b.txt"), "bb");
    make(QStringLiteral("A.TXT"), "a");
    make(QStringLiteral("vacio.txt"), "");
    make(QStringLiteral("sinpunto"), "s");
    make(QStringLiteral("Sub1/x.txt"));
    QDir(m_dir.path()).mkdir(QStringLiteral("Sub2"));
    // Asking for folders leaves the files out, and the entries "." and ".." do not appear.
    EXPECT_EQ(ListFiles(at(QStringLiteral("*.*")), faDirectory, false), QStringLiteral("Sub1|Sub2|"));
    // "*.*" also takes names without a dot, such as "sinpunto". ListFileNames leaves out folders
    // and empty files, so "vacio.txt" is absent here but present in the ListFiles result below.
    EXPECT_EQ(ListFileNames(at(QStringLiteral("*.*"))), QStringLiteral("A.TXT|b.txt|sinpunto|"));
    // The mask ignores letter case, so "*.txt" finds "A.TXT". Each name is followed by "|", the
    // last one too.
    EXPECT_EQ(ListFiles(at(QStringLiteral("*.txt")), faNormal, false), QStringLiteral("A.TXT|b.txt|vacio.txt|"));
    EXPECT_EQ(ListFiles(at(QStringLiteral("*.pdf")), faNormal, false), QString());

    QStringList shown;
    EXPECT_TRUE(DeleteFilesMask(at(QStringLiteral("*.txt")), [&](const QString& n) { shown << n; }));
    // The callback receives bare names without their folder.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A.TXT"), QStringLiteral("b.txt"), QStringLiteral("vacio.txt")}));
    EXPECT_EQ(ListFileNames(at(QStringLiteral("*.*"))), QStringLiteral("sinpunto|"));
    EXPECT_FALSE(DeleteFilesMask(at(QStringLiteral("*"))));       // the folders stay and make it false
    // Deleting does not go down into subfolders.
    EXPECT_TRUE(QFileInfo(at(QStringLiteral("Sub1/x.txt"))).isFile());
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("sinpunto"))));
}

TEST_F(FilesTest, CopiesAndTrash)
{
    make(QStringLiteral("origen.txt"), "uno");
    // A date long past, so that a kept date cannot be confused with the time of the copy.
    const QDateTime old(QDate(2020, 1, 2), QTime(3, 4, 5));
    {
        // The inner block closes the file before it is copied, so that nothing is still pending on
        // it.
        QFile f(at(QStringLiteral("origen.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(old, QFileDevice::FileModificationTime);
    }
    make(QStringLiteral("destino.txt"), "viejo");
    // The third argument allows replacing an existing target and the fourth keeps the date.
    // Without the permission the call returns false and the old content stays.
    EXPECT_FALSE(CopyFileKeepDate(at(QStringLiteral("origen.txt")), at(QStringLiteral("destino.txt")), false, true));
    EXPECT_EQ(bytesOf(QStringLiteral("destino.txt")), QByteArray("viejo"));
    EXPECT_TRUE(CopyFileKeepDate(at(QStringLiteral("origen.txt")), at(QStringLiteral("destino.txt")), true, true));
    EXPECT_EQ(bytesOf(QStringLiteral("destino.txt")), QByteArray("uno"));
    EXPECT_EQ(FileDateTime(at(QStringLiteral("destino.txt"))), old);
    // The target is new, so no permission to replace is needed. Without keeping the date, the copy
    // gets a time of its own.
    EXPECT_TRUE(CopyFileKeepDate(at(QStringLiteral("origen.txt")), at(QStringLiteral("otra.txt")), false, false));
    EXPECT_NE(FileDateTime(at(QStringLiteral("otra.txt"))), old);

    make(QStringLiteral("Arbol/a.txt"), "a");
    make(QStringLiteral("Arbol/Rama/b.txt"), "b");
    // The new name stands for the copied folder itself: the content lands directly in "Copia",
    // subfolders included, and not in "Copia/Arbol".
    EXPECT_TRUE(ShellCopy(at(QStringLiteral("Arbol")), at(QStringLiteral("Copia"))));
    EXPECT_EQ(bytesOf(QStringLiteral("Copia/Rama/b.txt")), QByteArray("b"));
    // ShellCopy replaces an existing file without being asked.
    EXPECT_TRUE(ShellCopy(at(QStringLiteral("origen.txt")), at(QStringLiteral("destino.txt"))));
    // With a mask, the target is a folder that is created when missing.
    EXPECT_TRUE(ShellCopy(at(QStringLiteral("Arbol/*.txt")), at(QStringLiteral("Textos"))));
    EXPECT_EQ(bytesOf(QStringLiteral("Textos/a.txt")), QByteArray("a"));
    EXPECT_FALSE(ShellCopy(at(QStringLiteral("falta.txt")), at(QStringLiteral("x.txt"))));

    // The trash lives under the data home; point it into the test folder. The
    // folder must exist, or Qt falls back to a trash in the working folder.
    ASSERT_TRUE(QDir().mkpath(at(QStringLiteral("home"))));
    qputenv("XDG_DATA_HOME", at(QStringLiteral("home")).toLocal8Bit());
    EXPECT_TRUE(ShellDeleteToBin(at(QStringLiteral("Copia"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("Copia"))));
    EXPECT_TRUE(ShellDeleteToBin(at(QStringLiteral("otra.txt"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("otra.txt"))));
    EXPECT_FALSE(ShellDeleteToBin(at(QStringLiteral("falta.txt"))));
}

TEST_F(FilesTest, ImagesShrinkAndFit)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    SaveBitmapAsJpeg(photo, at(QStringLiteral("foto.jpg")));
    ShrinkImageFile(at(QStringLiteral("foto.jpg")), at(QStringLiteral("reducida.JPG")), 1300);
    // The limit applies to the longer side and the other follows in proportion: 4000 becomes 1300
    // and 3000 becomes 3000 * 1300 / 4000 = 975.
    EXPECT_EQ(QImageReader(at(QStringLiteral("reducida.JPG"))).size(), QSize(1300, 975));
    // The format follows the extension of the target, whatever its letter case.
    EXPECT_EQ(QImageReader(at(QStringLiteral("reducida.JPG"))).format(), QByteArray("jpeg"));

    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::white);
    ASSERT_TRUE(small.save(at(QStringLiteral("logo.png"))));
    ShrinkImageFile(at(QStringLiteral("logo.png")), at(QStringLiteral("logo2.png")), 1300);
    // Shrinking never enlarges: 800 is already below 1300, so the size stays.
    EXPECT_EQ(QImageReader(at(QStringLiteral("logo2.png"))).size(), QSize(800, 600));
    EXPECT_EQ(QImageReader(at(QStringLiteral("logo2.png"))).format(), QByteArray("png"));

    FitImageFile(at(QStringLiteral("logo.png")), at(QStringLiteral("grande.bmp")), 1000, false);
    // Fitting does enlarge: 800 grows to 1000 and 600 to 750. The target also takes over the date
    // of its source.
    EXPECT_EQ(QImageReader(at(QStringLiteral("grande.bmp"))).size(), QSize(1000, 750));
    EXPECT_EQ(FileDateTime(at(QStringLiteral("grande.bmp"))), FileDateTime(at(QStringLiteral("logo.png"))));
    // A missing source is passed over without an error and leaves no target, while a file that is
    // not an image raises one below.
    FitImageFile(at(QStringLiteral("falta.png")), at(QStringLiteral("nada.png")), 100, false);
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("nada.png"))));
    make(QStringLiteral("roto.jpg"), "no es una imagen");
    EXPECT_THROW(ShrinkImageFile(at(QStringLiteral("roto.jpg")), at(QStringLiteral("r.jpg")), 100), AppError);
}

// The second process of SingleInstanceGuardRefusesASecondProcess, which runs
// it explicitly; disabled so that a plain run of the tests leaves it out.
TEST(FilesChildProcess, DISABLED_ReportsTheSingleInstanceGuard)
{
    // Folder and guard name arrive through the environment, which leaves the command line to the
    // options of the test framework. Run without them, the test fails here.
    const QByteArray folder = qgetenv("Q11_SINGLE_INSTANCE_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    SetDataRootFolder(QString::fromLocal8Bit(folder));
    // The answer is a single word on standard output, which the parent looks for among the lines
    // of the test framework.
    std::printf("%s\n", IsAlreadyRunning(QString::fromLocal8Bit(qgetenv("Q11_SINGLE_INSTANCE_NAME"))) ? "RUNNING" : "FREE");
    std::fflush(stdout);
}

TEST_F(FilesTest, SingleInstanceGuardRefusesASecondProcess)
{
    // Starts this same program again, limited to the disabled test above, and returns its answer.
    // Output with neither word is returned whole, so that a failed comparison shows what went
    // wrong.
    auto runSecond = [&](const QString& name) {
        QProcess second;
        // Starts from the inherited environment and only adds to it, so the second process keeps
        // the settings it needs to run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("Q11_SINGLE_INSTANCE_FOLDER"), m_dir.path());
        env.insert(QStringLiteral("Q11_SINGLE_INSTANCE_NAME"), name);
        second.setProcessEnvironment(env);
        second.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=FilesChildProcess.DISABLED_ReportsTheSingleInstanceGuard"),
                      QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(second.waitForFinished(20000));
        const QString out = QString::fromLocal8Bit(second.readAllStandardOutput());
        return out.contains(QStringLiteral("RUNNING")) ? QStringLiteral("RUNNING")
               : out.contains(QStringLiteral("FREE"))  ? QStringLiteral("FREE")
                                                       : out;
    };
    // Both processes must use the same data root folder, so the child receives this path too.
    SetDataRootFolder(m_dir.path());
    // The question also takes the guard: false means that this process now holds the name, and so
    // the second process finds it running.
    EXPECT_FALSE(IsAlreadyRunning(QStringLiteral("Orvane11")));
    EXPECT_EQ(runSecond(QStringLiteral("Orvane11")), QStringLiteral("RUNNING"));
    // A guard whose holder has ended is free again.
    EXPECT_EQ(runSecond(QStringLiteral("Otro")), QStringLiteral("FREE"));
    EXPECT_FALSE(IsAlreadyRunning(QStringLiteral("Otro")));
    SetDataRootFolder(QString());

    // Each process name is followed by "|". Including it in the search makes the match reach the
    // end of the name, so a longer name that merely starts alike does not count.
    EXPECT_TRUE(ListProcesses().contains(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + u'|'));
}
