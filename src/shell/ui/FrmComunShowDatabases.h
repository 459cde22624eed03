#pragma once
// Developer builds only: a window that shows the datasets the running program
// holds. Windows and the shell register what may be browsed (the data file,
// its tables, in-memory datasets); the browser lists the databases first,
// then the tables, then the in-memory datasets. A database table is read
// live from its file; a table with a write function (the data file's Main,
// through the record store's one write path) lets the memo edit a row, every
// other table is read-only. In-memory datasets are shown as a copy that a
// title click sorts without touching the source.
#ifdef Q11_DEVELOPER_TOOLS

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Database;
}
namespace dataset {
class DataSet;
}
namespace ini {
class IniFile;
}

struct BrowsableDataset
{
    enum Kind { Database = 0, Table = 1, Memory = 2 };
    QString name;
    Kind kind = Memory;
    db::Database* database = nullptr; // Database and Table
    QString table;                    // Table: its SQL name
    dataset::DataSet* memory = nullptr;
    // Table: writes one row's memo field (key column value, field, new text);
    // empty for a read-only table.
    std::function<void(const QVariant& key, const QString& field, const QString& text)> write;
    QString keyField; // Table with write: the column that names the row
};

// The datasets that may be browsed in this run.
class BrowsableRegistry
{
public:
    void add(BrowsableDataset entry);
    void remove(const QString& name);
    // Drops every entry that shows this in-memory dataset.
    void removeMemory(const dataset::DataSet* memory);
    bool contains(const QString& name) const;
    void clear() { m_entries.clear(); }
    // Databases, then tables, then in-memory datasets, each kind in order of registration.
    std::vector<BrowsableDataset> listing() const;

private:
    std::vector<BrowsableDataset> m_entries;
};
BrowsableRegistry& BrowsableDatasets();

// A window's in-memory dataset offered to the browser under the owner's name
// and the dataset's ("DlgEstadisticasABS:Cds"); the entry goes when the
// owner is destroyed.
void RegisterBrowsable(QObject* owner, const QString& name, dataset::DataSet& data);
// A database and each of its tables, read-only (a module's own database,
// such as a bank's working copy).
std::vector<BrowsableDataset> DatabaseEntries(const QString& name, db::Database& database);

class TFrmComunShowDatabases;
// Opens the browser on the entries, modally, and frees it (the main window's
// ShowDatabasesLive); its settings are the data root's "FrmComunShowDatabases.INI".
void ShowDatabasesLive(const QString& caption, const std::vector<BrowsableDataset>& entries,
                       QWidget* parent = nullptr);
// Called with the browser once it is filled, before it waits for the user
// (tests look at it and close it).
void SetShowDatabasesObserver(std::function<void(TFrmComunShowDatabases&)> observer);

class TFrmComunShowDatabases : public QWidget
{
    Q_OBJECT
public:
    // iniPath: "FrmComunShowDatabases.INI" in the program's folder.
    TFrmComunShowDatabases(const QString& iniPath, QWidget* parent = nullptr);
    ~TFrmComunShowDatabases() override;

    // Fills the window from the entries and the caption; Execute also shows it modally.
    void Fill(const QString& caption, const std::vector<BrowsableDataset>& entries);
    void Execute(const QString& caption, const std::vector<BrowsableDataset>& entries);

    void ChooseEntry(int index);
    // Shows field col of the current row in the memo (for a memo column).
    void ShowMemo(int row, int col);
    // Writes the memo back through the entry's write function.
    void SaveMemo();
    void SortCopy(int col);
    // Stores the width of a column under its field name.
    void RememberWidth(int col);

    QListWidget* contents() const { return DbgContenido; }
    QListWidget* tables() const { return DbgTablas; }
    QTableWidget* table() const { return DbgTabla; }
    QPlainTextEdit* memo() const { return CampoMemo; }
    QPushButton* memoSave() const { return BtnGuardarMemo; }
    QLabel* tableLabel() const { return LbTabla; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void showTable(const BrowsableDataset& entry);
    void showMemory(const BrowsableDataset& entry);
    void applyWidths();
    void updateLabel();

    std::unique_ptr<ini::IniFile> Ini;
    std::vector<BrowsableDataset> m_entries;
    int m_current = -1;
    int m_memoRow = -1;
    int m_memoCol = -1;
    bool m_filling = false;
    QLabel* LbContenido;
    QListWidget* DbgContenido;
    QWidget* PnlTablas;
    QLabel* LbTablas;
    QListWidget* DbgTablas;
    QWidget* PnlTabla;
    QLabel* LbTabla;
    QTableWidget* DbgTabla;
    QPlainTextEdit* CampoMemo;
    QPushButton* BtnGuardarMemo;
};

#endif
