/*
 * Creates folders one level at a time and narrows permissions to the owner, leaving folders
 * outside the given root with the permissions they have.
 */
#include "sync/server/OwnerOnly.h"

#include <QDir>
#include <QFile>

namespace server {

namespace {
constexpr QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions OwnerDir = OwnerFile | QFileDevice::ExeOwner;
} // namespace

bool MakeOwnerFolder(const QString& root, const QString& folder)
{
    const QString cleanRoot = QDir::cleanPath(root);
    const QString target = QDir::cleanPath(folder);
    QStringList missing;
    QString probe = target;
    // Climbs to the nearest existing folder, collecting outermost first: with only /srv present,
    // /srv/data/a yields /srv/data, then /srv/data/a.
    while (!QDir(probe).exists()) {
        missing.prepend(probe);
        const QString parent = QDir::cleanPath(probe + QStringLiteral("/.."));
        if (parent == probe)
            break;
        probe = parent;
    }
    for (const QString& path : std::as_const(missing)) {
        // A failed mkdir is fine when another process made the folder meanwhile.
        if (!QDir().mkdir(path) && !QDir(path).exists())
            return false;
        // Only what this server made, and what lies below its data folder.
        if (path == cleanRoot || path.startsWith(cleanRoot + u'/'))
            QFile::setPermissions(path, OwnerDir);
    }
    // The added slash keeps a sibling such as /srv/data2 from counting as inside /srv/data.
    if (target == cleanRoot || target.startsWith(cleanRoot + u'/'))
        QFile::setPermissions(target, OwnerDir);
    return true;
}

bool MakeOwnerFile(const QString& path)
{
    return QFile::setPermissions(path, OwnerFile);
}

} // namespace server
