#pragma once
// The tagged record text: every business record is one text of items
// "|" + name + ":" + value, ending with "|" (|Nombre:Ana|Sexo:2|). Names are
// found ignoring case, the first occurrence winning; inside values a carriage
// return is "<13>", a line feed "<10>" and "|" "<124>". A new item goes in
// front; an item set again keeps its place.
//
// Also here: the "|"-separated lists of ids and values (a missing leading or
// trailing "|" is implied; fields are numbered from 1) and the rule of the
// ids that are never stamped for synchronisation.
//
// All functions are pure functions of their arguments and never fail, except
// GetRegDate on a value that is not a number.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QStringView>

// Lookup and set
QString GetRegStr(const QString& reg, const QString& name, const QString& defaultValue = QString());
void SetRegStr(QString& reg, const QString& name, const QString& value);
void SetRegFloat(QString& reg, const QString& name, double value);
void SetRegBool(QString& reg, const QString& name, bool value);
void SetRegDate(QString& reg, const QString& name, TDateTime value);

// Typed readers; all look the item up with an empty default, so the aliases
// of the body-composition names apply.
int GetRegInt(const QString& reg, const QString& name, int defaultValue);
double GetRegImporte(const QString& reg, const QString& name);
double GetRegFloat(const QString& reg, const QString& name);
bool GetRegBool(const QString& reg, const QString& name, bool defaultValue);
// Throws AppError "'<text>' is not a valid floating point value".
TDateTime GetRegDate(const QString& reg, const QString& name);

// Removal of the first item of that name. DelRegKey keeps the text's framing
// and leaves an unterminated last item alone; DelRegKeyNorm removes it too and
// always frames the text.
void DelRegKey(QString& reg, const QString& name);
void DelRegKeyNorm(QString& reg, const QString& name);

// True for ids whose records are never stamped for synchronisation.
bool IsLocalOnlyId(const QString& id);

// "|"-separated lists
int PipeCount(QStringView list);
QString PipeItem(QStringView list, int n);
int PipeItemInt(QStringView list, int n);
double PipeItemFloat(QStringView list, int n);
QString PipeSetItem(QStringView list, int n, const QString& value);
QString PipeUnique(QStringView list);
int PipeIndexOf(QStringView value, QStringView list, bool prefix);
QString SepListReverse(QStringView list, QChar separator);

// Building blocks shared with the older set of record-text functions.
namespace RecordTextDetail {

// Position of the first "|" + name + ":" in reg, or -1. Ignoring case compares
// letters as the system's ANSI upper-casing does (accented letters match their
// capitals) without upper-casing a copy of the text.
qsizetype findItem(QStringView reg, QStringView name, Qt::CaseSensitivity cs);
// findItem ignoring case for several names in one pass over reg:
// positions[i] is the position findItem gives for names[i].
void findItems(QStringView reg, const QStringView* names, qsizetype count, qsizetype* positions);
// The value of the item whose leading "|" is at position pos, still escaped.
QStringView itemValue(QStringView reg, qsizetype pos, qsizetype nameLength);
QString escapeValue(const QString& value);
QString unescapeValue(QStringView value);
// The setter with its number of "||" to "|" passes.
void setItem(QString& reg, const QString& name, const QString& value, int cleaningPasses);

// Value readers of the typed getters.
int valueToInt(const QString& value, int defaultValue);
bool valueToBool(const QString& value, bool defaultValue);

} // namespace RecordTextDetail
