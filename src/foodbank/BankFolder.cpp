/*
 * Manages the bank files of the data folder: reads their table counts, lists, copies, renames and
 * empties them, and runs the dialogue that saves a modified bank. File contents go through the
 * hook when one was given and through the local folder class or QFile otherwise, while existence
 * checks and permissions use the disk path directly. A zero-length file counts as no bank
 * throughout, which is how deletion and renaming retire a name. After a change the registrar
 * callback, if set, is told the file's path relative to the data root.
 */
#include "foodbank/BankFolder.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "foodbank/BankEditorEngine.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BankEditor {

HechosDeBanco LeeHechosDeBanco(const QString& path)
{
    HechosDeBanco h;
    const QFileInfo info(path);
    // A missing file or an emptied one gives the default facts without opening a database.
    if (!info.isFile() || info.size() == 0)
        return h;
    // Any failure leaves the counts read so far and the rest at 0.
    try {
        db::Database d;
        db::OpenOptions options;
        // Reading the facts must not alter the file.
        options.readOnly = true;
        d.open(path, options);
        const auto cuenta = [&d](const char* tabla) {
            const QString name = QString::fromLatin1(tabla);
            // -1 tells an absent table from one that exists with no rows, which counts 0.
            if (!d.tableExists(name))
                return -1;
            return d.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(db::quoteIdent(name))).toInt();
        };
        h.NumRec = cuenta("Rec");
        h.NumIng = cuenta("Ing");
        h.NumFam = cuenta("Fam");
        h.NumGru = cuenta("Gru");
        h.NumAle = cuenta("Ale");
        h.NumNut = cuenta("Nut");
        h.NumDic = cuenta("Dic");
        h.NumFor = cuenta("Formatos");
        h.NumPal = cuenta("Pal");
        h.NumEqu = cuenta("Equ");
        h.NumSit = cuenta("Sit");
        if (d.tableExists(QStringLiteral("Lineas"))) {
            db::Query q(d, QStringLiteral("SELECT \"Key\", \"Texto\" FROM \"Lineas\""));
            // Builds one string of "key: text|" pieces, with a bar after the last one too: rows
            // (A, x) and (B, y) give "A: x|B: y|".
            while (q.next())
                h.TxtAdicional += q.text(0) + QStringLiteral(": ") + q.text(1) + u'|';
        }
    } catch (const std::exception&) {
    }
    return h;
}

// A name is valid when cleaning leaves it unchanged, so it agrees with GuardaElBancoTRV, which
// cleans typed names with the same call.
bool NombreDeFicheroValido(const QString& name)
{
    return CleanFileName(name, QChar()) == name;
}

QString CaracteresNoValidos()
{
    return QStringLiteral(", \\ / : * ¿ ? \" < > |");
}

CarpetaDeBancos::CarpetaDeBancos(const QString& dataRoot, DataFolderFilesHook* ops,
                                 std::function<void(const QString&)> registrar)
    : m_dataRoot(dataRoot), m_ops(ops), m_registrar(std::move(registrar))
{
}

QString CarpetaDeBancos::RutaRelativa(const QString& nombre) const
{
    return QStringLiteral("Bancos/") + nombre + u'.' + QLatin1String(Extension);
}

QString CarpetaDeBancos::Ruta(const QString& nombre) const
{
    return QDir(m_dataRoot).filePath(RutaRelativa(nombre));
}

QString CarpetaDeBancos::NombreDe(const QString& path)
{
    // Removes just the last extension, so dots inside a bank's name survive: "a.b.ext" gives
    // "a.b".
    return QFileInfo(path).completeBaseName();
}

QStringList CarpetaDeBancos::Lista() const
{
    QString listado;
    const QString mask = QStringLiteral("Bancos/*.") + QLatin1String(Extension);
    if (m_ops) {
        listado = m_ops->hacerDir(mask, true);
    } else {
        LocalDataFolderFiles local(m_dataRoot);
        listado = local.hacerDir(mask, true);
    }
    QStringList out;
    // The listing is one string separated by bars. Entries with another ending are dropped, and
    // the cut takes the extension plus its dot: with a three-letter extension, "Base.xyz" has 8
    // characters and keeps 8 - 1 - 3 = 4, "Base".
    for (const QString& f : listado.split(u'|', Qt::SkipEmptyParts))
        if (f.endsWith(u'.' + QLatin1String(Extension), Qt::CaseInsensitive))
            out << f.left(f.size() - 1 - int(qstrlen(Extension)));
    out.sort(Qt::CaseInsensitive);
    return out;
}

