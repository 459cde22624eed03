/*
 * Asks modal questions whose answers are buttons stacked one per row with a description beside
 * each, and also offers a frameless list of choices at the cursor. A question goes through
 * Prepare, which measures the texts and lays out the rows, and then Run, which places the window,
 * blocks in exec and translates the modal code into the answer. One window is kept and reused
 * between questions; a question asked while it is visible gets a temporary one. The position comes
 * from a shared anchor that is set before the question and reset when Run ends, so it serves one
 * question.
 */
#include "core/ui/MessageDlgChoice.h"

#include "core/Errors.h"
#include "core/TextRoutines.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/RunTimeWindows.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kMargin = 10;

DialogAnchor g_anchor;
// A QPointer turns null when the window is deleted, so MessageDlgChoiceWindow then builds a new
// one instead of returning a dangling pointer.
QPointer<TFrmMessageDlgChoice> g_window;

// A point outside all screens falls back to the primary screen, and without any screen to a fixed
// rectangle, so callers always get a usable area.
QRect workAreaNear(const QPoint& p)
{
    QScreen* screen = QGuiApplication::screenAt(p);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

int labelHeight(QLabel* label, int width)
{
    // heightForWidth gives -1 when the label has no height that depends on its width; the size
    // hint stands in then.
    const int h = label->heightForWidth(width);
    return h > 0 ? h : label->sizeHint().height();
}

} // namespace

TFrmMessageDlgChoice::TFrmMessageDlgChoice(bool mainColours)
{
    setObjectName(QStringLiteral("FrmMessageDlgChoice"));
    SetUpRunTimeDialog(this, mainColours);
    m_fontColour = palette().color(QPalette::WindowText);
    m_title = NewWrappedLabel(this, QStringLiteral("LblTitle"), true);
    m_text = NewWrappedLabel(this, QStringLiteral("LblText"), false);
    resize(kChoiceDialogWidth, 200);
}

void TFrmMessageDlgChoice::applyColours(QWidget* w) const
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, m_fontColour);
    pal.setColor(QPalette::ButtonText, m_fontColour);
    w->setPalette(pal);
}

void TFrmMessageDlgChoice::Prepare(const QString& title, const QString& text, const QString& buttons,
                                   int defaultButton, bool mainColours)
{
    // Must be set before the first applyColours call below, which copies this colour into the
    // labels and buttons.
    m_fontColour = mainColours ? palette().color(QPalette::WindowText)
                               : QApplication::palette().color(QPalette::WindowText);
    // The setFixedSize at the end of an earlier Prepare would otherwise hold the window at its old
    // size and defeat the resize.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    int width = kChoiceDialogWidth;
    resize(width, height());

    m_title->setText(title);
    applyColours(m_title);
    m_title->setGeometry(kMargin, kMargin, width - 2 * kMargin, labelHeight(m_title, width - 2 * kMargin));

    m_text->setText(text);
    applyColours(m_text);
    // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first free row and +
    // 2 a small gap: a title at y 10 with height 20 has bottom 29, and the text starts at 32.
    const int textTop = m_title->geometry().bottom() + 1 + 2;
    int textHeight = labelHeight(m_text, width - 2 * kMargin);
    const QRect area = workAreaNear(DlgMainWindowRect().center());
    // The text is measured at the normal width first. If the window must be widened, the lines
    // wrap differently, so both heights are measured again.
    if (ChoiceTextNeedsWideDialog(textHeight, area)) {
        width = ChoiceWideDialogWidth(area);
        resize(width, height());
        m_title->setGeometry(kMargin, kMargin, width - 2 * kMargin, labelHeight(m_title, width - 2 * kMargin));
        textHeight = labelHeight(m_text, width - 2 * kMargin);
    }
    m_text->setGeometry(kMargin, textTop, width - 2 * kMargin, textHeight);

    if (!m_cancel) {
        m_cancel = new QPushButton(DlgTra(QStringLiteral("Cancelar")), this);
        m_cancel->setObjectName(QStringLiteral("BtnCancel"));
        m_cancel->setAutoDefault(false);
        m_cancel->setFocusPolicy(Qt::NoFocus);
        connect(m_cancel, &QPushButton::clicked, this, [this] { done(kChoiceCancelResult); });
    }
    // The button sits wholly left of the window, out of sight, yet can still be clicked from code:
    // keyPressEvent uses it for Escape. With a hint width of 80 it lands at x -160.
    m_cancel->move(-2 * m_cancel->sizeHint().width(), 0);
    m_cancelEnabled = true;

    QList<ChoiceItem> items = ParseButtonList(buttons, DlgTra(QStringLiteral("Cerrar")));
    // A list without items shows the one button "Cerrar", which takes the focus.
    if (PipeField(buttons, 1).isEmpty())
        defaultButton = 1;
    // Needs the final window width, because layoutButtons reads width() to size the descriptions.
    const int bottom = layoutButtons(items, defaultButton, m_text->geometry().bottom() + 1);

    setFixedSize(width, bottom + kMargin);
}

