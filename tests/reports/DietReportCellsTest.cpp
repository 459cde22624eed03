// Calendar cells, allergen texts and nutrient lines of the diet report over a
// small bank in memory, and whole runs of the planning, grid and menu pages.

#include "core/DateText.h"
#include "reports/AdviceSheets.h"
#include "reports/DietReportCells.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/canvas/RecordingCanvas.h"
#include "reports/ReportStyles.h"
#include "reports/ReportThumbnails.h"
#include "support/Screenshot.h"
#include "reports/ReportTemplates.h"
#include "reports/DietReportRun.h"
#include "support/QStringPrinter.h"

#include "platform/report/PdfExport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace dietreport;

namespace {

// Checks what the diet report writes, from single text functions up to prepared pages, advice
// sheets, templates, styles and thumbnails. AllergenBank and FixedNutrients answer from small
// fixed tables, and the fixture ties them and one ten-day diet to both c, used by the text
// functions, and in, used to build a DietReportRun. Cell tests call RptBeginDoc, place the week
// and meal records and then ask for values by name, while page tests call Preparar and search the
// texts of the pages. The remaining tests need no diet: they write files to a temporary folder and
// read them back, or paint thumbnails and compare them.
constexpr int kGluten = 1894745, kHuevo = 1377310, kLacteo = 1098399, kSoja = 1716114;

// Recipe 1 "Pan con huevo": flour 60 g (gluten), egg 50 g (egg, gluten again),
// milk 20 g (dairy, hidden), 5 g of an allergen the table lacks; recipe 2 "Leche"
// with milk only; recipe 3 "Ensalada" without allergens; oil in recipes 4 and 5.
class AllergenBank : public DishBank
{
public:
    // The last field is the hidden flag, so Lácteo starts out hidden. Tests edit this map
    // directly, and the next call to alergeno answers from the changed map.
    std::map<int, Alergeno> tabla = {{kGluten, {kGluten, "Gluten", false}},
                                     {kHuevo, {kHuevo, "Huevo", false}},
                                     {kLacteo, {kLacteo, "Lácteo", true}},
                                     {kSoja, {kSoja, "Soja", false}}};
    std::optional<RecetaBanco> receta(int id) override
    {
        static const char* names[] = {"", "Pan con huevo", "Leche", "Ensalada", "Sofrito", "Pisto"};
        // The names are indexed by recipe id, with an unused entry 0. This check keeps any other
        // id out of the array and reports it as an unknown recipe.
        if (id < 1 || id > 5)
            return std::nullopt;
        return RecetaBanco{id, names[id], "", 0, 0, 100, 0, {}};
    }
    std::optional<QString> grupo(int) override { return QStringLiteral("Grupo"); }
    std::vector<IngredienteReceta> ingredientes(int id) override
    {
        // The second value is the weight in grams, which decides the order of the allergens.
        // Recipe 3 falls into the default branch: without ingredients it has no allergens.
        switch (id) {
        case 1: return {{10, 60, "Harina"}, {11, 50, "Huevo"}, {12, 20, "Leche"}, {13, 5, "Raro"}};
        case 2: return {{12, 100, "Leche"}};
        case 4: return {{IngredienteAceite, 12.4, "Aceite"}};
        case 5: return {{IngredienteAceite, 7.6, "Aceite"}};
        default: return {};
        }
    }
    std::vector<Medida> medidas(int) override { return {}; }
    std::optional<NombreMedida> medida(int) override { return std::nullopt; }
    std::vector<int> recetasDelGrupo(int) override { return {}; }
    std::vector<int> alergenosDeIngrediente(int id) override
    {
        switch (id) {
        case 10: return {kGluten};
        // Gluten comes a second time here, after the flour, so that the tests can see that a
        // repeated allergen is written once.
        case 11: return {kHuevo, kGluten};
        case 12: return {kLacteo};
        case 13: return {4242};
        default: return {};
        }
    }
    std::optional<Alergeno> alergeno(int id) override
    {
        auto it = tabla.find(id);
        // An id missing from the table, such as 4242, gives no allergen. The report then writes
        // the id itself, as <ALE_4242>.
        return it == tabla.end() ? std::nullopt : std::optional(it->second);
    }
};

// Energy 500 kcal a day split 300/200 between the two meals; protein etc. 0.
class FixedNutrients : public NutrientSource
{
public:
    double kcal = 500;
    // The name is made from the id, so nutrient 1 is read from the field "N1", the only one that
    // ingesta fills.
    std::optional<FilaNut> nut(int id) override { return FilaNut{QStringLiteral("N%1").arg(id), QStringLiteral("0")}; }
    // Amounts are added to dia and hora, not assigned, so the caller must start them at zero. With
    // 500 kcal, meal 0 adds 300 to its own sum and any other meal adds 200, while the day gets the
    // full 500 in both cases.
    void ingesta(const QString& campo, int, int meal, double& dia, double& hora) override
    {
        if (campo != QLatin1String("N1"))
            return;
        dia += kcal;
        hora += meal == 0 ? kcal * 0.6 : kcal * 0.4;
    }
    // The values lie just off round figures to show the rounding: 20.04 prints as 20,0, 29.96 as
    // 30,0 and 1850.4 as 1.850.
    TotalesDia totales(int) override { return {20.04, 50, 29.96, 1850.4}; }
};

tPlato Plato(int receta, int gramos = 100)
{
    tPlato p;
    p.Receta = receta;
    p.Gramos = gramos;
    p.Grupo = 1;
    return p;
}

class DietReportCellsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Lunch fills two neighbouring slots, so the four slots make three meals, and a lunch cell
        // has to join the dishes of slots 1 and 2.
        dieta.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};
        for (int d = 0; d < 10; ++d)
            dieta.Platos.push_back({Plato(1), Plato(3), Plato(1), Plato(3)});
        // c and in point to the same diet and bank, so a change to either of those reaches both.
        // The choices are set on each one separately.
        c.dieta = &dieta;
        c.bank = &bank;
        c.choices.options[OptAlergenos].checked = true;
        in.dieta = &dieta;
        in.bank = &bank;
        in.nutrientes = &nutrientes;
        // The function is given the meal's code, not its position in the day; any code other than
        // the first two is named as dinner.
        in.nombreComida = [](int slot) {
            return slot == cDesayuno_Q11 ? QStringLiteral("Desayuno") : slot == cAlmuerzo_Q11 ? QStringLiteral("Almuerzo")
                                                                                              : QStringLiteral("Cena");
        };
        // Each test switches on the kinds of page it needs.
        for (CheckItem& k : in.choices.kinds)
            k.checked = false;
        in.choices.options[OptAlergenos].checked = true;
        // With the grams off, a planning cell lists bare names such as "- Ensalada.", which is
        // what the tests expect.
        in.choices.options[OptGramosPlanning].checked = false;
    }
    // The texts of the pages are joined into one string, so a search finds a text whatever page it
    // is on.
    static QString allText(const report::PreparedReport& r)
    {
        QStringList out;
        for (const report::PreparedPage& page : r.pages)
            out << page.texts();
        return out.join(u'|');
    }
    // An invalid QVariant turns into an empty string, so a name that RptGetValue leaves unanswered
    // reads the same as an empty cell.
    QString value(DietReportRun& run, const QString& name)
    {
        QVariant v;
        run.RptGetValue(name, v);
        return v.toString();
    }

    AllergenBank bank;
    FixedNutrients nutrientes;
    TDieta_Q11 dieta;
    DishTextContext c;
    DietReportInputs in;
};

} // namespace

