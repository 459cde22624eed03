// The allergens of the demo bank, walked food by food: every ingredient whose
// Spanish or source name names an allergen's food carries that allergen, the
// foods whose names only sound like one carry none of it, and every recipe
// holding an ingredient with an allergen is excluded with that allergen.
#include "diet/DemoData.h"

#include "diet/ExclusionRules.h"
#include "diet/UnitVelmora_Q11.h"

#include "platform/db/Query.h"
#include "support/DemoBank.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

namespace {

// One ingredient with all that the walk compares. `SetUp` fills the names and family first and
// adds the allergens in a second pass.
struct Food
{
    int id = 0;
    QString nombre;   // Spanish
    QString fuente;   // the source's English name
    QString familia;
    QSet<QString> alergenos;
};

class DemoBankAllergens : public ::testing::Test
{
protected:
    // Builds a new bank in the temporary folder for each test, opens it, then loads its foods and
    // allergens into maps. The rows file is read a second time as text, because the English names
    // are taken from its note lines and not from the bank.
    void SetUp() override
    {
        const QString rows = QDir(DemoBankSource()).filePath(DemoData::RowsFile);
        DemoData::buildBank(rows, QDir(root.path()).filePath(DemoData::BankName));
        vm.OpenBDA(QDir(root.path()).filePath(DemoData::BankName), false);

        // The note line before each ingredient row: "# <code> <source name>".
        QFile file(rows);
        // A fatal failure in `SetUp` makes googletest skip the test body, so no test runs on
        // half-filled maps.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QMap<QString, QString> sourceNames;
        // The code is one capital and three digits, such as L002, and is the key that meets the
        // ingredient's `Referencia` below.
        static const QRegularExpression note(QStringLiteral("^# ([A-Z][0-9]{3}) (.+)$"));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QRegularExpressionMatch m = note.match(line);
            if (m.hasMatch())
                sourceNames.insert(m.captured(1), m.captured(2));
        }
        db::Database& d = vm.database();
        // The inner joins leave out ingredients without a family. One with several families would
        // come up once for each, and the last row read would stay in the map.
        db::Query ing(d, QStringLiteral("SELECT i.Id, i.Nombre, i.Referencia, f.Nombre FROM Ing i "
                                        "JOIN IngFam x ON x.IdIngrediente = i.Id JOIN Fam f ON f.ID = x.IdFamilia"));
        while (ing.next()) {
            // A code without a note line gives an empty source name, which matches none of the
            // words later on.
            Food f{int(ing.integer(0)), ing.text(1), sourceNames.value(ing.text(2)), ing.text(3), {}};
            foods.insert(f.id, f);
        }
        db::Query links(d, QStringLiteral("SELECT l.IdIngrediente, a.Nombre FROM IngAle l JOIN Ale a ON a.ID = l.IdAlergenico"));
        // Has to follow the loop above: inserting a food afterwards would replace its entry and
        // lose the allergens.
        while (links.next())
            foods[int(links.integer(0))].alergenos.insert(links.text(1));
        db::Query ale(d, QStringLiteral("SELECT ID, Nombre FROM Ale"));
        while (ale.next())
            allergenIds.insert(ale.text(1), int(ale.integer(0)));
    }

    QTemporaryDir root;
    // Declared after `root` because it needs the folder's path when it is constructed. Members are
    // destroyed in reverse order, so the module also goes before the folder is removed.
    TVM_Q11 vm{QStringLiteral("Demo"), root.path()};
    QMap<int, Food> foods;
    QMap<QString, int> allergenIds;
};

// Only the start is anchored, so plurals and compounds match: "egg" is found in "Eggs, Cat fish",
// but "oats" is not found in "Goats". \p{L} counts accented letters as letters, so a word after
// "é" is not taken for a start.
bool names(const QString& text, const QString& word)
{
    // The word at the start of a word of the name, any case.
    return QRegularExpression(QStringLiteral("(^|[^\\p{L}])") + QRegularExpression::escape(word),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption)
        .match(text)
        .hasMatch();
}

} // namespace

