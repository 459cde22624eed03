#pragma once
// The one painter of every painted button of every window
// (`GenericBtnBitmapResize`): it draws a button from what the button is (its
// kind, state, caption, icon, badge) through the canvas, so that tests read
// what it drew and windows show it on an image. The vector icons and the
// drawings written in hints come from services registered later; until one
// is registered the icon slot stays empty (check buttons draw a plain box).

#include "uikit/PaintedButtonRules.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

#include <functional>

class Canvas;

// How an icon is drawn: greyed for a disabled button; white parts of the
// drawing replaced by a colour (the menu bar's) when that colour is valid.
struct IconStyle
{
    bool disabled = false;
    QColor whiteSubstitute;
};

// The vector icons (the icon renderer registers itself here).
class ButtonIconSource
{
public:
    virtual ~ButtonIconSource() = default;
    // True when the library holds an icon of the name.
    virtual bool hasIcon(const QString& name) const = 0;
    // Draws the named icon (the library's default one for an unknown name)
    // into the rectangle.
    virtual void paintIcon(Canvas& canvas, const QString& name, const QRectF& rect, const IconStyle& style) = 0;
};

// The vector icon renderer of the run as the buttons' icon source; none
// while the renderer does not exist.
ButtonIconSource* VectorIconButtonSource();
// Makes the buttons draw their icons with the vector icon renderer.
void UseVectorIconsOnButtons();

// The drawings written in a hint (the hint-text vector drawings register here).
class HintDrawingSource
{
public:
    virtual ~HintDrawingSource() = default;
    // Draws the drawing over the whole bitmap; greyed for a disabled button.
    virtual void paintHintDrawing(Canvas& canvas, const QString& hint, bool disabled) = 0;
};

void SetButtonIconSource(ButtonIconSource* source);
ButtonIconSource* GetButtonIconSource();
void SetHintDrawingSource(HintDrawingSource* source);
HintDrawingSource* GetHintDrawingSource();

// What the painter needs of one button.
struct ButtonModel
{
    QString name;
    PaintedButtonKind kind = PaintedButtonKind::Generic;
    int tag = BtnTag::AtRest;
    QString check;       // painted check buttons: "On" or "Off"
    QString hint;        // "caption|long hint|replacement"
    QString iconName;    // the vector icon; empty: none
    QString labelText;   // text of a child label; empty: none
    QSize size;
    QColor parentColour; // the bitmap is cleared with it
    bool ownColourNone = false; // the control's colour is "none"
    ButtonSetting setting;
    // The hint panel's button paints white instead of the hover colour.
    bool hintPanelWhite = false;
    // The alert mark of the utilities button.
    bool alertMark = false;
    // The colour swatch's current colour.
    QColor swatchColour;
    // A custom painter: called with the line colour and the fill, nothing else drawn.
    std::function<void(Canvas&, const QColor& line, const QColor& fill)> customPainter;
    // The menu bar's colour: the icons' white parts take it.
    QColor iconWhiteSubstitute;
};

// A button as a window declares it: its name (which gives the kind), size,
// hint and icon, at rest on white.
ButtonModel DeclaredButton(const QString& name, QSize size, const QString& hint = {}, const QString& iconName = {});

// The palette entries the painter uses.
struct ButtonLook
{
    ButtonColours fills;
    QColor text;         // ColorTextoBoton
    QColor textInactive; // ColorTextoBotonInactivo
    QColor colorTexto;   // ColorTexto (badges)
    QColor line;         // ColorLinea (custom painters)
    QFont font;          // the main window's font
};
ButtonLook ButtonLookFromPalette();

// The fill the painter uses for a button (after the hint panel's rule).
QColor ButtonModelFill(const ButtonModel& button, const ButtonLook& look);

void GenericBtnBitmapResize(Canvas& canvas, const ButtonModel& button, const ButtonLook& look);

// The generic image button of the file page's theme buttons
// (`NewGenericIma32Resize`): a "Btn..." image filled by its state (other
// images in their own colour) with its caption centred.
void NewGenericIma32Resize(Canvas& canvas, const ButtonModel& button, const ButtonLook& look);

// Outlined text (`TextoConBorde`): with an outline colour (alpha above 0)
// the text in that colour at the eight points `desp` pixels around (x, y),
// then the text itself in the fill colour.
void TextoConBorde(Canvas& canvas, qreal x, qreal y, const QString& s, const QColor& colorBorde,
                   const QColor& colorRelleno, int desp);

// Icon at the left (Height x Height at x 5) and the caption beside it,
// vertically centred: the menu bar's buttons and the pop-up menu's items.
void PintaIconoVectorYTexto(Canvas& canvas, const QString& sIconoName, const QString& sTexto, bool sDisabled,
                            const QColor& textColour, const QColor& whiteSubstitute = QColor());
// The orange warning triangle near the top right corner.
void PintaAlertaEnBotton(Canvas& canvas, int des);
