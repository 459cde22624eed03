#pragma once
// The rules of the painted buttons, apart from any widget: which way a button
// is drawn (chosen once from the name a window gives it), what its hint
// carries (caption, shortcut mark, count badge), the hover fade, the fill
// colour of each state, and the steps of a press and its release.

#include <QColor>
#include <QString>

// How a painted button is drawn. Windows declare a button by its name; the
// kind is taken from the name once (KindForName) and kept.
enum class PaintedButtonKind
{
    Generic,   // text only
    Ok,        // "BtnOk...": icon and wrapped caption when it has an icon, else text only
    Cancel,    // "BtnCancelar..."
    Help,      // "BtnAyuda..."
    Check,     // "BtnChk...", "BtnCbx...": On/Off icon and caption
    Menu,      // "BtnMenu...": icon and caption side by side
    IconBar,   // "BtnVr...": icon only, or icon and caption when wide enough
    GlyphLineChart, // "BtnA"
    GlyphBox,       // "BtnB"
    GlyphBalance,   // "BtnC"
    GlyphChevronsUp, // "BtnXX", "BtnX"
    GlyphDown,      // "BtnDown"
    GlyphUp,        // "BtnUp"
    GlyphRight,     // "BtnV"
    GlyphLeft,      // "BtnW"
    ColourSwatch,   // "BtnIcoColor"
    LetterBold,     // "BtnIcoBold"
    LetterItalic,   // "BtnIcoItalic"
    LetterUnderline, // "BtnIcoSub"
    LetterStrikeOut, // "BtnIcoTac"
    HintVector,     // "BtnIco..." and the file page's chart buttons: a drawing written in the hint
};

PaintedButtonKind KindForName(const QString& name);
// Kinds drawn with an icon slot on the left and a caption beside it.
bool IsIconAndCaptionKind(PaintedButtonKind kind);

// A "BtnVr..." button shows its caption beside the icon only when it is
// wider than its height plus 10.
bool IconBarShowsCaption(int width, int height);

// The parts of a hint "caption|long hint|replacement caption".
struct HintParts
{
    QString caption;     // before the first "|"
    QString longHint;    // second field
    QString replacement; // third field: when not empty it replaces the caption
};
HintParts SplitHint(const QString& hint);

// The long hint as a shortcut mark ("F" and one or two characters, or
// "Ctrl..." / "Shift..."); empty when it is none.
QString ShortcutMark(const QString& longHint);

// The long hint as a count badge ("C" and one or two characters).
struct CountBadge
{
    bool shown = false;
    QString text;  // "0" (or a negative number) as it is, else "+" and the number
    bool alert = false; // a count other than 0 is written in the red mix
};
CountBadge CountBadgeOf(const QString& longHint);

// Caption and icon name taken from a button's name and properties: the name
// less "Btn" unless the short hint says otherwise; the name from its sixth
// letter unless the icon name is set.
QString NameCaption(const QString& name, const QString& hint);
QString NameIcon(const QString& name, const QString& iconName);
// The caption of a text-only button, by precedence: the child label's text,
// the third hint field, the special captions of "BtnMas" ("...") and
// "BtnGE_..." (the hint's first letter and the letter after its first
// blank), then NameCaption.
QString TextOnlyCaption(const QString& name, const QString& hint, const QString& labelText);

// Cuts a caption that is longer than minLength characters and wider than
// room: characters go from its end while it plus "..." is wider than room
// and it is longer than 2 characters, then "..." is appended.
template <typename WidthOf>
QString CutCaptionToWidth(QString text, qreal room, int minLength, WidthOf widthOf)
{
    if (text.size() <= minLength || widthOf(text) <= room)
        return text;
    while (widthOf(text + QStringLiteral("...")) > room && text.size() > 2)
        text.chop(1);
    return text + QStringLiteral("...");
}

// States of a painted button (its Tag).
namespace BtnTag {
constexpr int Disabled = -1;
constexpr int AtRest = 0;
constexpr int Released = 99;
constexpr int Pressed = 100;
constexpr int FadeStep = 15;
} // namespace BtnTag

// One step of the hover fade: a level of 1 to 99 moves 15 towards 99 while
// the pointer is over the button, else 15 towards 0, kept within 0 and 99.
// Other states do not fade.
int NextFadeLevel(int tag, bool mouseOver);
bool IsFading(int tag);

// What colours a painter needs of the palette.
struct ButtonColours
{
    QColor inactive;  // ColorBotonInactivo
    QColor rest;      // ColorBoton
    QColor hover;     // ColorRelleno
    QColor pressed;   // ColorFondoSombra
    QColor dialog;    // ColorDialogo
};

// Where the button sits: its parent's alignment and its own colour decide
// whether it is filled plainly or on the light blue of the dialogs.
struct ButtonSetting
{
    bool parentLeftAligned = false;
    QColor ownColour;          // invalid: none
    bool isHintPanelButton = false;
};

// The light blue of the bars mixed 60 per cent towards white.
QColor PlainFillStart();
bool PlainFill(const ButtonSetting& setting, const ButtonColours& colours);
// The fill colour of a button in a state (step 3 of the painter).
QColor ButtonFill(int tag, const ButtonSetting& setting, const ButtonColours& colours);

// The press step: the new state and check state of a button after a click.
struct PressState
{
    int tag = 0;
    QString check;
};
PressState PressStep(PaintedButtonKind kind, int tag, const QString& check);
// The release step: a pressed button goes to 99 and fades back.
int ReleaseStep(int tag);
// How long a release waits so that it comes at least 100 ms after the press
// (tick counts wrap around).
constexpr int MinimumPressMs = 100;
int ReleaseDelayMs(quint32 pressTick, quint32 now);
