#include "core/ui/ChoiceRules.h"

#include "core/TextRoutines.h"

#include <QStringList>

#include <algorithm>

namespace {

bool isHotkeyChar(QChar upper)
{
    return (upper >= QLatin1Char('0') && upper <= QLatin1Char('9'))
        || (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z'));
}

bool isFreeHotkey(QChar c, const QString& used)
{
    const QChar upper = c.toUpper();
    return isHotkeyChar(upper) && !used.contains(upper);
}

} // namespace

QList<ChoiceItem> ParseButtonList(const QString& list, const QString& closeCaption)
{
    QList<ChoiceItem> items;
    for (int i = 1; i <= kMaxChoiceItems; ++i) {
        const QString field = PipeField(list, i);
        if (field.isEmpty())
            break;
        const QStringList parts = field.split(QLatin1Char('='));
        items.append({parts.value(0), parts.value(1)});
    }
    if (items.isEmpty())
        items.append({closeCaption, QString()});
    return items;
}

int ChoiceModalResult(int button)
{
    return button <= 1 ? 1 : button + 1;
}

int ChoiceResultFromModal(int modalResult)
{
    if (modalResult > kChoiceCancelResult)
        return modalResult - 1;
    return modalResult == 1 ? 1 : 0;
}

CaptionDisplay CutCaption(const QString& caption)
{
    if (caption.size() >= kLongCaptionLength)
        return {caption.left(kCutCaptionKeep) + QStringLiteral("..."), caption};
    return {caption, QString()};
}

QString AssignHotkey(const QString& caption, QString& used)
{
    const int amp = caption.indexOf(QLatin1Char('&'));
    if (amp >= 0 && amp + 1 < caption.size() && isFreeHotkey(caption.at(amp + 1), used)) {
        used.append(caption.at(amp + 1).toUpper());
        return caption;
    }
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    for (int i = 0; i < plain.size(); ++i) {
        if (isFreeHotkey(plain.at(i), used)) {
            used.append(plain.at(i).toUpper());
            return plain.left(i) + QLatin1Char('&') + plain.mid(i);
        }
    }
    return caption;
}

int HotkeyButton(const QStringList& captions, QChar key)
{
    const QChar upper = key.toUpper();
    if (!isHotkeyChar(upper))
        return 0;
    for (int i = 0; i < captions.size(); ++i) {
        const QString& caption = captions.at(i);
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < caption.size() && caption.at(amp + 1).toUpper() == upper)
            return i + 1;
    }
    return 0;
}

int ChoiceButtonWidth(const QList<ChoiceItem>& items, const TextWidthFn& textWidth)
{
    const QString pad(4, QLatin1Char(' '));
    int width = 10;
    for (const ChoiceItem& item : items)
        width = std::max(width, textWidth(pad + item.caption.left(kCaptionWidthChars) + pad));
    return width;
}

QList<PopupItem> ParsePopupItems(const QString& list)
{
    QString text = list;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('|'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QString& l) {
                                   return l.section(QLatin1Char('='), 0, 0).compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0
                                       && l.contains(QLatin1Char('='));
                               }),
                lines.end());
    QList<PopupItem> items;
    for (int k = 0; k < lines.size(); ++k) {
        const QString& line = lines.at(k);
        const QString name = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        const bool named = line.contains(QLatin1Char('='));
        PopupItem item{line, k + 1};
        if (named && name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
            item.caption = value;
        bool ok = false;
        const int number = value.trimmed().toInt(&ok);
        if (named && ok && name.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
            item.value = number;
        items.append(item);
    }
    return items;
}

int PadPopupCaptions(QList<PopupItem>& items, const TextWidthFn& textWidth)
{
    int widest = 0;
    for (const PopupItem& item : items)
        widest = std::max(widest, textWidth(item.caption) + 20);
    for (PopupItem& item : items) {
        // Blanks are added while the caption is narrower than the target; a
        // cap keeps a measurer that ignores blanks from looping for ever.
        for (int guard = 0; guard < 400 && textWidth(item.caption) < widest - 20; ++guard)
            item.caption.append(QLatin1Char(' '));
    }
    return widest;
}
