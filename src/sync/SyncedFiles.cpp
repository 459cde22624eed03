/*
 * Decides whether a file name that arrives with a synchronised record may be used on this
 * computer. Allowed first turns the path to forward slashes, then refuses in order: malformed
 * paths, forbidden names, and places where such files do not live. The order matters, because the
 * name checks run before either rule that accepts a path, so a mask cannot let a program or a
 * backup through. IsWorkingLayout is a separate test on the name alone.
 */
#include "sync/SyncedFiles.h"

#include "sync/SyncRules.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace syncfiles {

namespace {

const QString DataFolder = QStringLiteral("Datos");

bool Refuse(QString* why, const QString& reason)
{
    // The caller may pass null when only the verdict matters.
    if (why)
        *why = reason;
    // The constant false lets callers refuse and give the reason in one return statement.
    return false;
}

// Names that are never a patient's file, wherever they are.
bool ForbiddenName(const QString& name)
{
    static const QRegularExpression forbidden(
        QStringLiteral(
            // the data file, its journals and dated copies, the access log
            "\\.QB11(-wal|-shm|-journal)?$|\\.Abs_LOG$"
            // keys, logs
            "|\\.(KEYS|LOG)$"
            // backups
            "|^Backup.*\\.ZIP$|\\.(BAK|BACKUP)$"
            // programs and scripts
            "|\\.(EXE|COM|BAT|CMD|MSI|MSP|DLL|SYS|SCR|PIF|CPL|HTA|JAR|JS|JSE|VBS|VBE|WSF|WSH|PS1|PSM1|LNK|REG"
            "|SH|BASH|ZSH|CSH|PY|PL|RB|SO|DYLIB|APP|APPIMAGE|DESKTOP|RUN|BIN|ELF)$"),
        QRegularExpression::CaseInsensitiveOption);
    return forbidden.match(name).hasMatch();
}

bool MatchesMask(const QString& path)
{
    // Built at the first call and kept for the whole run, so masks that change later are not seen.
    static const QList<QRegularExpression> masks = [] {
        QList<QRegularExpression> out;
        for (QString mask : syncrules::RegistrationMasks()) {
            mask.replace(u'\\', u'/');
            // "*" stays inside the mask's folder.
            out << QRegularExpression(QRegularExpression::wildcardToRegularExpression(mask),
                                      QRegularExpression::CaseInsensitiveOption);
        }
        return out;
    }();
    return std::any_of(masks.cbegin(), masks.cend(),
                       [&path](const QRegularExpression& m) { return m.match(path).hasMatch(); });
}

} // namespace

bool Allowed(const QString& relativePath, QString* why)
{
    QString path = relativePath;
    path.replace(u'\\', u'/');
    if (path.trimmed().isEmpty())
        return Refuse(why, QStringLiteral("no name"));
    if (path.startsWith(u'/') || path.contains(u':') || path.contains(QChar(0)))
        return Refuse(why, QStringLiteral("not a path inside the data folder"));
    // Empty parts are kept by split, so "a//b" and "a/" both produce one and are refused below.
    const QStringList parts = path.split(u'/');
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return Refuse(why, QStringLiteral("not a path inside the data folder"));
        if (std::any_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 32; }))
            return Refuse(why, QStringLiteral("a control character in the name"));
    }
    const QString name = parts.last();
    if (ForbiddenName(name) || name.startsWith(u'.'))
        return Refuse(why, QStringLiteral("a file the synchronisation never writes"));
    // A patient's notes, photo and attachments: plain files of the data
    // folder, where no settings file belongs.
    if (parts.size() == 2 && parts.first().compare(DataFolder, Qt::CaseInsensitive) == 0)
        return !name.endsWith(QLatin1String(".INI"), Qt::CaseInsensitive)
               || Refuse(why, QStringLiteral("a file the synchronisation never writes"));
    // Deeper paths such as "Datos/Sub/x" have three parts, so they skip the rule above and need a
    // mask.
    if (MatchesMask(path))
        return true;
    return Refuse(why, QStringLiteral("not where the files of its kind live"));
}

bool IsWorkingLayout(const QString& relativePath)
{
    QString path = relativePath;
    path.replace(u'\\', u'/');
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    // ".QBK" passes, as its only dot is at 0; ".a.b" fails with its last dot at 2, and "." fails
    // on length.
    return name.startsWith(u'.') && name.lastIndexOf(u'.') == 0 && name.size() > 1;
}

} // namespace syncfiles
