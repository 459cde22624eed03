#include "core/Files.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/os/FileAccess.h"
#include "platform/os/ProcessList.h"
#include "platform/os/SingleInstanceLock.h"
#include "platform/text/AnsiCodec.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryFile>

#include <map>
#include <optional>
#include <memory>

namespace {

QString g_dataRoot;
QMutex g_dataRootMutex;

QString Quoted(const QString& name)
{
    return u'"' + name + u'"';
}

// The extension of the file name (not of a folder in its path): from its last "." on.
qsizetype ExtensionStart(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash ? dot : path.size();
}

// A Windows mask: "*.*" matches every name, with or without a dot.
QString QtPattern(const QString& pattern)
{
    return pattern == QStringLiteral("*.*") ? QStringLiteral("*") : pattern;
}

struct MaskParts
{
    QDir folder;
    QString pattern;
};

MaskParts SplitMask(const QString& mask)
{
    const QFileInfo info(mask);
    return {info.dir(), QtPattern(info.fileName())};
}

QFileInfoList MatchingEntries(const QString& mask, QDir::Filters filters)
{
    const MaskParts parts = SplitMask(mask);
    return parts.folder.entryInfoList({parts.pattern}, filters | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open file %1. %2").arg(Quoted(fileName), file.errorString()));
    return file.readAll();
}

QString AppBaseName()
{
    const QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString base = QFileInfo(exe).completeBaseName();
    return base.isEmpty() ? QStringLiteral("Orvane11") : base;
}

bool CopyTree(const QString& sourceFolder, const QString& targetFolder)
{
    if (!QDir().mkpath(targetFolder))
        return false;
    bool ok = true;
    const QDir source(sourceFolder);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QDir(targetFolder).filePath(entry.fileName());
        if (entry.isDir() && !entry.isSymLink()) {
            ok = CopyTree(entry.absoluteFilePath(), target) && ok;
        } else {
            QFile::remove(target);
            ok = QFile::copy(entry.absoluteFilePath(), target) && ok;
        }
    }
    return ok;
}

bool CopyOneFile(const QString& source, const QString& target)
{
    const QString destination = QFileInfo(target).isDir() ? QDir(target).filePath(QFileInfo(source).fileName()) : target;
    if (QFileInfo(destination).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return true;
    QFile::remove(destination);
    return QFile::copy(source, destination);
}

QImage LoadImage(const QString& fileName)
{
    QImageReader reader(fileName);
    QImage image = reader.read();
    if (image.isNull())
        throw AppError(QStringLiteral("Cannot load the image %1. %2").arg(Quoted(fileName), reader.errorString()));
    return image;
}

bool IsJpegName(const QString& fileName)
{
    return fileName.endsWith(QStringLiteral(".JPG"), Qt::CaseInsensitive)
           || fileName.endsWith(QStringLiteral(".JPEG"), Qt::CaseInsensitive);
}

void SaveImage(const QImage& image, const QString& fileName)
{
    if (IsJpegName(fileName)) {
        SaveBitmapAsJpeg(image, fileName);
        return;
    }
    QByteArray format = QFileInfo(fileName).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "bmp";
    QImageWriter writer(fileName, format);
    if (!writer.write(image))
        throw AppError(QStringLiteral("Cannot write the image %1. %2").arg(Quoted(fileName), writer.errorString()));
}

void SetModificationTime(const QString& fileName, const QDateTime& time)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(time, QFileDevice::FileModificationTime);
}

class WaitCursor
{
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set = false;
};

QString ProgramVersion()
{
    QStringList parts = QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        part.toUInt(&ok);
        if (!ok)
            return QStringLiteral("0.0.0.0");
    }
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(u'.');
}

} // namespace

// ---- Folders and names ----

QString ExeFolder()
{
    QMutexLocker lock(&g_dataRootMutex);
    const QString folder = !g_dataRoot.isEmpty() ? g_dataRoot
                           : QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                          : QDir::currentPath();
    return IncludeSlash(folder);
}

