/*
 * Lets a developer browse databases, tables and in-memory datasets in one window; all of it is
 * compiled only with Q11_DEVELOPER_TOOLS. RegisterBrowsable and DatabaseEntries produce entries,
 * and ShowDatabasesLive hands a list of them to the form. Choosing an entry either lists a
 * database's tables or copies the rows into a text grid, from which one cell can be opened in the
 * memo. Edits go back only through an entry's write function. While m_filling is set, changes made
 * by the code itself are not taken for the user's. Window position and column widths are kept in
 * an INI file.
 */
#include "shell/ui/FrmComunShowDatabases.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "platform/dataset/DataSet.h"
#include "platform/dataset/Field.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "core/Files.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fill indexes this with an entry's kind, so the order must follow the values of that enum.
const char* const KindNames[] = {"tAbsDatabase", "TABSTable", "TClientDataSet"};

// A table name quoted for SQL (names come from the registry or the file's own catalogue).
QString quoted(const QString& name)
{
    // A quote inside an SQL identifier is written twice: a"b becomes "a""b".
    QString n = name;
    n.replace(u'"', QStringLiteral("\"\""));
    return u'"' + n + u'"';
}

} // namespace

// Names are unique in the registry: adding one that exists replaces the old entry and moves it to
// the end.
void BrowsableRegistry::add(BrowsableDataset entry)
{
    remove(entry.name);
    m_entries.push_back(std::move(entry));
}

void BrowsableRegistry::remove(const QString& name)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const BrowsableDataset& e) { return e.name == name; }),
                    m_entries.end());
}

// Matches by address and never follows the pointer, so it works even when the dataset is already
// gone. Entries without a memory dataset are kept.
void BrowsableRegistry::removeMemory(const dataset::DataSet* memory)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const BrowsableDataset& e) { return e.memory && e.memory == memory; }),
                    m_entries.end());
}

bool BrowsableRegistry::contains(const QString& name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const BrowsableDataset& e) { return e.name == name; });
}

// Names the dataset after its owner and ties the entry to the owner's lifetime. Without an owner
// nothing removes the entry automatically, so the caller must do so before the dataset goes away.
void RegisterBrowsable(QObject* owner, const QString& name, dataset::DataSet& data)
{
    // The prefix is the owner's object name, else its class name, else empty, in which case the
    // entry's name starts with the colon.
    QString base = owner && !owner->objectName().isEmpty() ? owner->objectName()
                   : owner                                 ? QString::fromLatin1(owner->metaObject()->className())
                                                           : QString();
    base += u':' + name;
    QString unique = base;
    // add() would replace an entry of the same name, so a number is appended until the name is
    // free: "Frm:Datos", then "Frm:Datos (2)", then "Frm:Datos (3)".
    for (int n = 2; BrowsableDatasets().contains(unique); ++n)
        unique = base + QStringLiteral(" (%1)").arg(n);
    BrowsableDatasets().add({unique, BrowsableDataset::Memory, nullptr, {}, &data, {}, {}});
    if (owner) {
        // The lambda keeps a pointer by value, because the reference parameter ends with this
        // call. It is used only for comparison.
        dataset::DataSet* memory = &data;
        QObject::connect(owner, &QObject::destroyed, [memory] { BrowsableDatasets().removeMemory(memory); });
    }
}

// Lists the database first and then one entry per table. The entries point to the database, which
// must outlive them, and have no write function, so their tables are read-only.
std::vector<BrowsableDataset> DatabaseEntries(const QString& name, db::Database& database)
{
    std::vector<BrowsableDataset> entries;
    entries.push_back({name, BrowsableDataset::Database, &database, {}, nullptr, {}, {}});
    for (const QString& table : database.tableNames())
        entries.push_back({table, BrowsableDataset::Table, &database, table, nullptr, {}, {}});
    return entries;
}

namespace {
std::function<void(TFrmComunShowDatabases&)>& observer()
{
    static std::function<void(TFrmComunShowDatabases&)> f;
    return f;
}
} // namespace

// Once set, the function receives each filled form from ShowDatabasesLive in place of the blocking
// window; an empty function restores the normal behaviour.
void SetShowDatabasesObserver(std::function<void(TFrmComunShowDatabases&)> f)
{
    observer() = std::move(f);
}

void ShowDatabasesLive(const QString& caption, const std::vector<BrowsableDataset>& entries, QWidget* parent)
{
    // The form lives on the stack and its settings file sits in the program's folder. It is gone
    // when this function returns, so an observer must not keep the reference.
    TFrmComunShowDatabases frm(ExeFolder() + QStringLiteral("FrmComunShowDatabases.INI"), parent);
    if (observer()) {
        frm.Fill(caption, entries);
        observer()(frm);
        return;
    }
    frm.Execute(caption, entries);
}

