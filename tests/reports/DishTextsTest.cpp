// The texts of one dish: title, ingredients with household measures,
// elaboration and alternatives, over a small bank in memory and over the
// demo bank file.

#include "diet/DemoData.h"
#include "platform/db/Database.h"
#include "reports/DishTexts.h"
#include "support/DemoBank.h"
#include "support/QStringPrinter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace dietreport;

namespace {

class FakeBank : public DishBank
{
public:
    std::map<int, RecetaBanco> recetas;
    std::map<int, QString> grupos;
    std::map<int, std::vector<IngredienteReceta>> ingredientesDe;
    std::map<int, std::vector<Medida>> medidasDe;
    std::map<int, NombreMedida> nombres;
    std::map<int, std::vector<int>> enGrupo;

    std::optional<RecetaBanco> receta(int id) override
    {
        auto it = recetas.find(id);
        return it == recetas.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<QString> grupo(int id) override
    {
        auto it = grupos.find(id);
        return it == grupos.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<IngredienteReceta> ingredientes(int id) override { return ingredientesDe[id]; }
    std::vector<Medida> medidas(int id) override { return medidasDe[id]; }
    std::optional<NombreMedida> medida(int id) override
    {
        auto it = nombres.find(id);
        return it == nombres.end() ? std::nullopt : std::optional(it->second);
    }
    std::vector<int> recetasDelGrupo(int id) override { return enGrupo[id]; }
};

class DishTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank.grupos = {{1, "Carnes"}, {GrupoRutinas, "Rutinas"}};
        RecetaBanco pollo{1, "Pollo asado", "Asar 40 minutos", 0, 500, 100, 2.0, {20, 0, 5, 1, 1, 2}};
        bank.recetas[1] = pollo;
        bank.recetas[2] = RecetaBanco{2, "Ternera", "", 0, 501, 100, 0, {22, 0, 6, 2, 1, 2}};
        bank.recetas[3] = RecetaBanco{3, "Cerdo", "", 0, 502, 100, 0, {18, 0, 9, 3, 1, 3}};
        bank.recetas[4] = RecetaBanco{4, "Conejo", "", 0, 503, 100, 0, {22, 0, 6, 2, 1, 2}};
        bank.recetas[5] = RecetaBanco{5, "> Sentadillas", "", 0, 0, 100, 0, {}};
        bank.enGrupo[1] = {1, 2, 3, 4};
        dieta.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11};
        dieta.Platos = {{plato(1, 47), plato(0, 0, 0)}, {plato(1, 150), plato(5, 0, GrupoRutinas)}};
        c.dieta = &dieta;
        c.bank = &bank;
        c.money = [](double v) { return QString::number(v, 'f', 2).replace('.', ',') + QStringLiteral(" €"); };
    }
    static tPlato plato(int receta, int gramos, int grupo = 1)
    {
        tPlato p;
        p.Receta = receta;
        p.Gramos = gramos;
        p.Grupo = grupo;
        return p;
    }
    // One ingredient of recipe 1 that comes to `grams` in the dish (10 g of
    // a recipe whose 100 g hold ten times as much).
    QString ingredient(double grams, int id = 7, const QString& name = "Harina")
    {
        bank.ingredientesDe[1] = {{id, grams * 10, name}};
        dieta.Platos[0][0].Gramos = 10;
        return ObtenerTextoIngredientes(c, 0, 0);
    }

    FakeBank bank;
    TDieta_Q11 dieta;
    DishTextContext c;
};

} // namespace

TEST_F(DishTextsTest, TitlesRoundDownAndScaleWithTheFamilyButPriceTheDish)
{
    c.choices.options[OptPreciosMenu].checked = false;
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 0, false, true), "40 g. de Pollo asado");
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 0, false, false), "Pollo asado");
    c.choices.options[OptRedondeo].checked = false;
    c.choices.options[OptPreciosMenu].checked = true;
    c.factorFamilia = 2.5;
    EXPECT_EQ(ObtenerTituloPlato(c, 1, 0, false, true), "375 g. de Pollo asado (3,00€)");
    EXPECT_EQ(ObtenerTituloPlato(c, 1, 1, false, false), "Sentadillas");
    EXPECT_EQ(ObtenerTextoIngredientes(c, 1, 1), "");
    c.choices.options[OptSoloGrupos].checked = true;
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 0, false, true), "Grupo: Carnes");
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 1, false, true), "Grupo: (Sin asignar)");
    EXPECT_EQ(ObtenerTextoIngredientes(c, 0, 0), "");
    EXPECT_EQ(ObtenerTextoElaboracion(c, 0, 0), "");
}

