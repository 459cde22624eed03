#include "platform/report/PreparedReport.h"

namespace report {

QStringList PreparedPage::texts() const
{
    QStringList result;
    for (const DisplayItem& item : items)
        if (item.kind == DisplayItem::Kind::Text)
            result << item.text;
    return result;
}

} // namespace report
