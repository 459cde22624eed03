// The food-drug interaction rules of a cell over plain rows of an interaction bank.
#include "diet/InteractionAlerts.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace Interactions;

namespace {

constexpr int Med = 500;

struct Fixture
{
    BankRows rows;
    QHash<QString, double> valores;
    std::vector<int> ingredientes;
    int llamadasIngredientes = 0;

    Fixture() { rows.medicamentos = {{Med, QStringLiteral("Warfarina")}, {501, QStringLiteral("Otro")}}; }

    // A relation of the medicine with a food, its interaction numbered as the food.
    void relacion(int idA, const QString& alimento, const QString& exclusiones = {}, const QString& implicitas = {},
                  int idF = Med)
    {
        rows.alimentos.push_back({idA, alimento, exclusiones, implicitas});
        rows.interacciones.push_back({idA, QStringLiteral("INT%1").arg(idA), QStringLiteral("REC%1").arg(idA)});
        rows.relaciones.push_back({idF, idA, idA});
    }

    CellRecipe receta(int gramos, double P, double G, double L, double fibra = 0)
    {
        CellRecipe r;
        r.id = 77;
        r.gramos = gramos;
        r.nombre = [] { return std::optional<QString>(QStringLiteral("Lentejas")); };
        r.protidos = P;
        r.glucidos = G;
        r.lipidos = L;
        r.fibra = fibra;
        r.valor = [this](const QString& campo) { return valores.value(campo); };
        r.ingredientes = [this] {
            ++llamadasIngredientes;
            return ingredientes;
        };
        return r;
    }

    InteractionLookups lookups() const
    {
        InteractionLookups l;
        l.nutriente = [](int id) -> std::optional<NutrienteInfo> {
            if (id == 12)
                return NutrienteInfo{QStringLiteral("Sodio"), QStringLiteral("Sodio"), QStringLiteral("0.0 mg")};
            return std::nullopt;
        };
        l.ingrediente = [](int id) -> std::optional<QString> {
            if (id == 9)
                return QStringLiteral("Ajo");
            return std::nullopt;
        };
        return l;
    }

    QString alerta(const CellRecipe& r, std::vector<int> meds = {Med})
    {
        PreparedBank banco(rows);
        return AlertaDeCelda(banco, meds, r, lookups(), generales);
    }

