#pragma once
// The rules of the user-activity window: which activity records (kind 28)
// are listed, the periods and their arrows, the users' active state and
// name filter, the names of a group of new users, the column filters as
// typed predicates with bound values (user names travel with synchronised
// data and never become filter text), the totals and the saved state.

#include "core/DateTimeTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace activity {

// One listed activity record.
struct Row
{
    QString id;
    TDateTime fecha = 0;
    QString session;
    qint64 ref = 0;
    QString name;
    int accion = -1;
};

// Reads a kind-28 record text; false when it is not a listed action:
// exactly login success (2), body composition (4) and diet (5).
bool ReadRow(const QString& id, const QString& reg, Row& row);
// "Program Start" ... "Dieta"; empty for an unknown number.
QString ActionName(int accion);

// Periods: 0 all, 1 day, 2 week (Monday to Sunday), 3 month, 4 quarter, 5 year.
enum Periodo { Todo = 0, Dia, Semana, Mes, Trimestre, Anyo };
// The period holding the day d: [from, to) in whole days, so the last
// minute of the last day is inside. Todo gives {0, 0}.
struct Bounds
{
    TDateTime from = 0;
    TDateTime to = 0; // the first moment after the period
};
Bounds PeriodBounds(int periodo, TDateTime d);
// The reference day moved one period back (-1) or forward (+1).
TDateTime MovePeriod(int periodo, TDateTime d, int direction);

// A column filter term: field, operator, value. Fields: "Fecha" (date-time),
// "Ref" and "Acción" (numbers), "Name", "Session", "AcciónStr" (texts).
enum class Op { Ge, Le, Eq, Ne };
struct Term
{
    QString field;
    Op op = Op::Eq;
    QVariant value;
    bool operator==(const Term&) const = default;
};
bool Matches(const Row& row, const QList<Term>& terms);
// The value of a row's field, as a term compares it.
QVariant FieldValue(const Row& row, const QString& field);
// The terms as words for the label ("Nombre = "O'Brien"").
QString Describe(const Term& term, const std::function<QString(const QString&)>& displayName);

// The terms of a period and of a user; they replace the previous ones of
// their field.
void SetPeriodTerms(QList<Term>& terms, int periodo, TDateTime d);
void SetUserTerm(QList<Term>& terms, qint64 userId);
void RemoveField(QList<Term>& terms, const QString& field);

// Counts of the rows by action: index = action number (0 to 5).
QList<int> Totals(const QList<Row>& rows);

// Sorting by the given fields in order (stable); "Fecha" when none.
void Sort(QList<Row>& rows, const QStringList& fields);

// The users view: 0 all, 1 active, 2 inactive; the name filter ignores case
// and accents. Active uses the login's rule (users::IsActiveAt).
bool UserVisible(const QString& userRecord, TDateTime now, int view, const QString& nameFilter);

// The group's prefix: trimmed, "-" appended after a final digit; raises
// AppError "Name Prefix is required." when empty.
QString GroupPrefix(const QString& typed);
// The name of the i-th user of a group: prefix + j for the first j >= i not
// taken; raises AppError "E386UDGAU: Internal Error." past 1000 tries.
QString GroupUserName(const QString& prefix, int i, const std::function<bool(const QString&)>& taken);

// The window's saved state, kept as one tagged record text.
struct ViewState
{
    QList<Term> filtro;
    QStringList orden{QStringLiteral("Fecha")};
    int usuariosVer = 0;
    QString txtFiltro;
    int periodo = 0;
    int tipoAccion = 0;
    bool operator==(const ViewState&) const = default;
};
QString SaveState(const ViewState& state);
ViewState LoadState(const QString& text);

} // namespace activity
