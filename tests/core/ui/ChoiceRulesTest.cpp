#include "support/QStringPrinter.h"
#include "core/ui/ChoiceRules.h"

#include <gtest/gtest.h>

namespace {

// Ten pixels per character, so widths are easy to reason about.
int tenPerChar(const QString& s)
{
    return int(s.size()) * 10;
}

QStringList captions(const QList<ChoiceItem>& items)
{
    QStringList out;
    for (const ChoiceItem& i : items)
        out << i.caption + QLatin1Char('/') + i.description;
    return out;
}

} // namespace

TEST(ButtonList, ParsesCaptionsDescriptionsAndEnd)
{
    struct Case
    {
        QString list;
        QStringList expected;
    };
    const Case cases[] = {
        {"", {"Cerrar/"}},
        {"Sí|No", {"Sí/", "No/"}},
        {"Sí=Detiene el proceso sin terminar|No=Continua el proceso",
         {"Sí/Detiene el proceso sin terminar", "No/Continua el proceso"}},
        {"Ver Carpeta=Muestra la carpeta donde se creo el fichero.|Abrir Fichero=Abre el fichero con la aplicación "
         "asociada al su tipo.|Cerrar",
         {"Ver Carpeta/Muestra la carpeta donde se creo el fichero.",
          "Abrir Fichero/Abre el fichero con la aplicación asociada al su tipo.", "Cerrar/"}},
        // The description stops at a second "=".
        {"A=uno=dos", {"A/uno"}},
        // An empty item ends the list; a framing "|" is not an item.
        {"A||B", {"A/"}},
        {"|A|B|", {"A/", "B/"}},
        {"=solo descripción", {"/solo descripción"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captions(ParseButtonList(c.list, "Cerrar")), c.expected) << c.list.toStdString();
}

TEST(ButtonList, ReadsAtMost999Items)
{
    QStringList many;
    for (int i = 1; i <= 1005; ++i)
        many << QString::number(i);
    const QList<ChoiceItem> items = ParseButtonList(many.join('|'), "Cerrar");
    ASSERT_EQ(items.size(), 999);
    EXPECT_EQ(items.last().caption, "999");
}

TEST(ChoiceResults, ButtonsSkipTheCancelResultAndMapBack)
{
    // Three buttons carry the modal results 1, 3 and 4 and return 1, 2 and 3.
    const int expectedModal[] = {1, 3, 4};
    for (int button = 1; button <= 3; ++button) {
        EXPECT_EQ(ChoiceModalResult(button), expectedModal[button - 1]);
        EXPECT_EQ(ChoiceResultFromModal(ChoiceModalResult(button)), button);
    }
    EXPECT_EQ(ChoiceResultFromModal(kChoiceCancelResult), 0);
    EXPECT_EQ(ChoiceResultFromModal(0), 0); // the close box
}

TEST(CutCaption, ThirtyCharactersStayWholeThirtyOneAreCut)
{
    const QString thirty(30, 'x');
    const QString thirtyOne = QString(27, 'a') + "bcde";
    EXPECT_EQ(CutCaption(thirty).text, thirty);
    EXPECT_TRUE(CutCaption(thirty).hint.isEmpty());
    EXPECT_EQ(CutCaption(thirtyOne).text, QString(27, 'a') + "...");
    EXPECT_EQ(CutCaption(thirtyOne).hint, thirtyOne);
}

TEST(AssignHotkey, GivesEachButtonAFreeCharacter)
{
    struct Step
    {
        QString caption;
        QString expected;
        QString usedAfter;
    };
    // One showing: the steps share the used hotkeys.
    const Step steps[] = {
        {"Sí", "&Sí", "S"},
        {"Salir", "S&alir", "SA"},           // same first letter: the next free one
        {"&Abrir", "A&brir", "SAB"},         // explicit "&" on a used letter is moved
        {"&Nuevo", "&Nuevo", "SABN"},        // explicit "&" on a free letter is kept
        {"áéíñ", "áéíñ", "SABN"},            // no letter A-Z or digit: unchanged
        {"2ª vez", "&2ª vez", "SABN2"},      // digits count
        {"sab&n", "sab&n", "SABN2"},         // "&" before a used letter, nothing else free
    };
    QString used;
    for (const Step& s : steps) {
        EXPECT_EQ(AssignHotkey(s.caption, used), s.expected) << s.caption.toStdString();
        EXPECT_EQ(used, s.usedAfter) << s.caption.toStdString();
    }
}

TEST(HotkeyButton, FindsTheButtonOfATypedCharacter)
{
    const QStringList shown = {"&Sí", "S&alir", "&2ª vez", "áéíñ"};
    EXPECT_EQ(HotkeyButton(shown, 's'), 1);
    EXPECT_EQ(HotkeyButton(shown, 'A'), 2);
    EXPECT_EQ(HotkeyButton(shown, '2'), 3);
    EXPECT_EQ(HotkeyButton(shown, 'l'), 0);     // a letter of a caption, not its hotkey
    EXPECT_EQ(HotkeyButton(shown, u'\u00f1'), 0); // only A-Z and 0-9 are hotkeys
    EXPECT_EQ(HotkeyButton(shown, '&'), 0);
}

TEST(ChoiceButtonWidth, MeasuresFirstThirtyCharactersWithPadding)
{
    const QList<ChoiceItem> items = {{"No", ""}, {QString(40, 'x'), ""}};
    EXPECT_EQ(ChoiceButtonWidth(items, tenPerChar), (4 + 30 + 4) * 10);
    EXPECT_EQ(ChoiceButtonWidth({{"", ""}}, [](const QString&) { return 0; }), 10);
}

TEST(PopupItems, ParsesLinesTitleCaptionAndValue)
{
    const QList<PopupItem> plain = ParsePopupItems("A|B|C");
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[2].caption, "C");
    EXPECT_EQ(plain[2].value, 3);

    const QList<PopupItem> named = ParsePopupItems("Title=Elija\nCaption=Rojo\nValue=7\nX=Y");
    ASSERT_EQ(named.size(), 3);
    EXPECT_EQ(named[0].caption, "Rojo");
    EXPECT_EQ(named[0].value, 1);
    EXPECT_EQ(named[1].caption, "Value=7");
    EXPECT_EQ(named[1].value, 7);
    EXPECT_EQ(named[2].caption, "X=Y");
    EXPECT_EQ(named[2].value, 3);
}

TEST(PopupItems, CaptionsArePaddedToTheWidestButton)
{
    QList<PopupItem> items = ParsePopupItems("C=Color|L=Linea|R=Rectangulo");
    const int width = PadPopupCaptions(items, tenPerChar);
    EXPECT_EQ(width, 12 * 10 + 20);
    for (const PopupItem& item : items)
        EXPECT_EQ(item.caption.size(), 12) << item.caption.toStdString();
    EXPECT_TRUE(items[0].caption.startsWith("C=Color "));
}