// Fills one row per item, reusing the widgets of earlier questions and creating those still
// lacking, and returns the first free y below the last row. With top 60, a button height of 25 and
// a description height of 40, the row spans 70 to 109, so rowBottom becomes 110 and the next row
// starts at 120.
int TFrmMessageDlgChoice::layoutButtons(const QList<ChoiceItem>& items, int defaultButton, int top)
{
    const QFontMetrics fm(font());
    const int buttonWidth = ChoiceButtonWidth(items, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    removeRowsFrom(int(items.size()));
    QString usedHotkeys;
    // Cleared on each layout, since the button it pointed to may just have been deleted. It stays
    // null when defaultButton matches no row.
    m_default = nullptr;
    int rowBottom = top;
    for (int i = 1; i <= items.size(); ++i) {
        const ChoiceItem& item = items.at(i - 1);
        if (i > m_buttons.size()) {
            auto* btn = new QPushButton(this);
            btn->setObjectName(QStringLiteral("Btn%1").arg(i));
            QLabel* lbl = NewWrappedLabel(this, QStringLiteral("Lbl%1").arg(i), false);
            // The number is captured once and stays right when the button is reused, because rows
            // are added and removed only at the end.
            connect(btn, &QPushButton::clicked, this, [this, i] { done(ChoiceModalResult(i)); });
            m_buttons.append(btn);
            m_descriptions.append(lbl);
        }
        QPushButton* btn = m_buttons.at(i - 1);
        QLabel* lbl = m_descriptions.at(i - 1);
        const CaptionDisplay shown = CutCaption(item.caption);
        // The same usedHotkeys string goes through all rows, so each assignment can take the
        // earlier ones into account.
        btn->setText(AssignHotkey(shown.text, usedHotkeys));
        btn->setToolTip(shown.hint);
        btn->setDefault(false);
        btn->setAutoDefault(true);
        applyColours(btn);
        const int buttonHeight = btn->sizeHint().height();
        btn->setGeometry(kMargin, rowBottom + kMargin, buttonWidth, buttonHeight);

        // The three margins are the left edge, the gap between button and description, and the
        // right edge: a width of 400 with buttons of 100 leaves 270.
        const int lblWidth = width() - buttonWidth - 3 * kMargin;
        lbl->setText(item.description);
        applyColours(lbl);
        lbl->setGeometry(kMargin + buttonWidth + kMargin, btn->y(), lblWidth,
                         std::max(buttonHeight, labelHeight(lbl, lblWidth)));
        rowBottom = lbl->geometry().bottom() + 1;
        btn->show();
        lbl->show();
        if (i == defaultButton)
            m_default = btn;
    }
    if (m_default)
        m_default->setDefault(true);
    return rowBottom;
}

// Shortens both lists together, so that a button and its description keep the same index. Deleting
// the widgets also takes them out of the dialog.
void TFrmMessageDlgChoice::removeRowsFrom(int count)
{
    while (m_buttons.size() > count) {
        delete m_buttons.takeLast();
        delete m_descriptions.takeLast();
    }
}

// Numbers start at 1, as in the button list. Anything out of range gives null, which keyPressEvent
// relies on when no hotkey matches.
QPushButton* TFrmMessageDlgChoice::button(int i) const
{
    return (i >= 1 && i <= m_buttons.size()) ? m_buttons.at(i - 1) : nullptr;
}

QLabel* TFrmMessageDlgChoice::description(int i) const
{
    return (i >= 1 && i <= m_descriptions.size()) ? m_descriptions.at(i - 1) : nullptr;
}

int TFrmMessageDlgChoice::Run()
{
    // A question stands above every window that stays on top (the dictionary
    // editor), or it would wait unseen behind it.
    bool overOnTop = false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            overOnTop = true;
    // Changing a window flag hides the widget and may recreate its native window, so it is done
    // only on a difference and before the window is placed and shown.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != overOnTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, overOnTop);
    const QPoint topLeft = AnchoredTopLeft(g_anchor, size(), DlgMainWindowRect());
    move(topLeft);
    KeepFormOnScreen(this, true);
    // An Escape still held from an earlier window must not cancel this one.
    m_cancelEnabled = !DlgEscapeHeldNow();
    const int modal = exec();
    // Forgets the anchor once the question is answered, so that a later question without one
    // doesn't open at this place.
    ResetDialogAnchor();
    // Releases the fixed size and returns to the normal width, as the window may have been widened
    // for this text.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(kChoiceDialogWidth, height());
    return ChoiceResultFromModal(modal);
}

void TFrmMessageDlgChoice::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is dropped so that keypad keys count as plain keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        if (m_cancelEnabled && m_cancel)
            m_cancel->click();
        // Accepted even while cancelling is disabled; passed on, the key would make QDialog reject
        // the dialog by itself.
        event->accept();
        return;
    }
    // The dialog holds no field to type into, so a hotkey character presses
    // its button with or without Alt, as the dialog always allowed.
    const bool plainOrAlt = (mods & ~(Qt::ShiftModifier | Qt::AltModifier)) == Qt::NoModifier;
    // Combinations with Ctrl or Meta are left to QDialog, as are keys that produce no text, such
    // as the arrows.
    if (plainOrAlt && !event->text().isEmpty()) {
        QStringList captions;
        for (const QPushButton* btn : std::as_const(m_buttons))
            captions << btn->text();
        if (QPushButton* btn = button(HotkeyButton(captions, event->text().at(0)))) {
            event->accept();
            btn->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Sets the focus at each showing, because the reused window may still have it on the button of the
// previous question.
void TFrmMessageDlgChoice::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_default)
        m_default->setFocus(Qt::OtherFocusReason);
}

