#pragma once
// What the cloud-status button shows for the live-synchronisation state:
// its icon, an overlay mark, the badge and the hint.

#include <QColor>
#include <QFont>
#include <QString>

// States of the live synchronisation (`eNubeRt`).
enum class eNubeRt
{
    enDesconocido,
    enInactivo,
    enActivo,
    enRequiereFull,
    enHayCambios,
    enSincroOk,
};

struct CloudButtonLook
{
    QString icon;
    QString overlayIcon; // drawn 20 x 20 at (14, 8) when not empty
    QString badge;
    bool countBadge = false; // a count is centred on x 22, other badges on x 24
    QString hint;
};

// `aSubir` and `aBajar` count the changes waiting to go up and down; aBajar
// -1 means no connection. `message484` is the translated message 484
// "Hay %s para subir\r\ny %s para bajar". The other hints are Spanish source
// texts that the button translates.
CloudButtonLook CloudButtonLookFor(eNubeRt estado, qint64 aSubir, qint64 aBajar, const QString& message484);

class Canvas;
class ButtonIconSource;

// Paints the cloud-status button (`BtnNubeRTBitmapResize`): the cloud icon
// at twice the button's size less 2 pixels offset by (-10, -18), the overlay
// mark, and the badge in the outline colour brightened to lightness 150,
// centred on x 22 (counts) or 24, its bottom at y 28. Nothing without icons.
void PaintCloudButton(Canvas& canvas, const CloudButtonLook& look, ButtonIconSource* icons, const QColor& background,
                      const QColor& colorContorno, const QFont& font);
// The outline colour with the lightness 150 (of 255).
QColor BadgeColour(const QColor& colorContorno);