TEST_F(DietReportCellsTest, AllergenFormsHeaviestFirstEachOnceHiddenLeftOut)
{
    // The order follows the weights of recipe 1: flour 60 g brings gluten, egg 50 g brings egg,
    // and the last 5 g bring 4242. Milk is skipped as hidden, and each entry ends with a bar, the
    // last included.
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 0, FormaAlergenos::Ids), "1894745|1377310|4242|");
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 0, FormaAlergenos::Nombres), "Gluten|Huevo|<ALE_4242>|");
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 0, FormaAlergenos::Frase), "<b>Alérgenos:</b> Gluten, Huevo y <ALE_4242>.");
    bank.tabla.erase(4242);
    bank.tabla[kHuevo].oculto = true;
    EXPECT_EQ(ObtenerTextoAlergenos(c, -1, 0, FormaAlergenos::Frase), "<b>Alérgenos:</b> Gluten y <ALE_4242>.")
        << "two allergens joined by y, the pseudo-day reads day 0";
    // When nothing is left to name, the heading goes too; a lone "Alérgenos:" must not be printed.
    dieta.Platos[0][2] = Plato(2);
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 2, FormaAlergenos::Frase), "") << "only a hidden allergen";
    bank.tabla[kHuevo].oculto = false;
    c.choices.options[OptAlergenos].checked = false;
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 0, FormaAlergenos::Ids), "");
    c.choices.options[OptAlergenos].checked = true;
    // The allergens are switched on again at this point, so the empty text comes from
    // OptSoloGrupos alone.
    c.choices.options[OptSoloGrupos].checked = true;
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 0, FormaAlergenos::Ids), "");
    c.choices.options[OptSoloGrupos].checked = false;
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 1, FormaAlergenos::Frase), "") << "a recipe without allergens";

    // One allergen: no "y".
    bank.tabla[kHuevo].oculto = true;
    // Once 4242 is in the table its hidden flag counts, and the placeholder with the number
    // disappears as well.
    bank.tabla[4242] = {4242, "Raro", true};
    EXPECT_EQ(ObtenerTextoAlergenos(c, 0, 0, FormaAlergenos::Frase), "<b>Alérgenos:</b> Gluten.");

    // The legend: the standard list's order, present in the table and not hidden.
    std::vector<QString> names;
    for (const Alergeno& a : AlergenosDeLeyenda(bank))
        names.push_back(a.nombre);
    // Huevo was hidden a few lines above and Lácteo is hidden from the start. Soja appears
    // although no recipe contains it: the legend goes by the table, not by the diet.
    EXPECT_EQ(names, (std::vector<QString>{"Gluten", "Soja"}));
    // Positions start at 0, so -1 for an id outside the standard list cannot be mistaken for a
    // place in it.
    EXPECT_EQ(PosicionAlergeno(kGluten), 0);
    EXPECT_EQ(PosicionAlergeno(1771835), 15);
    EXPECT_EQ(PosicionAlergeno(4242), -1);
}

TEST_F(DietReportCellsTest, MealsInUseColumnsAndGridCells)
{
    // The second lunch slot is merged with the first, and the order of the day is kept.
    EXPECT_EQ(ComidasEnUso(dieta), (std::vector<int>{cDesayuno_Q11, cAlmuerzo_Q11, cCena_Q11}));
    // Meals are counted from 1 here: the third is dinner, and a fourth does not exist although the
    // diet has four slots.
    EXPECT_EQ(ComidaEnUso(dieta, 3), cCena_Q11);
    EXPECT_EQ(ComidaEnUso(dieta, 4), -1);
    EXPECT_DOUBLE_EQ(AnchoColumnaPV(1000, 100, 4), 212.5);
    EXPECT_DOUBLE_EQ(AnchoColumnaPV(1000, 100, 1), 220) << "capped at twice the start";

    // Without dates the grid's cell 1 is a Monday and day 1.
    CeldaMes cell = CeldaDelMes(dieta, 10);
    EXPECT_TRUE(cell.enDieta);
    EXPECT_EQ(cell.dia, 9);
    EXPECT_EQ(cell.diaSemana, 3);
    EXPECT_FALSE(CeldaDelMes(dieta, 11).enDieta);
    // A Wednesday start leaves Monday and Tuesday of that week out.
    dieta.FechaInicio = FromQDate(QDate(2024, 3, 6));
    EXPECT_FALSE(CeldaDelMes(dieta, 1).enDieta);
    EXPECT_FALSE(CeldaDelMes(dieta, 2).enDieta);
    cell = CeldaDelMes(dieta, 3);
    EXPECT_TRUE(cell.enDieta);
    EXPECT_EQ(cell.dia, 0);
    EXPECT_EQ(cell.fecha, QDate(2024, 3, 6));
    EXPECT_EQ(CeldaDelMes(dieta, 12).dia, 9);
    EXPECT_FALSE(CeldaDelMes(dieta, 13).enDieta);
}

