#include "core/MachineInfo.h"

#include "core/Scramblers.h"
#include "platform/os/MachineId.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QStringList>

QString GetMachineGuid()
{
    return os::SystemMachineId();
}

QString GetMachineId()
{
    static const QString id = ScrambleAlnum(GetMachineGuid().toUpper().remove(u'-'), 0);
    return id;
}

QString GetLocalIp()
{
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress& address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return {};
}

namespace {

bool IsIntegerText(const QString& text)
{
    qsizetype i = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text[i].isDigit() || text[i].unicode() > u'9')
            return false;
    }
    bool ok = false;
    text.toInt(&ok);
    return ok;
}

} // namespace

bool IsDottedQuad(const QString& text)
{
    const QStringList parts = text.split(u'.');
    QStringList fields;
    for (int i = 0; i < 4; ++i)
        fields << (i < parts.size() ? parts[i] : QString());
    for (const QString& field : fields) {
        if (!IsIntegerText(field))
            return false;
    }
    return fields.join(u'.') == text;
}
