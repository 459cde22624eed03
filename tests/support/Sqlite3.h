#pragma once
// What the sqlite3 program reads from an SQLite file, as an administrator
// would check it: the rows of a statement, "|"-separated, one per line.

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString Sqlite3(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file, sql});
    if (!p.waitForFinished(20000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
