#include "platform/db/Cursor.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <algorithm>
#include <cmath>

namespace db {

namespace {

const QString NoCase = QStringLiteral(" COLLATE NOCASE");

bool anyNull(const QVariantList& values)
{
    return std::any_of(values.begin(), values.end(), [](const QVariant& v) { return v.isNull(); });
}

// The end of a step to the next or prior row: a step that moved leaves both
// ends; one that could not move leaves the cursor at the end it went to.
bool Stepped(bool moved, bool& end, bool& otherEnd)
{
    if (!moved) {
        end = true;
        return false;
    }
    end = otherEnd = false;
    return true;
}

} // namespace

Cursor::Cursor(Database& db, const QString& table) : m_db(db), m_table(table)
{
    loadSchema();
}

void Cursor::loadSchema()
{
    m_columns = m_db.columns(m_table);
    if (m_columns.isEmpty())
        fail(QStringLiteral("opening: the table does not exist"));
    m_generation = m_db.schemaGeneration();
    QStringList cols{QStringLiteral("rowid")};
    for (const ColumnDef& c : m_columns)
        cols << quoteIdent(c.name);
    m_head = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), quoteIdent(m_table));
    resolveOrder();
}

void Cursor::ensureSchema()
{
    if (m_generation != m_db.schemaGeneration())
        loadSchema();
}