TFrmMessageDlgChoice* MessageDlgChoiceWindow(bool mainColours)
{
    if (!g_window)
        g_window = new TFrmMessageDlgChoice(mainColours);
    return g_window;
}

// Blocks until the question is answered. Visibility is the test for whether the shared window is
// in use.
int MessageDlgChoice(const QString& title, const QString& text, const QString& buttons, int defaultButton,
                     bool mainColours)
{
    TFrmMessageDlgChoice* dlg = MessageDlgChoiceWindow(mainColours);
    if (!dlg->isVisible()) {
        dlg->Prepare(title, text, buttons, defaultButton, mainColours);
        return dlg->Run();
    }
    // A question asked while the shared window is open (from a timer, or by
    // code that runs during its showing) gets a window of its own: reusing
    // the open one would replace its buttons under the user and could not
    // be shown modally a second time.
    TFrmMessageDlgChoice nested(mainColours);
    nested.Prepare(title, text, buttons, defaultButton, mainColours);
    return nested.Run();
}

// No anchor means the cursor position, a window its outer frame, and any other widget its middle
// in screen coordinates: one of 200 by 30 at (500, 300) gives (600, 315). An object that isn't a
// widget throws AppError and leaves the anchor unchanged.
void SetDialogAnchorFrom(QObject* anchor)
{
    if (!anchor) {
        g_anchor = AnchorAtPoint(QCursor::pos());
        return;
    }
    auto* widget = qobject_cast<QWidget*>(anchor);
    if (!widget)
        throw AppError(QStringLiteral("no oPos"));
    if (widget->isWindow()) {
        g_anchor = AnchorAtForm(widget->frameGeometry());
        return;
    }
    g_anchor = AnchorAtPoint(widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() / 2)));
}

