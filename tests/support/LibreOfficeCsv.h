#pragma once
// A spreadsheet file as LibreOffice reads it: converted without a window to
// UTF-8 CSV (comma separated, double quotes) in a folder of the caller's, one
// string a line. Empty when LibreOffice is not installed; "<timeout>" or
// "<no output> ..." when the conversion failed.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

inline QStringList LibreOfficeCsv(const QString& file, const QString& workDir)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return {};
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + workDir + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                      workDir + QStringLiteral("/out"), file});
    if (!p.waitForFinished(180000))
        return {QStringLiteral("<timeout>")};
    QFile csv(workDir + QStringLiteral("/out/") + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    if (!csv.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no output> ") + QString::fromUtf8(p.readAllStandardError())};
    QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
