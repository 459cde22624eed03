// The diet report's choices and rules that need no window: defaults,
// interlocks, storage, title and file name, web-diet metadata, repeated
// dishes, the monthly grid's rows, headings, the shopping line, the bands
// that collapse and the logo's place.

#include "platform/ini/IniFile.h"
#include "reports/DietReportOptions.h"
#include "reports/DietReportRules.h"
#include "support/QStringPrinter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dietreport;

namespace {

// An identity function passed as the text callback, so the expected strings below are the wording
// as LineaCompra and TituloDia hand it over.
QString Same(const QString& s) { return s; }

// Reduces the kinds or the options to their checked flags, in order, so two states compare with
// one EXPECT_EQ. The enabled flags are left out, so a difference there goes unnoticed.
std::vector<bool> Checked(const DietReportChoices& c, bool kinds)
{
    std::vector<bool> out;
    if (kinds)
        for (const CheckItem& i : c.kinds)
            out.push_back(i.checked);
    else
        for (const CheckItem& i : c.options)
            out.push_back(i.checked);
    return out;
}

// Fills only recipe, grams and group; the other fields keep what tPlato's own initialisation gives
// them, so they are equal between dishes built here.
tPlato Plato(int receta, int gramos, int grupo = 1)
{
    tPlato p;
    p.Receta = receta;
    p.Gramos = gramos;
    p.Grupo = grupo;
    return p;
}

} // namespace

TEST(DietReportChoicesTest, FreshIniGivesTheDefaultKindsOptionsAndStep)
{
    // The directory starts empty and is removed when the test ends, so the ini has no stored keys
    // and Cargar must fall back on the defaults.
    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath("fresh.ini"));
    DietReportChoices c = DietReportChoices::Defaults();
    c.Cargar(ini);
    std::vector<int> kinds;
    for (int i = 0; i < KindCount; ++i)
        if (c.kinds[size_t(i)].checked)
            kinds.push_back(i);
    EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2, 3, 8, 9, 10}));
    // Lists the exceptions by option number; the loop expects each number missing from it to be
    // on. Number 9 is found, so it must be off; number 5 is not, so it must be on. A new option
    // needs a decision here if it starts off.
    const std::vector<int> off = {9, 12, 13, 15, 16, 17, 18, 19, 20, 21, 25, 26, 27};
    for (int i = 0; i < OptionCount; ++i)
        EXPECT_EQ(c.options[size_t(i)].checked, std::find(off.begin(), off.end(), i) == off.end()) << "option " << i;
    EXPECT_EQ(c.redondeo, 10);
}

