#include "app/JoinCloud.h"

#include "app/ProgramContext.h"
#include "platform/os/SingleInstanceLock.h"
#include "shell/ProgramLock.h"
#include "sync/CloudJoin.h"

#include <QDir>
#include <QTextStream>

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

} // namespace

bool IsJoinCloudCommand(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--join-cloud"));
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
    QTextStream input(secretInput);
    request.secret = input.readLine();
    if (request.secret.isEmpty())
        return Fail(QStringLiteral("The account's secret is read from the first line of standard input; it was empty."), 2);

    // As the program itself: nothing of the data root is touched while
    // another copy runs on it.
    QDir().mkpath(dataRoot);
    os::SingleInstanceLock lock(dataRoot, QString::fromLatin1(ProgramLockName));
    if (!lock.tryAcquire())
        return Fail(QStringLiteral("The program is running on this data root; close it first."), 1);
    // The login is tried before anything of the data root is written.
    CloudJoinOutcome outcome = CheckCloudAccount(request);
    if (!outcome.ok)
        return Fail(outcome.error, 1);
    ProgramContext context(dataRoot);
    context.OpenDataFile();
    ApplyCloudJoin(request, outcome, context.appIni(), context.facade());
    std::fprintf(stdout, "Joined account %s on %s:%d; %d users taken from the account.\n",
                 request.account.toLocal8Bit().constData(), request.host.toLocal8Bit().constData(), request.port,
                 outcome.usersTaken);
    return 0;
}
