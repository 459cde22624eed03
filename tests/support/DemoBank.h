#pragma once
// The converted demo food bank kept in the source tree (data/demo/bank),
// which the tests seed their demo roots from.

#include <QDir>
#include <QString>

inline QString DemoBankSource()
{
    return QDir(QStringLiteral(Q11_SOURCE_DIR)).absoluteFilePath(QStringLiteral("data/demo/bank"));
}
