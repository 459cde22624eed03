/*
 * Empties, compacts or replaces the live data file while the program runs. Work on the whole file
 * goes through withDataFileClosed, which lends a step its own connection between closing and
 * reopening m_data, while clearing the one table uses the connection m_data already holds. The
 * exception of a failing step reaches the caller after the data module has been reopened.
 */
#include "exchange/DataFileMaintenance.h"

#include "core/Errors.h"
#include "platform/db/Database.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace exchange {

DataFileMaintenance::DataFileMaintenance(TData_Q11& data, RecordFacade& facade, QString dataRoot)
    : m_data(data), m_facade(facade), m_dataRoot(std::move(dataRoot))
{
}

QString DataFileMaintenance::dataFile() const { return TData_Q11::DataFilePath(m_dataRoot); }

template <typename Step>
void DataFileMaintenance::withDataFileClosed(Step step)
{
    {
        // The lock lives only for this block and is gone before the second connection opens.
        auto lock = m_data.LockStore();
        m_data.FlushAllData();
        m_data.Close();
    }
    // A throw from the step or from close() destroys own during unwinding, so the private
    // connection is gone before the handler reopens the module.
    try {
        db::Database own;
        own.open(dataFile());
        step(own);
        own.close();
    } catch (...) {
        m_data.OpenDatabaseTRV(m_dataRoot);
        m_facade.AbrirRegistroDeAccesos();
        throw;
    }
    // Stands outside the try, so an exception raised while reopening does not run the handler and
    // reopen a second time.
    m_data.OpenDatabaseTRV(m_dataRoot);
    m_facade.AbrirRegistroDeAccesos();
}

void DataFileMaintenance::emptyDataFile()
{
    // An empty data file with the store's tables, made beside no live file.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw AppError(u"Cannot make a temporary folder for the empty data file"_s);
    {
        // The inner block destroys this store before its file serves as the source; scratch must
        // outlive the restore, because its destructor deletes the folder.
        TData_Q11 empty;
        empty.OpenDatabaseTRV(scratch.path());
        empty.FlushAllData();
        empty.Close();
    }
    const QString emptyFile = TData_Q11::DataFilePath(scratch.path());
    withDataFileClosed([&emptyFile](db::Database& own) { own.restoreFrom(emptyFile); });

    // The records are gone: so are the files that belonged to them.
    const QDir datos(QFileInfo(dataFile()).absolutePath());
    // Reached only when the replacement succeeded, since a failure has already thrown. Subfolders
    // are not listed and so stay.
    const QFileInfoList files = datos.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& file : files) {
        if (file.fileName().endsWith(".QB11"_L1, Qt::CaseInsensitive) || RecordFacade::IsStoreFileName(file.fileName()))
            continue;
        QFile::remove(file.absoluteFilePath());
    }
}

SizeChange DataFileMaintenance::clearDeletedTable()
{
    // Held to the end, so both counts and the delete run under one lock.
    auto lock = m_data.LockStore();
    db::Database& dbase = m_data.Db();
    SizeChange counts;
    counts.before = dbase.scalar(u"SELECT count(*) FROM Borrados"_s).toLongLong();
    if (counts.before == 0)
        throw AppError(u"La Tabla BORRADOS ya estaba vacia!!"_s);
    dbase.begin();
    try {
        dbase.exec(u"DELETE FROM Borrados"_s);
        dbase.commit();
    } catch (...) {
        dbase.rollback();
        throw;
    }
    counts.after = dbase.scalar(u"SELECT count(*) FROM Borrados"_s).toLongLong();
    return counts;
}

SizeChange DataFileMaintenance::compact()
{
    SizeChange sizes;
    withDataFileClosed([&](db::Database& own) {
        // SQLite may still hold pages in its write-ahead log; a checkpoint before each size
        // reading brings them into the main file.
        own.checkpoint();
        sizes.before = QFileInfo(dataFile()).size();
        own.compact();
        own.checkpoint();
        sizes.after = QFileInfo(dataFile()).size();
    });
    return sizes;
}

void DataFileMaintenance::restoreFrom(const QString& installationFile)
{
    // Both checks come before the module is closed, so a refused source leaves the open store
    // untouched.
    if (!QFileInfo::exists(installationFile))
        throw AppError(u"No se pudo copiar el fichero \"%1\" en \"%2\""_s.arg(installationFile, dataFile()));
    if (!db::Database::isCompleteDatabase(installationFile, TData_Q11::TableNames()))
        throw AppError(u"The file \"%1\" is not a sound data file"_s.arg(installationFile));
    withDataFileClosed([&installationFile](db::Database& own) { own.restoreFrom(installationFile); });
}

} // namespace exchange