TEST_F(DishTextsTest, UnknownRecipesGroupsAndDishesWithoutRecipe)
{
    dieta.Platos[0][0] = plato(99, 100, 77);
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 0, false, true), "Receta Desconocida (99).");
    EXPECT_EQ(ObtenerTextoIngredientes(c, 0, 0), "");
    dieta.Platos[0][0] = plato(0, 0, 77);
    dieta.Platos[0][0].Nota = "Libre";
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 0, false, true), "Libre");
    c.choices.options[OptGrupoSinReceta].checked = true;
    EXPECT_EQ(ObtenerTituloPlato(c, 0, 0, false, true), "<77>");
}

TEST_F(DishTextsTest, IngredientGramsRoundToFiveTenOrTheStep)
{
    c.choices.options[OptEquivalencias].checked = false;
    c.choices.options[OptSinPizca].checked = true;
    EXPECT_EQ(ingredient(47), "Ingredientes: 50 g. de Harina.");
    EXPECT_EQ(ingredient(1.9), "Ingredientes: Harina.") << "0 g print no grams";
    EXPECT_EQ(ingredient(3), "Ingredientes: 5 g. de Harina.");
    EXPECT_EQ(ingredient(7), "Ingredientes: 10 g. de Harina.");
    bank.recetas[1].gramosBase = 0;
    EXPECT_EQ(ingredient(50), "Ingredientes: Harina.") << "a zero base gives 0 g";
}

TEST_F(DishTextsTest, HouseholdMeasuresPluralsPinchAndOil)
{
    c.choices.options[OptRedondeo].checked = false;
    bank.medidasDe[7] = {{3, 10}};
    bank.nombres[3] = {"cucharada", "", false};
    EXPECT_EQ(ingredient(30), "Ingredientes: 3 cucharadas de Harina (30 g.).");
    bank.nombres[3] = {"vaso grande", "", false};
    EXPECT_EQ(ingredient(30), "Ingredientes: 3 vasos grande de Harina (30 g.).");
    bank.nombres[3] = {"vaso", "vasitos", false};
    EXPECT_EQ(ingredient(30), "Ingredientes: 3 vasitos de Harina (30 g.).");
    EXPECT_EQ(ingredient(15), "Ingredientes: 1½ vaso de Harina (15 g.).");
    bank.nombres[3] = {"pieza", "", true};
    c.choices.options[OptGramosIngredientes].checked = false;
    EXPECT_EQ(ingredient(30), "Ingredientes: 3 Harina.");

    // No measure: a pinch, a little, or the grams when those words are off.
    bank.medidasDe.clear();
    c.choices.options[OptRedondeo].checked = true;
    EXPECT_EQ(ingredient(8), "Ingredientes: una pizca de Harina.");
    EXPECT_EQ(ingredient(20), "Ingredientes: un poco de Harina.");
    c.choices.options[OptSinPizca].checked = true;
    EXPECT_EQ(ingredient(8), "Ingredientes: 10 g. de Harina.");
    c.choices.options[OptRedondeo].checked = false;
    EXPECT_EQ(ingredient(8), "Ingredientes: 8 g. de Harina.");

    // Olive oil: the day's total counts the dishes, however often their lists are built.
    c.choices = DietReportChoices::Defaults();
    EXPECT_EQ(ingredient(12, IngredienteAceite, "Aceite de oliva"), "Ingredientes: Aceite de oliva (12 g.).");
    ObtenerTextoIngredientes(c, 0, 0);
    EXPECT_EQ(AceiteDelDia(c, 0), 12);
}

