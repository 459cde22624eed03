#include "shell/BackupRules.h"

#include "core/Files.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace backup {

namespace {

bool EsFicheroLateral(const QString& name)
{
    // The installation's keys file never leaves this computer: whoever held
    // a backup could read the stored passwords with it.
    return name.endsWith(QLatin1String(".KEYS"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String("-wal"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String("-shm"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String("-journal"), Qt::CaseInsensitive);
}

void AnadeCarpeta(const QDir& root, const QString& folder, std::vector<FicheroBackUp>& out)
{
    const QDir dir(root.filePath(folder));
    if (!dir.exists())
        return;
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& f : files) {
        if (f.fileName().startsWith(u'.') || EsFicheroLateral(f.fileName()))
            continue;
        out.push_back({f.absoluteFilePath(), root.relativeFilePath(f.absoluteFilePath()), f.size()});
    }
    const QFileInfoList subfolders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& d : subfolders)
        if (!d.fileName().startsWith(u'.'))
            AnadeCarpeta(root, root.relativeFilePath(d.absoluteFilePath()), out);
}

// The time a database's content last changed: its file or its write-ahead log.
QDateTime HoraDeBaseDeDatos(const QString& path)
{
    QDateTime t = QFileInfo(path).lastModified();
    const QFileInfo wal(path + QStringLiteral("-wal"));
    if (wal.exists() && wal.lastModified() > t)
        t = wal.lastModified();
    return t;
}

// Copies source to target through a temporary name beside it, keeping the
// modification time and permission bits.
bool CopiaFichero(const QString& source, const QString& target, const QDateTime& time)
{
    MakeOwnerOnlyPath(QFileInfo(target).absolutePath());
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(source, part))
        return false;
    QFile copy(part);
    SetOwnerOnly(copy);
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(time, QFileDevice::FileModificationTime);
        copy.close();
    }
    QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

QStringList CarpetasDeDatos()
{
    return {QStringLiteral("Datos"),      QStringLiteral("DietasCarpeta"), QStringLiteral("Menzora"),
            QStringLiteral("Plantillas"), QStringLiteral("Informes"),      QStringLiteral("Recursos"),
            QStringLiteral("Bancos")};
}

std::vector<FicheroBackUp> BuscarFicheros(const QString& rootPath, const QStringList& topFiles,
                                          const std::function<bool(int, qint64)>& step, bool* stopped)
{
    const QDir root(rootPath);
    std::vector<FicheroBackUp> all;
    for (const QString& name : topFiles) {
        const QFileInfo f(root.filePath(name));
        if (f.isFile() && !f.isSymLink() && !EsFicheroLateral(f.fileName()))
            all.push_back({f.absoluteFilePath(), f.fileName(), f.size()});
    }
    for (const QString& folder : CarpetasDeDatos())
        AnadeCarpeta(root, folder, all);
    if (stopped)
        *stopped = false;
    if (step) {
        qint64 bytes = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            bytes += all[i].Size;
            if (!step(static_cast<int>(i + 1), bytes)) {
                if (stopped)
                    *stopped = true;
                return {};
            }
        }
    }
    return all;
}

QString MarcaDeTiempo(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
}

QString DestinoEscrito(TipoBackUp tipo, const QString& destino, const QDateTime& inicio, const QDateTime& fin)
{
    const QDir dir(destino);
    switch (tipo) {
    case tbZip:
        return dir.filePath(QStringLiteral("Backup Orvane11 ") + MarcaDeTiempo(fin) + QStringLiteral(".ZIP"));
    case tbIncremental:
        return dir.filePath(QStringLiteral("Backup Orvane11 Incremental"));
    case tbNuevaCarpeta:
    default:
        return dir.filePath(QStringLiteral("Backup Orvane11 ") + MarcaDeTiempo(inicio));
    }
}

bool NecesitaCopia(const QString&, const QString& target, qint64 sourceSize, const QDateTime& sourceTime)
{
    const QFileInfo copy(target);
    if (!copy.isFile())
        return true;
    if (sourceSize >= 0 && copy.size() != sourceSize)
        return true;
    return copy.lastModified().toSecsSinceEpoch() != sourceTime.toSecsSinceEpoch();
}

