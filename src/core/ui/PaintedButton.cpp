#include "core/ui/PaintedButton.h"

bool BtnImaEnabled(const PaintedButtonState& button)
{
    return button.BtnState >= 0;
}

void SetBtnImaEnabled(PaintedButtonState& button, bool enabled)
{
    if (BtnImaEnabled(button) == enabled)
        return;
    button.BtnState = enabled ? PaintedButtonState::AtRest : PaintedButtonState::Disabled;
    button.RepaintButton();
}

void SetBtnChk(PaintedButtonState& button, bool on)
{
    button.CheckState = on ? QStringLiteral("On") : QStringLiteral("Off");
    button.RepaintButton();
}

bool BtnChkIsOn(const PaintedButtonState& button)
{
    return button.CheckState == QLatin1String("On");
}

QString ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}
