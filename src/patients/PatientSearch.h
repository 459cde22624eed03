#pragma once
// The patient list's search over the data file's table `Pacientes`: the
// filter typed by the user turned into search keys, the rows that match in
// the order of the normalised name, read lazily into a row cache, and the
// list's keyboard and scrolling arithmetic. The typed text is always a bound
// value matched as a plain substring, so quotes and "%" are ordinary
// characters and never widen the search.

#include "platform/db/ChangeStamp.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TData_Q11;

// The search keys of a typed filter: the text with accents removed, put
// through the data module's name normalisation and upper-cased (how names,
// telephones and identity numbers are stored in `NombreApellidosSA`); and,
// when it differs, the text only upper-cased without accents, which is how
// e-mail addresses are stored (the name normalisation drops their dots).
// Empty when the text holds nothing to search for.
QStringList PatientFilterKeys(const QString& typed);

// One row of the list (`tCache`); an `Id` of 0 has not been read yet.
struct tCache
{
    qint64 Id = 0;
    QString Nombre;
    int Estado = 0;
};

class PatientSearch
{
public:
    explicit PatientSearch(TData_Q11& data) : m_data(data) {}

    // Every read holds the record-store lock. A closed data file reads as
    // an empty list.
    //
    // The search keys of every patient (`NombreApellidosSA`), their ids and
    // rooms are kept in memory in the list's order and read again from the
    // table whenever it may have changed since (the data module changed it,
    // or another connection wrote to the file); a filter is a plain
    // substring match over them, so typing costs no query. Names and states
    // of the rows shown are read from the table when they are first needed.

    // Applies the filter (`TxtFiltroChange`): the typed text and the
    // consulting room (0 = every room). Opens the search and empties the cache.
    void Apply(const QString& typed, int consulta);
    // Reads the table again with the filter in force (`ResetFiltros`).
    void Reload();
    bool IsOpen() const { return m_open; }
    // Closed by the record store after a patient is written; the next
    // Reload opens it again.
    void Close();

    int RecordCount() const { return m_count; }
    // Row i (1-based), read from the table on first use with the rows
    // around it; an empty row when i is outside 1 .. RecordCount().
    const tCache& Row(int i);
    // The row number of a patient in the filtered list; 0 when not in it.
    int RecNoOfId(qint64 id) const;
    // Empties the row cache (`BorrarCache`).
    void BorrarCache();
    // How many rows were read from the table since the last reload (tests
    // and the list's own checks that rows are read only once).
    int RowsRead() const { return m_rowsRead; }
    // How many times every key was read from the table (tests: a write of
    // this program updates the keys in place instead).
    int FullReadings() const { return m_fullReadings; }

private:
    // What tells whether the data file changed since the keys were read.
    using Stamp = db::ChangeStamp;
    Stamp stampOf() const;
    // Reads the keys again when the data file changed; then filters.
    void refresh();
    void loadKeys();
    // Reads the keys of these patients again and puts each at its place in
    // the sorted arrays (a patient no longer in the table leaves them).
    void updateKeys(const std::vector<qint64>& ids);
    void removeKey(std::size_t at);
    void insertKey(qint64 id, int room, const QByteArray& folded);
    void filter();
    void readBlock(int first);

    TData_Q11& m_data;
    QStringList m_keys;
    int m_consulta = 0;
    bool m_open = false;
    int m_count = 0;
    // The rows read, in blocks of CacheBlock rows made when one of their
    // rows is first asked for: row i is element i % CacheBlock of block
    // i / CacheBlock. Emptying it costs nothing like a list of every row
    // (a million patients match a first letter).
    static constexpr int CacheBlock = 256;
    std::vector<std::unique_ptr<tCache[]>> m_cache;
    tCache& cached(int i);
    int m_rowsRead = 0;
    int m_fullReadings = 0;

    // The table as last read, in its own order: a row's key is
    // m_tableText[offset .. offset + length).
    struct TableRow
    {
        qint64 id;
        int room;
        qsizetype offset;
        qsizetype length;
        bool operator==(const TableRow&) const = default;
    };
    std::vector<TableRow> m_table;
    QByteArray m_tableText;
    // Every patient in the list's order: id, room and search key (UTF-8;
    // key k is m_text[m_starts[k] .. m_starts[k + 1] - 1), a separator after it).
    bool m_loaded = false;
    Stamp m_stamp;
    std::vector<qint64> m_ids;
    std::vector<int> m_rooms;
    QByteArray m_text;
    std::vector<qsizetype> m_starts;
    // The patients of the filter in force, as positions in the arrays above.
    std::vector<int> m_rows;
    // What the filter in force was applied with: a text typed after it that
    // extends it, over the same arrays and room, only narrows its rows.
    QString m_typed;
    QString m_rowsTyped;
    QStringList m_rowsKeys;
    int m_rowsConsulta = 0;
    quint64 m_generation = 0; // changes whenever the arrays change
    quint64 m_rowsGeneration = ~quint64(0);
    bool narrowsRows() const;
};

// The keyboard of the list (`TxtFiltroKeyDown`).
namespace PatientListNav {
// Whether the key is one of the six navigation keys the list consumes.
bool IsNavigationKey(int key);
// The selected row after the key, clamped to 1 .. count (0 when empty).
int MoveSelection(int key, int selected, int count);
// The scroll offset that keeps row `selected` at least three rows from the
// top and the bottom of a list `listHeight` high, never above 0.
int KeepVisible(int offset, int selected, int rowHeight, int listHeight);
// The typing guard (`TxtFiltroKeyPress`): true when a printable character
// must be refused because the filter finds nothing and no text is selected.
bool RefuseTyping(QChar key, int recordCount, bool hasSelection);
} // namespace PatientListNav

// A name cut to the width: while it has 4 or more characters and the name
// plus "..." is too wide its last character goes; then "..." is appended.
// The name is returned as is when it fits.
QString ShortenName(const QString& name, int room, const std::function<int(const QString&)>& width);