ResultadoBackUp RealizarBackUp(TipoBackUp tipo, const std::vector<FicheroBackUp>& ficheros, const QString& destino,
                               const QDateTime& inicio, const BackUpHooks& hooks)
{
    ResultadoBackUp r;
    qint64 total = 0;
    for (const FicheroBackUp& f : ficheros)
        total += f.Size;
    const int count = static_cast<int>(ficheros.size());
    const auto isDatabase = [&](const QString& path) {
        return hooks.copiaDeBaseDeDatos && hooks.databases.contains(QFileInfo(path).absoluteFilePath());
    };

    if (tipo == tbZip) {
        QTemporaryDir snapshots;
        ziparc::ZipWriter writer(QDir(destino).filePath(QStringLiteral("Backup.ZIP")));
        if (!snapshots.isValid() || !writer.open()) {
            r.error = writer.error().isEmpty() ? QStringLiteral("Cannot create a temporary folder") : writer.error();
            return r;
        }
        qint64 done = 0;
        for (int i = 0; i < count; ++i) {
            const FicheroBackUp& f = ficheros[static_cast<size_t>(i)];
            if (hooks.step && !hooks.step(i + 1, count, done, total)) {
                r.cancelled = true;
                return r;
            }
            QString source = f.PathFichero;
            if (isDatabase(source)) {
                source = snapshots.filePath(QString::number(i));
                if (!hooks.copiaDeBaseDeDatos(f.PathFichero, source)) {
                    r.fallidos << f.Relativo;
                    continue;
                }
                QFile(source).setPermissions(QFileInfo(f.PathFichero).permissions());
            }
            QFile probe(source);
            if (!probe.open(QIODevice::ReadOnly) || !writer.addFile(source, f.Relativo)) {
                r.fallidos << f.Relativo;
                continue;
            }
            ++r.copiados;
            done += f.Size;
        }
        // Deflating happens while the archive is written: its progress is
        // the second half of the bar.
        const bool written = writer.commit([&](double fraction) {
            return !hooks.step || hooks.step(count, count, total / 2 + static_cast<qint64>(fraction * (total / 2)), total);
        });
        if (!written) {
            r.cancelled = writer.cancelled();
            r.error = writer.error();
            return r;
        }
        // The archive holds the whole patient file.
        SetOwnerOnly(QDir(destino).filePath(QStringLiteral("Backup.ZIP")));
        const QDateTime fin = hooks.reloj ? hooks.reloj() : QDateTime::currentDateTime();
        const QString target = DestinoEscrito(tbZip, destino, inicio, fin);
        if (QFileInfo::exists(target) || !QFile::rename(QDir(destino).filePath(QStringLiteral("Backup.ZIP")), target)) {
            QFile::remove(QDir(destino).filePath(QStringLiteral("Backup.ZIP")));
            r.error = QStringLiteral("Cannot write ") + target;
            return r;
        }
        r.escrito = target;
        r.ok = r.fallidos.isEmpty();
        return r;
    }

    const QString folder = DestinoEscrito(tipo, destino, inicio, inicio);
    if (!MakeOwnerOnlyPath(folder)) {
        r.error = QStringLiteral("Cannot create ") + folder;
        return r;
    }
    r.escrito = folder;
    qint64 done = 0;
    for (int i = 0; i < count; ++i) {
        const FicheroBackUp& f = ficheros[static_cast<size_t>(i)];
        if (hooks.step && !hooks.step(i + 1, count, done, total)) {
            r.cancelled = true;
            return r;
        }
        done += f.Size;
        const QString target = QDir(folder).filePath(f.Relativo);
        const bool db = isDatabase(f.PathFichero);
        const QDateTime time = db ? HoraDeBaseDeDatos(f.PathFichero) : QFileInfo(f.PathFichero).lastModified();
        if (tipo == tbIncremental && !NecesitaCopia(f.PathFichero, target, db ? -1 : f.Size, time))
            continue;
        bool ok = false;
        if (db) {
            MakeOwnerOnlyPath(QFileInfo(target).absolutePath());
            const QString snapshot = target + QStringLiteral(".snapshot");
            QFile::remove(snapshot);
            ok = hooks.copiaDeBaseDeDatos(f.PathFichero, snapshot) && CopiaFichero(snapshot, target, time);
            QFile::remove(snapshot);
        } else {
            ok = CopiaFichero(f.PathFichero, target, time);
        }
        if (ok)
            SetOwnerOnly(target);
        if (ok)
            ++r.copiados;
        else
            r.fallidos << f.Relativo;
    }
    r.ok = r.fallidos.isEmpty();
    return r;
}

bool DebeSugerirBackUp(int avisar, TDateTime noAvisarHasta, TDateTime backUpTime, TDateTime now, bool cerrando)
{
    int days = 0;
    switch (avisar) {
    case 0: days = 1; break;
    case 1: days = 7; break;
    case 2: days = 30; break;
    default: return false;
    }
    if (!(now > noAvisarHasta))
        return false;
    if (!(cerrando && avisar == 0) && std::floor(backUpTime + days) > std::floor(now))
        return false;
    return true;
}

RespuestaRecordatorio RespuestaAlRecordatorio(int answer, TDateTime today)
{
    RespuestaRecordatorio r;
    const TDateTime day = std::floor(today);
    switch (answer) {
    case 1: r.abrirBackUp = true; break;
    case 2: r.cambiaNoAvisarHasta = true; r.noAvisarHasta = day + 1; break;
    case 3: r.cambiaNoAvisarHasta = true; r.noAvisarHasta = day + 7; break;
    case 4: r.nunca = true; break;
    default: break;
    }
    return r;
}

} // namespace backup