bool CarpetaDeBancos::Existe(const QString& nombre) const
{
    const QFileInfo info(Ruta(nombre));
    // The size test makes a bank emptied by Eliminar or Renombrar count as absent, so its name can
    // be used again.
    return info.isFile() && info.size() > 0;
}

QString CarpetaDeBancos::NombreParaCopia(const QString& nombre) const
{
    return NombreDe(UniqueFileName(Ruta(nombre), {}));
}

QString CarpetaDeBancos::NombreParaModificado(const QString& nombre) const
{
    return NombreDe(UniqueFileName(Ruta(nombre), QStringLiteral("MOD")));
}

QString CarpetaDeBancos::NombreLibre(const QString& nombre) const
{
    return NombreDe(UniqueFileName(Ruta(nombre), {}));
}

// Returns the whole file in memory, or throws AppError when it can't be read; callers therefore
// never mistake a failed read for an empty bank.
QByteArray CarpetaDeBancos::leer(const QString& nombre) const
{
    QByteArray bytes;
    bool ok = false;
    if (m_ops) {
        ok = m_ops->cargaFicheroBytes(RutaRelativa(nombre), bytes);
    } else {
        QFile f(Ruta(nombre));
        ok = f.open(QIODevice::ReadOnly);
        if (ok)
            bytes = f.readAll();
    }
    if (!ok)
        throw AppError(QStringLiteral("E7305fb: No se puede leer el fichero ") + QDir::toNativeSeparators(Ruta(nombre)));
    return bytes;
}

