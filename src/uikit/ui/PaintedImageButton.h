#pragma once
// The painted image button of the dialogs' bottom bars and of every painted
// button of the system. A window declares a button by its name (the kind
// follows from it), its hint (caption, shortcut mark or count badge) and its
// icon name; the state is held in explicit fields. Every button is drawn by
// the one painter GenericBtnBitmapResize; hover fades and the press and
// release go through the shared button animation (TimButtons).

#include "core/ui/PaintedButton.h"
#include "uikit/ButtonPainter.h"
#include "uikit/PaintedButtonRules.h"

#include <QWidget>

#include <functional>

class Canvas;

class PaintedImageButton : public QWidget, public PaintedButtonState
{
    Q_OBJECT
public:
    explicit PaintedImageButton(PaintedButtonKind kind, QWidget* parent = nullptr);
    // A button declared by its name: the object name and the kind by name.
    PaintedImageButton(const QString& name, QWidget* parent);
    ~PaintedImageButton() override;

    // Sets the object name and the kind that the name gives.
    void DeclareByName(const QString& name);

    PaintedButtonKind Kind;
    // Name of the vector icon drawn beside the caption; empty for none.
    QString IconName;
    // Where the button sits (a side bar's buttons fill plainly).
    ButtonSetting Setting;
    // The control's colour is "none": no background shape.
    bool OwnColourNone = false;
    // The utilities button's alert mark.
    bool AlertMark = false;
    // The colour swatch's colour.
    QColor SwatchColour;
    // The menu bar's colour that the icon's white parts take.
    QColor IconWhiteSubstitute;
    // The hint panel's button paints white instead of the hover colour.
    bool HintPanelWhite = false;
    // One of an exclusive pair of buttons (the sex buttons): while chosen it
    // keeps the pressed look, and the release after its click leaves it so.
    bool StaysPressed = false;
    // The 0-based choice of an option button (`GenBtnMenu`).
    int HelpContext = 0;
    // A painter of the button's own: it gets the line colour and the fill
    // and draws the whole button.
    std::function<void(Canvas&, const QColor& line, const QColor& fill)> CustomPainter;

    QString Hint() const override { return m_hint; }
    void SetHint(const QString& hint) override;
    void RepaintButton() override;

    // The caption: the hint's part before "|".
    QString Caption() const;
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return BtnState == Pressed; }

    // What the painter needs of this button.
    ButtonModel Model() const;

    // Presses the button as a mouse click does (nothing when disabled): the
    // press look, the click's work, and the release at least 100 ms after
    // the press.
    void Click();

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void init();

    QString m_hint;
    bool m_hovered = false;
    bool m_down = false;
};