void Cursor::resolveOrder()
{
    m_order.clear();
    bool noCase = false;
    const QList<IndexDef> indexes = m_db.indexes(m_table);
    if (!m_indexName.isEmpty()) {
        auto it = std::find_if(indexes.begin(), indexes.end(), [&](const IndexDef& i) {
            return i.name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == indexes.end())
            fail(QStringLiteral("choosing the order: there is no index %1").arg(m_indexName));
        m_orderFields = it->fieldList();
        noCase = it->caseInsensitive;
    } else if (!m_orderFields.isEmpty()) {
        for (const IndexDef& i : indexes)
            if (i.fieldList().join(u';').compare(m_orderFields.join(u';'), Qt::CaseInsensitive) == 0)
                noCase = i.caseInsensitive;
    }
    for (const QString& f : m_orderFields) {
        const int c = fieldIndex(f);
        if (c < 0)
            fail(QStringLiteral("choosing the order: there is no field %1").arg(f));
        m_order.append({c, noCase});
    }
}

void Cursor::setIndexName(const QString& indexName)
{
    checkBrowseMode();
    m_indexName = indexName;
    m_orderFields.clear();
    m_hasRange = false;
    resolveOrder();
    first();
}

void Cursor::setIndexFieldNames(const QString& fields)
{
    checkBrowseMode();
    m_indexName.clear();
    m_orderFields.clear();
    for (const QString& f : fields.split(u';', Qt::SkipEmptyParts))
        m_orderFields << f.trimmed();
    m_hasRange = false;
    resolveOrder();
    first();
}

QString Cursor::indexFieldNames() const { return m_orderFields.join(u';'); }

void Cursor::setRange(const QVariantList& low, const QVariantList& high)
{
    ensureSchema();
    if (low.isEmpty() || low.size() != high.size() || low.size() > m_order.size())
        fail(QStringLiteral("setting a range: %1 values for an order of %2 fields").arg(low.size()).arg(m_order.size()));
    checkBrowseMode();
    m_hasRange = true;
    m_low = low;
    m_high = high;
    first();
}

void Cursor::cancelRange()
{
    checkBrowseMode();
    m_hasRange = false;
    m_low.clear();
    m_high.clear();
    first();
}

// ----- SQL pieces

QString Cursor::column(int field) const { return quoteIdent(m_columns[field].name); }

QString Cursor::orderExpr(int i) const
{
    return column(m_order[i].column) + (m_order[i].noCase ? NoCase : QString());
}

QString Cursor::orderBy(bool descending) const
{
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    QStringList parts;
    for (int i = 0; i < m_order.size(); ++i)
        parts << orderExpr(i) + dir;
    parts << QStringLiteral("rowid") + dir;
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

void Cursor::addRange(Sql& sql, Bounds bounds) const
{
    if (!m_hasRange)
        return;
    QStringList cols, marks;
    for (int i = 0; i < m_low.size(); ++i) {
        cols << column(m_order[i].column);
        marks << QStringLiteral("?") + (m_order[i].noCase ? NoCase : QString());
    }
    const QString c = cols.join(QStringLiteral(", ")), m = marks.join(QStringLiteral(", "));
    // Row values on the plain columns let SQLite seek in the index.
    if (bounds != HighBound) {
        sql.text += QStringLiteral(" AND (%1) >= (%2)").arg(c, m);
        sql.params << m_low;
    }
    if (bounds != LowBound) {
        sql.text += QStringLiteral(" AND (%1) <= (%2)").arg(c, m);
        sql.params << m_high;
    }
}

void Cursor::addCompare(Sql& sql, bool after, const QVariantList& values, qint64 rowid, bool orEqual) const
{
    const int n = int(values.size());
    if (after && !anyNull(values)) {
        // Fast path: one row-value comparison that seeks in the index. Rows
        // holding a null where the key has a value compare as null and drop
        // out, which is right: nulls come first, so such rows lie before.
        QStringList cols, marks;
        for (int i = 0; i < n; ++i) {
            cols << column(m_order[i].column);
            marks << QStringLiteral("?") + (m_order[i].noCase ? NoCase : QString());
        }
        if (rowid > 0) {
            cols << QStringLiteral("rowid");
            marks << QStringLiteral("?");
        }
        if (cols.isEmpty()) {
            sql.text += orEqual ? QString() : QStringLiteral(" AND 0");
            return;
        }
        const QString op = (rowid > 0 || !orEqual) ? QStringLiteral(">") : QStringLiteral(">=");
        sql.text += QStringLiteral(" AND (%1) %2 (%3)").arg(cols.join(QStringLiteral(", ")), op, marks.join(QStringLiteral(", ")));
        sql.params << values;
        if (rowid > 0)
            sql.params << rowid;
        return;
    }
    // General form: a lexicographic comparison spelt out field by field, with
    // nulls ordered before every value.
    QStringList terms;
    QString prefix;
    QVariantList prefixParams;
    for (int i = 0; i <= n; ++i) {
        QString cmp;
        QVariantList cmpParams;
        if (i == n) {
            if (rowid > 0) {
                cmp = after ? QStringLiteral("rowid > ?") : QStringLiteral("rowid < ?");
                cmpParams << rowid;
            } else if (orEqual) {
                cmp = QStringLiteral("1");
            }
        } else {
            const QString e = orderExpr(i);
            if (values[i].isNull()) {
                if (after)
                    cmp = e + QStringLiteral(" IS NOT NULL");
            } else {
                cmp = after ? e + QStringLiteral(" > ?") : QStringLiteral("(%1 IS NULL OR %1 < ?)").arg(e);
                cmpParams << values[i];
            }
        }
        if (!cmp.isEmpty()) {
            terms << QStringLiteral("(") + prefix + cmp + QStringLiteral(")");
            sql.params << prefixParams << cmpParams;
        }
        if (i < n) {
            const QString e = orderExpr(i);
            if (values[i].isNull()) {
                prefix += e + QStringLiteral(" IS NULL AND ");
            } else {
                prefix += e + QStringLiteral(" = ? AND ");
                prefixParams << values[i];
            }
        }
    }
    sql.text += terms.isEmpty() ? QStringLiteral(" AND 0") : QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + u')';
}

QVariantList Cursor::currentKey() const
{
    QVariantList key;
    for (const OrderField& f : m_order)
        key << m_row.value(f.column);
    return key;
}

// ----- positioning

bool Cursor::fetch(const Sql& sql, bool keepPositionWhenNone)
{
    Query q(m_db, sql.text, sql.params);
    if (!q.next()) {
        if (!keepPositionWhenNone)
            clearRow();
        return false;
    }
    m_rowid = q.integer(0);
    m_row.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_row[i] = q.value(i + 1);
    return true;
}

void Cursor::clearRow()
{
    m_rowid = 0;
    m_row.clear();
}

bool Cursor::loadRow(qint64 rowid)
{
    Sql sql{m_head + QStringLiteral(" WHERE rowid = ?"), {rowid}};
    return fetch(sql, true);
}

bool Cursor::seekAfterCurrent()
{
    Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
    addRange(sql, HighBound);
    addCompare(sql, true, currentKey(), m_rowid, false);
    sql.text += orderBy(false) + QStringLiteral(" LIMIT 1");
    return fetch(sql, true);
}

bool Cursor::seekBeforeCurrent()
{
    const QVariantList key = currentKey();
    const qint64 rowid = m_rowid;
    if (!key.isEmpty() && !key[0].isNull()) {
        // Seek within the rows whose first field is at most the key's, then,
        // when none is before, take the last row whose first field is null.
        Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
        addRange(sql, LowBound);
        sql.text += QStringLiteral(" AND %1 <= ?").arg(orderExpr(0));
        sql.params << key[0];
        addCompare(sql, false, key, rowid, false);
        sql.text += orderBy(true) + QStringLiteral(" LIMIT 1");
        if (fetch(sql, true))
            return true;
        Sql nulls{m_head + QStringLiteral(" WHERE 1"), {}};
        addRange(nulls);
        nulls.text += QStringLiteral(" AND %1 IS NULL").arg(column(m_order[0].column));
        nulls.text += orderBy(true) + QStringLiteral(" LIMIT 1");
        return fetch(nulls, true);
    }
    Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
    addRange(sql);
    addCompare(sql, false, key, rowid, false);
    sql.text += orderBy(true) + QStringLiteral(" LIMIT 1");
    return fetch(sql, true);
}

void Cursor::checkBrowseMode()
{
    if (m_state != State::Browse)
        post();
}

bool Cursor::fetchEnd(bool last)
{
    checkBrowseMode();
    ensureSchema();
    Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
    addRange(sql);
    sql.text += orderBy(last) + QStringLiteral(" LIMIT 1");
    return fetch(sql, false);
}

bool Cursor::first()
{
    const bool found = fetchEnd(false);
    m_bof = true;
    m_eof = !found;
    return found;
}

bool Cursor::last()
{
    const bool found = fetchEnd(true);
    m_eof = true;
    m_bof = !found;
    return found;
}

bool Cursor::next()
{
    checkBrowseMode();
    ensureSchema();
    return Stepped(hasRow() && seekAfterCurrent(), m_eof, m_bof);
}

bool Cursor::prior()
{
    checkBrowseMode();
    ensureSchema();
    return Stepped(hasRow() && seekBeforeCurrent(), m_bof, m_eof);
}

bool Cursor::isEmpty() { return recordCount() == 0; }

Cursor::Sql Cursor::keySearch(const QVariantList& key)
{
    checkBrowseMode();
    ensureSchema();
    if (key.isEmpty() || key.size() > m_order.size())
        fail(QStringLiteral("searching a key of %1 values in an order of %2 fields").arg(key.size()).arg(m_order.size()));
    Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
    addRange(sql);
    return sql;
}

bool Cursor::findKey(const QVariantList& key)
{
    Sql sql = keySearch(key);
    for (int i = 0; i < key.size(); ++i) {
        if (key[i].isNull()) {
            sql.text += QStringLiteral(" AND %1 IS NULL").arg(column(m_order[i].column));
        } else {
            sql.text += QStringLiteral(" AND %1 = ?").arg(orderExpr(i));
            sql.params << key[i];
        }
    }
    sql.text += orderBy(false) + QStringLiteral(" LIMIT 1");
    if (!fetch(sql, true))
        return false;
    m_eof = m_bof = false;
    return true;
}

bool Cursor::findNearest(const QVariantList& key)
{
    Sql sql = keySearch(key);
    addCompare(sql, true, key, 0, true);
    sql.text += orderBy(false) + QStringLiteral(" LIMIT 1");
    if (fetch(sql, true)) {
        m_eof = m_bof = false;
        return true;
    }
    return last();
}

bool Cursor::locate(const QStringList& fields, const QVariantList& values, const LocateOptions& options)
{
    checkBrowseMode();
    ensureSchema();
    if (fields.isEmpty() || fields.size() != values.size())
        fail(QStringLiteral("locating: %1 fields for %2 values").arg(fields.size()).arg(values.size()));
    Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
    addRange(sql);
    const QString collate = options.caseInsensitive ? NoCase : QString();
    for (int i = 0; i < fields.size(); ++i) {
        const int f = fieldIndex(fields[i]);
        if (f < 0)
            fail(QStringLiteral("locating: there is no field %1").arg(fields[i]));
        if (values[i].isNull()) {
            sql.text += QStringLiteral(" AND %1 IS NULL").arg(column(f));
        } else if (options.partialKey) {
            const QString v = values[i].toString();
            sql.text += QStringLiteral(" AND substr(%1, 1, ?) = ?%2").arg(column(f), collate);
            sql.params << qint64(v.size()) << v;
        } else {
            sql.text += QStringLiteral(" AND %1 = ?%2").arg(column(f), collate);
            sql.params << coerce(f, values[i]);
        }
    }
    sql.text += orderBy(false) + QStringLiteral(" LIMIT 1");
    if (!fetch(sql, true))
        return false;
    m_eof = m_bof = false;
    return true;
}

qint64 Cursor::recordCount()
{
    ensureSchema();
    Sql sql{QStringLiteral("SELECT count(*) FROM %1 WHERE 1").arg(quoteIdent(m_table)), {}};
    addRange(sql);
    return m_db.scalar(sql.text, sql.params).toLongLong();
}

qint64 Cursor::recNo()
{
    ensureSchema();
    if (!hasRow())
        return 0;
    Sql sql{QStringLiteral("SELECT count(*) FROM %1 WHERE 1").arg(quoteIdent(m_table)), {}};
    addRange(sql);
    addCompare(sql, false, currentKey(), m_rowid, false);
    return m_db.scalar(sql.text, sql.params).toLongLong() + 1;
}

bool Cursor::moveToRecNo(qint64 recNo)
{
    checkBrowseMode();
    ensureSchema();
    if (recNo < 1)
        return false;
    Sql sql{m_head + QStringLiteral(" WHERE 1"), {}};
    addRange(sql);
    sql.text += orderBy(false) + QStringLiteral(" LIMIT 1 OFFSET ?");
    sql.params << recNo - 1;
    if (!fetch(sql, true))
        return false;
    m_eof = m_bof = false;
    return true;
}

bool Cursor::gotoBookmark(qint64 bookmark)
{
    checkBrowseMode();
    ensureSchema();
    if (bookmark <= 0 || !loadRow(bookmark))
        return false;
    m_eof = m_bof = false;
    return true;
}

void Cursor::refresh()
{
    checkBrowseMode();
    ensureSchema();
    if (!hasRow() || loadRow(m_rowid))
        return;
    // The row is gone: move on as after a delete.
    if (!seekAfterCurrent() && !seekBeforeCurrent()) {
        clearRow();
        m_eof = m_bof = true;
    }
}

// ----- fields

int Cursor::fieldCount()
{
    ensureSchema();
    return int(m_columns.size());
}

QString Cursor::fieldName(int field)
{
    ensureSchema();
    return m_columns.value(field).name;
}

ColumnDef Cursor::fieldDef(int field)
{
    ensureSchema();
    return m_columns.value(field);
}

int Cursor::fieldIndex(const QString& name)
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Cursor::value(int field) const
{
    const QVariantList& row = m_state == State::Browse ? m_row : m_buffer;
    if (field < 0 || field >= m_columns.size())
        fail(QStringLiteral("reading field number %1").arg(field));
    const QVariant v = row.value(field);
    if (v.isNull())
        return v;
    const FieldType type = m_columns[field].type;
    if (isFloatType(type) && v.typeId() != QMetaType::Double)
        return QVariant(v.toDouble());
    return v;
}

QVariant Cursor::value(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return value(i);
    fail(QStringLiteral("reading: there is no field %1").arg(name));
}

// ----- editing

QVariant Cursor::coerce(int field, const QVariant& value) const
{
    if (value.isNull())
        return {};
    const ColumnDef& c = m_columns[field];
    bool ok = true;
    QVariant result;
    if (c.type == FieldType::Boolean && value.typeId() == QMetaType::Bool) {
        result = qint64(value.toBool() ? 1 : 0);
    } else if (isIntegerType(c.type)) {
        if (value.typeId() == QMetaType::Double)
            result = qint64(std::llround(value.toDouble()));
        else
            result = value.toLongLong(&ok);
    } else if (isFloatType(c.type)) {
        result = value.toDouble(&ok);
    } else if (c.type == FieldType::Text) {
        result = value.toString().left(c.size);
    } else if (c.type == FieldType::Memo) {
        result = value.toString();
    } else {
        result = value.toByteArray();
    }
    if (!ok)
        fail(QStringLiteral("setting field %1: '%2' is not a valid %3 value")
                 .arg(c.name, value.toString(), fieldTypeName(c.type)));
    return result;
}

void Cursor::requireRow(const char* what) const
{
    if (m_rowid == 0)
        fail(QStringLiteral("%1: there is no current row").arg(QLatin1String(what)));
}

void Cursor::requireEditing() const
{
    if (m_state == State::Browse)
        fail(QStringLiteral("setting a field: the table is not in edit or insert mode"));
}

void Cursor::requireWritable(const char* what) const
{
    if (m_readOnly)
        fail(QStringLiteral("%1: the table is read-only here").arg(QLatin1String(what)));
}

void Cursor::fail(const QString& what) const
{
    throw DbError(QStringLiteral("Table %1 in %2, %3").arg(m_table, m_db.fileName(), what));
}

void Cursor::edit()
{
    if (m_state != State::Browse)
        return;
    requireWritable("editing");
    ensureSchema();
    requireRow("editing");
    m_buffer = m_row;
    m_state = State::Edit;
}

void Cursor::append()
{
    requireWritable("appending");
    checkBrowseMode();
    ensureSchema();
    m_buffer = QVariantList(m_columns.size());
    m_state = State::Insert;
}

void Cursor::setValue(int field, const QVariant& value)
{
    requireEditing();
    if (field < 0 || field >= m_columns.size())
        fail(QStringLiteral("setting field number %1").arg(field));
    m_buffer[field] = coerce(field, value);
}

void Cursor::setValue(const QString& name, const QVariant& value)
{
    const int field = fieldIndex(name);
    if (field < 0)
        fail(QStringLiteral("setting: there is no field %1").arg(name));
    setValue(field, value);
}

void Cursor::post()
{
    if (m_state == State::Browse)
        return;
    Database::Transaction tx(m_db);
    if (beforePost)
        beforePost(*this);
    qint64 rowid = m_rowid;
    QStringList cols;
    for (int i = 0; i < m_columns.size(); ++i)
        cols << column(i);
    if (m_state == State::Insert) {
        QStringList marks;
        for (int i = 0; i < m_columns.size(); ++i)
            marks << QStringLiteral("?");
        m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoteIdent(m_table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                  m_buffer);
        rowid = m_db.lastInsertRowId();
    } else {
        QVariantList params = m_buffer;
        params << rowid;
        m_db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                      .arg(quoteIdent(m_table), cols.join(QStringLiteral(" = ?, "))),
                  params);
    }
    const State was = m_state;
    m_state = State::Browse;
    try {
        loadRow(rowid);
        m_eof = m_bof = false;
        if (afterPost)
            afterPost(*this);
        tx.commit();
    } catch (...) {
        m_state = was;
        throw;
    }
}

void Cursor::cancel()
{
    m_state = State::Browse;
    m_buffer.clear();
}

void Cursor::remove()
{
    requireWritable("deleting");
    if (m_state != State::Browse)
        cancel();
    ensureSchema();
    requireRow("deleting");
    {
        Database::Transaction tx(m_db);
        if (beforeDelete)
            beforeDelete(*this);
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdent(m_table)), {m_rowid});
        tx.commit();
    }
    if (seekAfterCurrent()) {
        m_eof = m_bof = false;
    } else if (seekBeforeCurrent()) {
        m_eof = true;
        m_bof = false;
    } else {
        clearRow();
        m_eof = m_bof = true;
    }
}

} // namespace db
