#include "shell/QuickHelpTools.h"

#include "core/Errors.h"
#include "platform/db/Database.h"
#include "platform/os/SingleInstanceLock.h"
#include "shell/ProgramLock.h"
#include "shell/UnitData_Q11.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QUrl>

namespace quickhelp {

namespace {

constexpr int TimeoutMs = 3000;

// Holds the data root's single-instance lock for one database command, so
// the data file is never summarised or compacted under a working program.
class RootLock
{
public:
    explicit RootLock(const QString& dataRoot)
        : m_lock(dataRoot, QString::fromLatin1(ProgramLockName))
    {
        if (!m_lock.tryAcquire())
            throw AppError(QStringLiteral("El programa está abierto en esta carpeta de datos. Ciérrelo antes de usar "
                                          "los comandos de la base de datos."));
    }

private:
    os::SingleInstanceLock m_lock;
};

} // namespace

QString CompactionCopyPath(const QString& dataRoot, const QString& dataFileName, const QDateTime& now)
{
    const QFileInfo file(dataFileName);
    const QString suffix = file.suffix();
    const QString name = file.completeBaseName() + QStringLiteral(" (")
                         + now.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")) + u')'
                         + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return QDir(dataRoot).filePath(QStringLiteral("Backup/") + name);
}

QString DataFileSummary(const QString& dataRoot)
{
    RootLock lock(dataRoot);
    TData_Q11 data;
    data.OpenDatabaseTRV(dataRoot);
    const QString summary = data.GetResumen();
    data.Close();
    return summary;
}

QString CompactDataFile(const QString& dataRoot, const QDateTime& now, const std::function<void(const QString&)>& told)
{
    RootLock lock(dataRoot);
    TData_Q11 data;
    data.OpenDatabaseTRV(dataRoot);
    const QString copy = CompactionCopyPath(dataRoot, data.FileName(), now);
    // The copy through the backup API (a plain file copy would miss what the
    // write-ahead log still holds); a copy of that name is replaced.
    try {
        if (!QDir().mkpath(QFileInfo(copy).path()))
            throw AppError(QStringLiteral("no folder"));
        QFile::remove(copy);
        auto storeLock = data.LockStore();
        data.Db().backupTo(copy);
    } catch (const std::exception&) {
        // Reported below by the copy's absence.
    }
    if (!QFileInfo(copy).isFile())
        throw AppError(QStringLiteral("E159UDQH: No se pudo hacer el backup."));
    // The copy holds patients' data: owner-only, like the data file.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (told)
        told(copy);
    {
        auto storeLock = data.LockStore();
        data.Db().compact();
    }
    data.Close();
    return copy;
}

const QList<int>& CheckedPorts()
{
    static const QList<int> ports{80, 9002, 8092, 9003, 9004, 9005, 9006, 9007, 9017, 9018};
    return ports;
}

QString ConnectivityReport(const QString& caption, const QString& host, const QString& address,
                           const ConnectivityProbes& probes)
{
    QString report = caption + QStringLiteral("\n\n");
    QString step;
    const auto line = [&report, &step](const QString& result) { report += result + QStringLiteral(" >> ") + step + u'\n'; };
    const auto show = [&probes](const QString& text) {
        if (probes.progress)
            probes.progress(text);
    };
    try {
        for (const QString& target : {address, host}) {
            step = QStringLiteral("Ping to ") + target;
            show(step);
            line(probes.ping(target));
        }
        for (int port : CheckedPorts()) {
            step = QStringLiteral("TCP to ") + host + u':' + QString::number(port);
            show(step);
            line(probes.tcp(host, port) ? QStringLiteral("Ok") : QStringLiteral("FAIL!!"));
        }
        for (const QString& target : {address, host}) {
            step = QStringLiteral("HTML Get from ") + target;
            show(step);
            const QByteArray page = probes.httpGet(target);
            line(QString::fromLatin1(page).contains(QStringLiteral("DOCTYPE html"), Qt::CaseInsensitive)
                     ? QStringLiteral("Ok")
                     : QStringLiteral("FAIL!!"));
        }
    } catch (const std::exception& e) {
        report += u'\n' + step + QStringLiteral(" >> Exception: ") + QString::fromUtf8(e.what());
    }
    return report;
}

namespace {

QString SystemPing(const QString& host)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ping"));
    if (program.isEmpty() || host.isEmpty() || host.startsWith(u'-'))
        return QStringLiteral("n/a");
    QProcess ping;
    ping.start(program, {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("3"), host});
    if (!ping.waitForFinished(TimeoutMs + 2000)) {
        ping.kill();
        ping.waitForFinished(1000);
        return QStringLiteral("FAIL");
    }
    return ping.exitStatus() == QProcess::NormalExit && ping.exitCode() == 0 ? QStringLiteral("Ok")
                                                                             : QStringLiteral("FAIL");
}

bool SystemTcp(const QString& host, int port)
{
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    const bool connected = socket.waitForConnected(TimeoutMs);
    socket.abort();
    return connected;
}

QByteArray SystemHttpGet(const QString& host)
{
    // "http://" + the host, which may name a port.
    const QUrl url(QStringLiteral("http://") + host);
    if (!url.isValid() || url.host().isEmpty())
        throw AppError(QStringLiteral("Dirección no válida: ") + host);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port(80)));
    if (!socket.waitForConnected(TimeoutMs))
        throw AppError(QStringLiteral("Socket Error # ") + QString::number(int(socket.error())) + u' '
                       + socket.errorString());
    socket.write("GET / HTTP/1.0\r\nHost: " + url.authority().toLatin1() + "\r\nConnection: close\r\n\r\n");
    // The page up to a megabyte, until the server closes or stays silent.
    constexpr qsizetype MaxBytes = 1 << 20;
    QByteArray page;
    while (page.size() < MaxBytes) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(TimeoutMs))
            break;
        page += socket.read(MaxBytes - page.size());
    }
    socket.abort();
    return page;
}

} // namespace

ConnectivityProbes SystemProbes(const std::function<void(const QString&)>& progress)
{
    return {SystemPing, SystemTcp, SystemHttpGet, progress};
}

} // namespace quickhelp
