#include "core/EmailAddress.h"

#include "core/TextRoutines.h"

#include <QMutex>

namespace {

const QString AllowedCharacters = QStringLiteral("qwertyuiopasdfghjklñzxcvbnm1234567890_@.-+");
const QString LineBreak = QStringLiteral("\r\n");

QMutex reasonLock;
QString lastReason = QStringLiteral("Desconocido");

bool fail(QString& reason, const QString& text)
{
    reason = text;
    return false;
}

bool check(const QString& input, QString& reason)
{
    reason = QStringLiteral("Desconocido");
    const QString text = ReplaceCharInQuotes(input, u'<', u'_').trimmed();

    QString address = text;
    const qsizetype open = text.indexOf(u'<');
    if (open >= 0) {
        const QString name = text.left(open).trimmed();
        const qsizetype close = text.indexOf(u'>', open + 1);
        address = text.mid(open + 1, close < 0 ? -1 : close - open - 1);
        if (!name.isEmpty() && !name.startsWith(u'"') && !name.endsWith(u'"'))
            return fail(reason, QStringLiteral("El nombre no está entre comillas"));
    } else if (text.contains(u' ')) {
        return fail(reason, QStringLiteral("Faltan Corchetes en el email"));
    }

    address = address.toLower();
    if (address.isEmpty())
        return fail(reason, QStringLiteral("Email en Blanco"));

    const qsizetype at = address.indexOf(u'@');
    const QString a = at < 0 ? QString() : address.left(at);
    const QString domain = at < 0 ? QString() : address.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    QString b = dot < 0 ? domain : domain.left(dot);
    const QString c = dot < 0 ? QString() : domain.mid(dot + 1);
    b.remove(u'@');
    if (a.isEmpty())
        return fail(reason, QStringLiteral("Parte A inexistente"));
    if (b.isEmpty())
        return fail(reason, QStringLiteral("Parte B inexistente"));
    if (c.isEmpty())
        return fail(reason, QStringLiteral("Parte C inexistente"));
    if (a + u'@' + b + u'.' + c != address)
        return fail(reason, QStringLiteral("Total <> A@B.C") + LineBreak + a + LineBreak + b + LineBreak + c);

    for (const QChar ch : address)
        if (!AllowedCharacters.contains(ch))
            return fail(reason, QStringLiteral("Caracter Inválido: \"%1\" ASC(%2).").arg(ch).arg(ch.unicode()));
    return true;
}

} // namespace

bool CheckEmailAddress(const QString& address, QString* reason)
{
    QString own;
    const bool ok = check(address, own);
    {
        QMutexLocker locker(&reasonLock);
        lastReason = own;
    }
    if (reason)
        *reason = own;
    return ok;
}

QString EmailCheckReason()
{
    QMutexLocker locker(&reasonLock);
    return lastReason;
}
