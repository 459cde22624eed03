#pragma once
// How fields show a number (float, currency, date and time values) as text and
// read it back. The program installs its regional routines (decimal comma) at
// start-up; until then a built-in form with the decimal comma is used.

#include <QString>

namespace dataset {

struct FieldNumberText
{
    QString (*toText)(double value) = nullptr;
    bool (*fromText)(const QString& text, double& value) = nullptr;
};

// Installs the routines; a null member keeps the built-in one. Call once at
// start-up, before any thread reads fields.
void setFieldNumberText(const FieldNumberText& routines);

QString fieldNumberToText(double value);
bool fieldTextToNumber(const QString& text, double& value);

} // namespace dataset
