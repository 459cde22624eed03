#pragma once
// What the quick-help window does without widgets: the data file's summary
// and its compaction, each with a data module of its own and only while no
// other instance of the program works on the data root, and the
// connectivity report of the "Firewall Check".

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace quickhelp {

// The copy made before compacting: <root>/Backup/<name> (yyyy-MM-dd hh-mm-ss).<ext>.
QString CompactionCopyPath(const QString& dataRoot, const QString& dataFileName, const QDateTime& now);

// The summary of the data file (record counts per kind, sizes). Raises
// AppError when another instance of the program holds the data root.
QString DataFileSummary(const QString& dataRoot);

// Copies the data file through the database's backup API into the copy's
// path (owner-only), tells `told` the copy's path, then compacts the data
// file. Gives the copy's path. Raises AppError "E159UDQH: ..." when the copy
// could not be made (the data file is not touched), and AppError when
// another instance holds the data root.
QString CompactDataFile(const QString& dataRoot, const QDateTime& now, const std::function<void(const QString&)>& told);

// The steps of the connectivity check. `ping` gives "Ok", "FAIL", or "n/a"
// where the system cannot ping; `tcp` whether the connection stood;
// `httpGet` the page received, raising on a failed connection; `progress`
// shows the step under way.
struct ConnectivityProbes
{
    std::function<QString(const QString& host)> ping;
    std::function<bool(const QString& host, int port)> tcp;
    std::function<QByteArray(const QString& host)> httpGet;
    std::function<void(const QString& text)> progress;
};

// The ports probed, in their order.
const QList<int>& CheckedPorts();

// The report: the caption, a blank line, then one line per step ("Ok",
// "FAIL" or "FAIL!!" + " >> " + the step). An error raised by a step ends it
// with the step's text, " >> Exception: " and the message.
QString ConnectivityReport(const QString& caption, const QString& host, const QString& address,
                           const ConnectivityProbes& probes);

// The probes over the system: the system's ping program run as an argument
// vector (one echo, 3 s; ICMP itself needs privileges), TCP connects and
// HTTP/1.0 GETs with 3-second connect and read time-outs. Run them off the
// interface thread.
ConnectivityProbes SystemProbes(const std::function<void(const QString&)>& progress);

} // namespace quickhelp
