#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <string>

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

QString FloatToGeneralText(double value, QChar decimalSeparator)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 || std::isnan(value) ? QStringLiteral("0")
                                               : QString(value < 0 ? "-INF" : "INF");
    // Fifteen significant digits as d.dddddddddddddde±x, then trimmed.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string sci(buffer, result.ptr);
    const auto ePos = sci.find('e');
    const bool negative = sci[0] == '-';
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c >= '0' && c <= '9')
            digits += c;
    const int exponent = std::stoi(sci.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString text = negative ? QStringLiteral("-") : QString();
    if (exponent < -4 || exponent >= 15) {
        text += QChar(digits[0]);
        if (digits.size() > 1)
            text += decimalSeparator + QString::fromLatin1(digits.substr(1));
        text += QLatin1Char('E') + QString::number(exponent);
        return text;
    }
    if (exponent < 0) {
        text += QLatin1Char('0') + decimalSeparator + QString(-exponent - 1, u'0') + QString::fromLatin1(digits);
        return text;
    }
    const size_t intDigits = size_t(exponent) + 1;
    if (digits.size() <= intDigits) {
        text += QString::fromLatin1(digits) + QString(int(intDigits - digits.size()), u'0');
    } else {
        text += QString::fromLatin1(digits.substr(0, intDigits)) + decimalSeparator
              + QString::fromLatin1(digits.substr(intDigits));
    }
    return text;
}