void SetDataRootFolder(const QString& folder)
{
    QMutexLocker lock(&g_dataRootMutex);
    g_dataRoot = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString AppFileWithExtension(const QString& extension)
{
    return ExeFolder() + AppBaseName() + extension;
}

QString AppIniFileName()
{
    return AppFileWithExtension(QStringLiteral(".INI"));
}

QString IncludeSlash(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}

QString TempFolder()
{
    const QString temp = QDir::tempPath();
    return temp.isEmpty() || !QFileInfo(temp).isDir() ? ExeFolder() : IncludeSlash(temp);
}

QString TempFileName()
{
    QTemporaryFile file(TempFolder() + QStringLiteral("zzzXXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        throw AppError(QStringLiteral("Cannot create a temporary file in %1. %2").arg(Quoted(TempFolder()), file.errorString()));
    return file.fileName();
}

QString SpecialFolderPath(int folder)
{
    std::optional<QStandardPaths::StandardLocation> location;
    switch (folder) {
    case SpecialFolder::Desktop:
    case SpecialFolder::DesktopDirectory: location = QStandardPaths::DesktopLocation; break;
    case SpecialFolder::Documents: location = QStandardPaths::DocumentsLocation; break;
    case SpecialFolder::Music: location = QStandardPaths::MusicLocation; break;
    case SpecialFolder::Videos: location = QStandardPaths::MoviesLocation; break;
    case SpecialFolder::Fonts: location = QStandardPaths::FontsLocation; break;
    case SpecialFolder::AppData:
    case SpecialFolder::LocalAppData:
    case SpecialFolder::CommonAppData: location = QStandardPaths::GenericDataLocation; break;
    case SpecialFolder::Pictures: location = QStandardPaths::PicturesLocation; break;
    default: break;
    }
    const QString path = location ? QStandardPaths::writableLocation(*location) : QString();
    return path.isEmpty() ? QDir::currentPath() : path;
}

QString FileNameOnly(const QString& path)
{
    const QString name = path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

bool IsPlainFileName(const QString& name)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:]|^\\.\\.?$|\\.\\."));
    return !name.trimmed().isEmpty() && !unsafe.match(name).hasMatch()
           && std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 32; });
}

QString ResolvedPath(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest; // the names below the existing part, deepest first
    for (;;) {
        const QFileInfo info(existing);
        if (info.exists() || info.isSymLink()) {
            QString resolved = info.canonicalFilePath();
            if (resolved.isEmpty())
                return {};
            for (auto it = rest.crbegin(); it != rest.crend(); ++it)
                resolved += u'/' + *it;
            return QDir::cleanPath(resolved);
        }
        const QString parent = info.path();
        if (parent == existing)
            return existing;
        rest << info.fileName();
        existing = parent;
    }
}

bool IsInsideFolder(const QString& folder, const QString& path)
{
    const QString resolvedFolder = ResolvedPath(folder);
    const QString resolved = ResolvedPath(path);
    return !resolvedFolder.isEmpty() && !resolved.isEmpty()
           && resolved.startsWith(resolvedFolder.endsWith(u'/') ? resolvedFolder : resolvedFolder + u'/');
}

QString PlainFileInFolder(const QString& folder, const QString& name)
{
    if (!IsPlainFileName(name))
        return {};
    const QString path = QDir(folder).filePath(name);
    return IsInsideFolder(folder, path) ? path : QString();
}

QString FileInFolderAnyCase(const QString& folder, const QString& name)
{
    const QString path = PlainFileInFolder(folder, name);
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return PlainFileInFolder(folder, entry);
    }
    return path;
}

QString CleanFileName(const QString& text, QChar replacement)
{
    static const QString forbidden = QStringLiteral(",\\/:*¿?\"<>|\r\n");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!forbidden.contains(c))
            out += c;
        else if (!replacement.isNull())
            out += replacement;
    }
    return out;
}

