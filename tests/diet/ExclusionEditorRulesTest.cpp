// The exclusions editor's rules: the toggle of an element, its state per
// kind, the kind counters and the filtered lists, the last ones read from a
// real bank file whose expansion reaches ingredients through their family.
#include "diet/ExclusionEditorRules.h"

#include "SmallBank.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace ExclusionEditor;

namespace {

TEST(ExclusionEditorRules, ToggleAppendsRemovesAndLeavesReferencesAlone)
{
    struct Case
    {
        const char* explicitas;
        const char* implicitas;
        const char* token;
        const char* expected;
    };
    const Case cases[] = {
        {"", ".", ".F12.", ".F12."},                            // first token of an empty text
        {".F3.", ".F3.I45.", ".F12.", ".F3.F12."},              // appended, no ".." left
        {".F3.F12.F5.", ".F3.F12.F5.", ".F12.", ".F3.F5."},    // removed from the middle
        {".F12.", ".F12.", ".F12.", "."},                       // removed, the text keeps one dot
        {".F3.", ".F3.I45.", ".I45.", ".F3."},                  // reached through family 3: unchanged
        {".F12.", ".F12.", ".F1.", ".F12.F1."},                 // ".F1." is not a part of ".F12."
        {".F3..F5.", ".F3.F5.", ".F7.", ".F3.F5.F7."},          // stray doubles are cleaned too
        {".F3.", ".F3.", "", ".F3."},                           // no item, no change
    };
    for (const Case& c : cases)
        EXPECT_EQ(Alterna(QString::fromUtf8(c.explicitas), QString::fromUtf8(c.implicitas),
                          QString::fromUtf8(c.token)),
                  QString::fromUtf8(c.expected))
            << c.explicitas << " + " << c.token;
}

TEST(ExclusionEditorRules, StatesAndChosenPerKind)
{
    const QString explicitas = QStringLiteral(".S1.F3.");
    const QString implicitas = QStringLiteral(".S1.S2.F3.I45.R7.");
    struct Case
    {
        Tipo tipo;
        const char* token;
        int estado;
        bool elegido;
    };
    const Case cases[] = {
        {Tipo::SIT, ".S1.", SinElegido, true},    // explicit situation
        {Tipo::SIT, ".S2.", PorReferencia, true}, // implied by situation 1: chosen too
        {Tipo::SIT, ".S9.", SinLibre, false},
        {Tipo::FAM, ".F3.", Excluido, true},
        {Tipo::ING, ".I45.", PorReferencia, false}, // implied: not in the chosen list
        {Tipo::REC, ".R7.", PorReferencia, false},
        {Tipo::REC, ".R8.", EnUso, false},
    };
    for (const Case& c : cases) {
        const QString token = QString::fromUtf8(c.token);
        EXPECT_EQ(EstadoDe(c.tipo, token, explicitas, implicitas), c.estado) << c.token;
        EXPECT_EQ(EsElegido(c.tipo, token, explicitas, implicitas), c.elegido) << c.token;
    }
}

TEST(ExclusionEditorRules, CountsTokensPerLetterIgnoringCase)
{
    const QString implicitas = QStringLiteral(".S1.F3.f4.I45.R7.R8.R9.");
    EXPECT_EQ(Cuenta(implicitas, u'S'), 1);
    EXPECT_EQ(Cuenta(implicitas, u'F'), 2);
    EXPECT_EQ(Cuenta(implicitas, u'I'), 1);
    EXPECT_EQ(Cuenta(implicitas, u'R'), 3);
    EXPECT_EQ(Cuenta(implicitas, u'A'), 0);
    EXPECT_EQ(Cuenta(QStringLiteral("."), u'S'), 0);
    EXPECT_EQ(Cuenta(QString(), u'S'), 0);
}

TEST(ExclusionEditorRules, ItemsCarryNameAndToken)
{
    const QString item = Item(QStringLiteral("Pan | integral"), Token(u'F', 12));
    EXPECT_EQ(item, QStringLiteral("Pan | integral|.F12."));
    EXPECT_EQ(NombreDeItem(item), QStringLiteral("Pan | integral"));
    EXPECT_EQ(TokenDeItem(item), QStringLiteral(".F12."));
    EXPECT_EQ(Tabla(Tipo::ALE), QStringLiteral("Ale"));
    EXPECT_EQ(TipoDePrefijo(QStringLiteral("pal")), Tipo::PAL);
}

class ExclusionEditorBank : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bank.post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 3}, {QStringLiteral("Nombre"), QStringLiteral("Lácteos")}});
        bank.post(QStringLiteral("Fam"), {{QStringLiteral("ID"), 4}, {QStringLiteral("Nombre"), QStringLiteral("Carnes")}});
        bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 45}, {QStringLiteral("Nombre"), QStringLiteral("Leche")}});
        bank.post(QStringLiteral("Ing"), {{QStringLiteral("Id"), 46}, {QStringLiteral("Nombre"), QStringLiteral("Ternera")}});
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 45, QStringLiteral("IdFamilia"), 3);
        bank.link(QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"), 46, QStringLiteral("IdFamilia"), 4);
        bank.recipe(100, 45, {{QStringLiteral("Nombre"), QStringLiteral("Arroz con leche")}});
        bank.recipe(101, 46, {{QStringLiteral("Nombre"), QStringLiteral("> Batido de entrenamiento")}});
        bank.recipe(102, 46, {{QStringLiteral("Nombre"), QStringLiteral("Árbol de ternera")}});
        bank.link(QStringLiteral("RecIng"), QStringLiteral("IdReceta"), 100, QStringLiteral("IdIngrediente"), 45);
        bank.link(QStringLiteral("RecIng"), QStringLiteral("IdReceta"), 102, QStringLiteral("IdIngrediente"), 46);
    }
    SmallBank bank;
};

