#pragma once
// The painted image button of the dialogs' bottom bars and of every painted
// button of the system. Its state is held in explicit fields (kind, state,
// check state, hint with the caption before "|", icon name); how it looks is
// one painter function that the main window's painted chrome may replace, so
// that every painted button of every dialog is drawn by one routine.

#include "core/ui/PaintedButton.h"

#include <QWidget>

#include <functional>

class Canvas;

// What the button is for; the painter may draw each kind its own way.
enum class PaintedButtonKind
{
    Generic,
    Ok,
    Cancel,
    Help,
};

class PaintedImageButton : public QWidget, public PaintedButtonState
{
    Q_OBJECT
public:
    explicit PaintedImageButton(PaintedButtonKind kind, QWidget* parent = nullptr);

    PaintedButtonKind Kind;
    // Name of the vector icon drawn beside the caption; empty for none.
    QString IconName;

    QString Hint() const override { return m_hint; }
    void SetHint(const QString& hint) override;
    void RepaintButton() override;

    // The caption: the hint's part before "|".
    QString Caption() const;
    bool IsHovered() const { return m_hovered; }
    bool IsPressed() const { return m_pressed; }

    // Presses the button as a mouse click does (nothing when disabled).
    void Click();

    // The routine that paints every painted button, through the canvas
    // layer (a canvas the size of the button).
    using Painter = std::function<void(Canvas&, const PaintedImageButton&)>;
    // Replaces the routine that paints every painted button; an empty
    // function restores the built-in one.
    static void SetPainter(Painter painter);
    // The built-in look: a rounded frame in the palette's colours, the
    // vector icon (or, before the icons are loaded, a mark of the kind) and
    // the caption.
    static void PaintDefault(Canvas& canvas, const PaintedImageButton& button);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_hint;
    bool m_hovered = false;
    bool m_pressed = false;
};