std::vector<BrowsableDataset> BrowsableRegistry::listing() const
{
    std::vector<BrowsableDataset> out = m_entries;
    // The sort is stable, so entries of the same kind stay in the order they were added. It works
    // on a copy and leaves the registry as it was.
    std::stable_sort(out.begin(), out.end(),
                     [](const BrowsableDataset& a, const BrowsableDataset& b) { return a.kind < b.kind; });
    return out;
}

BrowsableRegistry& BrowsableDatasets()
{
    static BrowsableRegistry registry;
    return registry;
}

TFrmComunShowDatabases::TFrmComunShowDatabases(const QString& iniPath, QWidget* parent)
    : QWidget(parent, Qt::Window), Ini(std::make_unique<ini::IniFile>(iniPath))
{
    setObjectName(QStringLiteral("FrmComunShowDatabases"));
    auto* layout = new QHBoxLayout(this);
    auto* split = new QSplitter(this);
    layout->addWidget(split);

    auto* objetos = new QWidget(split);
    auto* lo = new QVBoxLayout(objetos);
    LbContenido = new QLabel(objetos);
    DbgContenido = new QListWidget(objetos);
    lo->addWidget(LbContenido);
    lo->addWidget(DbgContenido);

    PnlTablas = new QWidget(split);
    auto* lt = new QVBoxLayout(PnlTablas);
    LbTablas = new QLabel(PnlTablas);
    DbgTablas = new QListWidget(PnlTablas);
    lt->addWidget(LbTablas);
    lt->addWidget(DbgTablas);
    // This panel and the grid's stay hidden until ChooseEntry knows which of them the entry needs.
    PnlTablas->hide();

    PnlTabla = new QWidget(split);
    auto* ld = new QVBoxLayout(PnlTabla);
    LbTabla = new QLabel(PnlTabla);
    DbgTabla = new QTableWidget(PnlTabla);
    DbgTabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CampoMemo = new QPlainTextEdit(PnlTabla);
    BtnGuardarMemo = new QPushButton(QStringLiteral("Guardar"), PnlTabla);
    ld->addWidget(LbTabla);
    ld->addWidget(DbgTabla, 3);
    ld->addWidget(CampoMemo, 1);
    ld->addWidget(BtnGuardarMemo);
    CampoMemo->hide();
    BtnGuardarMemo->hide();
    PnlTabla->hide();
    split->setStretchFactor(2, 1);

    connect(DbgContenido, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list in Fill may change its current row; the guard keeps that from opening
        // an entry.
        if (!m_filling)
            ChooseEntry(row);
    });
    connect(DbgTabla, &QTableWidget::cellClicked, this, [this](int r, int c) { ShowMemo(r, c); });
    connect(DbgTabla, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { updateLabel(); });
    // Header clicks go to SortCopy, which decides by the kind of entry, instead of using the
    // grid's built-in sorting.
    connect(DbgTabla->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { SortCopy(c); });
    connect(DbgTabla->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int c, int, int) {
        // The signal also fires when the code itself changes columns or widths; without the guard
        // those widths would overwrite the user's in the INI file.
        if (!m_filling)
            RememberWidth(c);
    });
    connect(BtnGuardarMemo, &QPushButton::clicked, this, [this] { SaveMemo(); });

    const QString s = QStringLiteral("Posición");
    // The numbers are the defaults for a first run: a 1000 by 600 window at 60, 60.
    setGeometry(Ini->ReadInteger(s, QStringLiteral("Left"), 60), Ini->ReadInteger(s, QStringLiteral("Top"), 60),
                Ini->ReadInteger(s, QStringLiteral("Width"), 1000), Ini->ReadInteger(s, QStringLiteral("Height"), 600));
    if (Ini->ReadBool(s, QStringLiteral("Maximizada"), false))
        setWindowState(Qt::WindowMaximized);
}

TFrmComunShowDatabases::~TFrmComunShowDatabases() = default;

void TFrmComunShowDatabases::Fill(const QString& caption, const std::vector<BrowsableDataset>& entries)
{
    setWindowTitle(QStringLiteral("ShowDatabases in ") + caption);
    // The list is copied, but the databases and datasets it points to are not; they must stay
    // alive while the form shows them.
    m_entries = entries;
    m_filling = true;
    DbgContenido->clear();
    for (const auto& e : m_entries)
        DbgContenido->addItem(e.name + u':' + QString::fromLatin1(KindNames[e.kind]));
    // The flag has to be cleared before setCurrentRow below, or the first entry would be selected
    // without being opened.
    m_filling = false;
    LbContenido->setText(QStringLiteral("Contenido en ") + caption);
    if (!m_entries.empty())
        DbgContenido->setCurrentRow(0);
}