TEST_F(ExclusionEditorBank, ListsInNameOrderAndFiltersWithoutAccentsOrCase)
{
    const auto recetas = LeerElementos(bank.vm->database(), Tipo::REC);
    ASSERT_EQ(recetas.size(), 3u);
    EXPECT_EQ(Filtrar(recetas, Tipo::REC, QString(), false),
              QStringList({QStringLiteral("> Batido de entrenamiento|.R101."), QStringLiteral("Arroz con leche|.R100."),
                           QStringLiteral("Árbol de ternera|.R102.")}));
    // "ARBOL" finds "Árbol", "árb" too; "leché" finds "leche".
    EXPECT_EQ(Filtrar(recetas, Tipo::REC, QStringLiteral("arbol"), false),
              QStringList{QStringLiteral("Árbol de ternera|.R102.")});
    EXPECT_EQ(Filtrar(recetas, Tipo::REC, QStringLiteral("LECHÉ"), false),
              QStringList{QStringLiteral("Arroz con leche|.R100.")});
    EXPECT_TRUE(Filtrar(recetas, Tipo::REC, QStringLiteral("pescado"), false).isEmpty());
    // A fitness bank hides its "> " recipes, only from the recipe kind.
    EXPECT_EQ(Filtrar(recetas, Tipo::REC, QString(), true).size(), 2);
    EXPECT_EQ(Filtrar(recetas, Tipo::ING, QString(), true).size(), 3);
}

TEST_F(ExclusionEditorBank, AnIngredientReachedThroughItsFamilyIsExcludedByReferenceAndStays)
{
    const QString explicitas = QStringLiteral(".F3.");
    const QString implicitas = bank.vm->GetExclusionesImplicitas(explicitas);
    const QString leche = Token(u'I', 45);
    EXPECT_EQ(EstadoDe(Tipo::ING, leche, explicitas, implicitas), PorReferencia);
    EXPECT_EQ(EstadoDe(Tipo::ING, Token(u'I', 46), explicitas, implicitas), EnUso);
    EXPECT_EQ(Alterna(explicitas, implicitas, leche), explicitas);
    EXPECT_EQ(EstadoDe(Tipo::REC, Token(u'R', 100), explicitas, implicitas), PorReferencia);
    // The chosen lists: the family only; no ingredient is chosen explicitly.
    EXPECT_EQ(Elegidos(LeerElementos(bank.vm->database(), Tipo::FAM), Tipo::FAM, explicitas, implicitas),
              QStringList{QStringLiteral("Lácteos|.F3.")});
    EXPECT_TRUE(Elegidos(LeerElementos(bank.vm->database(), Tipo::ING), Tipo::ING, explicitas, implicitas).isEmpty());
}

} // namespace