TEST(DietReportChoicesTest, InterlocksOfOilIngredientsAndAllergens)
{
    // The digits are option numbers: 5 is OptAceite and 7 is OptIngredientes. Each row gives one
    // change, the state of both before it and the state wanted after it.
    struct Case
    {
        const char* what;
        int option;
        bool on;
        bool start5;
        bool start7;
        bool want5;
        bool want7;
    };
    const Case cases[] = {
        {"5 on brings 7 on", OptAceite, true, false, false, true, true},
        {"7 off takes 5 off", OptIngredientes, false, true, true, false, false},
        {"5 off leaves 7", OptAceite, false, true, true, false, true},
        {"7 on leaves 5", OptIngredientes, true, false, false, false, true},
    };
    for (const Case& k : cases) {
        DietReportChoices c = DietReportChoices::Defaults();
        // The start state is written straight into the flags, not through CambiarOpcion, so the
        // interlock cannot fire before the change under test.
        c.options[OptAceite].checked = k.start5;
        c.options[OptIngredientes].checked = k.start7;
        // Taken after the start state is set, so the comparison below shows only what
        // CambiarOpcion did to the remaining options.
        const std::vector<bool> before = Checked(c, false);
        c.CambiarOpcion(k.option, k.on, false);
        EXPECT_EQ(c.options[OptAceite].checked, k.want5) << k.what;
        EXPECT_EQ(c.options[OptIngredientes].checked, k.want7) << k.what;
        const std::vector<bool> after = Checked(c, false);
        for (int i = 0; i < OptionCount; ++i) {
            if (i != OptAceite && i != OptIngredientes) {
                EXPECT_EQ(before[size_t(i)], after[size_t(i)]) << k.what << " changed option " << i;
            }
        }
    }

    // The allergen notice: asked only until accepted for good; Cancelar takes the option off.
    for (auto [answer, on, accepted] : {std::tuple{AvisoAlergenos::SeguirAvisando, true, false},
                                        std::tuple{AvisoAlergenos::NoAvisarMas, true, true},
                                        std::tuple{AvisoAlergenos::Cancelar, false, false}}) {
        DietReportChoices c = DietReportChoices::Defaults();
        int asked = 0;
        // The result says whether the notice was accepted for good, not whether the option is on:
        // SeguirAvisando leaves the option checked yet returns false.
        EXPECT_EQ(c.CambiarOpcion(OptAlergenos, true, false, [&] { ++asked; return answer; }), accepted);
        EXPECT_EQ(c.options[OptAlergenos].checked, on);
        EXPECT_EQ(asked, 1);
    }
    DietReportChoices c = DietReportChoices::Defaults();
    int asked = 0;
    // The third argument says the notice is already accepted. The callback would answer Cancelar,
    // so calling it by mistake would show both in the count and in the option being taken off.
    c.CambiarOpcion(OptAlergenos, true, true, [&] { ++asked; return AvisoAlergenos::Cancelar; });
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(c.options[OptAlergenos].checked);
}

TEST(DietReportChoicesTest, MealNutrientsFollowTheMenusThatShowMeals)
{
    DietReportChoices c = DietReportChoices::Defaults();
    for (int k : {3, 7, 12, 13})
        c.kinds[size_t(k)].checked = false;
    // Writing a kind's flag directly does not update the options that depend on it; this call
    // recomputes their enabled state and must follow such a write.
    c.ActualizarDisponibilidad();
    EXPECT_FALSE(c.options[OptNutrientesComida].enabled);
    EXPECT_FALSE(c.option(OptNutrientesComida)); // checked but not enabled
    c.CambiarOpcion(OptNutrientesComida, false, false);
    EXPECT_TRUE(c.options[OptNutrientesComida].checked) << "a disabled option cannot be toggled";
    // One kind that shows meals is enough. The option comes back on without being checked again,
    // because disabling it kept its checked flag.
    c.kinds[KindMenuConFotos].checked = true;
    c.ActualizarDisponibilidad();
    EXPECT_TRUE(c.option(OptNutrientesComida));
}

TEST(DietReportChoicesTest, RoundingStepsByFiveWithinItsRangeAndStorageRoundTrips)
{
    DietReportChoices c = DietReportChoices::Defaults();
    // The argument counts steps of five grams, not grams. From the default 10, one step down gives
    // 5 and the next stays there; 20 steps up would reach 105 and stops at 50.
    c.MoverRedondeo(-1);
    EXPECT_EQ(c.redondeo, 5);
    c.MoverRedondeo(-1);
    EXPECT_EQ(c.redondeo, 5);
    c.MoverRedondeo(20);
    EXPECT_EQ(c.redondeo, 50);

    QTemporaryDir dir;
    ini::IniFile ini(dir.filePath("app.ini"));
    // One kind goes on and another off, both against the defaults, so a Cargar that ignored the
    // stored values could not pass the comparison below.
    c.kinds[4].checked = true;
    c.kinds[0].checked = false;
    c.options[OptRepetidas].checked = true;
    c.redondeo = 25;
    c.Guardar(ini);
    // Reads the raw entry, because a change of section, key or value format would still survive a
    // round trip through Guardar and Cargar while orphaning settings already saved.
    EXPECT_EQ(ini.ReadString("Opciones", "18", {}), "1");
    DietReportChoices back = DietReportChoices::Defaults();
    back.Cargar(ini);
    EXPECT_EQ(Checked(back, true), Checked(c, true));
    EXPECT_EQ(Checked(back, false), Checked(c, false));
    EXPECT_EQ(back.redondeo, 25);
    // A step written off the scale comes back onto it.
    ini.WriteInteger("DlgImprimirDieta", "UdnRedondeoGramos", 999);
    back.Cargar(ini);
    EXPECT_EQ(back.redondeo, 50);
}