TEST_F(DietReportCellsTest, NutrientLinesTotalsAndTheDayFooter)
{
    c.choices.options[OptNutrientesComida].checked = true;
    // The percentage is the meal's share of the day: 300 of 500 kcal is 60%. The other nutrients
    // have a day total of 0 and must give 0%, not a division by zero.
    EXPECT_EQ(ObtenerNutrientesComida(c, nutrientes, 0, 0),
              "  Nutrientes: <i>300 (60%), 0 de Prót. (0%), 0 de Glú. (0%), 0 de Líp. (0%).  ");
    nutrientes.kcal = 0;
    EXPECT_EQ(ObtenerNutrientesComida(c, nutrientes, 0, 0),
              "  Nutrientes: <i>0 (0%), 0 de Prót. (0%), 0 de Glú. (0%), 0 de Líp. (0%).  ")
        << "a day of 0 kcal";
    // The light PDF gets the same line as plain text, without any tags.
    c.pdfLigero = true;
    EXPECT_FALSE(ObtenerNutrientesComida(c, nutrientes, 0, 0).contains(u'<'));
    c.choices.options[OptNutrientesComida].checked = false;
    EXPECT_EQ(ObtenerNutrientesComida(c, nutrientes, 0, 0), "");
    // The two day lines have different sources. The short totals come from the amounts that
    // ingesta adds up, hence 1850 and zeros, while the distribution line uses totales.
    nutrientes.kcal = 1850;
    EXPECT_EQ(ObtenerTotalesDia(nutrientes, 0, [](const QString& s) { return s; }), "kC:1850 P:0 G:0 L:0 g.");
    EXPECT_EQ(ObtenerRepartoNutrientesDia(c, nutrientes, 0),
              "<b>Reparto de Nutrientes:</b> 20,0% de Prótidos, 50,0% de Glúcidos y 30,0% de Lípidos en 1.850 kcal");
    // Numbers follow the Spanish form whatever the text around them: a point for thousands and a
    // comma for decimals. %n rounds to the decimals asked for, and %% prints a single percent
    // sign.
    EXPECT_EQ(FormatoTexto("%.1n|%.0n|%%|%d", {1234.56, 1234.56, 7}), "1.234,6|1.235|%|7");

    // Olive oil of the day's dishes: 12.4 and 7.6 g round to 12 and 8.
    dieta.Platos[0] = {Plato(4), Plato(5), Plato(3), Plato(3)};
    c.choices.options[OptAceite].checked = true;
    EXPECT_EQ(AceiteDelDia(c, 0), 20);
    ObtenerTextoIngredientes(c, 0, 0);
    ObtenerTextoIngredientes(c, 0, 0);
    EXPECT_EQ(AceiteDelDia(c, 0), 20) << "building an ingredient list again adds nothing";

    const Translate same = [](const QString& s) { return s; };
    PieDelDia pie;
    pie.aceite = true;
    pie.gramosAceite = 20;
    pie.familia = true;
    // Each person's share is taken from kCalTotal: 2000 of 4000 is 50%, 1400 is 35% and 600 is
    // 15%.
    pie.fam = {{"Ana", 2000}, {"Luis", 1400}, {"Eva", 600}};
    pie.kCalTotal = 4000;
    pie.reparto = true;
    pie.repartoDia = "<b>Reparto</b>";
    pie.notasAlPie = "(1) Nota";
    // Returning the default stands for a language without translations, so the Spanish sentences
    // are printed.
    const TranslateKey byDefault = [](const QString&, const QString& def) { return def; };
    // The parts come in a fixed order (oil, family, distribution, footnotes), with a carriage
    // return between them and none after the last.
    EXPECT_EQ(TextoPieDelDia(pie, 0, same, byDefault),
              "<b>Reparto del Aceite:</b> Puede repartir 20 gramos de Aceite de Oliva durante el día.\r"
              "<b>Reparto de la Dieta Familiar:</b> Ana (50%), Luis (35%) y Eva (15%).\r<b>Reparto</b>\r(1) Nota");
    // A translated bank: the sentences come from their keys, whatever the Spanish text says.
    const std::map<QString, QString> bank = {
        {"002", "<b>Oil:</b> %.0n grams of olive oil a day."},
        {"003", "Family diet"},
        {"005", "<b>Nutrients:</b> %.1n%% proteins, %.1n%% carbohydrates, %.1n%% fats, %.0n kcal"},
    };
    // A key that has no entry falls back to the Spanish default, so a partly translated bank still
    // gives full sentences.
    const TranslateKey keyed = [&](const QString& key, const QString& def) {
        const auto it = bank.find(key);
        return it == bank.end() ? def : it->second;
    };
    // Two translators work together: whole sentences are looked up by key, while the joining word
    // "y" goes through the plain one.
    EXPECT_EQ(TextoPieDelDia(pie, 0, [](const QString& s) { return s == "y" ? QString("and") : s; }, keyed),
              "<b>Oil:</b> 20 grams of olive oil a day.\r"
              "<b>Family diet:</b> Ana (50%), Luis (35%) and Eva (15%).\r<b>Reparto</b>\r(1) Nota");
    // This function has no translator among its arguments; it takes the one set in the context.
    // The numbers keep their comma and point under the English text.
    c.traVMKey = keyed;
    EXPECT_EQ(ObtenerRepartoNutrientesDia(c, nutrientes, 0), "<b>Nutrients:</b> 20,0% proteins, 50,0% carbohydrates, 30,0% fats, 1.850 kcal");
    EXPECT_EQ(TextoPieDelDia(pie, -1, same, byDefault), "") << "the pseudo-day";
    pie.soloGrupos = true;
    EXPECT_EQ(TextoPieDelDia(pie, 0, same, byDefault), "(1) Nota") << "option 13 leaves the footnotes";
    EXPECT_EQ(TextoPieDelDia(PieDelDia{}, 0, same, byDefault), "");
}

