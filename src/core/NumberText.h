#pragma once
// Number reading with the system's fixed regional rules: decimal comma and
// "." as thousands mark, never the C or Qt locale.

#include <QString>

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
