#include "core/RandomPersonName.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Identifiers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace {

struct NameLists
{
    QString folder;
    QStringList firstNames;
    QStringList surnames;
    bool loaded = false;
};

QMutex& listsLock()
{
    static QMutex lock;
    return lock;
}

NameLists& lists()
{
    static NameLists state;
    return state;
}

QStringList readList(const QString& folder, const QString& fileName, int minimum)
{
    const QString path = QDir(folder).filePath(fileName);
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("RandomPersonName: file not found: \"%1\"").arg(path));
    QStringList entries;
    for (const QString& line : FileToString(path).split(u'\n')) {
        const QString entry = QString(line).remove(u'\r').trimmed();
        if (!entry.isEmpty())
            entries.append(entry);
    }
    if (entries.size() < minimum)
        throw AppError(QStringLiteral("RandomPersonName: \"%1\" holds fewer than %2 entries").arg(path).arg(minimum));
    return entries;
}

// An entry drawn uniformly among all but the last of the list.
QString pick(const QStringList& list)
{
    return list.at(RandomBetween(0, int(list.size()) - 2));
}

// Two entries at different places among all but the last.
QString twoSurnames(const QStringList& surnames)
{
    const int last = int(surnames.size()) - 2;
    const int first = RandomBetween(0, last);
    int second = RandomBetween(0, last - 1);
    if (second >= first)
        ++second;
    return surnames.at(first) + u' ' + surnames.at(second);
}

} // namespace

void SetRandomNameFolder(const QString& folder)
{
    QMutexLocker hold(&listsLock());
    lists().folder = folder;
    lists().loaded = false;
}

QString RandomNameFolder()
{
    QMutexLocker hold(&listsLock());
    return lists().folder.isEmpty() ? QCoreApplication::applicationDirPath() : lists().folder;
}

void ForgetRandomNameLists()
{
    QMutexLocker hold(&listsLock());
    lists().loaded = false;
}

QString RandomPersonName(int mode)
{
    const QString folder = RandomNameFolder();
    QMutexLocker hold(&listsLock());
    NameLists& l = lists();
    if (!l.loaded) {
        l.firstNames = readList(folder, QStringLiteral("nombres.txt"), 2);
        l.surnames = readList(folder, QStringLiteral("apellidos.txt"), 3);
        l.loaded = true;
    }
    switch (mode) {
    case 1:
        return pick(l.firstNames);
    case 2:
        return twoSurnames(l.surnames);
    default:
        return pick(l.firstNames) + u' ' + twoSurnames(l.surnames);
    }
}
