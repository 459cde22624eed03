#include "shell/CloudStatusLog.h"

#include "core/DateText.h"

void CloudStatusLog::add(const QString& text, bool deleteAll, TDateTime now, bool debug)
{
    if (deleteAll)
        m_lines.clear();
    const QString line =
        FormatDateTime(debug ? QStringLiteral("hh:nn:ss:zzz") : QStringLiteral("hh:nn:ss"), now) + QStringLiteral(" - ") + text;
    if (!m_lines.isEmpty() && m_lines.first().contains(text) && !text.contains(u"Processed"))
        m_lines.first() = line;
    else
        m_lines.prepend(line);
    while (m_lines.size() > MaxLines) {
        m_lines.removeLast();
        m_lines.last() = QStringLiteral("... and more.");
    }
}
