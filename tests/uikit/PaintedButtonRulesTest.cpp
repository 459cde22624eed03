// The painted buttons' rules: kind by name, hint parts, the fade, fills and
// the press and release steps.
#include "uikit/PaintedButtonRules.h"
#include "core/ColourGeometry.h"

#include <gtest/gtest.h>

namespace {

using K = PaintedButtonKind;

TEST(PaintedButtonRules, KindByName)
{
    const struct
    {
        const char* name;
        K kind;
    } cases[] = {
        {"BtnOK", K::Ok},
        {"btnOkGuardar", K::Ok},
        {"BtnCancelar", K::Cancel},
        {"BtnAyuda", K::Help},
        {"BtnChkVerTodo", K::Check},
        {"BtnCbxSexo", K::Check},
        {"BtnMenuPacientes", K::Menu},
        {"BtnVrBarraInferior", K::IconBar},
        {"BtnVRImprimir", K::IconBar},
        {"BtnA", K::GlyphLineChart},
        {"BtnB", K::GlyphBox},
        {"BtnC", K::GlyphBalance},
        {"BtnX", K::GlyphChevronsUp},
        {"BtnXX", K::GlyphChevronsUp},
        {"BtnDown", K::GlyphDown},
        {"BtnUp", K::GlyphUp},
        {"BtnV", K::GlyphRight},
        {"BtnW", K::GlyphLeft},
        {"BtnIcoColor", K::ColourSwatch},
        {"BtnIcoBold", K::LetterBold},
        {"BtnIcoItalic", K::LetterItalic},
        {"BtnIcoSub", K::LetterUnderline},
        {"BtnIcoTac", K::LetterStrikeOut},
        {"BtnIcoAlinear", K::HintVector},
        {"BtnVrConfigGraficos", K::HintVector},
        {"BtnVrRptEvo", K::HintVector},
        // Exact names only: a longer name or another case is text.
        {"BtnAbc", K::Generic},
        {"Btna", K::Generic},
        {"BtnVa", K::Generic},
        {"BtnUpper", K::Generic},
        {"BtnIcoTam", K::Generic},
        {"BtnIcoFontNombre", K::Generic},
        {"BtnMas", K::Generic},
        {"BtnGE_Grupo", K::Generic},
        {"BtnTodo", K::Generic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindForName(QString::fromLatin1(c.name)), c.kind) << c.name;
}

TEST(PaintedButtonRules, IconBarShowsCaptionOnlyWhenWide)
{
    EXPECT_FALSE(IconBarShowsCaption(33, 33));
    EXPECT_FALSE(IconBarShowsCaption(43, 33));
    EXPECT_TRUE(IconBarShowsCaption(44, 33));
    EXPECT_TRUE(IconBarShowsCaption(120, 33));
}

TEST(PaintedButtonRules, HintCarriesCaptionShortcutAndBadge)
{
    const struct
    {
        const char* hint;
        const char* caption;
        const char* shortcut;
        bool badge;
        const char* badgeText;
        bool alert;
    } cases[] = {
        {"Informes|F4", "Informes", "F4", false, "", false},
        {"Buscar|F12", "Buscar", "F12", false, "", false},
        {"Guardar|Ctrl+S", "Guardar", "Ctrl+S", false, "", false},
        {"Nuevo|Shift+F2", "Nuevo", "Shift+F2", false, "", false},
        {"Fecha|Fecha de hoy", "Fecha", "", false, "", false},
        {"Fx|F", "Fx", "", false, "", false},
        {"Mensajes|C0", "Mensajes", "", true, "0", false},
        {"Mensajes|C12", "Mensajes", "", true, "+12", true},
        {"Mensajes|C7", "Mensajes", "", true, "+7", true},
        {"Mensajes|Cx", "Mensajes", "", true, "0", false},
        {"Mensajes|C123", "Mensajes", "", false, "", false},
        {"Cerrar|", "Cerrar", "", false, "", false},
        {"", "", "", false, "", false},
    };
    for (const auto& c : cases) {
        const HintParts parts = SplitHint(QString::fromUtf8(c.hint));
        EXPECT_EQ(parts.caption, QString::fromUtf8(c.caption)) << c.hint;
        EXPECT_EQ(ShortcutMark(parts.longHint), QString::fromUtf8(c.shortcut)) << c.hint;
        const CountBadge badge = CountBadgeOf(parts.longHint);
        EXPECT_EQ(badge.shown, c.badge) << c.hint;
        EXPECT_EQ(badge.text, QString::fromUtf8(c.badgeText)) << c.hint;
        EXPECT_EQ(badge.alert, c.alert) << c.hint;
    }
}

TEST(PaintedButtonRules, CaptionAndIconByPrecedence)
{
    EXPECT_EQ(NameCaption("BtnImprimir", ""), "Imprimir");
    EXPECT_EQ(NameCaption("BtnImprimir", "Imprimir informe|F4"), "Imprimir informe");
    EXPECT_EQ(NameIcon("BtnVrImprimir", ""), "Imprimir");
    EXPECT_EQ(NameIcon("BtnVrImprimir", "Impresora"), "Impresora");

    EXPECT_EQ(TextOnlyCaption("BtnTodo", "<<|", ""), "<<");
    EXPECT_EQ(TextOnlyCaption("BtnTodo", "<<||Todos", ""), "Todos");
    EXPECT_EQ(TextOnlyCaption("BtnTodo", "<<||Todos", "Etiqueta"), "Etiqueta");
    EXPECT_EQ(TextOnlyCaption("BtnMas", "Más opciones|", ""), "...");
    EXPECT_EQ(TextOnlyCaption("BtnGE_12", "Grasas Esenciales", ""), "GE");
    EXPECT_EQ(TextOnlyCaption("BtnGE_13", "Proteínas", ""), "P");
    EXPECT_EQ(TextOnlyCaption("BtnGuardar", "", ""), "Guardar");
}

TEST(PaintedButtonRules, CaptionCutToTheLongestStartThatFits)
{
    const auto sixEach = [](const QString& s) { return qreal(6 * s.size()); };
    // 20 letters on a button 100 wide: room 84 holds 14 characters with "...".
    EXPECT_EQ(CutCaptionToWidth(QStringLiteral("abcdefghijklmnopqrst"), 84, 3, sixEach), "abcdefghijk...");
    EXPECT_EQ(CutCaptionToWidth(QStringLiteral("abcdefghijklmn"), 84, 3, sixEach), "abcdefghijklmn");
    // Never cut at three characters or fewer.
    EXPECT_EQ(CutCaptionToWidth(QStringLiteral("abc"), 5, 3, sixEach), "abc");
    // Down to two characters at the least.
    EXPECT_EQ(CutCaptionToWidth(QStringLiteral("abcdefgh"), 10, 3, sixEach), "ab...");
}

TEST(PaintedButtonRules, FadeMovesBy15WithinTheLevels)
{
    const struct
    {
        int tag;
        bool over;
        int next;
    } cases[] = {
        {1, true, 16},  {84, true, 99}, {90, true, 99}, {99, true, 99}, {99, false, 84},
        {10, false, 0}, {15, false, 0}, {16, false, 1}, {0, true, 0},   {0, false, 0},
        {-1, true, -1}, {100, true, 100}, {100, false, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextFadeLevel(c.tag, c.over), c.next) << c.tag << " " << c.over;

    // From the release (99) a button left alone comes to rest in 7 steps.
    int tag = BtnTag::Released;
    int steps = 0;
    while (IsFading(tag)) {
        tag = NextFadeLevel(tag, false);
        ++steps;
    }
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(steps, 7);
}

TEST(PaintedButtonRules, FillByState)
{
    ButtonColours c;
    c.inactive = QColor(200, 200, 200);
    c.rest = QColor(240, 240, 240);
    c.hover = QColor(0, 100, 200);
    c.pressed = QColor(50, 50, 50);
    c.dialog = QColor(230, 230, 230);
    const ButtonSetting plain;
    EXPECT_EQ(ButtonFill(-1, plain, c), c.inactive);
    EXPECT_EQ(ButtonFill(100, plain, c), c.pressed);
    EXPECT_EQ(ButtonFill(0, plain, c), PlainFillStart());
    EXPECT_EQ(ButtonFill(99, plain, c), MixColor(PlainFillStart(), 99, c.hover));

    ButtonSetting side;
    side.parentLeftAligned = true;
    side.ownColour = QColor(10, 20, 30);
    EXPECT_FALSE(PlainFill(side, c));
    EXPECT_EQ(ButtonFill(0, side, c), c.rest);
    EXPECT_EQ(ButtonFill(50, side, c), MixColor(side.ownColour, 50, c.hover));
    side.ownColour = c.dialog;
    EXPECT_TRUE(PlainFill(side, c));

    ButtonSetting hintButton;
    hintButton.isHintPanelButton = true;
    EXPECT_EQ(ButtonFill(40, hintButton, c), MixColor(QColor(Qt::white), 40, c.hover));
}

TEST(PaintedButtonRules, PressAndReleaseSteps)
{
    const struct
    {
        K kind;
        int tag;
        const char* check;
        int tagAfter;
        const char* checkAfter;
    } cases[] = {
        {K::Generic, 0, "", 100, ""},
        {K::Ok, 45, "", 100, ""},
        {K::Menu, -1, "", -1, ""},
        {K::Check, 0, "", 0, "Off"},
        {K::Check, 0, "Off", 0, "On"},
        {K::Check, 20, "On", 20, "Off"},
        {K::Check, -1, "On", -1, "On"},
    };
    for (const auto& c : cases) {
        const PressState after = PressStep(c.kind, c.tag, QString::fromLatin1(c.check));
        EXPECT_EQ(after.tag, c.tagAfter) << int(c.kind) << " " << c.tag;
        EXPECT_EQ(after.check, QString::fromLatin1(c.checkAfter)) << int(c.kind) << " " << c.tag;
    }
    EXPECT_EQ(ReleaseStep(100), 99);
    EXPECT_EQ(ReleaseStep(0), 0);
    EXPECT_EQ(ReleaseStep(-1), -1);

    EXPECT_EQ(ReleaseDelayMs(1000, 1000), 100);
    EXPECT_EQ(ReleaseDelayMs(1000, 1030), 70);
    EXPECT_EQ(ReleaseDelayMs(1000, 1100), 0);
    EXPECT_EQ(ReleaseDelayMs(1000, 5000), 0);
    // Across the wrap of the tick count.
    EXPECT_EQ(ReleaseDelayMs(0xFFFFFFF0u, 0x00000010u), 68);
}

} // namespace