TEST_F(DemoBankAllergens, EveryFoodNamingAnAllergensFoodCarriesIt)
{
    // Without this a bank with few or no foods would pass, since the loops below would have little
    // to check.
    ASSERT_GT(foods.size(), 500);
    const QStringList treeNut{QStringLiteral("Frutos Secos"), QStringLiteral("Nueces")};
    // One word of a row, found in either name, demands all the allergens of that row: "almond"
    // asks for both Frutos Secos and Nueces.
    const struct
    {
        QStringList words; // Spanish and source names
        QStringList allergens;
    } table[] = {
        {{"cacahuete", "groundnut", "ground nut", "peanut"}, {"Cacahuete"}},
        {{"leche", "queso", "paneer", "ghee", "mantequilla", "yogur", "cuajada", "khoa", "milk", "cheese", "butter",
          "curd", "yoghurt"},
         {"Lácteo"}},
        {{"trigo", "harina de trigo", "sémola", "cebada", "centeno", "avena", "wheat", "semolina", "barley", "rye",
          "oats", "bulgur", "vermicelli"},
         {"Gluten"}},
        {{"huevo", "egg"}, {"Huevo"}},
        {{"pescado"}, {"Pescado"}},
        {{"gamba", "langostino", "cangrejo", "langosta", "prawn", "shrimp", "crab", "lobster"}, {"Crustaceos"}},
        {{"mejillón", "almeja", "calamar", "pulpo", "ostra", "mussel", "clam", "squid", "octopus", "oyster"}, {"Moluscos"}},
        {{"almendra", "anacardo", "nuez", "pistacho", "avellana", "almond", "cashew", "walnut", "pistachio", "hazelnut"},
         treeNut},
        {{"soja", "soya", "soy"}, {"Soja"}},
        {{"sésamo", "gingelly", "sesame"}, {"Sésamo"}},
        {{"mostaza", "mustard"}, {"Mostaza"}},
        {{"apio", "celery"}, {"Apio"}},
        {{"altramuz", "lupin"}, {"Altramuces"}},
    };
    // Reviewed: names that sound like an allergen's food, with the allergen
    // they must not carry for it.
    const struct
    {
        const char* name;
        QStringList notAllergens;
    } exceptions[] = {
        {"Nuez moscada", treeNut},         // nutmeg, a spice
        {"Nuez de areca", treeNut},        // areca, a palm seed
        {"Leche de coco", {"Lácteo"}},     // coconut milk
        {"Coconut milk", {"Lácteo"}},
        {"Milk fish", {"Lácteo"}},         // a fish
        {"Eggs, Cat fish", {"Huevo"}},     // fish roe
        {"Seta de ostra", {"Moluscos"}},   // oyster mushroom
    };
    // An exception is matched by the beginning of either name and covers only its listed
    // allergens. "Leche de coco" is freed from Lácteo but is still held to any other allergen its
    // name calls for.
    const auto excepted = [&exceptions](const Food& f, const QString& allergen) {
        for (const auto& e : exceptions)
            if ((f.nombre.startsWith(QString::fromUtf8(e.name), Qt::CaseInsensitive)
                 || f.fuente.startsWith(QString::fromUtf8(e.name), Qt::CaseInsensitive))
                && e.notAllergens.contains(allergen))
                return true;
        return false;
    };
    int checked = 0;
    for (const Food& f : foods) {
        for (const auto& row : table)
            for (const QString& word : row.words) {
                if (!names(f.nombre, word) && !names(f.fuente, word))
                    continue;
                for (const QString& allergen : row.allergens) {
                    // Tells a misspelt allergen in the table from a food that lacks it. For an
                    // exception, a wrong spelling would otherwise pass unnoticed as an absent
                    // allergen.
                    ASSERT_TRUE(allergenIds.contains(allergen)) << allergen.toStdString();
                    if (excepted(f, allergen)) {
                        // An exception is not just skipped: the food must really be without the
                        // allergen.
                        EXPECT_FALSE(f.alergenos.contains(allergen)) << f.nombre.toStdString();
                        continue;
                    }
                    EXPECT_TRUE(f.alergenos.contains(allergen))
                        << f.nombre.toStdString() << " (" << f.fuente.toStdString() << ") lacks " << allergen.toStdString();
                    // Counts matches and not foods: a food matched by both "almendra" and "almond"
                    // adds four, two words times two allergens.
                    ++checked;
                }
            }
        // Every fish, shellfish, mollusc, egg and milk food carries its group's allergen.
        const struct
        {
            const char* familia;
            QStringList anyOf;
        } groups[] = {
            {"Pescados de mar", {"Pescado"}},
            {"Pescados de río", {"Pescado", "Crustaceos"}},
            {"Mariscos", {"Crustaceos", "Moluscos"}},
            {"Moluscos", {"Moluscos"}},
            {"Huevos", {"Huevo"}},
            {"Leche y derivados", {"Lácteo"}},
        };
        // This check goes by family and catches foods whose names hold none of the words above.
        // One allergen of the list is enough, so a food of Mariscos may carry either Crustaceos or
        // Moluscos, and the exceptions by name do not apply.
        for (const auto& g : groups) {
            if (f.familia != QString::fromUtf8(g.familia))
                continue;
            bool carries = false;
            for (const QString& allergen : g.anyOf)
                carries = carries || f.alergenos.contains(allergen);
            EXPECT_TRUE(carries) << f.nombre.toStdString() << " of " << g.familia;
        }
    }
    // Makes sure the word table really met the bank's names; a walk without matches would report
    // no failure.
    EXPECT_GT(checked, 60);
    // The cases of the demo that went wrong.
    const auto byName = [this](const QString& nombre) {
        for (const Food& f : foods)
            if (f.nombre == nombre)
                return f;
        // An unknown name gives a food without allergens, so the checks for a contained allergen
        // fail instead of crashing.
        return Food{};
    };
    EXPECT_TRUE(byName(QStringLiteral("Aceite de cacahuete")).alergenos.contains(QStringLiteral("Cacahuete")));
    EXPECT_TRUE(byName(QStringLiteral("Ghee (mantequilla clarificada)")).alergenos.contains(QStringLiteral("Lácteo")));
    // Compares the whole set, so any further allergen on the oyster fails as well.
    EXPECT_EQ(byName(QStringLiteral("Ostra")).alergenos, QSet<QString>{QStringLiteral("Moluscos")});
    EXPECT_TRUE(byName(QStringLiteral("Nuez moscada")).alergenos.isEmpty());
}

