#pragma once
// The rules of the pop-up menu apart from its window: the items of a showing
// with their numbers and enable flags, the pending lists filled item by item,
// the column width, the filter, the scrolling offset, the placing of the
// visible items and the opening animation's widths.

#include <QList>
#include <QString>

#include <functional>

// One entry of a showing. Separators take a number like any item, so the
// number of an item is its position in the caller's list.
struct MenuEntry
{
    int number = 0;
    QString text;
    bool separator = false;
    bool enabled = true;
    QString icon;
    QString atajo;
    // The text with one blank before and after: what the filter searches and
    // the painting shows.
    QString hint() const { return u' ' + text + u' '; }
};

// An enable flag of "F" in any case disables its item; anything else enables it.
bool MenuEnableFlag(const QString& flag);

// The entries of a showing from "|"-lists of texts, enable flags, icon names
// and shortcut texts (the last three may be shorter or empty). An item "-" is
// a separator.
QList<MenuEntry> MenuEntries(const QString& menus, const QString& enables, const QString& iconos = QString(),
                             const QString& atajos = QString());

// The lists a menu is filled with item by item (`AddMenu`); each is a text of
// fields each followed by "|". A showing clears them.
struct MenuPendingLists
{
    QString ListaDeMenus;
    QString ListaDeEnables;
    QString ListaDeIconos;
    QString ListaDeAtajos;

    void AddMenu(const QString& vTexto, bool vEnable, const QString& sIconName, const QString& sAtajo);
    void ResetMenu();
    // True when no item names an icon (the list holds nothing but "|").
    bool SinIconos() const;
};

constexpr int kMenuMaxColumnWidth = 300;
constexpr int kMenuMeasuredChars = 95;
constexpr int kMenuWidthMargin = 16;
constexpr int kMenuSeparatorHeight = 6;

// The text measured for an item's width: the first 95 characters of its hint
// followed by its shortcut text.
QString MenuMeasuredText(const MenuEntry& entry);

// The column width: the widest measured text plus the icon room plus 16,
// never more than 300 pixels; 0 when there is no item but separators.
int MenuColumnWidth(const QList<MenuEntry>& entries, int iconRoom,
                    const std::function<int(const QString&)>& textWidth);

// Height of the whole column: items of the given height and separators of 6 pixels.
int MenuColumnHeight(const QList<MenuEntry>& entries, int itemHeight);

// Whether an item's hint holds the filter text, ignoring accents and case.
// An empty filter matches every item.
bool MenuFilterMatches(const QString& hint, const QString& filter);

// The scrolling offset after a step d (wheel delta; Down arrow -40, Up 40):
// offset - d kept between 0 and the column height less the visible height.
int MenuScrollOffset(int offset, int d, int columnHeight, int visibleHeight);

// Where each entry lies in the item panel for a scrolling offset and a
// filter: the top of each shown entry, or hidden. A separator under an active
// filter is hidden like an item whose hint lacks the text (its hint is "-").
struct MenuPlacement
{
    bool shown = false;
    int top = 0;
    int height = 0;
};
QList<MenuPlacement> MenuPlaceEntries(const QList<MenuEntry>& entries, int itemHeight, int offset,
                                      const QString& filter, int visibleHeight);

// The widths of the opening animation, from 10 pixels up to the final width:
// each step is (final + 2 x current) / 3 rounded, plus 2, never above final.
QList<int> MenuOpeningWidths(int finalWidth);

// The shortened text of an item without icon: when longer than 3 characters
// and wider than the room, characters are dropped from the end until the
// text with "..." fits or 2 characters remain.
QString MenuItemCaption(const QString& text, int room, const std::function<int(const QString&)>& textWidth);
