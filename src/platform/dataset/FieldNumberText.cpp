#include "platform/dataset/FieldNumberText.h"

#include <cmath>

namespace dataset {

namespace {

QString builtInToText(double value)
{
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

bool builtInFromText(const QString& text, double& value)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    bool ok = false;
    const double parsed = plain.toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

FieldNumberText installed{builtInToText, builtInFromText};

} // namespace

void setFieldNumberText(const FieldNumberText& routines)
{
    installed.toText = routines.toText ? routines.toText : builtInToText;
    installed.fromText = routines.fromText ? routines.fromText : builtInFromText;
}

QString fieldNumberToText(double value)
{
    return installed.toText(value);
}

bool fieldTextToNumber(const QString& text, double& value)
{
    return installed.fromText(text, value);
}

} // namespace dataset
