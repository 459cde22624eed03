#pragma once
// The message and choice dialog through which every question, warning and
// error reaches the user: a bold title, a wrapped text and one button per
// choice with an optional description beside it. The window is built on first
// use and reused; its rules live in ChoiceRules and ScreenPlacement.

#include "core/ui/ChoiceRules.h"
#include "core/ui/ScreenPlacement.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

class TFrmMessageDlgChoice : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmMessageDlgChoice(bool mainColours);

    // Lays the dialog out for one showing, without showing it.
    void Prepare(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                 bool mainColours);
    // Shows the prepared dialog modally and gives the 1-based button, 0 for cancel.
    int Run();

    QPushButton* button(int i) const;
    QLabel* description(int i) const;
    int buttonCount() const { return int(m_buttons.size()); }
    bool cancelEnabled() const { return m_cancelEnabled; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyColours(QWidget* w) const;
    int layoutButtons(const QList<ChoiceItem>& items, int defaultButton, int top);
    void removeRowsFrom(int count);

    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QPushButton*> m_buttons;
    QList<QLabel*> m_descriptions;
    QPushButton* m_default = nullptr;
    QColor m_fontColour;
    bool m_cancelEnabled = true;
};

// The reused window (built on first use).
TFrmMessageDlgChoice* MessageDlgChoiceWindow(bool mainColours = false);

int MessageDlgChoice(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                     bool mainColours);

// Anchor: nullptr stands for the mouse; a window centres the dialog on
// itself; any other widget puts the dialog's corner 50 pixels up and left of
// its centre; any other object raises "no oPos".
int MessageDlgChoiceAt(QObject* anchor, const QString& title, const QString& text, const QString& buttons,
                       int defaultButton, bool mainColours);

// Anchors the next dialog's corner at the control's centre, or at the mouse.
void SetDialogAnchor(QWidget* control);

// The anchor that the next dialog will use (reset after every showing).
DialogAnchor CurrentDialogAnchor();
void ResetDialogAnchor();

// Sets the anchor as MessageDlgChoiceAt does, without showing anything.
void SetDialogAnchorFrom(QObject* anchor);

// A borderless column of buttons at the mouse pointer; the value of the
// button pressed, or -1 on Escape.
int PopupChoice(const QString& items);

// The pop-up window itself, for callers that show it their own way.
class TFrmPopupChoice : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPopupChoice(const QString& items);
    QList<QPushButton*> buttons() const { return m_buttons; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<QPushButton*> m_buttons;
};
