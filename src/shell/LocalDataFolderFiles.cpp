#include "shell/LocalDataFolderFiles.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

LocalDataFolderFiles::LocalDataFolderFiles(const QString& programFolder)
    : m_programFolder(QDir::cleanPath(programFolder))
{
}

QString LocalDataFolderFiles::InsideProgramFolder(const QString& programFolder, const QString& path)
{
    const QString folder = QDir::cleanPath(programFolder);
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.startsWith(folder + u'/', Qt::CaseInsensitive) || p.compare(folder, Qt::CaseInsensitive) == 0)
        p = folder + p.mid(folder.size());
    else
        p = folder + u'/' + p;
    p = QDir::cleanPath(p);
    if (!p.startsWith(folder + u'/'))
        return {};
    // A symbolic link inside the folder must not lead out of it.
    if (QFileInfo::exists(folder) && !IsInsideFolder(folder, p))
        return {};
    return p;
}

QString LocalDataFolderFiles::absolutePath(const QString& path) const
{
    return InsideProgramFolder(m_programFolder, path);
}

QString LocalDataFolderFiles::hacerDir(const QString& pathMask, bool excluir0Bytes)
{
    const QString maskPath = absolutePath(pathMask);
    if (maskPath.isEmpty())
        return {};
    const QFileInfo mask(maskPath);
    QString pattern = mask.fileName();
    // "*.*" names every file, also those without an extension.
    if (pattern.endsWith(QStringLiteral("*.*")))
        pattern.chop(2);
    const QDir folder(mask.path());
    QString names;
    const QFileInfoList files = folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        if (excluir0Bytes && file.size() == 0)
            continue;
        names += file.fileName() + u'|';
    }
    return names;
}

bool LocalDataFolderFiles::fileExists(const QString& path, bool excluir0Bytes)
{
    const QString absolute = absolutePath(path);
    if (absolute.isEmpty())
        return false;
    const QFileInfo file(absolute);
    return file.isFile() && (!excluir0Bytes || file.size() > 0);
}

bool LocalDataFolderFiles::deleteFile(const QString& path)
{
    // Nothing outside the program folder is ever deleted.
    if (const QString absolute = absolutePath(path); !absolute.isEmpty())
        QFile::remove(absolute);
    return true;
}

TDateTime LocalDataFolderFiles::fileDate(const QString& path)
{
    const QString absolute = absolutePath(path);
    const QFileInfo file(absolute);
    if (absolute.isEmpty() || !file.isFile())
        return 0;
    return FromQDateTime(file.lastModified());
}

bool LocalDataFolderFiles::cargaFicheroBytes(const QString& path, QByteArray& bytes)
{
    const QString absolute = absolutePath(path);
    if (absolute.isEmpty())
        return false;
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

void LocalDataFolderFiles::grabaFicheroBytes(const QString& path, const QByteArray& bytes)
{
    const QString absolute = absolutePath(path);
    if (absolute.isEmpty())
        throw AppError(QStringLiteral("E7303ufm: El fichero no está en la carpeta del programa: ") + path);
    QDir().mkpath(QFileInfo(absolute).path());
    // Written to a temporary file and renamed, so a failed write leaves the old file whole.
    QSaveFile file(absolute);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("E7304ufm: No se puede grabar el fichero ") + QDir::toNativeSeparators(absolute)
                       + u'|' + file.errorString());
}
