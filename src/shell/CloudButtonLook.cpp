#include "shell/CloudButtonLook.h"

#include "core/ColourGeometry.h"
#include "core/NumberText.h"
#include "platform/canvas/Canvas.h"
#include "uikit/ButtonPainter.h"

#include <cmath>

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

QColor BadgeColour(const QColor& colorContorno)
{
    float h = 0, s = 0, l = 0;
    ColorToHsl(QColorToColor32(colorContorno), h, s, l);
    return Color32ToQColor(HslToColor32(h, s, 150 / 255.0f) | 0xFF000000u);
}

void PaintCloudButton(Canvas& canvas, const CloudButtonLook& look, ButtonIconSource* icons, const QColor& background,
                      const QColor& colorContorno, const QFont& font)
{
    if (!icons)
        return;
    const QSize size = canvas.size();
    canvas.clear(background);
    QFont f = font;
    f.setPointSize(10);
    canvas.setFont(f);
    icons->paintIcon(canvas, look.icon, QRectF(-10, -18, 2 * size.width() - 2, 2 * size.height() - 2), {});
    if (!look.overlayIcon.isEmpty())
        icons->paintIcon(canvas, look.overlayIcon, QRectF(14, 8, 20, 20), {});
    if (look.badge.isEmpty())
        return;
    const qreal centre = look.countBadge ? 22 : 24;
    const QPointF topLeft(std::round(centre - canvas.textWidth(look.badge) / 2), 28 - canvas.textHeight());
    canvas.drawText(topLeft, look.badge, BadgeColour(colorContorno));
}
