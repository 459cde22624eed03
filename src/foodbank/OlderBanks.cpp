/*
 * Turns older bank files into current ones under dataRoot/Bancos. Each conversion reads its
 * source, fills a temporary working copy opened through TVM_Q11, and saves that copy to the
 * destination only as its last step. A failure or a stop closes the bank and removes the working
 * copy, so the destination is not written. The version-7 route copies tables row by row by
 * matching column names and then adds the diet types; the version-8 route leaves the reading to
 * ImportarBancoDeQ8.
 */
#include "foodbank/OlderBanks.h"

#include "foodbank/BankFolder.h"
#include "foodbank/UnitVM7.h"

#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace BankEditor {

namespace {

// Least time between two progress calls; the stop answer is also read only at these moments.
constexpr int ProgressIntervalMs = 250;

QStringList vmpDe(const QString& carpeta)
{
    QDir dir(carpeta);
    // The extension in either letter case, as the older installations wrote it.
    QStringList files = dir.entryList({QStringLiteral("*.vmp"), QStringLiteral("*.VMP"), QStringLiteral("*.Vmp")},
                                      QDir::Files, QDir::Name | QDir::IgnoreCase);
    files.removeDuplicates();
    return files;
}

QString grouped(qint64 n)
{
    QString digits = QString::number(n);
    // Dots go in from the right, so the positions still to come do not shift: 1234567 becomes
    // 1234.567 and then 1.234.567. The count must not be negative, or the sign would be taken for
    // a digit.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, u'.');
    return digits;
}

void removeWorkingCopy(const QString& copy)
{
    // The path is still empty when opening the temporary bank failed; without this test the loop
    // would delete files named by the bare suffixes.
    if (copy.isEmpty())
        return;
    // The empty suffix is the database itself; the others are the side files SQLite may leave next
    // to it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(copy + QLatin1String(suffix));
}

// Copies the older table's rows into the bank table of the same name, every
// column both have, in one statement per row; false when stopped.
bool copiaTabla(db::Database& db, dataset::DataSet& origen, const BankSchema::Table& destino, int numero,
                const QString& nombreDestino, const ProgresoDe70& progreso, QElapsedTimer& reloj, qint64& ultimo)
{
    QList<int> desde;
    QStringList columnas;
    for (int f = 0; f < origen.fieldCount(); ++f) {
        // Columns are paired by name, and desde and columnas grow together so that each source
        // index keeps its target. FechaRecUtc is left out here because it is appended below with a
        // new stamp; taking it twice would name the column twice in the INSERT.
        const int at = destino.fieldIndex(origen.field(f).fieldName());
        if (at < 0 || destino.fields[at].name == BankSchema::FechaRecUtc)
            continue;
        desde << f;
        columnas << db::quoteIdent(destino.fields[at].name);
    }
    const bool esDic = destino.tag == BankSchema::TagDic;
    if (esDic)
        columnas << QStringLiteral("\"Id\"");
    // The stamp is the last column, after the shared ones and the dictionary's Id. The binds in
    // the row loop must keep this order.
    columnas << db::quoteIdent(BankSchema::FechaRecUtc);
    QStringList marcas;
    for (int i = 0; i < columnas.size(); ++i)
        marcas << QStringLiteral("?");
    // A row of the older bank replaces one the new bank made on its own
    // (the catalogue rows every bank holds).
    const QString sql = QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                            .arg(db::quoteIdent(destino.name), columnas.join(u','), marcas.join(u','));
    // Taken once, so all rows of the table carry the same moment.
    const TDateTime stamp = NowUtc();
    const int total = origen.recordCount();
    for (int p = 0; p < total; ++p) {
        // The clock and the last report time belong to the caller and run on across tables, so
        // many small tables do not each cause a report.
        if (progreso && reloj.elapsed() - ultimo >= ProgressIntervalMs) {
            ultimo = reloj.elapsed();
            const QString texto = QStringLiteral("Banco: %1\nTabla %2 de %3 : %4\nRegistro: %5 de %6\n\nPulse \"Escape\" para cancelar")
                                      .arg(nombreDestino)
                                      .arg(numero)
                                      .arg(TablasDeImportacion7().size())
                                      .arg(destino.name, grouped(p + 1), grouped(total));
            if (progreso(texto))
                return false;
        }
        const dataset::DataRow& row = origen.rowAt(p);
        db::Query q(db, sql);
        int n = 1;
        for (int f : desde) {
            const QVariant v = row.value(f);
            q.bind(n++, v.isValid() ? v : QVariant());
        }
        if (esDic)
            q.bind(n++, p + 1); // in key order, as the bank numbers its dictionary
        q.bind(n, stamp);
        q.exec();
    }
    return true;
}

} // namespace

const QStringList& TablasDeImportacion7()
{
    static const QStringList names = QStringLiteral("Rec Gru Sit RecGru Fam Ing Pal RecPal IngFam RecIng Nut IngEqu Equ Irn Dic Formatos")
                                         .split(u' ');
    return names;
}

