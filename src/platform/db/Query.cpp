#include "platform/db/Query.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <sqlite3.h>

namespace db {

Query::Query(Database& db, const QString& sql) : m_db(db), m_sql(sql)
{
    m_stmt = m_db.acquireStatement(sql);
}

Query::Query(Database& db, const QString& sql, const QVariantList& params) : Query(db, sql)
{
    bindAll(params);
}

Query::~Query()
{
    m_db.releaseStatement(m_sql, m_stmt);
}

Query& Query::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            return bindText(index, value.toString());
        }
    }
    return checkBind(rc, index);
}

Query& Query::checkBind(int rc, int index)
{
    if (rc != SQLITE_OK)
        m_db.raise(QStringLiteral("binding parameter %1 of \"%2\"").arg(index).arg(m_sql));
    return *this;
}

Query& Query::bindInteger(int index, qint64 value)
{
    return checkBind(sqlite3_bind_int64(m_stmt, index, value), index);
}

Query& Query::bindColumnOf(int index, const Query& source, int column)
{
    return checkBind(sqlite3_bind_value(m_stmt, index, sqlite3_column_value(source.m_stmt, column)), index);
}

Query& Query::bindReal(int index, double value)
{
    return checkBind(sqlite3_bind_double(m_stmt, index, value), index);
}

Query& Query::bindText(int index, QStringView value)
{
    // As UTF-8, the file's own encoding: SQLite reads a leading U+FEFF of
    // UTF-16 input as a byte-order mark and drops it. The text is encoded
    // straight into a buffer that SQLite takes over (and frees, also when
    // binding fails) instead of copying it once more.
    QStringEncoder utf8(QStringEncoder::Utf8);
    char* buffer = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(utf8.requiredSpace(value.size())) + 1));
    if (!buffer)
        throw DbError(QStringLiteral("Out of memory binding parameter %1 of \"%2\"").arg(index).arg(m_sql));
    const char* end = utf8.appendToBuffer(buffer, value);
    return checkBind(sqlite3_bind_text64(m_stmt, index, buffer, sqlite3_uint64(end - buffer), sqlite3_free, SQLITE_UTF8),
                     index);
}

Query& Query::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

bool Query::next()
{
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_done = true;
    if (rc == SQLITE_DONE)
        return false;
    m_db.raise(QStringLiteral("running \"%1\"").arg(m_sql));
}

void Query::exec()
{
    while (next()) {
    }
}

void Query::reset()
{
    sqlite3_reset(m_stmt);
    m_done = false;
}

int Query::columnCount() const { return sqlite3_column_count(m_stmt); }

QString Query::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QVariant Query::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(m_stmt, column);
        const int size = sqlite3_column_bytes(m_stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(data), size));
    }
    default: return QVariant(text(column));
    }
}

bool Query::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

qint64 Query::integer(int column) const { return sqlite3_column_int64(m_stmt, column); }

double Query::real(int column) const { return sqlite3_column_double(m_stmt, column); }

QString Query::text(int column) const
{
    const unsigned char* data = sqlite3_column_text(m_stmt, column);
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    if (!data)
        return {};
    // QString::fromUtf8 drops a leading byte-order mark: it is text here.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return utf8(QByteArrayView(reinterpret_cast<const char*>(data), bytes));
}

QByteArrayView Query::utf8(int column) const
{
    const unsigned char* data = sqlite3_column_text(m_stmt, column);
    const int bytes = sqlite3_column_bytes(m_stmt, column);
    if (!data)
        return {};
    return QByteArrayView(reinterpret_cast<const char*>(data), bytes);
}

} // namespace db
