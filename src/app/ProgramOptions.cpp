#include "app/ProgramOptions.h"

QString DataRootFromArguments(const QStringList& arguments, const QString& executableFolder)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--data-root") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (a.startsWith(QLatin1String("--data-root=")))
            return a.mid(QStringLiteral("--data-root=").size());
    }
    return executableFolder;
}
