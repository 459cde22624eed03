#include "platform/report/PreparedReport.h"

#include <map>

namespace report {

QStringList PreparedPage::texts() const
{
    QStringList result;
    for (const DisplayItem& item : items)
        if (item.kind == DisplayItem::Kind::Text)
            result << item.text;
    return result;
}

QStringList PreparedPage::lines() const
{
    // Items whose tops are within half a unit share a line; a line reads left to right.
    std::map<qint64, std::multimap<qreal, QString>> byTop;
    for (const DisplayItem& item : items)
        if (item.kind == DisplayItem::Kind::Text)
            byTop[qRound64(item.rect.top() * 2)].emplace(item.rect.left(), item.text);
    QStringList result;
    for (const auto& [top, pieces] : byTop) {
        QStringList words;
        for (const auto& [left, text] : pieces)
            words << text;
        result << words.join(QLatin1Char(' '));
    }
    return result;
}

} // namespace report
