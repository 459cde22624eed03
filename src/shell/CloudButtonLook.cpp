#include "shell/CloudButtonLook.h"

#include "core/NumberText.h"

namespace {

QString countText(qint64 n)
{
    return NumToTextFixed(0, double(n));
}

// Puts the value in place of the first "%s"; a text without one is kept.
QString substituteFirst(QString text, const QString& value)
{
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

} // namespace

CloudButtonLook CloudButtonLookFor(eNubeRt estado, qint64 aSubir, qint64 aBajar, const QString& message484)
{
    CloudButtonLook look;
    if (estado == eNubeRt::enInactivo) {
        look.icon = QStringLiteral("NubeOffline");
        look.hint = QStringLiteral("'Livaro' Inactivo");
    } else if (estado == eNubeRt::enRequiereFull) {
        look.icon = QStringLiteral("NubeRoja");
        look.badge = QStringLiteral("?");
        look.hint = QStringLiteral("Requiere una sincro manual");
    } else if (aBajar == -1) {
        look.icon = QStringLiteral("NubeAzul");
        look.overlayIcon = QStringLiteral("DesconectadoRojo");
        look.hint = QStringLiteral("En este momento no está conectado a la sincro");
    } else if (aBajar != 0 || aSubir != 0) {
        look.icon = QStringLiteral("NubeAzul");
        look.badge = QStringLiteral("+") + countText(aBajar + aSubir);
        look.countBadge = true;
        look.hint = substituteFirst(substituteFirst(message484, countText(aSubir)), countText(aBajar));
    } else {
        look.icon = QStringLiteral("NubeAzul");
        look.badge = QStringLiteral("=");
        look.hint = QStringLiteral("Está todo sincronizado");
    }
    return look;
}
