#include "uikit/PatronDlgRules.h"

#include <QStringList>

QString BoundsSection(const QString& dialogName)
{
    const int underscore = dialogName.indexOf(QLatin1Char('_'));
    return underscore < 0 ? dialogName : dialogName.left(underscore);
}

QPoint PlacementPointInControl(const QSize& control, const QSize& dialog, TAlign al)
{
    switch (al) {
    case TAlign::alLeft:
        return QPoint(control.width() - dialog.width(), control.height());
    case TAlign::alRight:
        return QPoint(control.width(), 0);
    case TAlign::alBottom:
        return QPoint(0, control.height());
    default:
        return QPoint(0, 0);
    }
}

QPoint CentredOnScreen(const QSize& screen, const QSize& dialog)
{
    return QPoint((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2);
}

QPoint VideoPlacement(const QRect& dialog, const QRect& mainWindow)
{
    int left = dialog.x();
    int top = dialog.y();
    if (top + dialog.height() > mainWindow.height())
        top = (mainWindow.height() - dialog.height()) / 2;
    if (left + dialog.width() > mainWindow.width())
        left = (mainWindow.width() - dialog.width()) / 2;
    if (top < mainWindow.y())
        top = 10;
    if (left < mainWindow.x())
        left = 10;
    return QPoint(left, top);
}

int BtnVrAutoSizeWidth(int textWidth, int buttonHeight, bool hasIcon)
{
    return textWidth + 10 + (hasIcon ? buttonHeight : 10);
}

bool IsTypedCharacter(QChar c)
{
    return c.isPrint() || c == QLatin1Char('\b') || c == QLatin1Char('\r');
}

KeyDecision NumericKeyRule(QChar typed)
{
    if (typed == QLatin1Char(',') || typed == QLatin1Char('.'))
        return {KeyDecision::Replace, QLatin1Char(',')};
    static const QString allowed = QStringLiteral("+-1234567890.,\b\r");
    if (allowed.contains(typed))
        return {KeyDecision::Pass, typed};
    return {KeyDecision::Refuse, typed};
}

KeyDecision DateKeyRule(const QString& text, QChar typed)
{
    static const QString separators = QStringLiteral("\\/*-+.:;,");
    if (!separators.contains(typed))
        return {KeyDecision::Pass, typed};
    if (text.contains(QLatin1Char(' ')))
        return {KeyDecision::Replace, QLatin1Char(':')};
    if (text.count(QLatin1Char('/')) < 2)
        return {KeyDecision::Replace, QLatin1Char('/')};
    return {KeyDecision::Replace, QLatin1Char(' ')};
}

bool FileNameCharAllowed(QChar typed)
{
    static const QString refused = QStringLiteral(",\\/:*\u00BF?\"<>|\r\n");
    return !refused.contains(typed);
}

bool PasswordCharAllowed(QChar typed)
{
    const char16_t c = typed.unicode();
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'\u00F1'
        || c == u'\u00D1';
}

QString ElideItemText(const QString& text, int width, const std::function<int(const QString&)>& textWidth)
{
    if (textWidth(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString cut = text;
    while (!cut.isEmpty() && textWidth(cut + dots) > width)
        cut.chop(1);
    return cut + dots;
}

int IndexAfterMove(int index, int count)
{
    if (count <= 0)
        return -1;
    return index < count ? (index < 0 ? 0 : index) : count - 1;
}