    GeneralAlerts generales;
};

const QString CRLF = QStringLiteral("\r\n");

QString Cola(const QString& marca, int id)
{
    return QStringLiteral("interactua con el medicamento\r\nWARFARINA\r\n %1 Interacción: INT%2\r\n %1 "
                          "Recomendación: REC%2")
        .arg(marca)
        .arg(id);
}

TEST(InteractionAlerts, EnergyShareAlertsAboveTwentyPercentOnly)
{
    // Fat share = L*9 / (P*3.9 + G*4.1 + L*9). With P*3.9 + G*4.1 = 80 and
    // L*9 = 20 the share is exactly 20 %.
    struct Case
    {
        double lipidos;
        QString esperado; // empty: no alert
    } cases[] = {
        {20.0 / 9, {}},
        // 20.1 % of the energy: L*9 = 20.1 * 80 / 79.9.
        {20.1 * 80 / 79.9 / 9, QStringLiteral("20,1%")},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.relacion(AlimentoLipidos, QStringLiteral("Grasas"));
        const QString a = f.alerta(f.receta(100, 80 / 3.9, 0, c.lipidos));
        if (c.esperado.isEmpty()) {
            EXPECT_TRUE(a.isEmpty()) << a.toStdString();
            continue;
        }
        EXPECT_EQ(a, QStringLiteral("En la Receta LENTEJAS (Grasas)\r\nmás del 20% de las calorias proceden de "
                                    "Lípidos (")
                         + c.esperado + QStringLiteral(")\r\n") + Cola(QStringLiteral(">>"), AlimentoLipidos));
    }

    // Carbohydrates and proteins name their own nutrient; a recipe without
    // energy has no share at all.
    Fixture f;
    f.relacion(AlimentoGlucidos, QStringLiteral("Hidratos"));
    f.relacion(AlimentoProtidos, QStringLiteral("Proteínas"));
    const QString a = f.alerta(f.receta(100, 10, 10, 0));
    EXPECT_TRUE(a.contains(QStringLiteral("proceden de Glúcidos (51,3%)")));
    EXPECT_TRUE(a.contains(QStringLiteral("\r\n\r\nEn la Receta LENTEJAS (Proteínas)\r\nmás del 20% de las calorias "
                                          "proceden de Prótidos (48,8%)")));
    EXPECT_TRUE(f.alerta(f.receta(100, 0, 0, 0)).isEmpty());
}

TEST(InteractionAlerts, FibreAgainstThreeGramsPer100KcalAndSixGrams)
{
    // 200 g at 2 g fibre, P + G + L = 150 per 100 g: 4.0 g against 9 g.
    Fixture f;
    f.relacion(AlimentoFibra, QStringLiteral("Fibra"));
    EXPECT_TRUE(f.alerta(f.receta(200, 150 / 3.9, 0, 0, 2)).isEmpty());

    // 4 g per 100 g and P + G + L = 50: 8.0 g against 3: both blocks.
    EXPECT_EQ(f.alerta(f.receta(200, 50 / 3.9, 0, 0, 4)),
              QStringLiteral("En la Receta LENTEJAS (Fibra)\r\nhay más de 3 g de fibra x cada 100 kcal (8,0 g >3)\r\n")
                  + Cola(QStringLiteral(">>"), AlimentoFibra)
                  + QStringLiteral("\r\n\r\nEn la Receta LENTEJAS (Fibra)\r\nhay más de 6 g de fibra (8,0 g)\r\n")
                  + Cola(QStringLiteral(">>"), AlimentoFibra));

    // The limit written rounded to two decimals in its shortest form.
    const QString a = f.alerta(f.receta(100, 41 / 3.9, 0, 0, 1.5));
    EXPECT_TRUE(a.contains(QStringLiteral("(1,5 g >1,23)"))) << a.toStdString();
    EXPECT_FALSE(a.contains(QStringLiteral("más de 6 g")));
}

TEST(InteractionAlerts, NutrientItemsCompareThePortionsAmountWithTheScaledLimit)
{
    // The value and the limit are both per 100 g; the rule weighs the portion on both sides, so the
    // same recipe passes or fails alike at every portion size and the block names the portion's amount.
    struct Case
    {
        QString token;
        int gramos;
        double valor; // per 100 g
        QString esperado; // empty: no alert
    } cases[] = {
        {QStringLiteral(".N12."), 50, 15, {}}, // limit 15 per 100 g, value equal: no alert at any portion
        {QStringLiteral(".N12."), 100, 15, {}},
        {QStringLiteral(".N12."), 200, 15, {}},
        {QStringLiteral(".N12."), 50, 16, QStringLiteral(">7,5 mg (8,0 mg)")},
        {QStringLiteral(".N12."), 100, 16, QStringLiteral(">15,0 mg (16,0 mg)")},
        {QStringLiteral(".N12."), 200, 16, QStringLiteral(">30,0 mg (32,0 mg)")},
        {QStringLiteral(".N12."), 200, 20, QStringLiteral(">30,0 mg (40,0 mg)")}, // a real excess above 100 g
        {QStringLiteral(".N12."), 50, 10, {}}, // 5 mg in the portion against 7.5: a safe small portion
        {QStringLiteral(".N12>1.5."), 200, 1.75, QStringLiteral(">3,0 mg (3,5 mg)")}, // a point as decimal mark
        {QStringLiteral(".N12>1,5."), 200, 1.75, QStringLiteral(">3,0 mg (3,5 mg)")},
        {QStringLiteral(".N12>1.5."), 200, 1.45, {}},
        {QStringLiteral(".N99>1."), 200, 1000, {}}, // a nutrient the bank lacks is skipped
    };
    for (const Case& c : cases) {
        Fixture f;
        f.relacion(3001, QStringLiteral("Sal"), c.token);
        f.valores.insert(QStringLiteral("Sodio"), c.valor);
        const QString a = f.alerta(f.receta(c.gramos, 1, 1, 1));
        const std::string caso = c.token.toStdString() + " " + std::to_string(c.gramos) + " g";
        if (c.esperado.isEmpty()) {
            EXPECT_TRUE(a.isEmpty()) << caso << a.toStdString();
            continue;
        }
        EXPECT_EQ(a, QStringLiteral("El nutriente SODIO ") + c.esperado + CRLF + Cola(QStringLiteral(">"), 3001))
            << caso;
    }
    EXPECT_EQ(LimiteDeNutriente(QStringLiteral("N12")), 15);
    EXPECT_EQ(LimiteDeNutriente(QStringLiteral("N12>abc")), 0);
    EXPECT_DOUBLE_EQ(LimiteDeNutriente(QStringLiteral("N12>1.5")), 1.5);
}

TEST(InteractionAlerts, IngredientPerLineRecipeOnlyInWordTypeListsAndGenerals)
{
    Fixture f;
    f.ingredientes = {9, 4, 9, 8};
    f.relacion(3002, QStringLiteral("Ajo"), QStringLiteral(".I9.I8."));
    const QString a = f.alerta(f.receta(100, 1, 1, 1));
    const QString ajo = QStringLiteral("El ingrediente AJO (Ajo)\r\n") + Cola(QStringLiteral(">"), 3002);
    EXPECT_EQ(a, ajo + QStringLiteral("\r\n\r\n") + ajo + QStringLiteral("\r\n\r\nEl ingrediente <ING8> (Ajo)\r\n")
                     + Cola(QStringLiteral(">"), 3002));
    EXPECT_EQ(f.llamadasIngredientes, 1); // the lines are read once per cell

    // "R<id>" counts only in a list that starts with a word type.
    Fixture r;
    r.relacion(3003, QStringLiteral("Pomelo"), QStringLiteral(".P5."), QStringLiteral(".P5.R77.R78."));
    r.relacion(3004, QStringLiteral("Regaliz"), QStringLiteral(".R77."));
    EXPECT_EQ(r.alerta(r.receta(100, 1, 1, 1)),
              QStringLiteral("La Receta LENTEJAS (Pomelo)\r\n") + Cola(QStringLiteral(">>"), 3003));

    // A recipe block stands where its item does among the others.
    for (const bool recetaPrimero : {false, true}) {
        Fixture o;
        o.ingredientes = {9};
        o.relacion(3003, QStringLiteral("Pomelo"), QStringLiteral(".P5."),
                   recetaPrimero ? QStringLiteral(".P5.R77.I9.") : QStringLiteral(".P5.I9.R77."));
        const QString receta = QStringLiteral("La Receta LENTEJAS (Pomelo)\r\n") + Cola(QStringLiteral(">>"), 3003);
        const QString ingrediente = QStringLiteral("El ingrediente AJO (Pomelo)\r\n") + Cola(QStringLiteral(">"), 3003);
        EXPECT_EQ(o.alerta(o.receta(100, 1, 1, 1)), recetaPrimero ? receta + QStringLiteral("\r\n\r\n") + ingrediente
                                                               : ingrediente + QStringLiteral("\r\n\r\n") + receta);
    }

    // General alerts: listed once whatever the number of cells; a medicine
    // the bank lacks gives nothing.
    Fixture g;
    g.relacion(3005, QStringLiteral("Alcohol"), QStringLiteral(".AEG."));
    g.relacion(3006, QStringLiteral("Tabaco"), QStringLiteral(".gen."), {}, 501);
    for (int celda = 0; celda < 3; ++celda)
        EXPECT_TRUE(g.alerta(g.receta(100, 1, 1, 1), {999, Med, 501}).isEmpty());
    ASSERT_EQ(g.generales.size(), 2);
    EXPECT_EQ(g.generales.lineas()[0].first, QStringLiteral("500_3005"));
    EXPECT_EQ(g.generales.lineas()[0].second,
              QStringLiteral("El medicamento WARFARINA\r\ninteractua con \r\nALCOHOL\r\n > Interacción: INT3005\r\n > "
                             "Recomendación: REC3005\r\n"));
    EXPECT_TRUE(g.generales.texto().startsWith(g.generales.lineas()[0].second + QStringLiteral("\r\n\r\nEl medicamento OTRO")));
}

TEST(InteractionAlerts, TokenListsOfImplicitFoodsAndEmptyCases)
{
    // With Implicitas the list is the expansion, with a leading nutrient or
    // general item of Exclusiones (and a second nutrient item) in front.
    EXPECT_EQ(ListaDeTokens({1, {}, QStringLiteral(".N12>1.5.N13.F4."), QStringLiteral(".R1.R2.")}),
              (QStringList{QStringLiteral("N13"), QStringLiteral("N12>1.5"), QStringLiteral("R1"), QStringLiteral("R2")}));
    EXPECT_EQ(ListaDeTokens({1, {}, QStringLiteral(".aeg.F4."), QStringLiteral(".R1.")}),
              (QStringList{QStringLiteral("aeg"), QStringLiteral("R1")}));
    EXPECT_EQ(ListaDeTokens({1, {}, QStringLiteral(".F4."), QStringLiteral(".R1.")}), QStringList{QStringLiteral("R1")});
    EXPECT_TRUE(ListaDeTokens({1, {}, {}, QStringLiteral(".R1.")}).isEmpty());

    // No medicines, no recipe or no grams: nothing, and no general alert.
    Fixture f;
    f.relacion(3005, QStringLiteral("Alcohol"), QStringLiteral(".AEG."));
    f.relacion(AlimentoLipidos, QStringLiteral("Grasas"));
    EXPECT_TRUE(f.alerta(f.receta(100, 0, 0, 10), {}).isEmpty());
    CellRecipe sinGramos = f.receta(0, 0, 0, 10);
    EXPECT_TRUE(f.alerta(sinGramos).isEmpty());
    EXPECT_TRUE(f.generales.isEmpty());
    // A recipe the bank lacks is named by its id.
    CellRecipe perdida = f.receta(100, 0, 0, 10);
    perdida.nombre = [] { return std::optional<QString>(); };
    EXPECT_TRUE(f.alerta(perdida).contains(QStringLiteral("En la Receta <REC77> (Grasas)")));

    EXPECT_EQ(LeerMedicamentos(QStringLiteral("500|501||x|")), (std::vector<int>{500, 501}));
}

} // namespace

