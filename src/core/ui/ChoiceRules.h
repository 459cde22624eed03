#pragma once
// The rules of the message and choice dialog and of the pop-up choice, kept
// apart from their windows: the button list, the results, the hotkeys, the
// cutting of long captions and the shared button width.

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>

// Measures a text on the dialog's canvas, in pixels.
using TextWidthFn = std::function<int(const QString&)>;

struct ChoiceItem
{
    QString caption;
    QString description;
};

constexpr int kMaxChoiceItems = 999;
constexpr int kChoiceCancelResult = 2;   // the modal result of "BtnCancel"
constexpr int kLongCaptionLength = 31;   // captions this long are cut
constexpr int kCutCaptionKeep = 27;      // characters kept before "..."
constexpr int kCaptionWidthChars = 30;   // characters measured for the width

// The items of a "|" list: "caption" or "caption=description"; an empty item
// ends the list and at most 999 items are read. An empty list gives the one
// item `closeCaption`.
QList<ChoiceItem> ParseButtonList(const QString& list, const QString& closeCaption);

// The modal result of the button numbered `button` (1-based): 1 for the first,
// button + 1 after it, because 2 is the cancel result.
int ChoiceModalResult(int button);

// The number returned to the caller for a modal result: 1 stays 1, cancel (2)
// and anything unknown give 0, above 2 gives result - 1.
int ChoiceResultFromModal(int modalResult);

// What a button shows for its caption: captions of 31 characters or more show
// their first 27 characters and "..." and carry the whole caption as hint.
struct CaptionDisplay
{
    QString text;
    QString hint;
};
CaptionDisplay CutCaption(const QString& caption);

// The caption with a keyboard accelerator ("&" before one character) that no
// other button of the same showing has; `used` holds the upper-case hotkeys
// given so far and is updated.
QString AssignHotkey(const QString& caption, QString& used);

// The 1-based number of the first caption whose hotkey (the character after
// its first "&") is `key`, whatever its case; 0 when no caption has it.
int HotkeyButton(const QStringList& captions, QChar key);

// The width shared by all buttons: the largest of 10 and, over the items, the
// width of four spaces, the first 30 characters of the caption and four spaces.
int ChoiceButtonWidth(const QList<ChoiceItem>& items, const TextWidthFn& textWidth);

// One button of the pop-up choice.
struct PopupItem
{
    QString caption;
    int value = 0;
};

// The items of a pop-up choice: "|" or line breaks separate them, a "Title="
// line is dropped, a "Caption=" line gives the caption and a "Value=" line
// with a number gives the value; otherwise the item is its own caption and
// its 1-based position its value.
QList<PopupItem> ParsePopupItems(const QString& list);

// Pads each caption with trailing blanks until its width reaches the widest
// button less 20 pixels, so that the captions read left-aligned. Returns the
// shared button width (caption width + 20, the largest of them).
int PadPopupCaptions(QList<PopupItem>& items, const TextWidthFn& textWidth);
