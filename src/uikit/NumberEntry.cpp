#include "uikit/NumberEntry.h"

#include "core/NumberText.h"

#include <algorithm>
#include <cmath>

namespace NumberEntry {

int DecimalsOfFormat(const QString& format)
{
    bool quoted = false;
    QChar quote;
    bool afterPoint = false;
    int decimals = 0;
    for (QChar c : format) {
        if (quoted) {
            quoted = c != quote;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quoted = true;
            quote = c;
        } else if (c == u';') {
            break;
        } else if (c == u'.') {
            if (afterPoint)
                break; // a later point is literal text
            afterPoint = true;
        } else if (afterPoint && (c == u'0' || c == u'#')) {
            ++decimals;
        } else if (afterPoint) {
            break; // the digit places end at the first other character
        }
    }
    return decimals;
}

bool IsDecimalKey(QChar key)
{
    return key == u',' || key == u'.';
}

bool KeyAccepted(QChar key, int decimals)
{
    if (key.isDigit())
        return key.unicode() < 128;
    if (IsDecimalKey(key))
        return decimals > 0;
    return key == u'-' || key == QChar(8) || key == u'\r' || key == u'\n';
}

std::optional<double> ReadNumber(const QString& text, int decimals)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    qsizetype i = 0;
    const bool negative = t[0] == u'-';
    if (negative || t[0] == u'+')
        ++i;
    QString digits;
    int places = -1; // -1: no separator yet
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            if (places >= 0)
                ++places;
        } else if (IsDecimalKey(c) && places < 0) {
            places = 0;
        } else {
            return std::nullopt;
        }
    }
    if (digits.isEmpty() || places > decimals)
        return std::nullopt;
    double v = 0;
    for (QChar d : digits)
        v = v * 10 + (d.unicode() - u'0');
    v /= std::pow(10.0, std::max(places, 0));
    if (v > (negative ? 2147483648.0 : 2147483647.0))
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<int> ReadWholeNumber(const QString& text)
{
    const std::optional<double> v = ReadNumber(text, 0);
    if (!v)
        return std::nullopt;
    return int(*v);
}

int Clamp(int v, int vMin, int vMax)
{
    if (vMax < vMin)
        return vMin;
    return std::clamp(v, vMin, vMax);
}

double Clamp(double v, double vMin, double vMax)
{
    if (vMax < vMin)
        return vMin;
    return std::clamp(v, vMin, vMax);
}

QString NumberText(double v, int decimals)
{
    const double rounded = RoundToDigits(v, -std::max(decimals, 0));
    QString text = QString::number(rounded, 'f', std::max(decimals, 0));
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text.replace(u'.', Regional::DecimalSeparator);
}

int TrackBar::afterWheel(int position, int wheelDelta) const
{
    if (wheelDelta == 0)
        return position;
    const int p = wheelDelta < 0 ? position + lineSize() : position - lineSize();
    return std::clamp(p, std::min(Min, Max), std::max(Min, Max));
}

FirstKey StartText(double v, QChar key, int decimals)
{
    if (key.unicode() < 128 && key.isDigit())
        return FirstKey{QString(key), false};
    return FirstKey{NumberText(v, decimals), true};
}

} // namespace NumberEntry