TEST_F(DemoBankAllergens, EveryRecipeHoldingAnAllergenIsExcludedWithIt)
{
    db::Database& d = vm.database();
    for (auto it = allergenIds.cbegin(); it != allergenIds.cend(); ++it) {
        // The recipes expected to be excluded, taken straight from the links by SQL and so
        // independent of the exclusion code under test. One line with the allergen is enough,
        // whatever its grams.
        QSet<int> holding;
        db::Query q(d, QStringLiteral("SELECT DISTINCT r.IdReceta FROM RecIng r JOIN IngAle a ON a.IdIngrediente = r.IdIngrediente "
                                      "WHERE a.IdAlergenico = ?"),
                    {it.value()});
        while (q.next())
            holding.insert(int(q.integer(0)));
        // Also where only a recipe's main ingredient is meant to exclude it.
        for (const bool onlyMain : {false, true}) {
            Exclusion::ExclusionRequest request;
            // An allergen with id 3 is requested as ".A3." and must come back in the recipe's text
            // as ".A3/I". The slash closes the number, so id 1 is not mistaken for 12.
            request.tokens = QStringLiteral(".A%1.").arg(it.value());
            request.settings.BtnChkExcluyeIngPrin = onlyMain;
            // Switched off so that the allergen's token is the only reason for exclusion this
            // request gives.
            request.settings.BtnChkExcPorEstacionalidad = false;
            Exclusion::ExclusionCache cache;
            cache.HacerExclusiones(vm, request);
            const Exclusion::ExclusionTables& t = cache.tablas();
            // Both sides are checked: each holding recipe has the reason noted in `CeR`, and none
            // of them is left in any group of `RecGruMEM`. A recipe absent from `CeR` yields an
            // empty value and fails.
            for (int rec : holding)
                EXPECT_TRUE(t.CeR.value(rec).contains(QStringLiteral(".A%1/I").arg(it.value())))
                    << it.key().toStdString() << " recipe " << vm.GetRtlName(QStringLiteral("Rec"), rec).toStdString();
            for (const auto& [grupo, recetas] : t.RecGruMEM)
                for (int rec : recetas)
                    EXPECT_FALSE(holding.contains(rec)) << it.key().toStdString() << " admitted in group " << grupo;
        }
    }
    // Peanut oil reaches these recipes as a minor ingredient only.
    QSet<QString> peanut;
    // Looks for the allergen in any line of the recipe, so that dishes whose only peanut is the
    // cooking oil are found too.
    db::Query q(d, QStringLiteral("SELECT DISTINCT c.Nombre FROM Rec c JOIN RecIng r ON r.IdReceta = c.Id "
                                  "JOIN IngAle a ON a.IdIngrediente = r.IdIngrediente WHERE a.IdAlergenico = ?"),
                {allergenIds.value(QStringLiteral("Cacahuete"))});
    while (q.next())
        peanut.insert(q.text(0));
    EXPECT_TRUE(peanut.contains(QStringLiteral("Poha con patata y guisantes")));
    EXPECT_TRUE(peanut.contains(QStringLiteral("Rajma con tomate")));
    EXPECT_TRUE(peanut.contains(QStringLiteral("Cacahuetes tostados")));
}

// The recipes' preparation texts give no amounts of their own: the dish's
// grams are its lines', scaled to the portion.
TEST_F(DemoBankAllergens, PreparationTextsNameNoAmounts)
{
    db::Query q(vm.database(), QStringLiteral("SELECT Nombre, Elaboracion FROM Rec"));
    int recipes = 0;
    // A number directly followed by a unit, with or without spaces. The closing \b keeps other
    // words out: "200 g" matches, "2 guisantes" does not.
    static const QRegularExpression amount(QStringLiteral("\\d+\\s*(g|gr|ml|kg)\\b"));
    while (q.next()) {
        ++recipes;
        EXPECT_FALSE(q.text(1).trimmed().isEmpty()) << q.text(0).toStdString();
        EXPECT_FALSE(amount.match(q.text(1)).hasMatch()) << q.text(0).toStdString() << ": " << q.text(1).toStdString();
    }
    // An exact count, so that an empty result cannot pass; it has to change whenever a recipe is
    // added to or taken from the demo rows.
    EXPECT_EQ(recipes, 45);
}