// Shows the window and holds the caller until it is closed, by running events in a loop while it
// is visible.
void TFrmComunShowDatabases::Execute(const QString& caption, const std::vector<BrowsableDataset>& entries)
{
    Fill(caption, entries);
    setWindowModality(Qt::ApplicationModal);
    // The caller owns the form, here a stack object, so closing must only hide it and never delete
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    show();
    QEventLoop loop;
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // WaitForMoreEvents sleeps until something happens, so the loop uses no processor time while
    // idle. Closing hides the window, which ends it.
    while (isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TFrmComunShowDatabases::ChooseEntry(int index)
{
    // The list reports row -1 when it has no current item.
    if (index < 0 || index >= int(m_entries.size()))
        return;
    m_current = index;
    const BrowsableDataset& e = m_entries[size_t(index)];
    CampoMemo->hide();
    BtnGuardarMemo->hide();
    // The remembered cell belongs to the previous grid. Dropping it makes SaveMemo do nothing
    // until another cell is clicked.
    m_memoRow = m_memoCol = -1;
    if (e.kind == BrowsableDataset::Database) {
        DbgTablas->clear();
        if (e.database)
            DbgTablas->addItems(e.database->tableNames());
        LbTablas->setText(QStringLiteral("Tablas en ") + e.name + QStringLiteral(":tAbsDatabase"));
        PnlTablas->show();
        PnlTabla->hide();
        return;
    }
    PnlTablas->hide();
    if (e.kind == BrowsableDataset::Table)
        showTable(e);
    else
        showMemory(e);
    PnlTabla->show();
}

// Runs the whole query and copies the values into the grid as text. Column titles come from the
// first row read, because the grid's columns must exist before any cell is set.
void TFrmComunShowDatabases::showTable(const BrowsableDataset& e)
{
    m_filling = true;
    DbgTabla->clear();
    DbgTabla->setRowCount(0);
    DbgTabla->setSortingEnabled(false);
    db::Query q(*e.database, QStringLiteral("SELECT * FROM ") + quoted(e.table));
    QStringList names;
    int row = 0;
    while (q.next()) {
        if (names.isEmpty()) {
            for (int c = 0; c < q.columnCount(); ++c)
                names.append(q.columnName(c));
            DbgTabla->setColumnCount(int(names.size()));
            DbgTabla->setHorizontalHeaderLabels(names);
        }
        DbgTabla->insertRow(row);
        for (int c = 0; c < names.size(); ++c)
            DbgTabla->setItem(row, c, new QTableWidgetItem(q.value(c).toString()));
        ++row;
    }
    // With no rows the loop never set the titles, so they come from the table's column list and an
    // empty table still shows its structure.
    if (names.isEmpty()) {
        for (const auto& col : e.database->columns(e.table))
            names.append(col.name);
        DbgTabla->setColumnCount(int(names.size()));
        DbgTabla->setHorizontalHeaderLabels(names);
    }
    m_filling = false;
    // The tooltip doubles as storage for the name that updateLabel prints, so it has to be set
    // before that call.
    PnlTabla->setToolTip(e.table + (e.write ? QString() : QStringLiteral(" (solo lectura)")));
    applyWidths();
    updateLabel();
}

// Copies a dataset held in memory. An inactive one shows its column titles and no rows.
void TFrmComunShowDatabases::showMemory(const BrowsableDataset& e)
{
    m_filling = true;
    DbgTabla->clear();
    DbgTabla->setRowCount(0);
    DbgTabla->setSortingEnabled(false);
    dataset::DataSet& ds = *e.memory;
    QStringList names;
    for (int c = 0; c < ds.fieldCount(); ++c)
        names.append(ds.field(c).fieldName());
    DbgTabla->setColumnCount(int(names.size()));
    DbgTabla->setHorizontalHeaderLabels(names);
    if (ds.active()) {
        // A copy of the rows; the source goes back to the row it was on.
        const int recNo = ds.recNo();
        int row = 0;
        // This walk moves the dataset's own cursor, which is why its position was saved first.
        for (ds.first(); !ds.eof(); ds.next()) {
            DbgTabla->insertRow(row);
            for (int c = 0; c < names.size(); ++c)
                DbgTabla->setItem(row, c, new QTableWidgetItem(ds.field(c).asString()));
            ++row;
        }
        try {
            ds.setRecNo(recNo);
            // Records count from 1 and grid rows from 0: record 3 selects row 2.
            DbgTabla->setCurrentCell(recNo - 1, 0);
        } catch (...) {
            // Positioning errors are ignored.
        }
    }
    m_filling = false;
    PnlTabla->setToolTip(e.name);
    applyWidths();
    updateLabel();
}

// Sorts only the grid's copy of a memory dataset; the dataset and the database tables keep their
// order. Cells hold text, so "10" comes before "9".
void TFrmComunShowDatabases::SortCopy(int col)
{
    if (m_current < 0 || m_entries[size_t(m_current)].kind != BrowsableDataset::Memory)
        return;
    DbgTabla->sortItems(col);
    updateLabel();
}

void TFrmComunShowDatabases::ShowMemo(int row, int col)
{
    if (m_current < 0 || row < 0 || col < 0)
        return;
    const BrowsableDataset& e = m_entries[size_t(m_current)];
    m_memoRow = row;
    m_memoCol = col;
    // A cell without an item shows as empty text.
    CampoMemo->setPlainText(DbgTabla->item(row, col) ? DbgTabla->item(row, col)->text() : QString());
    // Only a table entry with a write function can be edited. Otherwise the memo just shows the
    // full text and the save button stays hidden.
    const bool writable = e.kind == BrowsableDataset::Table && bool(e.write);
    CampoMemo->setReadOnly(!writable);
    CampoMemo->show();
    BtnGuardarMemo->setVisible(writable);
}

// Writes the memo through the entry's write function, then reloads the table so that the grid
// shows what was really stored.
void TFrmComunShowDatabases::SaveMemo()
{
    if (m_current < 0 || m_memoRow < 0)
        return;
    const BrowsableDataset& e = m_entries[size_t(m_current)];
    if (!e.write)
        return;
    // The row is identified by the value in the column titled like keyField. Without such a column
    // there is no way to name the row, so nothing is written.
    int keyCol = -1;
    for (int c = 0; c < DbgTabla->columnCount(); ++c)
        if (DbgTabla->horizontalHeaderItem(c)->text() == e.keyField)
            keyCol = c;
    if (keyCol < 0)
        return;
    const QString field = DbgTabla->horizontalHeaderItem(m_memoCol)->text();
    e.write(DbgTabla->item(m_memoRow, keyCol)->text(), field, CampoMemo->toPlainText());
    const int row = m_memoRow;
    const int col = m_memoCol;
    showTable(e); // live: read back what the write path stored
    // The reloaded table may have fewer rows, so the old position is checked before returning to
    // it.
    if (row < DbgTabla->rowCount()) {
        DbgTabla->setCurrentCell(row, col);
        ShowMemo(row, col);
    }
}

void TFrmComunShowDatabases::applyWidths()
{
    m_filling = true;
    for (int c = 0; c < DbgTabla->columnCount(); ++c) {
        // Widths are stored under the column's title alone, so columns with the same title share
        // one width across tables. A result of 0 means none is stored and the grid's own width
        // stays.
        const int w = Ini->ReadInteger(QStringLiteral("ColumnWidth"), DbgTabla->horizontalHeaderItem(c)->text(), 0);
        if (w > 0)
            DbgTabla->setColumnWidth(c, w);
    }
    m_filling = false;
}

void TFrmComunShowDatabases::RememberWidth(int col)
{
    auto* h = DbgTabla->horizontalHeaderItem(col);
    // The title is the key in the INI file, so a column without one can't be remembered.
    if (h && !h->text().isEmpty())
        Ini->WriteInteger(QStringLiteral("ColumnWidth"), h->text(), DbgTabla->columnWidth(col));
}

void TFrmComunShowDatabases::updateLabel()
{
    const QLocale loc;
    // Rows are shown counting from 1: row 2 of 25 reads "3/25". With no current row the grid gives
    // -1, which reads "0/25".
    QString text = loc.toString(DbgTabla->currentRow() + 1) + u'/' + loc.toString(DbgTabla->rowCount()) +
                   QStringLiteral("   ") + PnlTabla->toolTip();
    LbTabla->setText(text);
}

void TFrmComunShowDatabases::closeEvent(QCloseEvent* e)
{
    const QString s = QStringLiteral("Posición");
    const bool maximized = isMaximized();
    Ini->WriteBool(s, QStringLiteral("Maximizada"), maximized);
    // The size of a maximised or minimised window isn't the one to restore, so the last normal
    // position stays in the file and only the maximised flag is updated.
    if (!maximized && !isMinimized()) {
        Ini->WriteInteger(s, QStringLiteral("Left"), x());
        Ini->WriteInteger(s, QStringLiteral("Top"), y());
        Ini->WriteInteger(s, QStringLiteral("Width"), width());
        Ini->WriteInteger(s, QStringLiteral("Height"), height());
    }
    e->accept();
}

#endif