int MessageDlgChoiceAt(QObject* anchor, const QString& title, const QString& text, const QString& buttons,
                       int defaultButton, bool mainColours)
{
    // Must come first, since Run reads the anchor when it places the window.
    SetDialogAnchorFrom(anchor);
    return MessageDlgChoice(title, text, buttons, defaultButton, mainColours);
}

// Replaces only the point, the control's middle or the cursor when it is null, and keeps the
// centre flag as it was.
void SetDialogAnchor(QWidget* control)
{
    const bool centre = g_anchor.centre;
    if (control)
        g_anchor.point = control->mapToGlobal(QPoint(control->width() / 2, control->height() / 2));
    else
        g_anchor.point = QCursor::pos();
    g_anchor.centre = centre;
}

DialogAnchor CurrentDialogAnchor()
{
    return g_anchor;
}

void ResetDialogAnchor()
{
    g_anchor = DialogAnchor{};
}

TFrmPopupChoice::TFrmPopupChoice(const QString& list)
{
    setObjectName(QStringLiteral("FrmPopupChoice"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    if (QWidget* main = DlgMainWindow()) {
        setFont(main->font());
        setPalette(main->palette());
    }
    setAutoFillBackground(true);

    auto* cancel = new QPushButton(DlgTra(QStringLiteral("Cancelar")), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(false);
    cancel->move(-2 * cancel->sizeHint().width(), 0);
    connect(cancel, &QPushButton::clicked, this, [this] { done(-1); });

    const QFontMetrics fm(font());
    QList<PopupItem> items = ParsePopupItems(list);
    // Takes the items before any button is built, because the captions it works on are the ones
    // the buttons then show.
    const int width = PadPopupCaptions(items, [&fm](const QString& s) { return fm.horizontalAdvance(s); });
    int buttonHeight = 0;
    for (int k = 0; k < items.size(); ++k) {
        auto* btn = new QPushButton(items.at(k).caption, this);
        btn->setObjectName(QStringLiteral("Btn%1").arg(k + 1));
        btn->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
        buttonHeight = btn->sizeHint().height();
        // Rows touch each other inside a border of 5: with a height of 24, three buttons start at
        // 5, 29 and 53, and the window is 82 high.
        btn->setGeometry(5, 5 + k * buttonHeight, width, buttonHeight);
        // Copied out because the lambda runs after the local list of items is gone.
        const int value = items.at(k).value;
        connect(btn, &QPushButton::clicked, this, [this, value] { done(value); });
        m_buttons.append(btn);
    }
    setFixedSize(width + 10, int(items.size()) * buttonHeight + 10);
}

void TFrmPopupChoice::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Ends with -1, whereas QDialog's own Escape handling would end with 0, which an item
        // could also have as its value.
        done(-1);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int PopupChoice(const QString& items)
{
    TFrmPopupChoice popup(items);
    // Puts the cursor 20 pixels in and 40 down from the popup's corner, unless keeping it on the
    // screen then shifts it.
    popup.move(QCursor::pos() - QPoint(20, 40));
    KeepFormOnScreen(&popup, false);
    return popup.exec();
}
