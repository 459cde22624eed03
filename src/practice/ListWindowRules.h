#pragma once
// The rules of the configurable list windows (the cash book and the contact
// list): the filter as typed terms, the sort list, the layout text, the
// status label and the listing's page layout.
//
// The filter (`FiltroActual`) keeps its text form, a "|"-separated list of
// conditions "field op value" (op one of >=, <=, =, <>; the value in double
// or single quotes, or null; "|" and line breaks inside a value coded), because
// layout files carrying it travel between computers. It is parsed into terms and applied as typed predicates over the
// table's rows: a value is never pasted into an expression.

#include "platform/dataset/DataSet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace listwin {

enum class FilterOp { Ge, Le, Eq, Ne };

struct FilterTerm
{
    QString field;
    FilterOp op = FilterOp::Eq;
    QString value;     // without its quotes
    bool isNull = false; // the value is the word null
    QChar quote = u'"';
    bool operator==(const FilterTerm&) const = default;
};

// "field op value" -> term; false when the text is not a condition.
bool ParseCondition(const QString& condition, FilterTerm& term);
// The condition text: field, " >= " ..., the value in its quotes or null.
// Inside the value "%", "|", carriage return and line feed are written
// "%25", "%7C", "%0D" and "%0A", so that a value can neither end its
// condition nor add one; ParseCondition reads them back.
QString ConditionText(const FilterTerm& term);
QString OpText(FilterOp op); // ">=", "<=", "=", "<>"

// The terms of a filter text; conditions that do not parse are left out and
// their texts listed in `dropped`.
QList<FilterTerm> ParseFilter(const QString& filtro, QStringList* dropped = nullptr);
// The conditions of a filter text (empty ones left out).
QStringList FilterConditions(const QString& filtro);
// Joined with "|" after a leading "|" (empty for none).
QString JoinConditions(const QStringList& conditions);

// Appends the condition unless the filter already holds it (ignoring case).
QString AddCondition(const QString& filtro, const QString& condition);
// Removes the conditions on the field, matching its name exactly (ignoring case).
QString RemoveFieldConditions(const QString& filtro, const QString& field);
// Whether a condition names the field (the "Quitar Filtro" item's enabling).
bool FilterNamesField(const QString& filtro, const QString& field);

// A row predicate over a dataset's stored rows; conditions on unknown fields
// and values that cannot be read for the field's type are listed in
// `problems` and pass every row. Null fields fail every comparison but "= null".
dataset::RowFilter BuildRowFilter(const dataset::DataSet& table, const QList<FilterTerm>& terms,
                                  QStringList* problems = nullptr);

// ---- sorting

// A plain click sorts by the field alone; Ctrl moves or appends it to the
// end of the list, dropping empty entries.
QString SortClick(const QString& sortList, const QString& field, bool ctrl);
// A title is bold when its field is one of the sort list's names (ignoring case).
bool IsSortField(const QString& sortList, const QString& field);

// ---- layout text

struct LayoutColumn
{
    QString field;
    bool visible = true;
    int width = 0;
    bool operator==(const LayoutColumn&) const = default;
};

struct Layout
{
    QString filtro;
    QString sort;
    int periodo = -1;      // cash book only; -1 when absent
    int tipoApunte = -1;
    QList<LayoutColumn> columns; // grid order
    bool operator==(const Layout&) const = default;
};

// The layout text, built in the documented order (filter, sort, the cash
// book's indexes, visibility items, width items; every item set in front).
QString BuildLayout(const Layout& layout, bool withCashBookIndexes);
// The layout of a text: the visible columns, in grid order, whose names are
// fields of `fields` (ignoring case; other items are left out).
Layout ParseLayout(const QString& text, const QStringList& fields);

// ---- status label and listing

// "Ordenado por: a, b    Filtrado por: c" with the given (translated) words;
// the names already display names.
struct StatusWords
{
    QString ordenadoPor = QStringLiteral("Ordenado por");
    QString sinOrden = QStringLiteral("sin orden");
    QString filtradoPor = QStringLiteral("Filtrado por");
    QString sinFiltro = QStringLiteral("sin filtro");
};
QString StatusText(const QString& sortList, const QString& filtro,
                   const std::function<QString(const QString& field)>& displayName, const StatusWords& words = {});

struct ListingLayout
{
    QList<int> lefts;   // left edge of each column's slot
    int width = 0;      // the final running position W
    bool landscape = false;
    int columns = 1;    // columns of the page
};
// Positions start at 0, grow by 7 before every column but the first, then by
// the column's width. W < 343: portrait, 2 columns; < 500 landscape 2;
// < 687 portrait 1; else landscape 1.
ListingLayout LayOutListing(const QList<int>& widths);

} // namespace listwin
