#include "patients/DietConditionCodes.h"

#include <QStringList>

QString OrdenarListaDeCondicionesDieta(const QString& lista)
{
    const QStringList codes = lista.split(u'.', Qt::SkipEmptyParts);
    QString out = QStringLiteral(".");
    for (const QChar kind : QStringLiteral("SFAIGPRNJ")) {
        for (const QString& code : codes) {
            const QString c = code.trimmed();
            if (!c.isEmpty() && c.front().toUpper() == kind)
                out += c + u'.';
        }
    }
    return out;
}