TEST(DietReportRulesTest, DietNameTitleAndFileName)
{
    // The folder, the number before the first underscore, the extension and a trailing _B all go.
    // With no underscore, the whole base name is the diet's name.
    EXPECT_EQ(NombreDieta("/x/Datos/12000001_Dieta semanal_B.VM11D"), "Dieta semanal");
    EXPECT_EQ(NombreDieta("/x/Datos/12000001_Dieta semanal.VM11D"), "Dieta semanal");
    EXPECT_EQ(NombreDieta("/x/Datos/Verano.VM11D"), "Verano");
    // Single-digit day, month, hour and minute show that each is padded to two digits. The time
    // uses a hyphen, since the title drops colons.
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7));
    EXPECT_EQ(TituloInforme("Lucía Pérez", "Plan: ¿verano?", "Dieta semanal", when),
              "Lucía Pérez - Plan verano - Dieta semanal - 05-03-2024 09-07");
    // Forbidden characters are removed, not replaced by a space, so a line break joins its
    // neighbours: A and B become AB.
    EXPECT_EQ(TituloInforme("A\r\nB", "x/y\\z*<>|\"", "d,e", when), "AB - xyz - de - 05-03-2024 09-07");
}

TEST(DietReportRulesTest, MetadataKeepsTheFirstValueAndSkipsBlanks)
{
    QStringList m;
    AnyadirMetadato(m, "Titulo", "Primero");
    AnyadirMetadato(m, "titulo", "Segundo");
    AnyadirMetadato(m, "Vacio", "   ");
    // A carriage return with its line feed counts as one break, so it must be matched before the
    // single characters or it would give two.
    AnyadirMetadato(m, "Texto", "a\r\nb\rc\nd");
    EXPECT_EQ(m, (QStringList{"Titulo=Primero", "Texto=a<br>b<br>c<br>d"}));
}

TEST(DietReportRulesTest, RepeatedDishesAreThoseEqualOnEveryDay)
{
    TDieta_Q11 d;
    d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11};
    for (int day = 0; day < 7; ++day)
        d.Platos.push_back({Plato(10, 200), Plato(20 + day, 150), Plato(30, day == 3 ? 90 : 100)});
    // Only position 0 matches in recipe and grams on all seven days. Position 1 runs through
    // recipes 20 to 26, and position 2 keeps recipe 30 but has 90 g instead of 100 on day 3.
    std::vector<TPlatoPrefRep> r = CalcularPlatosRepetidos(d);
    // ASSERT, not EXPECT, because the next lines read r[0] and must not run on an empty result.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Hora, 0);
    EXPECT_EQ(r[0].Receta, 10);
    EXPECT_EQ(r[0].Gramos, 200);
    // An empty row counts as repeated; a diet of one day has none.
    for (auto& day : d.Platos)
        day[1] = tPlato{};
    EXPECT_EQ(CalcularPlatosRepetidos(d).size(), 2u);
    d.Platos.resize(1);
    EXPECT_TRUE(CalcularPlatosRepetidos(d).empty());
}