TEST_F(DietReportCellsTest, PlanningCellsDaysMealsFreeDaysAndIcons)
{
    in.choices.options[OptDiaSemana].checked = true;
    // The flag on the first dish is enough to make the whole second day free.
    dieta.Platos[1][0].DiaLibre = true;
    DietReportRun run(in);
    run.RptBeginDoc();
    DietReportLayout& l = run.layout();
    // The record chosen here decides which days the seven columns mean. In week 2, P1 is day 8 and
    // P3 is day 10, so P4 would be day 11 and stays empty.
    l.CdsSemanas.setRecNo(2);
    EXPECT_EQ(value(run, "DiaP1"), "Día 8: Lunes");
    EXPECT_EQ(value(run, "DiaP3"), "Día 10: Miércoles");
    EXPECT_EQ(value(run, "DiaP4"), "") << "past the diet";
    EXPECT_EQ(value(run, "ComidaP4"), "");
    EXPECT_EQ(l.CdsComidas.recordCount(), 3) << "one row per meal in use";
    // Row 2 is lunch: the dish of slot 1 comes before that of slot 2. Ensalada has no allergens
    // and so no icon, while Pan con huevo starts with its gluten icon.
    l.CdsComidas.setRecNo(2);
    const QString lunch = value(run, "ComidaP1");
    EXPECT_TRUE(lunch.startsWith("<b>Almuerzo</b>\n- Ensalada.\n- Pan con huevo. <img src=\"Aler_1_")) << lunch.toStdString();
    // The text between the first two quotes is the image name. The report must hold a picture
    // under that same name, or the tag would point to nothing.
    EXPECT_FALSE(run.layout().rpt.image(lunch.section('"', 1, 1)).isNull()) << "the icon is in the report's images";
    EXPECT_EQ(value(run, "NC2"), "Almuerzo");
    // Neither a suffix that is not a number nor a meal beyond the last is an error; both give an
    // empty text.
    EXPECT_EQ(value(run, "NCx"), "");
    EXPECT_EQ(value(run, "NC9"), "");

    // The free day: once, in the first meal row and the first meal column.
    l.CdsSemanas.setRecNo(1);
    l.CdsComidas.setRecNo(1);
    EXPECT_EQ(value(run, "ComidaP2"), "Día Libre");
    l.CdsComidas.setRecNo(2);
    EXPECT_EQ(value(run, "ComidaP2"), "");
    // The first number of the name is the meal and the second the day, both counted from 1. Day 11
    // is beyond the diet and gives an empty text.
    EXPECT_EQ(value(run, "ComidaDiaPV_1_2"), "Día Libre");
    EXPECT_EQ(value(run, "ComidaDiaPV_2_2"), "");
    EXPECT_EQ(value(run, "ComidaDiaPV_3_11"), "");
    in.choices.options[OptAlergenos].checked = false;
    // A new run is built for the changed choice. Its vertical cell has no meal name, unlike the
    // horizontal one above, and without allergens no icons.
    DietReportRun plain(in);
    plain.RptBeginDoc();
    EXPECT_EQ(value(plain, "ComidaDiaPV_2_1"), "- Ensalada.\n- Pan con huevo.");
}

TEST_F(DietReportCellsTest, MonthlyGridMarksLegendAndTotals)
{
    dieta.FechaInicio = FromQDate(QDate(2024, 3, 6)); // a Wednesday
    in.choices.options[OptRepetidas].checked = true;
    // Position 1 differs between days; the others repeat and leave the grid.
    dieta.Platos[0][1] = Plato(1);
    dieta.Platos[2][1] = Plato(2);
    DietReportRun run(in);
    run.hacerMenzora = true;
    run.RptBeginDoc();
    // The start on a Wednesday shifts the grid: cells 1 and 2 are empty, and cells 3, 4 and 5 are
    // days 0, 1 and 2 of the diet.
    EXPECT_EQ(value(run, "DiaMc1"), "");
    EXPECT_EQ(value(run, "DiaMc3"), "Miércoles 6");
    EXPECT_EQ(value(run, "RecetaMc1"), "");
    EXPECT_EQ(value(run, "RecetaMc4"), "Ensalada");
    EXPECT_EQ(value(run, "RecetaMc5"), "Leche") << "a hidden allergen makes no mark";
    const QString marked = value(run, "RecetaMc3");
    EXPECT_TRUE(marked.startsWith("Pan con huevo <img src=\"Aler_1_")) << marked.toStdString();
    // There are two icons, gluten and egg. Milk is hidden, and 4242 has no icon, so its number is
    // written in brackets at the end.
    EXPECT_EQ(marked.count("<img"), 2);
    EXPECT_TRUE(marked.endsWith(" [4242]")) << "an id without icon is written";
    EXPECT_EQ(value(run, "RepartoMc3"), "kC:500 P:0 G:0 L:0 g.");
    EXPECT_EQ(value(run, "RepartoMc1"), "");
    EXPECT_EQ(value(run, "AlérgenosMC").count("<img"), 3) << "Gluten, Huevo and Soja: the standard ones the bank shows";
    const QString web = run.metadata.join(u'\n');
    // The text version cannot show icons and uses numbers instead. They are handed out to the
    // allergens found in the diet, so 4242 gets number 3 here and Soja is missing, while the
    // printed legend shows Soja and leaves 4242 out.
    EXPECT_TRUE(web.contains("RecetaMc3=Pan con huevo [1] [2] [3]")) << web.toStdString();
    EXPECT_TRUE(web.contains("AlérgenosMC=[1] Gluten, [2] Huevo, [3] <ALE_4242>.")) << web.toStdString();
    // Without allergens the marks and the legend must go together, since a mark needs the legend
    // to be understood.
    in.choices.options[OptAlergenos].checked = false;
    DietReportRun off(in);
    off.RptBeginDoc();
    EXPECT_EQ(value(off, "RecetaMc3"), "Pan con huevo");
    EXPECT_EQ(value(off, "AlérgenosMC"), "");
}

