#pragma once
// The backup of the practice's data: the files to copy, the names written in
// the destination, the copy itself (to a new dated folder, to one ZIP file,
// or incrementally into one fixed folder) and the closing reminder's rules.
// Engine code: no window; the dialog TDlgBackUp drives it.
//
// What is copied: every file of the data folders ("Datos", "DietasCarpeta",
// "Menzora", "Plantillas", "Informes", "Recursos", "Bancos") with their
// subfolders, and the program folder's settings files (the application INI
// file and "PROXY.INI"). The installation's keys file (".KEYS") never is:
// whoever held a backup could read the stored SMTP and proxy passwords with
// it; after a restore on another computer those two are asked for again.
// Hidden files, links and the SQLite side files (-wal, -shm, -journal) are
// left out: a live database is copied whole through SQLite's backup API
// instead. Permission bits travel with each file.

#include "core/DateTimeTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace backup {

enum TipoBackUp { tbNuevaCarpeta = 0, tbZip = 1, tbIncremental = 2 };

// The data folders, in the order they are copied.
QStringList CarpetasDeDatos();

struct FicheroBackUp
{
    QString PathFichero; // full path
    QString Relativo;    // "/"-separated path under the program folder
    qint64 Size = 0;
};

// The files to copy under the program folder: topFiles (names in the
// program folder itself, those that exist) then every file of the data
// folders, depth first in name order. step is told the count and bytes so
// far after each file and may answer false to stop (an empty list is then
// returned and stopped is set).
std::vector<FicheroBackUp> BuscarFicheros(const QString& root, const QStringList& topFiles,
                                          const std::function<bool(int, qint64)>& step = {},
                                          bool* stopped = nullptr);

// "yyyy-MM-dd hh-mm-ss".
QString MarcaDeTiempo(const QDateTime& time);
// What a backup of the type writes in the destination folder: the new
// folder "Backup Orvane11 <start>", the file "Backup Orvane11 <end>.ZIP" or
// the folder "Backup Orvane11 Incremental".
QString DestinoEscrito(TipoBackUp tipo, const QString& destino, const QDateTime& inicio, const QDateTime& fin);

// Incremental rule: copy when the copy is missing, or its size or its
// modification time (whole seconds) differs from the source's. A source
// copied through the database backup API compares times only (sourceSize < 0).
bool NecesitaCopia(const QString& source, const QString& target, qint64 sourceSize, const QDateTime& sourceTime);

struct BackUpHooks
{
    // Progress: file number (1-based), file count, bytes done, total bytes;
    // false cancels.
    std::function<bool(int, int, qint64, qint64)> step;
    // Full paths of live databases and the copier that writes a consistent
    // copy of one to a target path (SQLite's backup API); true when done.
    QStringList databases;
    std::function<bool(const QString& source, const QString& target)> copiaDeBaseDeDatos;
    // The end time (the ZIP's name); the clock by default.
    std::function<QDateTime()> reloj;
};

struct ResultadoBackUp
{
    bool ok = false;           // every file copied and the destination complete
    bool cancelled = false;
    QString escrito;           // folder or ZIP file written
    QStringList fallidos;      // relative paths that could not be copied
    QString error;             // the archive's or destination's fault
    int copiados = 0;
};

ResultadoBackUp RealizarBackUp(TipoBackUp tipo, const std::vector<FicheroBackUp>& ficheros, const QString& destino,
                               const QDateTime& inicio, const BackUpHooks& hooks);

// The closing reminder: whether to offer the backup now. avisar is
// BackUpAvisar (0 at every closing or 24 hours, 1 every 7 days, 2 every 30
// days, 3 never).
bool DebeSugerirBackUp(int avisar, TDateTime noAvisarHasta, TDateTime backUpTime, TDateTime now, bool cerrando);

// The reminder's answers: 1 make the backup now (true is returned), 2 and 3
// silence it until today + 1 or + 7 days, 4 never again; 0 nothing.
struct RespuestaRecordatorio
{
    bool abrirBackUp = false;
    bool cambiaNoAvisarHasta = false;
    TDateTime noAvisarHasta = 0;
    bool nunca = false;
};
RespuestaRecordatorio RespuestaAlRecordatorio(int answer, TDateTime today);

} // namespace backup
