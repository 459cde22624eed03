#pragma once
// Number text and reading with the system's fixed regional rules: decimal comma and
// "." as thousands mark, never the C or Qt locale.

#include "core/DateTimeTypes.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace Regional {
constexpr QChar DecimalSeparator = u',';
constexpr QChar ThousandSeparator = u'.';
}

// Reads text as a floating-point number with the given decimal separator:
// optional surrounding spaces, an optional sign, digits with at most one
// decimal separator, and an optional exponent. No thousands marks.
bool TryTextToFloat(const QString& text, double& value, QChar decimalSeparator = Regional::DecimalSeparator);

// The text read with the decimal comma; when that fails, with every "," and
// "." taken as the decimal separator; when that fails too, the default.
double StrToFloatAny(const QString& text, double defaultValue);

// Amount reader: drops "%", "€", spaces and "." (thousands marks), then reads
// with the decimal comma; the default when that fails. "1.234,56 €" is 1234.56.
double ParseImporte(const QString& text, double defaultValue);

// The general number format: the shortest form with up to 15 significant
// digits and the given decimal separator, no thousands marks; plain notation
// for magnitudes from 0.0001 up to below 1E15, exponent notation outside
// ("1E-5", "1,5E15"); 0 is "0".
QString FloatToGeneralText(double value, QChar decimalSeparator = Regional::DecimalSeparator);

// ---------------------------------------------------------------------------
// Number text: rounding, format patterns and the number texts of the program.

// The nearest integer, exact halves going to the even neighbour (2.5 -> 2).
double RoundHalfEven(double value);
// RoundHalfEven as an integer, saturated at the limits of qint64.
qint64 RoundHalfEvenInt(double value);

// The value rounded half to even to a multiple of 10^digits (-2: two decimals,
// 0: units, 2: hundreds), at extended precision; digits is clamped to -20..20.
double RoundToDigits(double value, int digits);

// The pattern formatter of the program ("#,##0.##", "0%", "+0.00%;-0.00%"):
// "0" a digit, "#" an optional digit, the first "." the decimal separator
// (later ones are literal)
// written as ",", any "," groups thousands (written "."), "E+"/"E-" an
// exponent, quoted text and every other character literal ("%" is literal: the
// value is not scaled). Up to three sections split by ";" for positive,
// negative and zero values; a negative value without its own section gets a
// leading "-". Halves round away from zero on the value's 18-digit decimal
// form. An empty pattern gives the general number format.
QString FormatFloat(const QString& pattern, double value);

// digits 99: the general number format. Otherwise the value rounded with
// RoundToDigits and written with "#,##0.#########" when grouped, else in the
// general number format.
QString NumToText(int digits, bool grouped, double value);
// The value rounded with RoundToDigits and written with thousands marks and
// exactly -digits decimals ("#,##0." plus that many "0").
QString NumToTextFixed(int digits, double value);
// NumToText(digits, not grouped, part * 100 / total) + "%"; a zero total gives
// "0%".
QString PercentText(int digits, double total, double part);

QString FloatToStrDot(double value);
QString FloatToStrComma(double value);

// The amount in euros with two decimals: "1.234,50 €", "-3,00 €".
QString CurrencyText(double amount);

// "?? bytes" below 0; then "#,##0 bytes" up to 1024, and one decimal with
// "Kb", "Mb", "Gb" or "Tb" above 1024, 2^20, 2^30 and 2^40.
QString SizeToText(qint64 bytes);
// SizeToText of the file's size; "?? Kb" when it is missing or unreadable.
QString FileSizeText(const QString& fileName);

// The time of day of a duration as "1 h. 23 m. ", "5 m. 30 s. ", "3,50 s. "
// or, with milliseconds, "3 s. 500 ms. "; whole days are not shown.
QString DurationText(TDateTime duration, bool showMilliseconds);

// The variant's value when it holds a number (numeric text does not count).
double VariantToFloatDef(const QVariant& value, double defaultValue);

// Text that reads as a float with the decimal comma.
bool TextIsFloat(const QString& text);
// Text that reads as a number with either decimal separator.
bool IsFloatText(const QString& text);
// Text that reads as a 32-bit integer.
bool IsIntegerText(const QString& text);
inline bool IsIntText(const QString& text) { return IsIntegerText(text); }
// Text that reads as a 64-bit integer.
bool IsInt64Text(const QString& text);

// dividend / divisor, and 0 when the divisor is 0.
double SafeDiv(double dividend, double divisor);
// Maps value from the source range onto the target range; with clamp the
// result is raised to targetLow and then lowered to targetHigh.
double MapRange(bool clamp, double sourceLow, double sourceHigh, double value, double targetLow,
                double targetHigh);
qint64 MapRangeRound(bool clamp, double sourceLow, double sourceHigh, double value, double targetLow,
                     double targetHigh);

// Two single-precision floats, x then y.
struct FloatPair
{
    float x = 0;
    float y = 0;
};
void SetFloatPair(FloatPair& pair, double x, double y);