TEST_F(DietReportCellsTest, MenuOfTheDayMarksAndTheLightPdf)
{
    in.choices.kinds[KindMenuDelDia].checked = true;
    DietReportRun run(in);
    run.RptBeginDoc();
    const QString printed = value(run, "RecetaSG");
    EXPECT_TRUE(printed.startsWith("Pan con huevo <img src=\"Aler_1_")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Aler_3_")) << "egg";
    EXPECT_TRUE(printed.endsWith("[4242]")) << printed.toStdString();
    EXPECT_EQ(value(run, "Alergénicos"), "<b>Alérgenos:</b> Gluten, Huevo y <ALE_4242>.");
    // The flag takes effect on the next value asked for, even after RptBeginDoc, so one run can
    // serve both forms.
    run.pdfLigero = true;
    EXPECT_EQ(value(run, "Alergénicos"), "Alérgenos: Gluten, Huevo y <ALE_4242>.");
}

TEST_F(DietReportCellsTest, PagesPrintWeekendsPlanningRowsAndLegends)
{
    // Monthly grid without weekends, a Monday start: the menus leave Saturdays and Sundays out.
    dieta.FechaInicio = FromQDate(QDate(2024, 3, 4));
    // The four days added are copies of the first one. Fourteen days from Monday 4 March end on
    // Sunday 17, which gives two full weekends to leave out.
    dieta.Platos.resize(14, dieta.Platos.front());
    in.choices.kinds[KindMenuDiario].checked = true;
    in.choices.kinds[KindColectividades].checked = true;
    in.choices.options[OptOcultarFinDeSemana].checked = true;
    {
        // The inner block ends this run before the diet it points to is changed for the next part.
        DietReportRun run(in);
        const QString text = allText(run.Preparar());
        for (const char* day : {"Lunes 4", "Viernes 8", "Lunes 11", "Viernes 15"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(day))) << day;
        for (const char* day : {"Sábado 9", "Domingo 10", "Sábado 16", "Domingo 17"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(day))) << day;
    }
    // The vertical planning of 10 days: the second week prints days 8 to 10.
    dieta.FechaInicio = 0;
    dieta.Platos.resize(10);
    for (CheckItem& k : in.choices.kinds)
        k.checked = false;
    in.choices.options[OptOcultarFinDeSemana].checked = false;
    in.choices.kinds[KindPlanningVertical].checked = true;
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    // One page per week is the least that ten days need, and the last page is taken as the second
    // week.
    ASSERT_GE(prepared.pages.size(), 2u);
    const QString week2 = prepared.pages.back().texts().join(u'|');
    EXPECT_TRUE(week2.contains("Día 10")) << week2.toStdString();
    EXPECT_FALSE(week2.contains("Día 11"));
    EXPECT_TRUE(week2.contains("Almuerzo"));
    EXPECT_TRUE(week2.contains("Cena"));
    EXPECT_TRUE(week2.contains("Gluten")) << "the footer legend";
    EXPECT_TRUE(week2.contains("Pan con huevo"));
    report::Report& rpt = run.layout().rpt;
    ASSERT_NE(rpt.findObject("MmoComida2"), nullptr) << "a memo per meal, made once";
    ASSERT_NE(rpt.findObject("MmoNombreComida2"), nullptr);
    // The name of a meal and its dishes must share the same left edge, or the heading would stand
    // over the wrong column.
    EXPECT_EQ(rpt.findObject("MmoComida2")->rect.left(), rpt.findObject("MmoNombreComida2")->rect.left());
}

TEST_F(DietReportCellsTest, AdviceSheetsFromRichTextFilesOverSeveralPages)
{
    QTemporaryDir dir;
    // A long hand-written sheet in the rich-edit dialect: a centred bold title
    // and numbered paragraphs with accented words.
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\n"
                                 "\\viewkind4\\uc1\\pard\\qc\\b\\f0\\fs32 Consejos de verano\\b0\\par\n\\pard\\fs20 ");
    // Accented letters are written as RTF escapes of code page 1252, \'e1 for á and \'ed for í, so
    // the file itself is plain ASCII.
    for (int i = 1; i <= 120; ++i)
        rtf += QStringLiteral("P\\'e1rrafo %1: beba agua a menudo y evite el sol de mediod\\'eda.\\par\n").arg(i);
    rtf += u'}';
    QFile sheet(dir.filePath("Verano.Premisa"));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write(rtf.toLatin1());
    sheet.close();
    QFile(dir.filePath("Vacia.Premisa")).open(QIODevice::WriteOnly); // a deleted sheet: 0 bytes

    in.choices.kinds[KindPremisas].checked = true;
    // The empty sheet stands between two others on purpose, so that a document left over from the
    // first would show up as a repeat. "Base 1" has no file in the folder and must still print.
    in.premisas = {"Verano", "Vacia", "Base 1"};
    in.carpetaPremisas = dir.path();
    DietReportRun run(in);
    const report::PreparedReport prepared = run.Preparar();
    ASSERT_GE(prepared.pages.size(), 4u) << "three pages of the sheet and the base sheet";
    const QString pdf = dir.filePath("consejos.pdf");
    report::writePdf(prepared, pdf);
    QProcess tool;
    // The dash sends the text to standard output, where the test reads it.
    tool.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(tool.waitForFinished(20000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    qsizetype at = text.indexOf("Consejos de verano");
    ASSERT_GE(at, 0);
    // Each search starts at the previous hit, so a paragraph that is lost or moved at a page break
    // stops the test. The colon after the number keeps "Párrafo 1:" from matching paragraph 11.
    for (int i = 1; i <= 120; ++i) {
        const qsizetype next = text.indexOf(QStringLiteral("Párrafo %1: beba agua a menudo y evite el sol de mediodía.").arg(i), at);
        ASSERT_GT(next, at) << "paragraph " << i << " in order";
        at = next;
    }
    EXPECT_EQ(text.count("Párrafo 120:"), 1) << "the empty sheet does not print the one before it again";
    // pdftotext writes a form feed at the end of each page, which makes the count a count of
    // pages.
    EXPECT_GE(text.count(QChar(0x0C)), 3) << "the sheet runs over three pages";
    // The title keeps its paragraph's centring and its bold run.
    for (const report::PreparedPage& page : prepared.pages)
        for (const report::DisplayItem& item : page.items)
            if (item.text == QLatin1String("Consejos")) {
                EXPECT_TRUE(item.font.bold());
                EXPECT_GT(item.rect.left(), 200);
            }
}

TEST(AdviceSheetFilesTest, ListNamesProposalsRenameAndDelete)
{
    QTemporaryDir dir;
    QStringList registered;
    // The callback is told of each file that the functions write, empty it or rename it to; only
    // the names are kept, in order, for the checks below.
    const RegistrarFichero reg = [&](const QString& file) { registered << QFileInfo(file).fileName(); };
    // Names typed by the user become file names; paths and folders are refused.
    EXPECT_EQ(NombreDePremisa("  Verano: \"sol\"  "), "Verano sol");
    // A path is refused with an empty name. It is not cleaned into a usable one, so a sheet cannot
    // end up outside its folder.
    for (const char* bad : {"../x", "..", ".", "a/b", "a\\b", "  "})
        EXPECT_EQ(NombreDePremisa(bad), "") << bad;

    // The number proposed is the lowest one that is free, starting at 1.
    EXPECT_EQ(PropuestaDeNombre(dir.path(), "Hoja de Consejos"), "Hoja de Consejos (1)");
    ASSERT_TRUE(CrearPremisa(dir.path(), "Hoja de Consejos (1)", "Escriba aqui", reg));
    EXPECT_EQ(PropuestaDeNombre(dir.path(), "Hoja de Consejos"), "Hoja de Consejos (2)");
    EXPECT_FALSE(CrearPremisa(dir.path(), "Hoja de Consejos (1)", "otra", reg)) << "the name is taken";

    ASSERT_TRUE(RenombrarPremisa(dir.path(), "Hoja de Consejos (1)", "Verano", reg));
    EXPECT_EQ(ListaDePremisas(dir.path()), QStringList{"Verano"}) << "the old name is an empty file, not listed";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Hoja de Consejos (1).Premisa")));
    EXPECT_EQ(QFileInfo(dir.filePath("Hoja de Consejos (1).Premisa")).size(), 0);
    // Renaming reports two files, first the new one with the content and then the old one, now
    // empty. The first entry comes from creating the sheet.
    EXPECT_EQ(registered, (QStringList{"Hoja de Consejos (1).Premisa", "Verano.Premisa", "Hoja de Consejos (1).Premisa"}));
    auto doc = CargarPremisa(dir.filePath("Verano.Premisa"), false);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->toPlainText(), "Escriba aqui") << "renaming keeps the content";
    EXPECT_EQ(PropuestaDeNombre(dir.path(), "Hoja de Consejos"), "Hoja de Consejos (1)") << "an emptied name is free again";

    // A real RTF reader reads the sheet written, accents included.
    ASSERT_TRUE(CrearPremisa(dir.path(), "Otoño", "Coma castañas y setas con moderación.", {}));
    QProcess unrtf;
    unrtf.start("unrtf", {"--text", dir.filePath("Otoño.Premisa")});
    ASSERT_TRUE(unrtf.waitForFinished(20000));
    // unrtf writes its text mode in Latin-1.
    EXPECT_TRUE(QString::fromLatin1(unrtf.readAllStandardOutput()).contains("Coma castañas y setas con moderación."))
        << "unrtf must be installed (scripts/install-deps.sh)";
    // This sheet has to go before the folder is checked for being empty.
    BorrarPremisa(dir.path(), "Otoño", {});

    BorrarPremisa(dir.path(), "Verano", reg);
    EXPECT_TRUE(ListaDePremisas(dir.path()).isEmpty());
    EXPECT_EQ(registered.back(), "Verano.Premisa");
    EXPECT_FALSE(CargarPremisa(dir.filePath("Verano.Premisa"), false)) << "a deleted sheet prints nothing";
}

TEST(ReportTemplateTest, WrittenAndReadBackExactly)
{
    QTemporaryDir dir;
    PlantillaInforme p;
    // Kinds are on at every third place and options at every second, so values stored one place
    // off or in the wrong list do not match.
    for (int i = 0; i < KindCount; ++i)
        p.choices.kinds[size_t(i)].checked = i % 3 == 0;
    for (int i = 0; i < OptionCount; ++i)
        p.choices.options[size_t(i)].checked = i % 2 == 1;
    p.choices.redondeo = 25;
    p.estilo = QStringLiteral("Orvane11 Moderno");
    for (int i = 0; i < 8; ++i)
        p.portada.lineas[i] = QStringLiteral("Línea %1").arg(i + 1);
    p.portada.textoAlternativoAPaciente = QStringLiteral("Cliente");
    p.portada.textoAPieDePagina = QStringLiteral("© Clínica");
    p.usarLogo = true;
    p.calidadImagenes = 3;
    p.premisas = {{"Base 1", false}, {"Base 2", true}, {"Verano", true}, {"Borrada", true}};
    const QString file = dir.filePath("Mi plantilla.PID_Q11");
    {
        // The block ends the writer before the file is opened again for reading.
        ini::IniFile ini(file);
        GuardarPlantilla(ini, p);
    }
    const ini::IniFile ini(file);
    // The list passed in holds the sheets that exist now, and it decides both which entries come
    // back and in what order.
    const PlantillaInforme back = LeerPlantilla(ini, {"Base 1", "Base 2", "Verano", "Nueva"});
    for (int i = 0; i < KindCount; ++i)
        EXPECT_EQ(back.choices.kinds[size_t(i)].checked, p.choices.kinds[size_t(i)].checked) << "kind " << i;
    for (int i = 0; i < OptionCount; ++i)
        EXPECT_EQ(back.choices.options[size_t(i)].checked, p.choices.options[size_t(i)].checked) << "option " << i;
    EXPECT_EQ(back.choices.redondeo, 25);
    EXPECT_EQ(back.estilo, p.estilo);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back.portada.lineas[i], p.portada.lineas[i]);
    EXPECT_EQ(back.portada.textoAlternativoAPaciente, "Cliente");
    EXPECT_EQ(back.portada.textoAPieDePagina, "© Clínica");
    EXPECT_TRUE(back.usarLogo);
    // This field was never set in p, so it has to come back as false and not follow usarLogo.
    EXPECT_FALSE(back.logoALaDerecha);
    EXPECT_EQ(back.calidadImagenes, 3);
    // Sheets that exist now: stored ones restored, a new one off, a deleted one ignored.
    EXPECT_EQ(back.premisas, (std::vector<std::pair<QString, bool>>{{"Base 1", false}, {"Base 2", true}, {"Verano", true}, {"Nueva", false}}));

    ini::IniFile odd(dir.filePath("raro.PID_Q11"));
    // The file stores the index of the list item, counted from 0, while the quality runs from 1 to
    // 4. Numbers outside the list are pulled to the nearest end, so 9 reads as 4 and -3 as 1.
    odd.WriteInteger("DlgImprimirDieta", "CbxImageQuality", 9);
    EXPECT_EQ(LeerPlantilla(odd, {}).calidadImagenes, 4);
    odd.WriteInteger("DlgImprimirDieta", "CbxImageQuality", -3);
    EXPECT_EQ(LeerPlantilla(odd, {}).calidadImagenes, 1);
    odd.WriteInteger("DlgImprimirDieta", "CbxImageQuality", 0);
    EXPECT_EQ(LeerPlantilla(odd, {}).calidadImagenes, 1) << "item index 0 is quality 1";
}

