#include "shell/LocalDataFolderFiles.h"

#include "core/DateText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LocalDataFolderFiles::LocalDataFolderFiles(const QString& programFolder)
    : m_programFolder(QDir::cleanPath(programFolder))
{
}

QString LocalDataFolderFiles::absolutePath(const QString& path) const
{
    QString p = path;
    p.replace(u'\\', u'/');
    if (p.startsWith(m_programFolder + u'/', Qt::CaseInsensitive))
        return p;
    return m_programFolder + u'/' + p;
}

QString LocalDataFolderFiles::hacerDir(const QString& pathMask, bool excluir0Bytes)
{
    const QFileInfo mask(absolutePath(pathMask));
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
    const QFileInfo file(absolutePath(path));
    return file.isFile() && (!excluir0Bytes || file.size() > 0);
}

bool LocalDataFolderFiles::deleteFile(const QString& path)
{
    QFile::remove(absolutePath(path));
    return true;
}

TDateTime LocalDataFolderFiles::fileDate(const QString& path)
{
    const QFileInfo file(absolutePath(path));
    if (!file.isFile())
        return 0;
    return FromQDateTime(file.lastModified());
}
