/*
 * Checks the text side of exclusions: finding and adding tokens in a dotted list, and expanding a
 * list into the full set of ingredients and recipes it reaches. ExpandeExclusiones asks an
 * ExclusionLookup for what lies behind a token, and MapLookup answers from maps, so no database is
 * needed. The expected texts also fix the order of the result, in which a token is followed by
 * what it leads to and nothing appears twice.
 */
#include "diet/Exclusions.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace Exclusion;

namespace {

// A small bank in memory: the expansion only needs these lookups.
class MapLookup : public ExclusionLookup
{
public:
    QMap<int, QString> situaciones;
    QMap<int, QList<int>> familias, alergenos, principal, contiene, palabras, grupos;

    // An id that is not in the map gives an empty text or list, so an unknown token such as G99
    // expands to itself alone.
    QString exclusionesDeSituacion(int id) override { return situaciones.value(id); }
    QList<int> ingredientesDeFamilia(int id) override { return familias.value(id); }
    QList<int> ingredientesConAlergeno(int id) override { return alergenos.value(id); }
    QList<int> recetasConIngredientePrincipal(int id) override { return principal.value(id); }
    QList<int> recetasConIngrediente(int id) override { return contiene.value(id); }
    QList<int> recetasDePalabra(int id) override { return palabras.value(id); }
    QList<int> recetasDeGrupo(int id) override { return grupos.value(id); }
};

MapLookup sampleBank()
{
    MapLookup b;
    // Situation 12 names itself, two interaction tokens and x1, which the expansion must skip, and
    // then 13, which leads back to 12.
    b.situaciones[12] = QStringLiteral(".S12.F3.AEG5.GEN9.x1.S13.");
    b.situaciones[13] = QStringLiteral(".S12.R100.");      // a cycle back to 12
    b.familias[3] = {45, 46};
    b.alergenos[2] = {46, 47};
    b.alergenos[4] = {45};
    b.contiene[45] = {156, 157};
    // Recipe 157 is shared by ingredients 45 and 46, so expanding family 3 shows that it is listed
    // only once.
    b.contiene[46] = {157, 158};
    b.contiene[47] = {159};
    b.principal[45] = {156};
    b.palabras[8] = {160, 156};
    b.grupos[5] = {7, 9};
    return b;
}

} // namespace

TEST(Exclusions, TokenPresence)
{
    EXPECT_TRUE(TieneToken(QStringLiteral(".S12.F3."), QStringLiteral("F3")));
    EXPECT_FALSE(TieneToken(QStringLiteral(".S12.F31."), QStringLiteral("F3")));
    // A token counts only with a dot on both sides, so a bare F3 is not found, just as F3 is not
    // found inside F31.
    EXPECT_FALSE(TieneToken(QStringLiteral("F3"), QStringLiteral("F3")));
    EXPECT_EQ(AgregaToken(QString(), QStringLiteral("R5")), QStringLiteral(".R5."));
    EXPECT_EQ(AgregaToken(QStringLiteral(".R5."), QStringLiteral("R5")), QStringLiteral(".R5."));
    EXPECT_EQ(AgregaToken(QStringLiteral(".R5."), QStringLiteral("G2")), QStringLiteral(".R5.G2."));
    EXPECT_TRUE(EsTokenDeInteraccion(QStringLiteral("aeg12")));
    EXPECT_TRUE(EsTokenDeInteraccion(QStringLiteral("Gen4")));
    // The AEG and GEN prefixes match in upper or lower case, but G4 is a group and must not be
    // taken for an interaction.
    EXPECT_FALSE(EsTokenDeInteraccion(QStringLiteral("G4")));
}

TEST(Exclusions, ExpansionTable)
{
    MapLookup bank = sampleBank();
    struct Case { const char* explicitas; bool soloPrincipal; const char* expected; };
    // For .F3. the walk goes to I45 with R156 and R157, then to I46, where R157 is already listed
    // and only R158 is added. In .R7.G5. the recipe keeps its earlier place. For .I45.A4. with the
    // main ingredient only, I45 gives R156, and A4 then adds R157 although I45 was already there.
    // Unknown or unreadable group tokens stay as they are.
    const Case cases[] = {
        {"", false, "."},
        {"...", false, "."},
        {".G5.", false, ".G5.R7.R9."},
        {".G5.R9.R7.", false, ".G5.R7.R9."},
        {".R7.G5.", false, ".R7.G5.R9."},
        {".I45.", false, ".I45.R156.R157."},
        {".I45.", true, ".I45.R156."},
        {".F3.", false, ".F3.I45.R156.R157.I46.R158."},
        {".A2.", false, ".A2.I46.R157.R158.I47.R159."},
        // An allergen excludes every recipe holding it, also where only the
        // main ingredient counts, and also after its ingredient was reached.
        {".A2.", true, ".A2.I46.R157.R158.I47.R159."},
        {".I45.A4.", true, ".I45.R156.A4.R157."},
        {".P8.", false, ".P8.R160.R156."},
        {".S12.", false, ".S12.F3.I45.R156.R157.I46.R158.S13.R100."},
        {".S13.", false, ".S13.S12.F3.I45.R156.R157.I46.R158.R100."},
        {".AEG1.GEN2.x5.R3.", false, ".R3."},
        {".G99.", false, ".G99."},
        {".Gx.", false, ".Gx."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandeExclusiones(QString::fromUtf8(c.explicitas), bank, c.soloPrincipal).toStdString(),
                  c.expected)
            << c.explicitas;
}

TEST(Exclusions, SituationListingItselfExpandsOnce)
{
    MapLookup bank;
    // S1 is already in the result when its own list is read, so it is not opened a second time and
    // the expansion ends.
    bank.situaciones[1] = QStringLiteral(".S1.R2.");
    EXPECT_EQ(ExpandeExclusiones(QStringLiteral(".S1."), bank, false), QStringLiteral(".S1.R2."));
}
