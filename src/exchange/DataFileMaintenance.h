#pragma once
// Developer maintenance of the live data file Datos/Datos.QB11: empty it,
// empty table `Borrados`, compact it, or put the installation's data file in
// its place. The data file's content is only ever replaced through SQLite's
// backup API in one write transaction, never by copying or deleting the file
// under the open connection: when a step fails the data file keeps all it
// held and is open again.

#include <QString>

class RecordFacade;
class TData_Q11;

namespace exchange {

struct SizeChange
{
    qint64 before = 0;
    qint64 after = 0;
};

class DataFileMaintenance
{
public:
    DataFileMaintenance(TData_Q11& data, RecordFacade& facade, QString dataRoot);

    // Replaces the data file by an empty one (tables and indexes only), then
    // deletes the files of the data folder that are not the store's own
    // (the data file, its journals, its dated copies and the access log).
    void emptyDataFile();
    // Empties table `Borrados`; the row counts before and after. Raises
    // "La Tabla BORRADOS ya estaba vacia!!" when it holds nothing.
    SizeChange clearDeletedTable();
    // Writes the file again without free pages; its size before and after.
    SizeChange compact();
    // Puts the content of the installation's data file in place of the live
    // one. The source must be a sound data file with the store's tables.
    void restoreFrom(const QString& installationFile);

private:
    // Closes the data module, runs step on a connection of its own to the
    // data file, and opens the data module again whatever happened.
    template <typename Step>
    void withDataFileClosed(Step step);
    QString dataFile() const;

    TData_Q11& m_data;
    RecordFacade& m_facade;
    QString m_dataRoot;
};

} // namespace exchange