TEST(DietReportRulesTest, MonthlyGridRowsFollowDaysAndStartWeekday)
{
    const QDate sunday(2024, 3, 3);
    const QDate monday(2024, 3, 4);
    // Weeks start on Monday, so a Sunday start leaves six blank cells: 6 + 30 = 36, one more than
    // five rows hold. Below, 28 days from a Monday fill four rows, and 6 + 40 = 46 passes the 42
    // cells of six rows.
    FilasMensuales f = FilasDelMes(30, sunday, false);
    EXPECT_TRUE(f.sexta);
    EXPECT_FALSE(f.septima);
    f = FilasDelMes(28, monday, true);
    EXPECT_FALSE(f.sexta);
    // Asking for allergens is not enough by itself: the same true argument gives false here and
    // true for the 40-day grid below.
    EXPECT_FALSE(f.alergenos);
    f = FilasDelMes(40, sunday, true);
    EXPECT_TRUE(f.septima);
    EXPECT_TRUE(f.alergenos);
    // With an invalid start date no blank cells are added, so 35 days fit five rows exactly.
    EXPECT_FALSE(FilasDelMes(35, QDate(), false).sexta);
}

TEST(DietReportRulesTest, DayHeadingsAndShownMeals)
{
    const QDate start(2024, 3, 4);
    // Days count from 0: Monday the 4th plus 2 is Wednesday the 6th.
    EXPECT_EQ(TituloDia(2, start, true, Same, Same), "Miércoles 6");
    EXPECT_EQ(TituloDia(-1, start, true, Same, Same), "Recetas a repetir todos los días");
    // Without a start date the weekday comes from the index, with 0 as Monday: 8 modulo 7 is 1,
    // Tuesday, while the number shown is 8 + 1.
    EXPECT_EQ(TituloDia(8, QDate(), true, Same, Same), "Día 9: Martes");
    EXPECT_EQ(TituloDia(8, QDate(), false, Same, Same), "Día 9");

    // Positions 0, 1 breakfast, 2 lunch; the breakfast's dish at 0 is repeated.
    const TArrayComidas_Q11 comidas = {cDesayuno_Q11, cDesayuno_Q11, cAlmuerzo_Q11};
    const std::vector<TPlatoPrefRep> rep = {{0, 1, 1, 1, {}}};
    EXPECT_TRUE(HayQueMostrarComida(0, 3, comidas, rep)) << "position 1 of breakfast is not repeated";
    // The question is asked per meal, not per position: position 1 is not repeated itself, but it
    // belongs to the breakfast whose position 0 is.
    EXPECT_TRUE(HayQueMostrarComida(1, -1, comidas, rep));
    EXPECT_FALSE(HayQueMostrarComida(2, -1, comidas, rep));
    const std::vector<TPlatoPrefRep> both = {{0, 1, 1, 1, {}}, {1, 2, 1, 1, {}}};
    EXPECT_FALSE(HayQueMostrarComida(0, 3, comidas, both)) << "a meal of repeated dishes only shows on the pseudo-day";
    EXPECT_TRUE(HayQueMostrarComida(2, 3, comidas, {}));
    EXPECT_FALSE(HayQueMostrarComida(2, -1, comidas, {}));
}

TEST(DietReportRulesTest, ShoppingLines)
{
    // Puts a space before the euro sign, whereas the expected line has (1,50€), so LineaCompra has
    // to take it out.
    auto money = [](double v) { return QString::number(v, 'f', 2).replace('.', ',') + QStringLiteral(" €"); };
    struct Case
    {
        double grams;
        std::vector<int> on;
        std::vector<int> off;
        double price;
        const char* want;
    };
    // The default step is 10 g, so 47 becomes 50, and 4 g is raised to 10 unless the minimum is
    // switched off. Kilos start above 1000 g and keep one decimal: 1240 gives 1,2 kg. The last row
    // shows that a zero amount drops its price.
    const Case cases[] = {
        {4, {OptSinMinimoCompra}, {OptRedondeo}, 0, "4 g de Sal"},
        {4, {}, {OptRedondeo}, 0, "10 g de Sal"},
        {1240, {}, {}, 0, "1,2 kg de Sal"},
        {1000, {}, {}, 0, "1.000 g de Sal"},
        {12500, {}, {}, 0, "12,5 kg de Sal"},
        {12500, {OptCompraSinGramos}, {}, 0, "Sal"},
        {47, {}, {}, 0, "50 g de Sal"},
        {45, {}, {}, 0, "40 g de Sal"}, // half to even
        {300, {}, {}, 1.5, "300 g de Sal (1,50€)"},
        {300, {}, {OptPreciosCompra}, 1.5, "300 g de Sal"},
        {0, {OptSinMinimoCompra}, {}, 1.5, "0 g de Sal"},
    };
    for (const Case& k : cases) {
        DietReportChoices c = DietReportChoices::Defaults();
        for (int o : k.on)
            c.options[size_t(o)].checked = true;
        for (int o : k.off)
            c.options[size_t(o)].checked = false;
        EXPECT_EQ(LineaCompra(k.grams, "Sal", k.price, c, Same, money), QString::fromUtf8(k.want)) << k.grams;
    }
}

