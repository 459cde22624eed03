#pragma once
// Where the program finds its data root: the folder given with --data-root,
// else the executable's own folder, as the practice installs it.

#include <QString>
#include <QStringList>

QString DataRootFromArguments(const QStringList& arguments, const QString& executableFolder);
