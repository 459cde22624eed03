#include "uikit/GridRules.h"

#include "core/ColourGeometry.h"

int StretchedColumnWidth(const QList<int>& widths, const QList<bool>& visible, int column, int room)
{
    int lastVisible = -1;
    for (int i = 0; i < widths.size(); ++i)
        if (visible.value(i, false))
            lastVisible = i;
    if (lastVisible < 0)
        return -1;
    const int stretch = column >= 0 ? column : lastVisible;
    if (stretch >= widths.size())
        return -1;
    int sum = 0;
    for (int i = 0; i < widths.size(); ++i)
        if (i != stretch && visible.value(i, false))
            sum += widths.at(i);
    if (sum >= room - 2 || widths.at(stretch) == room - sum)
        return -1;
    return room - sum;
}

bool CellHighlighted(const CellHighlightState& s)
{
    if (s.rowSelect)
        return s.gridIsActive && s.selected;
    return s.selected && (s.focused || s.alwaysShowSelection || s.focusPermanent);
}

QColor MixColour(const QColor& from, const QColor& to, int percent)
{
    return MixColor(from, percent, to);
}

QColor EstadoMarkColour(int value, const QColor& background)
{
    static const QColor colours[] = {QColor(0, 128, 0), QColor(255, 128, 0), QColor(128, 128, 128), QColor(255, 0, 0)};
    if (value < 0 || value > 3)
        return QColor();
    return MixColour(colours[value], background, 50);
}

QColor BooleanMarkColour(bool value, bool bloqueado)
{
    const bool green = bloqueado ? !value : value;
    return MixColour(green ? QColor(0, 128, 0) : QColor(255, 0, 0), Qt::white, 50);
}

QString CutCellText(const QString& text, int width, const std::function<int(const QString&)>& textWidth)
{
    QString t = text;
    const int maxChars = width / 2;
    if (t.size() > maxChars)
        t = t.left(std::max(0, maxChars));
    const QString dots = QStringLiteral("...");
    bool cut = false;
    while (textWidth(t + dots) > width - kCellTextRoom && t.size() > 2) {
        t.chop(1);
        cut = true;
    }
    return cut ? t + dots : t;
}
