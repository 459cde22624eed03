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

QString LoginUserFromArguments(const QStringList& arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--login-user"));
    return at > 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

namespace {

// The milliseconds after the option `name`; -1 when absent or not a number.
int MillisecondsAfter(const QStringList& arguments, QLatin1String name)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) {
            bool ok = false;
            const int ms = arguments[i + 1].toInt(&ok);
            return ok && ms >= 0 ? ms : -1;
        }
    }
    return -1;
}

} // namespace

int CloseAfterFromArguments(const QStringList& arguments)
{
    return MillisecondsAfter(arguments, QLatin1String("--close-after-ms"));
}

int DictionaryEditorForFromArguments(const QStringList& arguments)
{
    return MillisecondsAfter(arguments, QLatin1String("--dictionary-editor-for-ms"));
}