QString UniqueFileName(const QString& fileName, const QString& word)
{
    const qsizetype extAt = ExtensionStart(fileName);
    QString stem = fileName.left(extAt);
    const QString extension = fileName.mid(extAt);
    if (!word.isEmpty()) {
        for (int i = 1;; ++i) {
            const QString candidate = stem + u'_' + word + QString::number(i) + extension;
            if (!QFileInfo::exists(candidate))
                return candidate;
        }
    }
    if (!QFileInfo::exists(fileName))
        return fileName;
    static const QRegularExpression bracketGroup(QStringLiteral("\\s*\\([^()]*\\)$"));
    stem.remove(bracketGroup);
    for (int i = 1;; ++i) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(i) + u')' + extension;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString TimestampedFileName(const QString& fileName, const QDateTime& at)
{
    const qsizetype extAt = ExtensionStart(fileName);
    return fileName.left(extAt) + QStringLiteral(" (") + FormatDateTime(QStringLiteral("yyyy-mm-dd hh-nn-ss"), FromQDateTime(at)) + u')'
           + fileName.mid(extAt);
}

QString TimestampedFileName(const QString& fileName)
{
    return TimestampedFileName(fileName, QDateTime::currentDateTime());
}

void RenameWithTimestamp(const QString& fileName)
{
    QFile::rename(fileName, TimestampedFileName(fileName));
}

// ---- Whole-file reads and writes ----

QString FileToString(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw AppError(QStringLiteral("ERROR FileToString: File Not exists: %1").arg(Quoted(fileName)));
    return AnsiToUnicode(ReadAll(fileName));
}

QString LoadTextFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw AppError(QStringLiteral("File not Found %1").arg(Quoted(fileName)));
    const QByteArray bytes = ReadAll(fileName);
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = decoder(bytes.mid(2));
    } else {
        text = AnsiToUnicode(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.isEmpty())
        return text;
    if (!text.endsWith(u'\n'))
        text += u'\n';
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

QByteArray FileToBytes(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        throw AppError(QStringLiteral("Error In FileToBytes. File Not Found: %1").arg(Quoted(fileName)));
    return ReadAll(fileName);
}

bool ReadFileBytes(const QString& fileName, QByteArray& bytes)
{
    bytes = FileToBytes(fileName);
    return true;
}

bool BytesToFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Cannot create file %1. %2").arg(Quoted(fileName), file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw AppError(QStringLiteral("Error writing file %1. %2").arg(Quoted(fileName), file.errorString()));
    return true;
}

void StringToFile(const QString& fileName, const QString& text)
{
    BytesToFile(fileName, UnicodeToAnsi(text));
}

// ---- Owner-only files ----

namespace {

constexpr QFileDevice::Permissions OwnerFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerFolderPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

} // namespace

bool MakeOwnerOnlyPath(const QString& folder)
{
    const QString target = QFileInfo(folder).absoluteFilePath();
    QStringList created;
    for (QString at = target; !at.isEmpty() && !QFileInfo::exists(at); at = QFileInfo(at).path()) {
        created.prepend(at);
        if (QFileInfo(at).path() == at)
            break;
    }
    if (!QDir().mkpath(target))
        return false;
    bool ok = true;
    for (const QString& made : created)
        ok = QFile::setPermissions(made, OwnerFolderPermissions) && ok;
    return ok;
}

bool SetOwnerOnly(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return false;
    return QFile::setPermissions(path, info.isDir() ? OwnerFolderPermissions : OwnerFilePermissions);
}

bool SetOwnerOnly(QFileDevice& file)
{
    return file.setPermissions(OwnerFilePermissions);
}

// ---- File tests and facts ----

bool FileExistsNotEmpty(const QString& fileName)
{
    const QFileInfo info(fileName);
    return info.isFile() && FileSizeBytes(fileName) != 0;
}

qint64 FileSizeBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

qint64 FileSizeOf(const QString& mask)
{
    const QFileInfoList entries = MatchingEntries(mask, QDir::AllEntries | QDir::Hidden | QDir::System);
    return entries.isEmpty() ? -1 : entries.first().size();
}

QDateTime FileDateTime(const QString& fileName)
{
    return QFileInfo(fileName).lastModified();
}

bool FileIsLocked(const QString& fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    return !os::CanOpenExclusively(fileName);
}

bool FileCanBeOpened(const QString& fileName)
{
    QFile file(fileName);
    return QFileInfo(fileName).isFile() && file.open(QIODevice::ReadOnly);
}

bool FileIsReadable(const QString& fileName)
{
    return FileCanBeOpened(fileName);
}

QString GetFileVersionText(const QString& fileName, bool productVersion)
{
    Q_UNUSED(productVersion);
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (!program.isEmpty() && QFileInfo(fileName).canonicalFilePath() == QFileInfo(program).canonicalFilePath())
        return ProgramVersion();
    return QStringLiteral("0.0.0.0");
}

QString FileVersionStr(const QString& fileName)
{
    const QString name = fileName.isEmpty() && QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                                            : fileName;
    return GetFileVersionText(name, false);
}

// ---- Lists, copies, deletes and the shell ----

QString ListFiles(const QString& mask, int attributeFilter, bool nonEmptyOnly)
{
    const bool foldersOnly = attributeFilter == faDirectory;
    QDir::Filters filters = foldersOnly ? QDir::Dirs : QDir::Files;
    if (attributeFilter & 2)
        filters |= QDir::Hidden;
    QString list;
    for (const QFileInfo& entry : MatchingEntries(mask, filters)) {
        if (!foldersOnly && nonEmptyOnly && entry.size() <= 0)
            continue;
        list += entry.fileName() + u'|';
    }
    return list;
}