PlantillasDe70 BuscaPlantillasDe70(const QString& origen)
{
    const QDir carpetaBanco = QFileInfo(origen).absoluteDir();
    PlantillasDe70 p;
    QDir padre = carpetaBanco;
    // For a bank in X/Bancos this looks in X/Formatos. When that folder is missing or holds no
    // diet types, the bank's own folder is taken, and it stays in carpeta even if it has none
    // either.
    if (padre.cdUp()) {
        p.carpeta = padre.filePath(QStringLiteral("Formatos"));
        p.ficheros = vmpDe(p.carpeta);
    }
    if (p.ficheros.isEmpty()) {
        p.carpeta = carpetaBanco.absolutePath();
        p.ficheros = vmpDe(p.carpeta);
    }
    return p;
}

ResultadoDe70 ConvierteBancoDe70(const QString& dataRoot, const QString& origen, const PlantillasDe70& plantillas,
                                 const QString& nombre, const ProgresoDe70& progreso)
{
    if (!NombreDeFicheroValido(nombre) || nombre.trimmed().isEmpty())
        throw AppError(QStringLiteral("Ha usado carácteres no válidos en el nombre de un archivo. Repita la operación sin "
                                      "usar los caracteres \"%1\".")
                           .arg(CaracteresNoValidos()));
    const QString destino = QDir(dataRoot).filePath(QStringLiteral("Bancos/") + nombre + QStringLiteral(".VM11B"));
    QDir(dataRoot).mkpath(QStringLiteral("Bancos"));

    // The whole older bank is read before anything is written.
    TVM7 viejo;
    // A source that cannot be read throws here, before a working copy exists, so there is nothing
    // to clean up.
    viejo.CargarBanco(origen);

    TVM_Q11 nuevo(QStringLiteral("Import7"), dataRoot);
    QString copia;
    try {
        nuevo.OpenBDAComoTemporal(destino, QStringLiteral("Import7"), true);
        copia = nuevo.copiaTemporal();
        QElapsedTimer reloj;
        reloj.start();
        // Starting one interval in the past makes the very first row report at once: 0 - (-250)
        // reaches 250.
        qint64 ultimo = -ProgressIntervalMs;
        bool cancelado = false;
        {
            // The inner block ends the transaction before the bank is closed or saved. After a
            // stop, commit is not called.
            db::Database::Transaction tx(nuevo.database());
            const QStringList& tablas = TablasDeImportacion7();
            for (int i = 0; i < tablas.size() && !cancelado; ++i) {
                // A table the older bank does not have is skipped, but its number still counts in
                // the progress text.
                dataset::DataSet* tabla = viejo.Tabla(tablas[i]);
                if (tabla)
                    cancelado = !copiaTabla(nuevo.database(), *tabla, *BankSchema::tableByName(tablas[i]), i + 1,
                                            QFileInfo(destino).fileName(), progreso, reloj, ultimo);
            }
            if (!cancelado)
                tx.commit();
        }
        if (cancelado) {
            // Closed before the files are removed, because Windows does not delete a file that is
            // still open.
            nuevo.CloseBDA();
            removeWorkingCopy(copia);
            return ResultadoDe70::Cancelado;
        }
        // The diet types also go into the working copy, so one that is refused leads to the catch
        // below and no bank is written.
        for (const QString& f : plantillas.ficheros)
            nuevo.ImportarFormatoDe70(QDir(plantillas.carpeta).filePath(f));
        nuevo.SaveBDATemporal(destino);
        removeWorkingCopy(copia);
    } catch (...) {
        nuevo.CloseBDA();
        removeWorkingCopy(copia);
        throw;
    }
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ResultadoDe70::Escrito;
}

void ImportaBancoDeQ8EnBancoNuevo(const QString& dataRoot, const QString& origen, const QString& nombre)
{
    const QString destino = QDir(dataRoot).filePath(QStringLiteral("Bancos/") + nombre + QStringLiteral(".VM11B"));
    QDir(dataRoot).mkpath(QStringLiteral("Bancos"));
    TVM_Q11 vm(QStringLiteral("ImportarQ8"), dataRoot);
    QString copia;
    try {
        vm.OpenBDAComoTemporal(destino, QStringLiteral("ImportarQ8"), true);
        copia = vm.copiaTemporal();
        vm.ImportarBancoDeQ8(origen);
        vm.BancoActual = destino;
        vm.SaveBDATemporal(destino);
        removeWorkingCopy(copia);
    } catch (...) {
        vm.CloseBDA();
        removeWorkingCopy(copia);
        throw;
    }
    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString ImportarBancoDe70EnLote(const QString& dataRoot, const QString& origen,
                                const std::function<void(const QString&)>& registrarParaSincro)
{
    const QString nombre = QFileInfo(origen).completeBaseName();
    // No progress function is passed, so the conversion cannot return Cancelado and its result
    // needs no test. A failure throws, which keeps the registration below from running.
    ConvierteBancoDe70(dataRoot, origen, BuscaPlantillasDe70(origen), nombre);
    const QString relativo = QStringLiteral("Bancos/") + nombre + QStringLiteral(".VM11B");
    if (registrarParaSincro)
        registrarParaSincro(relativo);
    return QDir(dataRoot).absoluteFilePath(relativo);
}

} // namespace BankEditor
