#include "platform/desktop/DesktopShell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace os {

QUrl UrlToOpen(const QString& fileOrLink)
{
    if (QFileInfo::exists(fileOrLink))
        return QUrl::fromLocalFile(QFileInfo(fileOrLink).absoluteFilePath());
    // Tolerant, so that a link holding a blank still opens as a link and is
    // not taken for a file name.
    const QUrl url(fileOrLink, QUrl::TolerantMode);
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(fileOrLink);
}

bool OpenWithDefaultProgram(const QString& fileOrLink)
{
    if (fileOrLink.trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(UrlToOpen(fileOrLink));
}

bool ShowInFileManager(const QString& filePath)
{
    const QFileInfo info(filePath);
    // The file manager's D-Bus interface selects the file; dbus-send gets every
    // value as its own argument.
    // A comma would split the array, so it travels percent-encoded.
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded).replace(u',', QStringLiteral("%2C"));
    QProcess send;
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
                QStringLiteral("org.freedesktop.FileManager1.ShowItems"), QStringLiteral("array:string:") + uri,
                QStringLiteral("string:")});
    if (send.waitForFinished(3000) && send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0)
        return true;
    if (send.state() != QProcess::NotRunning) {
        send.kill();
        send.waitForFinished(1000);
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool MoveToTrash(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (QFile::moveToTrash(path))
        return true;
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

} // namespace os