void CarpetaDeBancos::escribir(const QString& nombre, const QByteArray& bytes)
{
    if (m_ops) {
        m_ops->grabaFicheroBytes(RutaRelativa(nombre), bytes);
    } else {
        LocalDataFolderFiles local(m_dataRoot);
        local.grabaFicheroBytes(RutaRelativa(nombre), bytes);
    }
    // Applied after either way of writing, so the bank file ends up readable and writable by its
    // owner alone.
    QFile::setPermissions(Ruta(nombre), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// For a bank file that other code has already written, as the engine does when it saves: sets the
// owner-only permissions and announces the path, without touching the contents.
void CarpetaDeBancos::Registrar(const QString& nombre)
{
    QFile::setPermissions(Ruta(nombre), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (m_registrar)
        m_registrar(RutaRelativa(nombre));
}

void CarpetaDeBancos::Duplicar(const QString& origen, const QString& nuevo)
{
    // The source is read before the target is written, so an unreadable source throws with the
    // target untouched.
    escribir(nuevo, leer(origen));
    if (m_registrar)
        m_registrar(RutaRelativa(nuevo));
    // Existe also demands a size above 0, so copying an empty source ends in this error.
    if (!Existe(nuevo))
        throw AppError(QStringLiteral("E940: The file was not duplicated."));
}

void CarpetaDeBancos::Renombrar(const QString& origen, const QString& nuevo)
{
    const QByteArray bytes = leer(origen);
    // A change of letter case only names the same file on a case-blind disk:
    // the old name is then not emptied, or the bank would be lost.
    const bool mismoFichero = QFileInfo(Ruta(origen)).canonicalFilePath() ==
                              QFileInfo(Ruta(nuevo)).canonicalFilePath() &&
                              QFileInfo::exists(Ruta(nuevo));
    if (mismoFichero) {
        QFile::rename(Ruta(origen), Ruta(nuevo));
    } else {
        // The new file is written before the old one is emptied: if the first write throws, the
        // bank is still under its old name. The old file stays on disk with zero length.
        escribir(nuevo, bytes);
        escribir(origen, {});
    }
    if (m_registrar) {
        m_registrar(RutaRelativa(nuevo));
        // The emptied old file is a change of its own and is announced too; after a change of
        // letter case there is no second file to announce.
        if (!mismoFichero)
            m_registrar(RutaRelativa(origen));
    }
    if (!Existe(nuevo))
        throw AppError(QStringLiteral("E1421: The file was not renamed."));
}

// Deletes by writing zero bytes; the file itself remains, and Lista may still receive its name
// from the listing, while Existe reports it absent.
void CarpetaDeBancos::Eliminar(const QString& nombre)
{
    escribir(nombre, {});
    if (m_registrar)
        m_registrar(RutaRelativa(nombre));
}

PreguntaDeGuardado PreguntaGuardar(bool escribible, bool sinPreguntar, const QString& nombreFicheroMayusculas)
{
    PreguntaDeGuardado p;
    // The question is skipped only for a writable file with sinPreguntar set. A read-only file
    // always asks, because saving it needs a new name.
    p.preguntar = !(escribible && sinPreguntar);
    if (escribible) {
        p.texto = QStringLiteral("El Banco de datos actual presenta cambios. ¿Desea guardar los cambios?");
        p.botones = QStringLiteral(
                        "Sí=Guarda los cambios en el fichero \"%1\"|No=No guarda los cambios, las modificaciones "
                        "realizadas se perderán.|Cancelar=Se anula el cierre de la ventana, los cambios no se guardar "
                        "y puede seguir realizando modificaciones. Mas tarde decidirá que hacer con el fichero "
                        "modificado.")
                        .arg(nombreFicheroMayusculas);
    } else {
        p.texto = QStringLiteral("El Banco de datos actual presenta cambios. Como el fichero \"%1\" no puede "
                                 "modificarse deberá indicarse un nuevo nombre para el mismo. ¿Desea guardar los "
                                 "cambios?")
                      .arg(nombreFicheroMayusculas);
        p.botones = QStringLiteral(
            "Sí=Guarda los cambios en un nuevo fichero (se le preguntará el nombre).|No=No guarda los cambios, las "
            "modificaciones realizadas se perderán.|Cancelar=Se anula el cierre de la ventana, los cambios no se "
            "guardar y puede seguir realizando modificaciones. Mas tarde decidirá que hacer con el fichero.");
    }
    return p;
}

} // namespace BankEditor

namespace BankEditor {

// Saves the loaded bank if it has changes, asking through the seams, and reports the outcome. A
// writable file is overwritten; otherwise the working copy goes to a new name. Both cancelled
// outcomes leave the modified flag set, so a later call asks again.
ResultadoGuardado GuardaElBancoTRV(Motor& motor, CarpetaDeBancos& carpeta, bool sinPreguntar,
                                   const SeamsGuardado& seams)
{
    if (!motor.bancoCargado() || !motor.Modificado())
        return ResultadoGuardado::NadaQueGuardar;
    const QString banco = motor.vm().BancoActual;
    // A file that no longer exists counts as writable, so saving recreates it under its own path.
    const QFileInfo info(banco);
    // The read-only mark of the file, whoever runs the program.
    const bool escribible = !info.exists() || (QFile::permissions(banco) & QFileDevice::WriteOwner);
    const PreguntaDeGuardado p = PreguntaGuardar(escribible, sinPreguntar, info.fileName().toUpper());
    const int respuesta = p.preguntar ? (seams.elegir ? seams.elegir(QStringLiteral("Banco Modificado"), p.texto, p.botones) : 0)
                                      : int(RespuestaGuardar::Si);
    if (respuesta == int(RespuestaGuardar::No)) {
        // Clears the flag without writing; the working copy isn't reloaded here.
        motor.SetModificado(false);
        return ResultadoGuardado::NoGuardado;
    }
    if (respuesta != int(RespuestaGuardar::Si))
        return ResultadoGuardado::Cancelado;

    if (escribible) {
        // The flag is cleared after the save, so an exception while writing leaves the bank marked
        // as modified.
        motor.GuardarCopiaDeTrabajo();
        motor.SetModificado(false);
        motor.resultado.seHanEfectuadoCambios = true;
        carpeta.Registrar(CarpetaDeBancos::NombreDe(banco));
        return ResultadoGuardado::Guardado;
    }

    QString propuesto = carpeta.NombreParaModificado(CarpetaDeBancos::NombreDe(banco));
    QString nombre;
    // Repeats until the cleaned name is free. No answer, or a name that is empty after trimming
    // and cleaning, cancels; a name already taken is proposed again, so an existing bank isn't
    // overwritten.
    for (;;) {
        const std::optional<QString> tecleado = seams.pedirNombre ? seams.pedirNombre(propuesto) : std::nullopt;
        if (!tecleado)
            return ResultadoGuardado::Cancelado;
        nombre = CleanFileName(tecleado->trimmed(), QChar());
        if (nombre.isEmpty())
            return ResultadoGuardado::Cancelado;
        if (!carpeta.Existe(nombre))
            break;
        propuesto = nombre;
    }
    motor.GuardarCopiaDeTrabajo(carpeta.Ruta(nombre));
    motor.SetModificado(false);
    carpeta.Registrar(nombre);
    return ResultadoGuardado::GuardadoComoNuevo;
}

} // namespace BankEditor
