#pragma once
// The rules of the number-entry dialog (`TDlgValor`) and of every caller that
// asks for one whole number (the grams of a cell): which keys the edit line
// takes, how its text is read, how the value is limited, and how the
// vertical track bar maps to values (larger values at the top).
//
// One rule for all: whole numbers only. The key filter refuses decimal
// separators, a text that is no whole number is refused (the dialog stays
// open) instead of silently becoming 0, a negative value is a value like
// any other and is limited to the range, and only Cancel cancels.

#include <QChar>
#include <QString>

#include <optional>

namespace NumberEntry {

// The longest text the edit line keeps.
constexpr int MaxLength = 22;

// Keys the edit line takes: digits, a minus sign, Backspace and Enter.
bool KeyAccepted(QChar key);

// The text as a whole number: blank or "0" give 0; a text with anything but
// an optional sign and digits (a decimal separator included), or out of the
// int range, gives nothing.
std::optional<int> ReadWholeNumber(const QString& text);

// The value within vMin..vMax (vMin wins when the range is reversed).
int Clamp(int v, int vMin, int vMax);

// The vertical track bar: its position for a value and back, and its steps.
struct TrackBar
{
    int Min = 0;
    int Max = 100;
    int position(int value) const { return Max + Min - value; }
    int value(int position) const { return Max + Min - position; }
    int pageSize() const { return (Max - Min) / 10; }
    int lineSize() const { return (Max - Min) / 50; }
    // The position after a wheel turn: down (delta < 0) lowers the value by
    // one line, up raises it, kept within the bar.
    int afterWheel(int position, int wheelDelta) const;
};

// The edit line's start: a digit key starts the number with that digit
// (caret after it, nothing selected); any other key shows the current value,
// all selected.
struct FirstKey
{
    QString text;
    bool selectAll = false;
};
FirstKey StartText(int v, QChar key);

} // namespace NumberEntry
