// The pop-up menu's rules: numbering, enable flags, pending lists, the
// column width, the filter, scrolling, placing and the opening widths.
#include "uikit/MenuRules.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

int onePixelPerChar(const QString& t)
{
    return int(t.size());
}

} // namespace

TEST(MenuRules, ItemsAreNumberedByPositionWithSeparatorsAndSmallFFlags)
{
    struct Case
    {
        const char* menus;
        const char* enables;
        QList<int> separators;  // numbers
        QList<int> disabled;    // numbers
        int count;
    } cases[] = {
        {"Abrir|-|Cerrar", "T|T|f", {2}, {3}, 3},
        {"Abrir|-|Cerrar", "", {2}, {}, 3},
        {"Uno|Dos|Tres|", "F|x|t|", {}, {1}, 3},
        {"|A|B|", "|f|", {}, {1}, 2},
        {"", "", {}, {}, 0},
    };
    for (const Case& c : cases) {
        const QList<MenuEntry> entries = MenuEntries(QString::fromUtf8(c.menus), QString::fromUtf8(c.enables));
        ASSERT_EQ(entries.size(), c.count) << c.menus;
        for (const MenuEntry& e : entries) {
            EXPECT_EQ(e.separator, c.separators.contains(e.number)) << c.menus << " item " << e.number;
            EXPECT_EQ(e.enabled, !c.disabled.contains(e.number)) << c.menus << " item " << e.number;
        }
    }
    const QList<MenuEntry> entries = MenuEntries(QStringLiteral("Abrir|-|Cerrar"), QString());
    EXPECT_EQ(entries.at(2).number, 3);
    EXPECT_EQ(entries.at(2).text, QStringLiteral("Cerrar"));
    EXPECT_EQ(entries.at(2).hint(), QStringLiteral(" Cerrar "));
}

TEST(MenuRules, IconsAndShortcutsKeepTheirPlaceWhenTheFirstIsEmpty)
{
    MenuPendingLists lists;
    lists.AddMenu(QStringLiteral("Nuevo"), true, QString(), QString());
    lists.AddMenu(QStringLiteral("Buscar"), false, QStringLiteral("Lupa"), QStringLiteral("Ctrl+F"));
    EXPECT_EQ(lists.ListaDeMenus, QStringLiteral("Nuevo|Buscar|"));
    EXPECT_EQ(lists.ListaDeEnables, QStringLiteral("T|F|"));
    EXPECT_FALSE(lists.SinIconos());
    const QList<MenuEntry> entries =
        MenuEntries(lists.ListaDeMenus, lists.ListaDeEnables, lists.ListaDeIconos, lists.ListaDeAtajos);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).icon, QString());
    EXPECT_EQ(entries.at(0).atajo, QString());
    EXPECT_EQ(entries.at(1).icon, QStringLiteral("Lupa"));
    EXPECT_EQ(entries.at(1).atajo, QStringLiteral("Ctrl+F"));
    EXPECT_FALSE(entries.at(1).enabled);

    lists.ResetMenu();
    EXPECT_TRUE(lists.ListaDeMenus.isEmpty());
    EXPECT_TRUE(lists.ListaDeAtajos.isEmpty());
    lists.AddMenu(QStringLiteral("A"), true, QString(), QString());
    lists.AddMenu(QStringLiteral("B"), true, QString(), QString());
    EXPECT_EQ(lists.ListaDeMenus, QStringLiteral("A|B|"));
    EXPECT_TRUE(lists.SinIconos());
}

TEST(MenuRules, ColumnWidthMeasuresNinetyFiveCharactersAndIsCappedAt300)
{
    const QString longText(120, u'x');
    const QList<MenuEntry> one = MenuEntries(longText, QString());
    EXPECT_EQ(MenuMeasuredText(one.at(0)).size(), 95);
    // 95 measured characters + 16.
    EXPECT_EQ(MenuColumnWidth(one, 0, onePixelPerChar), 111);
    // The shortcut text follows the 95 characters; icons add their room.
    const QList<MenuEntry> withShortcut = MenuEntries(longText, QString(), QString(), QStringLiteral("Ctrl+S"));
    EXPECT_EQ(MenuColumnWidth(withShortcut, 36, onePixelPerChar), 95 + 6 + 36 + 16);
    // Separators do not count; the widest item decides.
    const QList<MenuEntry> mixed = MenuEntries(QStringLiteral("ab|-|abcdef"), QString());
    EXPECT_EQ(MenuColumnWidth(mixed, 0, onePixelPerChar), 8 + 16);
    // No menu is wider than 300 pixels.
    EXPECT_EQ(MenuColumnWidth(one, 0, [](const QString& t) { return int(t.size()) * 7; }), 300);
}

