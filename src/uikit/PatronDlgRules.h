#pragma once
// The rules of the dialog base and of the small input dialogs, apart from
// their widgets: the INI section of a dialog, placement next to a control,
// the "Video" adjustment, the painted-button auto size, the key filters of
// numeric, date, file-name and password fields, and the cutting of list items.

#include <QChar>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

// The INI section of a dialog's bounds: its name up to the first "_", so that
// a second instance ("DlgAgendaAbs_1") shares the first one's section.
QString BoundsSection(const QString& dialogName);

// The alignments ColocaSegunControl understands (others mean the control's
// top-left corner).
enum class TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient,
};

// The point, in the control's own coordinates, that becomes the dialog's
// top-left corner: alLeft hangs the dialog below the control with right edges
// level, alRight puts it to the right with top edges level, alBottom below
// with left edges level.
QPoint PlacementPointInControl(const QSize& control, const QSize& dialog, TAlign al);

// Centred on the screen: ((screen width - width) div 2, (screen height - height) div 2).
QPoint CentredOnScreen(const QSize& screen, const QSize& dialog);

// Under the option "Video" a dialog is moved inside the 1280 x 720 main window.
QPoint VideoPlacement(const QRect& dialog, const QRect& mainWindow);

// Width of a painted button sized to its caption: text + 20 without an icon,
// text + height + 10 with one.
int BtnVrAutoSizeWidth(int textWidth, int buttonHeight, bool hasIcon);
// Width of the box a painted check button draws before its caption.
constexpr int CheckBoxSlotWidth = 33;

// What a key filter does with a typed character.
struct KeyDecision
{
    enum Kind
    {
        Pass,     // the character goes through unchanged
        Replace,  // `ch` is typed instead
        Refuse,   // dropped with a beep
    };
    Kind kind = Pass;
    QChar ch;
};

// Whether a key's character is one that the typing filters see: printable
// characters, Backspace and Enter. Keys such as Delete carry a control
// character in their text but type nothing, so the filters let them through.
bool IsTypedCharacter(QChar c);

// Numeric fields: "," and "." give the decimal comma; anything but
// "+-1234567890.," Backspace and Enter is refused.
KeyDecision NumericKeyRule(QChar typed);

// Date fields: the separator keys "\/*-+.:;," become "/" while the text holds
// fewer than two "/", then a blank; once the text holds a blank, ":".
KeyDecision DateKeyRule(const QString& text, QChar typed);

// The typing filters of TDlgEdit.
bool FileNameCharAllowed(QChar typed);
bool PasswordCharAllowed(QChar typed);

// A list item cut to `width` pixels: characters dropped from its end until it
// fits together with "...", which is appended; unchanged when it fits.
QString ElideItemText(const QString& text, int width, const std::function<int(const QString&)>& textWidth);

// The current index after an item moved out of a list that now holds `count`
// items: the same index, limited to the last item (-1 when empty).
int IndexAfterMove(int index, int count);