TEST(ReportStyleTest, FileRoundTripOlderKeysDefaultsAndTheStyleAtLoad)
{
    QTemporaryDir dir;
    EstiloDieta e = EstiloDieta::Defaults("DejaVu Sans");
    // These values differ from the defaults, so one that was not stored would come back as its
    // default and be noticed.
    e.cfp = 0x123456;
    e.ap = 1;
    e.ttp = 40;
    e.fuentes = "Liberation Serif";
    e.cts = 0x00FF00;
    e.ttd = 24;
    e.fuentes2 = "Ñandú Sans";
    const QString file = QDir(dir.path()).filePath("Recursos/Mío.QBE");
    // The folder Recursos does not exist yet; saving has to create it.
    ASSERT_TRUE(GuardarEstiloDieta(file, e));
    // "Otra" is only the font to fall back on. The file names its own fonts, so it must not appear
    // in the result.
    EXPECT_EQ(CargarEstiloDieta(file, "Otra"), e) << "the nineteen values come back";
    const QString text = TextoEstilo(e);
    EXPECT_TRUE(text.startsWith("|BtnFuentes2:")) << "the last key written is first: " << text.toStdString();
    // The keys are written in reverse order, so BtnTTD stands before BtnCFP, and a bar comes
    // before the first of them.
    EXPECT_LT(text.indexOf("BtnTTD:"), text.indexOf("BtnCFP:"));

    // Older files name the keys "Cbo"; a file holding only one key takes the defaults for the rest.
    const EstiloDieta old = LeerEstilo("|CboTTP:44|CboCFT:255|", "DejaVu Sans");
    EXPECT_EQ(old.ttp, 44);
    EXPECT_EQ(old.cft, 255);
    const EstiloDieta only = LeerEstilo("|BtnTTP:36|", "DejaVu Sans");
    EstiloDieta expected = EstiloDieta::Defaults("DejaVu Sans");
    expected.ttp = 36;
    EXPECT_EQ(only, expected);
    EXPECT_EQ(CargarEstiloDieta(dir.filePath("Falta.QBE"), "X"), EstiloDieta::Defaults("X"));
    // The lowest byte is red: 0x123456 splits into blue 12, green 34 and red 56.
    EXPECT_EQ(AEstiloInforme(e).cfp, QColor(0x56, 0x34, 0x12)) << "Windows colour values are $BBGGRR";

    // The style at load: the named one when not empty, else the first non-empty file, else none.
    const QString folder = QDir(dir.path()).filePath("Recursos");
    EXPECT_EQ(EstiloAlCargar(folder, "Mío"), "Mío");
    QFile(QDir(folder).filePath("Vacío.QBE")).open(QIODevice::WriteOnly);
    // A style file of 0 bytes counts as missing even when it is the one asked for, so the first
    // file with content is taken.
    EXPECT_EQ(EstiloAlCargar(folder, "Vacío"), "Mío");
    // A folder that does not exist gives an empty name and no error.
    EXPECT_EQ(EstiloAlCargar(dir.filePath("Nada"), "Orvane11 Moderno"), "");

    EXPECT_EQ(TamanosDe("BtnTTM"), QStringList({"8", "9", "10"}));
    EXPECT_EQ(TamanosDe("BtnTTD"), QStringList({"14", "16", "18", "20", "22", "24", "26"}));
    EXPECT_EQ(TamanosDe("BtnTTP").size(), 22);
    EXPECT_EQ(TamanosDe("Btn").size(), 22) << "short names are padded";
}