QString ListFileNames(const QString& mask)
{
    return ListFiles(mask, faNormal, true);
}

bool DeleteFilesMask(const QString& mask, const std::function<void(const QString&)>& progress)
{
    bool all = true;
    for (const QFileInfo& entry : MatchingEntries(mask, QDir::AllEntries | QDir::Hidden | QDir::System)) {
        if (progress)
            progress(entry.fileName());
        if (entry.isDir() && !entry.isSymLink()) {
            all = false;
            continue;
        }
        all = QFile::remove(entry.absoluteFilePath()) && all;
    }
    return all;
}

bool ShellCopy(const QString& source, const QString& target)
{
    const QFileInfo info(source);
    if (info.isDir()) {
        const QString destination = QFileInfo(target).isDir() ? QDir(target).filePath(info.fileName()) : target;
        return CopyTree(info.absoluteFilePath(), destination);
    }
    if (info.isFile())
        return CopyOneFile(source, target);
    const QFileInfoList matches = MatchingEntries(source, QDir::Files | QDir::Hidden);
    if (matches.isEmpty() || !QDir().mkpath(target))
        return false;
    bool ok = true;
    for (const QFileInfo& match : matches)
        ok = CopyOneFile(match.absoluteFilePath(), target) && ok;
    return ok;
}

bool ShellDeleteToBin(const QString& path)
{
    return os::MoveToTrash(path);
}

bool CopyFileKeepDate(const QString& source, const QString& target, bool overwrite, bool keepDate)
{
    if (!QFileInfo(source).isFile())
        return false;
    if (QFileInfo::exists(target)) {
        if (!overwrite || !QFile::remove(target))
            return false;
    }
    if (!QFile::copy(source, target))
        return false;
    if (!keepDate)
        return true;
    QFile file(target);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
}

int ShellOpen(const QString& fileOrProgram, const QString& parameters, const QString& workingFolder, int showCommand)
{
    Q_UNUSED(showCommand);
    constexpr int Done = 42;
    constexpr int FileNotFound = 2;
    try {
        bool ok;
        if (parameters.trimmed().isEmpty())
            ok = os::OpenWithDefaultProgram(fileOrProgram);
        else
            ok = os::StartProgram(fileOrProgram, QProcess::splitCommand(parameters), workingFolder);
        return ok ? Done : FileNotFound;
    } catch (...) {
        return 0;
    }
}

void OpenDocument(const QString& fileOrLink)
{
    ShellOpen(fileOrLink, QString(), QString(), 1);
}

void ShowInExplorer(const QString& fileName)
{
    os::ShowInFileManager(fileName);
}

// ---- Images ----

void SaveBitmapAsJpeg(const QImage& image, const QString& fileName)
{
    QImageWriter writer(fileName, "jpeg");
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32)))
        throw AppError(QStringLiteral("Cannot write the image %1. %2").arg(Quoted(fileName), writer.errorString()));
}

void ShrinkImageFile(const QString& source, const QString& target, int maxSide)
{
    WaitCursor waitCursor;
    QImage image = LoadImage(source);
    if (image.height() > maxSide || image.width() > maxSide) {
        const double scale = std::min(double(maxSide) / image.height(), double(maxSide) / image.width());
        image = image.scaled(int(image.width() * scale), int(image.height() * scale), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    SaveImage(image, target);
    SetModificationTime(target, QDateTime::currentDateTime());
}

void FitImageFile(const QString& source, const QString& target, int size, bool keepNewDate)
{
    if (!QFileInfo(source).isFile())
        return;
    QImage image = LoadImage(source);
    const double scale = std::min(double(size) / image.height(), double(size) / image.width());
    image = image.scaled(std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)),
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    SaveImage(image, target);
    if (!keepNewDate)
        SetModificationTime(target, QFileInfo(source).lastModified());
}

// ---- Processes ----

bool IsAlreadyRunning(const QString& name)
{
    static QMutex mutex;
    static std::map<QString, std::unique_ptr<os::SingleInstanceLock>> locks;
    QMutexLocker lock(&mutex);
    QString lockName = name.isEmpty() ? QCoreApplication::applicationName() : name;
    lockName = CleanFileName(lockName, u'_');
    auto& held = locks[lockName];
    if (!held)
        held = std::make_unique<os::SingleInstanceLock>(ExeFolder(), lockName);
    return !held->tryAcquire();
}

QString ListProcesses()
{
    QString list;
    for (const QString& name : os::RunningProcessNames())
        list += name + u'|';
    return list;
}