TEST(DietReportRulesTest, OptionalBandsFollowTheAnswerAndTheOptions)
{
    // A name absent from the list yields a default BandState, not a test failure.
    auto find = [](const std::vector<BandState>& v, const char* name) {
        for (const BandState& s : v)
            if (s.band == QLatin1String(name))
                return s;
        return BandState{};
    };
    DietReportChoices c = DietReportChoices::Defaults();
    ContentFlags flags;
    std::vector<BandState> v = BandasOpcionales(flags, c);
    EXPECT_TRUE(find(v, "Child1").stretch);
    EXPECT_TRUE(find(v, "Child1").visible);
    EXPECT_FALSE(find(v, "Child17").stretch) << "no note";
    EXPECT_FALSE(find(v, "Child23").stretch) << "allergens off";
    EXPECT_FALSE(find(v, "Child36").stretch);

    c.options[OptIngredientes].checked = false;
    v = BandasOpcionales(flags, c);
    EXPECT_FALSE(find(v, "Child10").stretch);
    EXPECT_TRUE(find(v, "Child16").stretch) << "elaboration still shows";

    // Only group names: the ingredient bands and their chains are hidden.
    ContentFlags groups{false, false, false, false};
    v = BandasOpcionales(groups, DietReportChoices::Defaults());
    for (const char* name : {"Child1", "Child10", "Child5"})
        EXPECT_FALSE(find(v, name).visible) << name;

    ContentFlags all{true, true, true, true};
    c = DietReportChoices::Defaults();
    c.options[OptAlergenos].checked = true;
    v = BandasOpcionales(all, c);
    EXPECT_TRUE(find(v, "Child27").stretch);
    EXPECT_TRUE(find(v, "Child35").stretch);

    // The pseudo-day -1 and a true sixth argument each hide the footer even when the first flag is
    // set. Otherwise one reason is enough, such as a note alone or the last argument alone.
    EXPECT_FALSE(PieDelDiaVisible(true, false, false, {}, -1, false));
    EXPECT_FALSE(PieDelDiaVisible(true, false, false, {}, 2, true));
    EXPECT_FALSE(PieDelDiaVisible(false, false, false, {}, 2, false));
    EXPECT_TRUE(PieDelDiaVisible(false, false, false, "nota", 2, false));
    EXPECT_TRUE(PieDelDiaVisible(false, false, false, {}, 2, false, true));
}

TEST(DietReportRulesTest, WebDietKeys)
{
    // The element's name decides which indexes enter the key: a day's key has only the day, a
    // recipe's has day and position, and DiaP3 has none.
    EXPECT_EQ(ClaveWeb("Dia", -1, 3), "Dia:-1");
    EXPECT_EQ(ClaveWeb("Receta", 2, 5), "Receta:2:5");
    EXPECT_EQ(ClaveWeb("Alergénicos", 0, 1), "Alergénicos:0:1");
    EXPECT_EQ(ClaveWeb("ComidaP3", 0, 1), "");
    EXPECT_EQ(ClaveWeb("DiaP3", 0, 1), "DiaP3");
    // The week comes first, so the weeks of one ingredient do not overwrite each other.
    EXPECT_EQ(ClaveWeb("IngCompra", 0, 0, {2, 4711, "Frutas"}), "IngCompra:2:4711");
    EXPECT_NE(ClaveWeb("IngCompra", 0, 0, {1, 4711, {}}), ClaveWeb("IngCompra", 0, 0, {2, 4711, {}}));
}

