#include "core/NumberText.h"

#include <charconv>
#include <cmath>

bool TryTextToFloat(const QString& text, double& value, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    QByteArray plain;
    plain.reserve(t.size());
    int i = 0;
    const int n = t.size();
    if (t[i] == u'+' || t[i] == u'-')
        plain.append(char(t[i++].unicode()));
    int digits = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
        plain.append(char(t[i++].unicode()));
        ++digits;
    }
    if (i < n && t[i] == decimalSeparator) {
        plain.append('.');
        ++i;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            plain.append(char(t[i++].unicode()));
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        plain.append('e');
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            plain.append(char(t[i++].unicode()));
        int expDigits = 0;
        while (i < n && t[i].isDigit() && t[i].unicode() < 128) {
            plain.append(char(t[i++].unicode()));
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars ignores the process locale, which Qt sets from the system.
    double parsed = 0;
    const char* first = plain.constData();
    if (*first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, plain.constData() + plain.size(), parsed);
    if (error != std::errc() || end != plain.constData() + plain.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

double StrToFloatAny(const QString& text, double defaultValue)
{
    double value = 0;
    if (TryTextToFloat(text, value))
        return value;
    QString swapped = text;
    swapped.replace(u'.', Regional::DecimalSeparator);
    if (TryTextToFloat(swapped, value))
        return value;
    return defaultValue;
}

double ParseImporte(const QString& text, double defaultValue)
{
    QString t = text;
    t.remove(u'%');
    t.remove(QChar(0x20AC)); // €
    t.remove(u' ');
    t.remove(Regional::ThousandSeparator);
    double value = 0;
    return TryTextToFloat(t, value) ? value : defaultValue;
}
