#include "core/LogFile.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "platform/text/AnsiCodec.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace {

QMutex& LogMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

QString DefaultLogFileName()
{
    return AppFileWithExtension(QStringLiteral(".LOG"));
}

QString LogLine(const QString& text, const QDateTime& at)
{
    if (text.isEmpty())
        return {};
    return FormatDateTime(QStringLiteral("dd/mm/yy hh:nn:ss"), FromQDateTime(at)) + QStringLiteral(" : ") + text;
}

void AppendToLog(const QString& text, const QString& logFile)
{
    const QString fileName = logFile.isEmpty() ? DefaultLogFileName() : logFile;
    const QByteArray bytes = UnicodeToAnsi(LogLine(text, QDateTime::currentDateTime())) + "\r\n";
    QMutexLocker lock(&LogMutex());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw AppError(QStringLiteral("I/O error: cannot open the log file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw AppError(QStringLiteral("I/O error: cannot write the log file \"%1\". %2").arg(fileName, file.errorString()));
    file.close();
}

void DebugOut(const QString& text)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
}
