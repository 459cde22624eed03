#include "uikit/NumberEntry.h"

#include <algorithm>
#include <charconv>

namespace NumberEntry {

bool KeyAccepted(QChar key)
{
    return key.isDigit() ? key.unicode() < 128 : key == u'-' || key == QChar(8) || key == u'\r' || key == u'\n';
}

std::optional<int> ReadWholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    const QByteArray bytes = t.toLatin1();
    if (t.size() != bytes.size())
        return std::nullopt;
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (*first == '+')
        ++first;
    int v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last || first == last)
        return std::nullopt;
    return v;
}

int Clamp(int v, int vMin, int vMax)
{
    if (vMax < vMin)
        return vMin;
    return std::clamp(v, vMin, vMax);
}

int TrackBar::afterWheel(int position, int wheelDelta) const
{
    if (wheelDelta == 0)
        return position;
    const int p = wheelDelta < 0 ? position + lineSize() : position - lineSize();
    return std::clamp(p, std::min(Min, Max), std::max(Min, Max));
}

FirstKey StartText(int v, QChar key)
{
    if (key.unicode() < 128 && key.isDigit())
        return FirstKey{QString(key), false};
    return FirstKey{QString::number(v), true};
}

} // namespace NumberEntry