TEST(MenuRules, FilterIgnoresAccentsAndCase)
{
    struct Case
    {
        const char* hint;
        const char* filter;
        bool matches;
    } cases[] = {
        {" Índice de masa corporal ", "indice", true},
        {" Camión ", "CAMION", true},
        {" camion ", "Camión", true},
        {" Peso ", "peso", true},
        {" Peso ", "altura", false},
        {" Peso ", "", true},
        {" Añadir ", "anadir", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuFilterMatches(QString::fromUtf8(c.hint), QString::fromUtf8(c.filter)), c.matches)
            << c.hint << " / " << c.filter;
}

TEST(MenuRules, ScrollOffsetStaysWithinTheColumn)
{
    struct Case
    {
        int offset, d, column, visible, expected;
    } cases[] = {
        {0, -40, 500, 200, 40},  {280, -40, 500, 200, 300}, {300, -120, 500, 200, 300},
        {20, 40, 500, 200, 0},   {0, -40, 100, 200, 0},     {150, 0, 500, 200, 150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuScrollOffset(c.offset, c.d, c.column, c.visible), c.expected)
            << c.offset << " " << c.d << " " << c.column;
}

TEST(MenuRules, PlacingShowsMatchingEntriesFromTheTop)
{
    const QList<MenuEntry> entries = MenuEntries(QStringLiteral("Alfa|-|Beta|Gamma"), QString());
    EXPECT_EQ(MenuColumnHeight(entries, 30), 96);
    QList<MenuPlacement> p = MenuPlaceEntries(entries, 30, 0, QString(), 200);
    EXPECT_EQ(p.at(0).top, 0);
    EXPECT_EQ(p.at(1).top, 32);
    EXPECT_EQ(p.at(2).top, 36);
    EXPECT_EQ(p.at(3).top, 66);
    for (const MenuPlacement& m : p)
        EXPECT_TRUE(m.shown);

    // Scrolled by 40: the first item and the separator lie above the panel.
    p = MenuPlaceEntries(entries, 30, 40, QString(), 40);
    EXPECT_FALSE(p.at(0).shown);
    EXPECT_FALSE(p.at(1).shown);
    EXPECT_TRUE(p.at(2).shown);
    EXPECT_EQ(p.at(2).top, -4);
    EXPECT_TRUE(p.at(3).shown);

    p = MenuPlaceEntries(entries, 30, 0, QStringLiteral("GAM"), 200);
    EXPECT_FALSE(p.at(0).shown);
    EXPECT_FALSE(p.at(1).shown);
    EXPECT_FALSE(p.at(2).shown);
    EXPECT_TRUE(p.at(3).shown);
    EXPECT_EQ(p.at(3).top, 0);
}

TEST(MenuRules, OpeningGrowsFromTenPixelsToTheFinalWidth)
{
    const QList<int> widths = MenuOpeningWidths(200);
    ASSERT_GE(widths.size(), 3);
    EXPECT_EQ(widths.first(), 10);
    EXPECT_EQ(widths.at(1), 75); // (200 + 20) / 3 = 73.3 -> 73, plus 2
    EXPECT_EQ(widths.last(), 200);
    for (int i = 1; i < widths.size(); ++i)
        EXPECT_GT(widths.at(i), widths.at(i - 1));
    EXPECT_EQ(MenuOpeningWidths(8), QList<int>({8}));
}

TEST(MenuRules, ItemCaptionIsShortenedWithDots)
{
    EXPECT_EQ(MenuItemCaption(QStringLiteral("Abrir"), 10, onePixelPerChar), QStringLiteral("Abrir"));
    EXPECT_EQ(MenuItemCaption(QStringLiteral("Abrir fichero"), 10, onePixelPerChar), QStringLiteral("Abrir f..."));
    EXPECT_EQ(MenuItemCaption(QStringLiteral("Abc"), 1, onePixelPerChar), QStringLiteral("Abc"));
    EXPECT_EQ(MenuItemCaption(QStringLiteral("Abcdef"), 1, onePixelPerChar), QStringLiteral("Ab..."));
}
