#pragma once
// The rules of the number-entry dialog (`TDlgValor`) and of every caller that
// asks for a number (`AjustaValor`): which keys the edit line takes, how its
// text is read, how the value is limited, and how the vertical track bar maps
// to values (larger values at the top).
//
// One rule for all, stated here once: the caller says how many decimals the
// number has (its display format's, DecimalsOfFormat: the grams of a diet
// cell none, a control value or a measurement those of its field). A decimal
// separator typed where the number has none is refused visibly, and so is a
// text that is no such number: the dialog stays open and says why, the value
// is never turned into 0 nor cut short. A negative value is a value like any
// other and is limited to the range; only Cancel cancels.

#include <QChar>
#include <QString>

#include <optional>

namespace NumberEntry {

// The longest text the edit line keeps.
constexpr int MaxLength = 22;

// The decimals of a display format ("0 g." none, "0.0" and "0.# Kg" one,
// "#,##0.00" two): the digit places after its first decimal point, quoted
// text and any section after ";" left out.
int DecimalsOfFormat(const QString& format);

// Keys the edit line takes: digits, a minus sign, Backspace and Enter, and
// with decimals a decimal separator ("," or ".").
bool KeyAccepted(QChar key, int decimals = 0);
// A key that is a decimal separator.
bool IsDecimalKey(QChar key);

// The text as a number of at most `decimals` decimals (separator "," or
// "."): blank gives 0; a text with anything but an optional sign, digits and
// one separator with no more decimals than allowed, or beyond the int range,
// gives nothing.
std::optional<double> ReadNumber(const QString& text, int decimals);
// The same with no decimals.
std::optional<int> ReadWholeNumber(const QString& text);

// The value within vMin..vMax (vMin wins when the range is reversed).
int Clamp(int v, int vMin, int vMax);
double Clamp(double v, double vMin, double vMax);

// The value as the edit line shows it: rounded half to even to `decimals`,
// with a decimal comma and no trailing zeros ("68", "68,5").
QString NumberText(double v, int decimals);

// The vertical track bar: its position for a value and back, and its steps.
// It moves in whole units.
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
FirstKey StartText(double v, QChar key, int decimals = 0);

} // namespace NumberEntry
