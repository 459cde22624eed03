#pragma once
// Conventions of the painted image buttons that every window uses. The
// button widget itself lives in the UI kit; what core needs of it is this
// small base: an explicit state, the check state of a painted check button,
// its hint (whose part before "|" is the caption) and a way to repaint it.
// The UI kit's button derives from it, so that core code (the dictionary's
// TraControl, the helpers below) reaches any painted button through it.

#include <QString>

class PaintedButtonState
{
public:
    // Values of BtnState.
    static constexpr int Disabled = -1;
    static constexpr int AtRest = 0;
    static constexpr int Released = 99; // also the highest hover fade level
    static constexpr int Pressed = 100;

    virtual ~PaintedButtonState() = default;

    // -1 disabled, 0 at rest, 1 to 99 a hover fade level, 100 pressed.
    int BtnState = AtRest;
    // Painted check button: "On" or "Off" (empty counts as off).
    QString CheckState;

    // The hint: caption, optionally "|" and a longer text.
    virtual QString Hint() const = 0;
    virtual void SetHint(const QString& hint) = 0;
    // Redraws the button's bitmap after a change of state or caption.
    virtual void RepaintButton() = 0;
};

// A control that draws its caption itself (a paint box). Its Spanish source
// text is its object name without the three-letter kind prefix; the
// dictionary records that and asks for a repaint, and the paint handler draws
// the translation of the recorded text.
class PaintBoxCaption
{
public:
    virtual ~PaintBoxCaption() = default;
};

// True when the button is enabled (its state is 0 or more).
bool BtnImaEnabled(const PaintedButtonState& button);
// Enables or disables the button; it repaints only when its state changed.
void SetBtnImaEnabled(PaintedButtonState& button, bool enabled);
// Sets a painted check button "On" or "Off" and repaints it.
void SetBtnChk(PaintedButtonState& button, bool on);
// True when the painted check button is exactly "On".
bool BtnChkIsOn(const PaintedButtonState& button);
// The caption part of a hint: the text before the first "|".
QString ShortHint(const QString& hint);