namespace {

TEST(InteractionAlerts, CellTextsAreKeptBetweenMarkingsWhileNothingChanges)
{
    CellAlertCache cache;
    int calculos = 0;
    auto calcular = [&](int receta) {
        return [&calculos, receta](GeneralAlerts& g) {
            ++calculos;
            g.anadir(QStringLiteral("500_%1").arg(receta % 2), QStringLiteral("general %1").arg(receta % 2));
            return QStringLiteral("texto %1").arg(receta);
        };
    };
    auto marcar = [&](const std::vector<std::pair<int, int>>& celdas) {
        GeneralAlerts g;
        QStringList textos;
        for (const auto& [receta, gramos] : celdas)
            textos << cache.texto(receta, gramos, g, calcular(receta));
        QStringList claves;
        for (const auto& l : g.lineas())
            claves << l.first;
        return textos.join(u',') + u'|' + claves.join(u',');
    };
    cache.validar({1, nullptr, {500}});
    EXPECT_EQ(marcar({{3, 100}, {4, 100}, {3, 100}}), QStringLiteral("texto 3,texto 4,texto 3|500_1,500_0"));
    EXPECT_EQ(calculos, 2);
    // The same key: nothing computed again, the general alerts listed as before.
    cache.validar({1, nullptr, {500}});
    EXPECT_EQ(marcar({{4, 100}, {3, 100}}), QStringLiteral("texto 4,texto 3|500_0,500_1"));
    EXPECT_EQ(calculos, 2);
    // Other grams: that cell alone.
    marcar({{4, 120}, {3, 100}});
    EXPECT_EQ(calculos, 3);
    // Another medicine list or bank: everything again.
    cache.validar({1, nullptr, {500, 501}});
    marcar({{4, 120}});
    EXPECT_EQ(calculos, 4);
    cache.validar({2, nullptr, {500, 501}});
    marcar({{4, 120}});
    EXPECT_EQ(calculos, 5);
}

} // namespace
