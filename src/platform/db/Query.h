#pragma once
// One parameterised SQL statement on a Database. Values are always bound,
// never written into the SQL text. A Query borrows a prepared statement from
// the database's cache and gives it back when it is destroyed, so repeated
// statements are prepared once.
//
//     Query q(db, "SELECT Campos FROM Main WHERE Id = ?");
//     q.bind(1, id);
//     if (q.next()) text = q.text(0);

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

struct sqlite3_stmt;

namespace db {

class Database;

class Query
{
public:
    Query(Database& db, const QString& sql);
    Query(Database& db, const QString& sql, const QVariantList& params);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters are numbered from 1. A null QVariant binds SQL NULL.
    Query& bind(int index, const QVariant& value);
    Query& bindAll(const QVariantList& values);
    // Typed binds for statements run many times: no QVariant in between, and
    // text converted to UTF-8 once.
    Query& bindInteger(int index, qint64 value);
    Query& bindReal(int index, double value);
    Query& bindText(int index, QStringView value);
    // The value of a column of another query's current row, as it is stored
    // (copying rows between files without converting them).
    Query& bindColumnOf(int index, const Query& source, int column);

    // Steps to the next result row; false when there is none.
    bool next();
    // Runs a statement that returns no rows.
    void exec();
    // Makes the statement ready to run again; bindings are kept until rebound.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The value of a column of the current row: null, qint64, double, QString or QByteArray.
    QVariant value(int column) const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // A text column's UTF-8 bytes as stored (no decoding); a view that holds
    // until the next step, reset or the end of the query.
    QByteArrayView utf8(int column) const;

private:
    Query& checkBind(int rc, int index);

    Database& m_db;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_done = false;
};

} // namespace db
