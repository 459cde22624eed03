#pragma once
// A cursor on one table of a Database: its own order (a named index or a list
// of fields), its own range on the leading fields of that order, and its own
// current row. Many cursors may be open on one table at once; each sees the
// rows as they are in the file when it moves, so a row written through one
// cursor is found by the others.
//
// The position is the current row's key in the order (plus its row id to tell
// equal keys apart), so moving on from a row that another cursor deleted still
// works. Null values are kept apart from zero and empty text; in an order they
// come before every other value.
//
//     Cursor c(db, "Main");
//     c.setIndexFieldNames("Ref;Id");
//     c.setRange({ref, 13000001}, {ref, 13999999});
//     for (c.first(); !c.eof(); c.next()) ...
//
// Editing follows the usual dataset states: edit() or append(), setValue(),
// then post() or cancel(); remove() deletes the current row. Optional hooks
// run before and after a post and before a delete, inside the same call.

#include "platform/db/Schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace db {

class Database;

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // the value matches the start of the field
};

class Cursor
{
public:
    enum class State { Browse, Edit, Insert };

    Cursor(Database& db, const QString& table);
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Database& database() const { return m_db; }
    QString tableName() const { return m_table; }

    // Order. An index is named as in its table ("IndRefId"); a field list
    // ("Ref;Id") uses the collation of the table's index on those fields when
    // there is one. An empty name or list gives the order of insertion. The
    // cursor goes to its first row.
    void setIndexName(const QString& indexName);
    void setIndexFieldNames(const QString& fields);
    QString indexName() const { return m_indexName; }
    QString indexFieldNames() const;

    // Range on the leading fields of the order, both ends included. Fewer
    // values than order fields leave the later fields free. The cursor goes
    // to the first row of the range.
    void setRange(const QVariantList& low, const QVariantList& high);
    void cancelRange();
    bool hasRange() const { return m_hasRange; }

    // Navigation. eof() is true after next() at the last row and on an empty
    // cursor; bof() after prior() at the first row and on an empty cursor.
    bool first();
    bool last();
    bool next();
    bool prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool hasRow() const { return m_rowid != 0; }
    bool isEmpty();
    // The first row whose leading order fields equal `key`; the position is
    // kept when there is none.
    bool findKey(const QVariantList& key);
    // The first row at or after `key`; the last row when there is none.
    bool findNearest(const QVariantList& key);
    // The first row, in the cursor's order and range, whose fields hold the values.
    bool locate(const QStringList& fields, const QVariantList& values, const LocateOptions& options = {});
    // Rows in the range; the 1-based position of the current row in it (0 when none).
    qint64 recordCount();
    qint64 recNo();
    bool moveToRecNo(qint64 recNo);
    // A row's identity that stays valid while the row exists.
    qint64 bookmark() const { return m_rowid; }
    bool gotoBookmark(qint64 bookmark);
    // Reads the current row again from the file.
    void refresh();

    // Fields, in the table's column order.
    int fieldCount();
    QString fieldName(int field);
    ColumnDef fieldDef(int field);
    int fieldIndex(const QString& name); // ignoring case; -1 when absent
    QVariant value(int field) const;
    QVariant value(const QString& name) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    qint64 asInteger(const QString& name) const { return value(name).toLongLong(); }
    double asFloat(const QString& name) const { return value(name).toDouble(); }
    QString asString(const QString& name) const { return value(name).toString(); }
    bool asBoolean(const QString& name) const { return value(name).toLongLong() != 0; }

    // Editing.
    State state() const { return m_state; }
    void edit();
    void append(); // a new row with every field null
    // Sets a field of the row being edited: the value is converted to the
    // column's type and a text is cut to the column's width; null stays null.
    void setValue(int field, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);
    void post();
    void cancel();
    void remove();

    // A read-only cursor refuses edit(), append() and remove(), for tables
    // that only their owner's write path may change.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    std::function<void(Cursor&)> beforePost;
    std::function<void(Cursor&)> afterPost;
    std::function<void(Cursor&)> beforeDelete;

private:
    struct OrderField {
        int column;
        bool noCase;
    };
    struct Sql {
        QString text;
        QVariantList params;
    };

    void loadSchema();
    void ensureSchema();
    void checkBrowseMode();
    void resolveOrder();
    QString column(int field) const;
    QString orderExpr(int i) const;
    QString orderBy(bool descending) const;
    // Appends the range's bounds. Moving on from a row in the range needs
    // only the far bound, which leaves SQLite free to seek from the row.
    enum Bounds { BothBounds, HighBound, LowBound };
    void addRange(Sql& sql, Bounds bounds = BothBounds) const;
    // Appends " AND (...)": rows after (or before) the key `values` of the
    // first values.size() order fields; with `rowid` > 0 the row id breaks
    // ties, otherwise rows equal on those fields pass when `orEqual`.
    void addCompare(Sql& sql, bool after, const QVariantList& values, qint64 rowid, bool orEqual) const;
    QVariantList currentKey() const;
    bool fetch(const Sql& sql, bool keepPositionWhenNone);
    // The query of a search for the first key.size() order fields, within
    // the range; fails for an empty key or one longer than the order.
    Sql keySearch(const QVariantList& key);
    // The first (or last) row of the range in the order.
    bool fetchEnd(bool last);
    bool seekAfterCurrent();
    bool seekBeforeCurrent();
    bool loadRow(qint64 rowid);
    void clearRow();
    QVariant coerce(int field, const QVariant& value) const;
    void requireRow(const char* what) const;
    void requireEditing() const;
    void requireWritable(const char* what) const;
    [[noreturn]] void fail(const QString& what) const;

    Database& m_db;
    QString m_table;
    quint64 m_generation = 0;
    QList<ColumnDef> m_columns;
    QString m_indexName;
    QStringList m_orderFields;
    QList<OrderField> m_order;
    QString m_head; // SELECT rowid, every column FROM the table
    bool m_hasRange = false;
    QVariantList m_low, m_high;
    qint64 m_rowid = 0;
    QVariantList m_row;
    QVariantList m_buffer;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Browse;
    bool m_readOnly = false;
};

} // namespace db