namespace {

QImage Miniatura(int kind, bool selected, const EstiloInforme& e)
{
    static const int shortKinds[] = {4, 6, 8, 11, 14};
    // Kinds in the list get a picture 113 high and the others one of 177; the painter receives the
    // size from the image.
    const bool shortOne = std::find(std::begin(shortKinds), std::end(shortKinds), kind) != std::end(shortKinds);
    QImage image(121, shortOne ? 113 : 177, QImage::Format_ARGB32_Premultiplied);
    TextosPortada portada;
    portada.lineas[5] = "Centro";
    portada.lineas[6] = "Doctor";
    {
        // The canvas lives in its own block so that painting has ended before the image is
        // returned.
        ImageCanvas canvas(image);
        PintarMiniatura(canvas, image.size(), kind, selected, QString::fromUtf8(Kinds()[size_t(kind)].hint), e, portada,
                        QFont("DejaVu Sans", 7));
    }
    return image;
}

} // namespace

TEST(ReportThumbnailTest, EveryCaptionEndsBeforeTheSelectionMark)
{
    // The dialog's font at its design size: the longest captions ("Lista de la
    // Compra", "Menú Colectividades") are written smaller, never under the mark.
    auto metrics = std::make_shared<QtFontMetrics>();
    for (const QFont& font : {QFont("DejaVu Sans", 9), QFont("DejaVu Sans", 14)}) {
        for (int kind = 0; kind < KindCount; ++kind) {
            // This canvas records the calls and not pixels, so the font and the place of each text
            // can be read back.
            RecordingCanvas canvas(QSize(121, 177), metrics);
            const QString caption = QString::fromUtf8(Kinds()[size_t(kind)].hint);
            PintarMiniatura(canvas, canvas.size(), kind, true, caption, EstiloInforme(), TextosPortada(), font);
            // The caption is taken to be the last text painted and the selection mark the last
            // image; the checks depend on that order.
            const CanvasRecord drawn = canvas.recordsOf(CanvasRecord::Kind::Text).back();
            const CanvasRecord mark = canvas.recordsOf(CanvasRecord::Kind::Image).back();
            EXPECT_LE(drawn.rect.left() + metrics->width(drawn.font, drawn.text), mark.rect.left())
                << caption.toStdString() << " at " << font.pointSize() << " pt";
            if (font.pointSize() == 9)
                EXPECT_EQ(drawn.text, caption) << "written whole at the design size";
            else
                EXPECT_GE(drawn.font.pointSizeF(), 6.0);
        }
    }
}