TEST_F(DishTextsTest, MeasureTieRulesAndListJoining)
{
    // Two measures equally close to 20 g: 2 x 10 g and 1 x 20 g.
    bank.medidasDe[7] = {{3, 10}, {4, 20}};
    bank.nombres[3] = {"cucharada", "", false};
    bank.nombres[4] = {"taza", "", false};
    c.choices.options[OptGramosIngredientes].checked = false;
    EXPECT_EQ(ingredient(20), "Ingredientes: 1 taza de Harina.") << "fewer units win";
    c.choices.options[OptEquivalenciaPrimera].checked = true;
    EXPECT_EQ(ingredient(20), "Ingredientes: 2 cucharadas de Harina.") << "the first closest wins";

    c.choices = DietReportChoices::Defaults();
    c.choices.options[OptEquivalencias].checked = false;
    c.choices.options[OptSinPizca].checked = true;
    bank.ingredientesDe[1] = {{7, 60, "Harina"}, {8, 30, "Leche"}, {9, 20, "Huevo"}};
    dieta.Platos[0][0].Gramos = 100;
    bank.recetas[1].gramosBase = 100;
    EXPECT_EQ(ObtenerTextoIngredientes(c, 0, 0), "Ingredientes: 60 g. de Harina, 30 g. de Leche, 20 g. de Huevo.");
    bank.ingredientesDe[1].clear();
    EXPECT_EQ(ObtenerTextoIngredientes(c, 0, 0), "Ingredientes: ");
}

TEST_F(DishTextsTest, ElaborationAlternativesAndFootnotes)
{
    EXPECT_EQ(ObtenerTextoElaboracion(c, 0, 0), "<i>Elaboración: Asar 40 minutos</i>");
    c.pdfLigero = true;
    EXPECT_EQ(ObtenerTextoElaboracion(c, -1, 0), "Elaboración: Asar 40 minutos");
    bank.recetas[1].noImprimirElaboracion = 1;
    EXPECT_EQ(ObtenerTextoElaboracion(c, 0, 0), "");

    EXPECT_EQ(ObtenerRecetasAlternativas(c, 0, 0), "") << "no exclusion tables";
    c.excluidas = std::set<int>{};
    // Ternera and Conejo are equally close: by name, Conejo first.
    EXPECT_EQ(ObtenerRecetasAlternativas(c, 0, 0), "Conejo, Ternera, Cerdo.");
    c.excluidas = std::set<int>{4};
    EXPECT_EQ(ObtenerRecetasAlternativas(c, 0, 0), "Ternera, Cerdo.");

    // Footnotes gather per day and start afresh on the next day, with or without option 18.
    for (bool repetidas : {false, true}) {
        c.choices.options[OptRepetidas].checked = repetidas;
        c.textoNotasAlPie.clear();
        dieta.Platos[0][1].Nota = "<NotaAlPie>Sin sal";
        dieta.Platos[1][1].Nota = "<NotaAlPie>Poco aceite";
        ObtenerTituloPlato(c, 0, 0, false, true);
        ObtenerTituloPlato(c, 0, 1, false, true);
        EXPECT_EQ(c.textoNotasAlPie, "<b>Nota al pie:</b> Sin sal");
        ObtenerTituloPlato(c, 1, 0, false, true);
        ObtenerTituloPlato(c, 1, 1, false, true);
        EXPECT_EQ(c.textoNotasAlPie, "<b>Nota al pie:</b> Poco aceite") << "option 18: " << repetidas;
    }
}

TEST_F(DishTextsTest, RepeatedDishesPrintOnThePseudoDayOnly)
{
    c.repetidos = {{0, 1, 200, 1, {}}};
    EXPECT_EQ(ObtenerTituloPlato(c, 1, 0, false, true), "");
    EXPECT_EQ(ObtenerTituloPlato(c, 1, 0, true, true), "150 g. de Pollo asado (3,00€)");
    EXPECT_EQ(ObtenerTituloPlato(c, -1, 0, false, true), "200 g. de Pollo asado (4,00€)");
}

TEST(SqlDishBankTest, ReadsTheDemoBank)
{
    QTemporaryDir root;
    DemoData::seedDemoRoot(root.path(), DemoBankSource());
    db::Database database;
    database.open(QDir(root.path()).filePath("Bancos/" + DemoData::BankName));
    SqlDishBank bank(database);
    const int recipe = database.scalar("SELECT IdReceta FROM RecIng GROUP BY IdReceta HAVING COUNT(*) > 1 LIMIT 1").toInt();
    ASSERT_GT(recipe, 0);
    std::optional<RecetaBanco> r = bank.receta(recipe);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->nombre.isEmpty());
    const std::vector<IngredienteReceta> rows = bank.ingredientes(recipe);
    ASSERT_GE(rows.size(), 2u);
    for (size_t i = 1; i < rows.size(); ++i)
        EXPECT_GE(rows[i - 1].gramos, rows[i].gramos);
    EXPECT_FALSE(rows.front().nombre.isEmpty());
    EXPECT_FALSE(bank.receta(-5));
}
