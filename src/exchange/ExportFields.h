#pragma once
// The export's field list: one line per offered record item, "Table.Item="
// followed by an optional title, as the export dialog keeps it in its memo.
// Lines that are empty or begin with ";" or "!" are not offered. The table
// is "Paciente" for the patient's own record and otherwise the "Tabla" item
// of a patient record; the item names an item of that record's text.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace exchange {

using Translate = std::function<QString(const QString&)>;

// The built-in list, line by line (comments and empty lines included).
const QStringList& BuiltInFieldList();

// One offered line of the list.
struct FieldOffer
{
    int line = 0;      // position in the list
    QString table;     // key text before the first "."
    QString item;      // key text after the first "." (may be empty)
    QString title;     // text after "=" (may be empty)
    QString key() const { return table + u'.' + item; }
};

// Whether the line is offered (not empty, not a comment, not marked "!").
bool IsOfferedLine(const QString& line);
// The offers of a list in list order.
QList<FieldOffer> OfferedFields(const QStringList& lines);
// The display name of an offer: table part "." field part, each translated.
QString DisplayName(const FieldOffer& offer, const Translate& tra);

// The type of a patient-mode column, from its item name.
enum class ExportType { Integer, Float, Currency, Date, DateTime, Text };
ExportType TypeOfItem(const QString& item);

// One laboratory parameter definition (record kind 17).
struct LabParameter
{
    qint64 id = 0;
    QString name;
};
// The list with its "Valores." lines rebuilt: the old ones removed, then an
// empty line, "Valores.Fecha=Valores.Fecha" and one line per parameter.
QStringList WithLabLines(const QStringList& lines, const QList<LabParameter>& parameters);

// Splits a memo text of the selection ("a; b; c; ") into its items.
QStringList SplitSelection(const QString& text);
// Joins items as the memo holds them: each followed by "; ".
QString JoinSelection(const QStringList& items);

} // namespace exchange
