#include "app/JoinCloud.h"

#include "app/ProgramContext.h"
#include "core/Files.h"
#include "platform/os/SingleInstanceLock.h"
#include "shell/ProgramLock.h"
#include "shell/UnitData_Q11.h"
#include "sync/CloudJoin.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

QString OptionValue(const QStringList& arguments, const QString& name)
{
    const qsizetype at = arguments.indexOf(name);
    return at > 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

int Fail(const QString& message, int code)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return code;
}

// The first line of the input, without its line end; empty with the reason
// in `error` when it is longer than a secret can be.
QString ReadSecretLine(std::FILE* input, QString* error)
{
    const QString tooLong =
        QStringLiteral("The account's secret on standard input is longer than %1 bytes.").arg(MaxJoinSecretBytes);
    QByteArray line;
    // One byte more than a secret may hold, for the "\r" of a line end.
    for (int c = std::fgetc(input); c != EOF && c != '\n'; c = std::fgetc(input)) {
        if (line.size() > MaxJoinSecretBytes) {
            *error = tooLong;
            return {};
        }
        line += char(c);
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxJoinSecretBytes) {
        *error = tooLong;
        return {};
    }
    return QString::fromUtf8(line);
}

// Asks the system itself: a read-only disk or an immutable file refuses
// even a user whom the permission bits would let write.
bool Writable(const QString& path)
{
    const int mode = QFileInfo(path).isDir() ? W_OK | X_OK : W_OK;
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

// Why the join could not write all it writes in the data root, or empty
// when it can: the folder (or, when it is still to be made, the nearest
// folder above it), the data folder and file, the INI file and the access
// logs, each where it is there already.
QString WhyNotWritable(const QString& root, const QString& iniFile)
{
    const QFileInfo rootInfo(root);
    if (rootInfo.exists() || rootInfo.isSymLink()) {
        if (!rootInfo.isDir())
            return QStringLiteral("The data root is not a folder: ") + root;
        if (!Writable(root))
            return QStringLiteral("The data root cannot be written: ") + root;
    } else {
        QString above = rootInfo.absolutePath();
        while (!QFileInfo::exists(above) && QFileInfo(above).absolutePath() != above)
            above = QFileInfo(above).absolutePath();
        if (!QFileInfo(above).isDir() || !Writable(above))
            return QStringLiteral("The data root cannot be made: ") + above + QStringLiteral(" cannot be written.");
        return {};
    }
    const QString datos = QDir(root).filePath(QStringLiteral("Datos"));
    if (QFileInfo::exists(datos) && (!QFileInfo(datos).isDir() || !Writable(datos)))
        return QStringLiteral("The data folder cannot be written: ") + datos;
    QStringList files{TData_Q11::DataFilePath(root), iniFile};
    for (const QFileInfo& log : QDir(root).entryInfoList({QStringLiteral("AccesosQ11_*.Abs_LOG")}, QDir::Files))
        files << log.filePath();
    for (const QString& file : files)
        if (QFileInfo::exists(file) && (!QFileInfo(file).isFile() || !Writable(file)))
            return QStringLiteral("The file cannot be written: ") + file;
    return {};
}

} // namespace

bool IsJoinCloudCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--join-cloud"));
}

bool IsJoinCloudCommand(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--join-cloud") == 0)
            return true;
    return false;
}

int RunJoinCloud(const QStringList& arguments, const QString& dataRoot, std::FILE* secretInput)
{
    CloudJoinRequest request;
    request.account = OptionValue(arguments, QStringLiteral("--account"));
    request.host = OptionValue(arguments, QStringLiteral("--host"));
    const QString port = OptionValue(arguments, QStringLiteral("--port"));
    if (!port.isEmpty()) {
        bool ok = false;
        request.port = port.toInt(&ok);
        if (!ok || request.port <= 0 || request.port > 65535)
            return Fail(QStringLiteral("--port: not a port number: ") + port, 2);
    }
    const QString fingerprint = OptionValue(arguments, QStringLiteral("--fingerprint-from"));
    if (request.account.isEmpty() || request.host.isEmpty() || fingerprint.isEmpty())
        return Fail(QStringLiteral("Usage: q11 [--data-root R] --join-cloud --account N --host H [--port P] "
                                   "--fingerprint-from CERT.pem|SHA256-HEX, the account's secret on standard input."),
                    2);
    QString error;
    request.fingerprint = CloudFingerprintFrom(fingerprint, &error);
    if (request.fingerprint.isEmpty())
        return Fail(error, 2);
    request.secret = ReadSecretLine(secretInput, &error);
    if (!error.isEmpty())
        return Fail(error, 2);
    if (request.secret.isEmpty())
        return Fail(QStringLiteral("The account's secret is read from the first line of standard input; it was empty."), 2);

    // Everything the join writes must be writable before the server is asked,
    // so that a refusal of the disk never leaves half a data root.
    const QString root = QDir(dataRoot).absolutePath();
    SetDataRootFolder(root);
    const QString why = WhyNotWritable(root, AppIniFileName());
    if (!why.isEmpty())
        return Fail(why, 1);
    // As the program itself: nothing of the data root is touched while
    // another copy runs on it. A data root still to be made has no copy
    // running on it; its lock is taken once it is made.
    std::unique_ptr<os::SingleInstanceLock> lock;
    auto takeLock = [&] {
        lock = std::make_unique<os::SingleInstanceLock>(root, QString::fromLatin1(ProgramLockName));
        return lock->tryAcquire();
    };
    const bool rootExisted = QFileInfo(root).isDir();
    if (rootExisted && !takeLock())
        return Fail(QStringLiteral("The program is running on this data root; close it first."), 1);
    // The login is tried before anything of the data root is made or written.
    CloudJoinOutcome outcome = CheckCloudAccount(request);
    if (!outcome.ok)
        return Fail(outcome.error, 1);
    if (!rootExisted && (!QDir().mkpath(root) || !takeLock()))
        return Fail(QStringLiteral("The data root cannot be made: ") + root, 1);
    try {
        ProgramContext context(root);
        context.OpenDataFile();
        ApplyCloudJoin(request, outcome, context.appIni(), context.facade());
    } catch (const std::exception& e) {
        return Fail(QStringLiteral("The data root cannot be written: ") + QString::fromUtf8(e.what()), 1);
    }
    std::fprintf(stdout, "Joined account %s on %s:%d; %d users taken from the account.\n",
                 request.account.toLocal8Bit().constData(), request.host.toLocal8Bit().constData(), request.port,
                 outcome.usersTaken);
    return 0;
}
