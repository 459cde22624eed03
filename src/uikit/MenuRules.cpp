#include "uikit/MenuRules.h"

#include "core/NumberText.h"
#include "core/TextRoutines.h"

#include <algorithm>

bool MenuEnableFlag(const QString& flag)
{
    return flag.compare(QLatin1String("F"), Qt::CaseInsensitive) != 0;
}

QList<MenuEntry> MenuEntries(const QString& menus, const QString& enables, const QString& iconos,
                             const QString& atajos)
{
    QList<MenuEntry> entries;
    const int count = PipeFieldCount(menus);
    // Icon and shortcut lists are read with a blank in front, so that an empty
    // first field still counts as the first field.
    const QString icons = u' ' + iconos;
    const QString shortcuts = u' ' + atajos;
    for (int i = 1; i <= count; ++i) {
        MenuEntry e;
        e.number = i;
        e.text = PipeField(menus, i);
        e.separator = e.text == QLatin1String("-");
        e.enabled = MenuEnableFlag(PipeField(enables, i));
        e.icon = PipeField(icons, i).trimmed();
        e.atajo = PipeField(shortcuts, i).trimmed();
        entries.append(e);
    }
    return entries;
}

void MenuPendingLists::AddMenu(const QString& vTexto, bool vEnable, const QString& sIconName, const QString& sAtajo)
{
    ListaDeMenus += vTexto + u'|';
    ListaDeEnables += vEnable ? QStringLiteral("T|") : QStringLiteral("F|");
    ListaDeIconos += sIconName + u'|';
    ListaDeAtajos += sAtajo + u'|';
}

void MenuPendingLists::ResetMenu()
{
    ListaDeMenus.clear();
    ListaDeEnables.clear();
    ListaDeIconos.clear();
    ListaDeAtajos.clear();
}

bool MenuPendingLists::SinIconos() const
{
    return std::all_of(ListaDeIconos.cbegin(), ListaDeIconos.cend(), [](QChar c) { return c == u'|'; });
}

QString MenuMeasuredText(const MenuEntry& entry)
{
    return entry.hint().left(kMenuMeasuredChars) + entry.atajo;
}

int MenuColumnWidth(const QList<MenuEntry>& entries, int iconRoom,
                    const std::function<int(const QString&)>& textWidth)
{
    int width = 0;
    for (const MenuEntry& e : entries)
        if (!e.separator)
            width = std::max(width, textWidth(MenuMeasuredText(e)) + iconRoom + kMenuWidthMargin);
    return std::min(width, kMenuMaxColumnWidth);
}

int MenuColumnHeight(const QList<MenuEntry>& entries, int itemHeight)
{
    int y = 0;
    for (const MenuEntry& e : entries)
        y += e.separator ? kMenuSeparatorHeight : itemHeight;
    return y;
}

bool MenuFilterMatches(const QString& hint, const QString& filter)
{
    if (filter.isEmpty())
        return true;
    return StripAccents(hint).contains(StripAccents(filter), Qt::CaseInsensitive);
}

int MenuScrollOffset(int offset, int d, int columnHeight, int visibleHeight)
{
    const int v = std::min(offset - d, columnHeight - visibleHeight);
    return std::max(v, 0);
}

QList<MenuPlacement> MenuPlaceEntries(const QList<MenuEntry>& entries, int itemHeight, int offset,
                                      const QString& filter, int visibleHeight)
{
    QList<MenuPlacement> placed;
    int t = -offset;
    for (const MenuEntry& e : entries) {
        MenuPlacement p;
        const QString hint = e.separator ? QString() : e.hint();
        if (!filter.isEmpty() && !MenuFilterMatches(hint, filter)) {
            placed.append(p);
            continue;
        }
        p.top = t;
        if (e.separator) {
            p.height = 2;
            p.top += 2;
            t += kMenuSeparatorHeight;
        } else {
            p.height = itemHeight;
            t += itemHeight;
        }
        p.shown = p.top + p.height > 0 && p.top < visibleHeight;
        placed.append(p);
    }
    return placed;
}

QList<int> MenuOpeningWidths(int finalWidth)
{
    QList<int> widths;
    int w = std::min(10, finalWidth);
    widths.append(w);
    while (w < finalWidth) {
        w = int(RoundHalfEvenInt((finalWidth + 2.0 * w) / 3.0)) + 2;
        w = std::min(w, finalWidth);
        widths.append(w);
    }
    return widths;
}

QString MenuItemCaption(const QString& text, int room, const std::function<int(const QString&)>& textWidth)
{
    if (text.size() <= 3 || textWidth(text) <= room)
        return text;
    QString s = text;
    while (s.size() > 2 && textWidth(s + QStringLiteral("...")) > room)
        s.chop(1);
    return s + QStringLiteral("...");
}