TEST(ReportThumbnailTest, EachStyleColourShowsWhereItsPartIs)
{
    EstiloInforme base;
    // Each style differs from the base in one colour, so any change in the picture comes from that
    // colour.
    EstiloInforme cover = base;
    cover.cfp = QColor(0x12, 0x34, 0x56);
    EstiloInforme title = base;
    title.cft = QColor(0x65, 0x43, 0x21);
    EstiloInforme sub = base;
    sub.cfs = QColor(0x0A, 0xBC, 0x0D);
    for (int kind = 0; kind < KindCount; ++kind) {
        const QImage plain = Miniatura(kind, true, base);
        // Both sides are truth values: the pictures must be equal for the kinds without this
        // colour and differ for the kinds with it. A colour that leaks into another page fails
        // just as one that is missing.
        EXPECT_EQ(Miniatura(kind, true, cover) == plain, kind != KindPortada) << "cover colour, kind " << kind;
        EXPECT_EQ(Miniatura(kind, true, title) == plain, kind == KindPortada) << "title colour, kind " << kind;
        // The subtitle colour is in every subtitle bar and the cover's second block.
        EXPECT_EQ(Miniatura(kind, true, sub) == plain, kind == KindPremisas || kind == KindFicha) << "subtitle colour, kind " << kind;
        EXPECT_NE(Miniatura(kind, false, base), plain) << "an unselected page is veiled";
    }
    // Probes: the cover block and a subtitle bar's header.
    const QImage c = Miniatura(KindPortada, true, cover);
    // One unit is the picture's width less 5 pixels on each side, divided by 15.5, or about 7.16.
    // The first probe is at x 18 + 5 = 23 and y 68 + 23 = 91, the second at x 43 + 5 = 48 and y 31
    // + 23 = 54.
    const qreal u = (121.0 - 10) / 15.5;
    EXPECT_EQ(c.pixelColor(int(std::round(u * 2.5)) + 5, int(std::round(u * 9.5)) + 23), cover.cfp);
    const QImage m = Miniatura(KindMenuDiario, true, sub);
    EXPECT_EQ(m.pixelColor(int(std::round(u * 6)) + 5, int(std::round(u * 4.3)) + 23), sub.cfs);

    // The sheet of the fifteen, selected and not.
    QImage sheet(15 * 125, 2 * 181, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    {
        // The painter is gone before the sheet is saved, so the file holds the finished drawing.
        QPainter p(&sheet);
        for (int kind = 0; kind < KindCount; ++kind)
            for (int s = 0; s < 2; ++s)
                p.drawImage(kind * 125, s * 181, Miniatura(kind, s == 0, base));
    }
    EXPECT_TRUE(sheet.save(ScreenshotPath("DietReportThumbnails")));
}
