#pragma once
// Where and how the main window's hint panel shows for a painted image
// (`ShowHint_Q11`): its colour by the image's state, its size by the text,
// the state its button takes, and the tab buttons' half-height panel.

#include "uikit/PaintedButtonRules.h"

#include <QColor>
#include <QString>

struct HintPanelPlacement
{
    QColor panelColour;
    int width = 0;
    int height = 23;
    int hintButtonTag = BtnTag::Released;
    // The image's own state goes back to rest ("BtnEdit..." tab buttons).
    bool imageBackToRest = false;
};

HintPanelPlacement HintPanelFor(int imageTag, const QString& imageName, const QColor& imageColour,
                                const ButtonColours& fills, qreal textWidth, int pacientesHeight);
