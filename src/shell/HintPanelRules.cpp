#include "shell/HintPanelRules.h"

HintPanelPlacement HintPanelFor(int imageTag, const QString& imageName, const QColor& imageColour,
                                const ButtonColours& fills, qreal textWidth, int pacientesHeight)
{
    HintPanelPlacement p;
    if (imageTag == BtnTag::Pressed)
        p.panelColour = fills.pressed;
    else if (imageTag < 0)
        p.panelColour = imageColour;
    else
        p.panelColour = fills.hover;
    p.width = int(textWidth) + 20;
    p.hintButtonTag = imageTag == BtnTag::Disabled ? BtnTag::Disabled : BtnTag::Released;
    if (imageName.startsWith(QLatin1String("BtnEdit"))) {
        p.height = pacientesHeight / 2;
        p.imageBackToRest = true;
    }
    return p;
}