TEST(DietReportRulesTest, LogoBesideThePageTitle)
{
    // The picture is scaled to the height of 40, so 200 x 100 becomes 80 x 40. A gap of 10 puts
    // the title at 90, leaving 600 - 90 = 510. On the right the picture starts at 600 - 80 = 520.
    LogoPlace left = LugarDelLogo(QSizeF(200, 100), 40, 600, false);
    EXPECT_EQ(left.picture, QRectF(0, 0, 80, 40));
    EXPECT_EQ(left.titleLeft, 90);
    EXPECT_EQ(left.titleWidth, 510);
    LogoPlace right = LugarDelLogo(QSizeF(200, 100), 40, 600, true);
    EXPECT_EQ(right.picture, QRectF(520, 0, 80, 40));
    EXPECT_EQ(right.titleLeft, 0);
    // A picture of zero height has no usable proportion, so its width must come out as 0 instead
    // of the result of a division by zero.
    EXPECT_EQ(LugarDelLogo(QSizeF(200, 0), 40, 600, false).picture.width(), 0);
}

TEST(DietReportRulesTest, LightPdfStripsOnlyTheStyleTags)
{
    // Tags match in either case, and other text in angle brackets, such as <12>, stays.
    EXPECT_EQ(QuitarEtiquetas("<B>a</b> <i>b</I> <u>c</u> <12>"), "a b c <12>");
}

TEST(DietReportRulesTest, PdfPropertiesNameTheProgramAndThePractice)
{
    // The program's own name contains a double space, so the cut has to be made at the user or
    // HOST part and not at the first wide gap.
    const std::pair<const char*, const char*> captions[] = {
        {"Orvane 11  (rev.4)", "Orvane 11  (rev.4)"},
        {"Orvane 11  (rev.4) - Usuario: ANA GIL - Consulta 2", "Orvane 11  (rev.4)"},
        {"Orvane 11  (rev.4)  HOST:servidor - Usuario: ANA", "Orvane 11  (rev.4)"},
        {"", ""},
    };
    for (const auto& [caption, program] : captions)
        EXPECT_EQ(ProgramaDelPdf(QString::fromUtf8(caption)), QString::fromUtf8(program)) << caption;
    EXPECT_EQ(AutorDelPdf("Centro Sur", "Dra. Gil"), "Centro Sur");
    // A name of blanks counts as empty, so the second argument takes its place.
    EXPECT_EQ(AutorDelPdf("  ", "Dra. Gil"), "Dra. Gil");
}

// The technical sheet's closing heading goes over the columns it heads; a
// sheet that ends otherwise stays whole.
TEST(DietReportRulesTest, TheSheetsClosingHeadingIsSplitOff)
{
    const struct
    {
        const char* text;
        const char* ficha;
        const char* titulo;
    } cases[] = {
        {"Banco: Demo\r\n\r<b><u>Valores (Media Diaria):</u></b>", "Banco: Demo\r\n", "<b><u>Valores (Media Diaria):</u></b>"},
        {"Banco: Demo\r\nValores (Media Diaria):", "Banco: Demo", "Valores (Media Diaria):"},
        {"Banco: Demo\r\nSin título final", "Banco: Demo\r\nSin título final", ""},
        {"Solo:", "", "Solo:"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // The last line is a heading when it ends in a colon, style tags aside, and it keeps those
        // tags. Only the break right before it is dropped: in the first case the lone carriage
        // return goes and the earlier line break stays in the sheet.
        const FichaYTitulo split = SepararTituloFinal(QString::fromUtf8(c.text));
        EXPECT_EQ(split.ficha, QString::fromUtf8(c.ficha)) << c.text;
        EXPECT_EQ(split.titulo, QString::fromUtf8(c.titulo)) << c.text;
    }
}
