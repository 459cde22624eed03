// The bank editor's engine on a real bank file: the recipe recalculation, the
// ingredient propagation, the record commands, the dictionary, the CSV of
// names, the value entry and where the editor opens.
#include "EditorBankFixture.h"

#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"
#include "support/QStringPrinter.h"

#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

using namespace BankEditor;

namespace {

// Each test gets its own fixture, and with it a fresh bank file and engine, so changes made by one
// test do not reach another. The expectations rest on the bank's recipes: 101 has 50 g of
// ingredient 11 and 150 g of ingredient 12, and 102 has ingredient 12 alone.
class BankEditorEngineTest : public ::testing::Test
{
protected:
    void SetUp() override { motor.CargarBanco(bank.path); }

    // Reads the value back from the engine after each change. A null value also converts to 0.
    double rec(int id, const char* field) { return motor.Valor(Tabla::Rec, id, QString::fromLatin1(field)).toDouble(); }

    // Declared before the engine, because members are built in this order and the engine takes its
    // folder from the bank. On destruction the engine goes first.
    EditorBank bank;
    Motor motor{bank.root.path()};
};

TEST_F(BankEditorEngineTest, RecipePostComputesPerHundredGramsPriceAndBase)
{
    // 50 g at 10 g protein + 150 g at 2 g: (5 + 3) / 200 * 100 = 4; price 3/kg*50 g + 1/kg*150 g.
    motor.Post(Tabla::Rec, {{"Id", 101}});
    EXPECT_DOUBLE_EQ(rec(101, "GramosBase"), 200);
    EXPECT_DOUBLE_EQ(rec(101, "Protidos"), 4);
    EXPECT_DOUBLE_EQ(rec(101, "Precio"), 0.15 + 0.15);
    // 250 g of an ingredient at 1.00/kg... and at 3.00/kg adds 0.75.
    motor.Post(Tabla::Ing, {{"Id", 12}, {"Precio", 3.0}});
    // Recipe 102 is not posted here: posting its ingredient was enough to recalculate it.
    EXPECT_DOUBLE_EQ(rec(102, "Precio"), 0.75);
    EXPECT_TRUE(motor.Modificado());

    struct Case { const char* what; QList<QPair<int, double>> lines; double base; double protidos; };
    // In the last case 100 g of ingredient 11 bring 10 g of protein, and the unknown ingredient 99
    // brings weight but no nutrients: 10 / 200 * 100 = 5. The first two cases have no weight to
    // divide by and must give 0.
    const Case cases[] = {
        {"no lines", {}, 0, 0},
        {"lines of 0 g", {{11, 0}, {12, 0}}, 0, 0},
        {"a missing ingredient weighs in the base only", {{11, 100}, {99, 100}}, 200, 5},
    };
    int id = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++id;
        motor.Anadir(Tabla::Rec, id, QStringLiteral("R"));
        for (const auto& [ing, g] : c.lines)
            motor.vm().PostRow(BankSchema::TagRecIng, {{"IdReceta", id}, {"IdIngrediente", ing}, {"Gramos", g}});
        // The lines were written straight to the tables, which recalculates nothing, so this Post
        // does the work. The 77 sent along must be replaced by the calculated value.
        motor.Post(Tabla::Rec, {{"Id", id}, {"Protidos", 77.0}});
        EXPECT_DOUBLE_EQ(rec(id, "GramosBase"), c.base);
        EXPECT_DOUBLE_EQ(rec(id, "Protidos"), c.protidos);
    }
}

TEST_F(BankEditorEngineTest, SupplementKeepsItsValuesAndJoinsTheSupplementsGroup)
{
    // The last argument makes the recipe a supplement. It has no ingredient lines, and an ordinary
    // recipe without lines would have its protein set to 0 by the Post below.
    motor.Anadir(Tabla::Rec, 700, QStringLiteral("Vitamina D"), true);
    motor.Post(Tabla::Rec, {{"Id", 700}, {"Protidos", 12.5}, {"Precio", 9.0}});
    EXPECT_DOUBLE_EQ(rec(700, "Protidos"), 12.5);
    EXPECT_DOUBLE_EQ(rec(700, "Precio"), 9.0);
    db::Query q(motor.vm().database(), "SELECT count(*) FROM RecGru WHERE IdReceta = 700 AND IdGrupo = 20000000");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 1);
}

TEST_F(BankEditorEngineTest, IngredientChangeReachesEveryRecipeOnceAfterABulkChange)
{
    // Each recipe recalculated is told with its line and the count, and the end once.
    QStringList avisos;
    motor.alRecalcularReceta = [&](int linea, int total, int id) {
        avisos << (linea == 0 ? QStringLiteral("fin") : motor.TextoRecalculandoReceta(linea, total, id));
    };
    motor.Post(Tabla::Ing, {{"Id", 12}, {"Protidos", 4.0}});
    // 50 g at 10 g of protein give 5 and 150 g at 4 g give 6, so the 200 g hold 11 g, which is 5.5
    // per 100 g.
    EXPECT_DOUBLE_EQ(rec(101, "Protidos"), (5 + 6) / 2.0);
    EXPECT_DOUBLE_EQ(rec(102, "Protidos"), 4);
    // Two recipes use the ingredient, and the end adds a third notice. The size is asserted
    // because the entries are read by index below.
    ASSERT_EQ(avisos.size(), 3) << avisos.join(u'|').toStdString();
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("Recalculando receta 1 de 2\n")));
    EXPECT_TRUE(avisos[1].startsWith(QStringLiteral("Recalculando receta 2 de 2\n")));
    EXPECT_FALSE(avisos[0].endsWith(u'\n')) << "the recipe's name ends the text";
    EXPECT_EQ(avisos[2], QStringLiteral("fin"));
    // The callback refers to the local list, so it is removed before the engine can outlive that
    // list, and the changes below add no more notices.
    motor.alRecalcularReceta = {};

    // While this flag is set, posting an ingredient stores it but leaves the recipes alone.
    // TerminaEdicionMasiva recalculates them and clears the flag.
    motor.EditarSinActualizarRecetas = true;
    motor.Post(Tabla::Ing, {{"Id", 12}, {"Protidos", 8.0}});
    EXPECT_DOUBLE_EQ(rec(102, "Protidos"), 4) << "recipes wait for the end of the bulk change";
    motor.TerminaEdicionMasiva();
    EXPECT_DOUBLE_EQ(rec(102, "Protidos"), 8);
    EXPECT_FALSE(motor.EditarSinActualizarRecetas);
}

TEST_F(BankEditorEngineTest, ConversionsBetweenIngredientAndRecipe)
{
    // Returns the id of the new recipe, or 0 when none was created.
    const int id = motor.IngredienteAReceta(11);
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(rec(id, "Protidos"), 10);
    EXPECT_DOUBLE_EQ(rec(id, "Lipidos"), 6);
    // The recipe stands for 100 g of the ingredient, so the nutrients keep their per-100 g values,
    // while the price goes from 3.00 per kilogram to 0.30 for the 100 g.
    EXPECT_DOUBLE_EQ(rec(id, "GramosBase"), 100);
    EXPECT_DOUBLE_EQ(rec(id, "Precio"), 0.3);
    EXPECT_EQ(motor.Valor(Tabla::Rec, id, "IdIngrediente").toInt(), 11);
    // The conversion also makes sure that the group for such recipes exists.
    EXPECT_TRUE(motor.Existe(Tabla::Gru, IdGrupoIngredientes));
    const auto filas = motor.Filas(Tabla::Rec);
    const auto it = std::find_if(filas.begin(), filas.end(), [&](const Fila& f) { return f.id == id; });
    ASSERT_NE(it, filas.end());
    EXPECT_EQ(ColorDeFila(*it), ColorFila::Verde);

    // The same name, in other letter case, exists now as a recipe: nothing is created.
    motor.Post(Tabla::Ing, {{"Id", 11}, {"Nombre", "GARBANZOS"}});
    EXPECT_EQ(motor.IngredienteAReceta(11), 0);

    // Back to an ingredient: per-100 g values as they are, the price per kilogram again.
    const int ing = motor.RecetaAIngrediente(101, QStringLiteral("Receta de Potaje"));
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, ing, "Protidos").toDouble(), 4);
    // The recipe costs 0.30 for its 200 g, which is 1.50 per kilogram.
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, ing, "Precio").toDouble(), 0.30 / 200 * 1000);
}

TEST_F(BankEditorEngineTest, AddDuplicateRenameAndDeleteRows)
{
    // The proposed names use the last five digits of the id, so 1234567 gives 34567. The name for
    // a new row puts the table's name in capitals, while the name for a copy keeps it as written.
    EXPECT_EQ(motor.NombrePropuestoNuevo(QStringLiteral("Ingredientes"), 1234567), "Nueva INGREDIENTES. (Núm. 34567)");
    EXPECT_EQ(motor.NombrePropuestoCopia(QStringLiteral("Potaje"), 1234567), "Potaje (copia Núm. 34567)");

    // A group and a word are attached to the recipe first, so the copy can be checked for its
    // links as well as for its two ingredient lines.
    motor.vm().PostRow(BankSchema::TagRecGru, {{"IdReceta", 101}, {"IdGrupo", 5}});
    motor.vm().PostRow(BankSchema::TagRecPal, {{"IdReceta", 101}, {"IdPalabra", 7}});
    motor.Duplicar(Tabla::Rec, 101, 900, QStringLiteral("Potaje 2"));
    EXPECT_EQ(motor.resultado.ultimaRecetaDuplicada, 900);
    EXPECT_DOUBLE_EQ(rec(900, "Protidos"), 4);
    EXPECT_DOUBLE_EQ(rec(900, "GramosBase"), 200);
    for (const char* sql : {"SELECT count(*) FROM RecIng WHERE IdReceta = 900", "SELECT count(*) FROM RecGru WHERE IdReceta = 900",
                            "SELECT count(*) FROM RecPal WHERE IdReceta = 900"}) {
        db::Query q(motor.vm().database(), QString::fromLatin1(sql));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer(0), QString::fromLatin1(sql).contains("RecIng") ? 2 : 1) << sql;
    }

    motor.vm().PostRow(BankSchema::TagFam, {{"ID", 40}, {"Nombre", "Legumbres"}});
    motor.vm().PostRow(BankSchema::TagIngFam, {{"IdIngrediente", 11}, {"IdFamilia", 40}});
    // Duplicating a family copies its ingredient links too, so ingredient 11 ends up in both
    // families.
    motor.Duplicar(Tabla::Fam, 40, 41, QStringLiteral("Legumbres 2"));
    db::Query fam(motor.vm().database(), "SELECT count(*) FROM IngFam WHERE IdFamilia = 41 AND IdIngrediente = 11");
    ASSERT_TRUE(fam.next());
    EXPECT_EQ(fam.integer(0), 1);

    motor.Renombrar(Tabla::Fam, 41, QStringLiteral("Pulses"));
    EXPECT_EQ(motor.Valor(Tabla::Fam, 41, "Nombre").toString(), "Pulses");

    // The earlier commands have already marked the bank as modified. Clearing the mark shows that
    // the deletion sets it by itself.
    motor.SetModificado(false);
    motor.Eliminar(Tabla::Fam, 41);
    EXPECT_FALSE(motor.Existe(Tabla::Fam, 41));
    EXPECT_TRUE(motor.Modificado());
    // A deletion also leaves a row in Borrados with the table's tag and the deleted id.
    db::Query b(motor.vm().database(), "SELECT count(*) FROM Borrados WHERE TagTabla = ? AND Id1 = 41", {BankSchema::TagFam});
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.integer(0), 1);
}

TEST_F(BankEditorEngineTest, RecalculateAllRecomputesEveryRecipeAndStopsWhenAsked)
{
    // Writing the rows directly skips the recalculation, so both recipes hold a wrong 50 until
    // something recomputes them.
    motor.vm().PostRow(BankSchema::TagRec, {{"Id", 101}, {"Protidos", 50.0}});
    motor.vm().PostRow(BankSchema::TagRec, {{"Id", 102}, {"Protidos", 50.0}});
    // The callback returns true to go on. It answers false once the step reaches 1, when one
    // recipe has been done, and RecalcularTodas then returns false to tell that it was cut short.
    EXPECT_FALSE(motor.RecalcularTodas([](qint64 step, qint64, const QString&) { return step < 1; }));
    // Name order: "Ensalada..." (102) first, then "Potaje" (101) is left as it was.
    EXPECT_DOUBLE_EQ(rec(102, "Protidos"), 2);
    EXPECT_DOUBLE_EQ(rec(101, "Protidos"), 50);
    EXPECT_TRUE(motor.RecalcularTodas());
    EXPECT_DOUBLE_EQ(rec(101, "Protidos"), 4);
}

TEST_F(BankEditorEngineTest, DictionaryCreateAddsEachBuiltInKeyOnce)
{
    const auto& list = DiccionarioIncorporado();
    // The list has 69 entries but 68 different keys, which is why the first run below adds 68 and
    // a second run adds none.
    ASSERT_EQ(list.size(), 69);
    EXPECT_EQ(list[1].texto.left(30), "<b>Reparto del Aceite:</b> Pue");
    EXPECT_EQ(list[52].key, "Nota al pie");
    EXPECT_EQ(list[52].texto, "*Nota al pie");
    EXPECT_EQ(list[66].texto, "Varón");
    EXPECT_EQ(list[65].texto, "*Menú Distribuido");

    const int before = int(motor.Filas(Tabla::Dic).size());
    EXPECT_EQ(motor.CrearDiccionario(), 68) << "\"g. de\" is listed twice";
    EXPECT_EQ(motor.CrearDiccionario(), 0);
    EXPECT_EQ(motor.Filas(Tabla::Dic).size(), before + 68);
    // A key that is already in the dictionary is refused and the call returns false.
    EXPECT_FALSE(motor.AnadirTextoDiccionario(QStringLiteral("Cena"), QStringLiteral("x")));
    EXPECT_TRUE(motor.AnadirTextoDiccionario(QStringLiteral("Brunch"), QStringLiteral("Almuerzo tardío")));
}

TEST_F(BankEditorEngineTest, CsvOfNamesReadsBackWithPythonsCsvModule)
{
    // A name with both quotes and a comma needs the full CSV quoting: the field enclosed in quotes
    // and the inner quotes doubled.
    motor.Renombrar(Tabla::Ing, 11, QStringLiteral("Garbanzos \"pedrosillanos\", cocidos"));
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(motor.CsvDeNombres(Tabla::Ing).toUtf8());
    // Closing writes out the buffered text before Python reads the file. The file itself stays on
    // disk until the object is destroyed.
    file.close();
    QProcess py;
    // Needs python3 on the path. It prints the first column of each row, so a heading line or a
    // name split at its comma would show up in the comparison.
    py.start("python3", {"-c", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], encoding='utf-8')): print(r[0])",
                         file.fileName()});
    ASSERT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"Acelgas", "Garbanzos \"pedrosillanos\", cocidos"}));
    EXPECT_EQ(motor.NombreCsv(Tabla::Ing), "Test - ING");
}

TEST(BankEditorValueEntry, TypedTextsAsValues)
{
    struct Case { const char* text; bool decimal; std::optional<double> value; };
    // Empty text counts as 0, and comma and point both work as the decimal mark. Without decimals
    // a half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Text that is not a
    // number, or that overflows a double as 1e999 does, gives no value.
    const Case cases[] = {
        {"", false, 0.0}, {"0", true, 0.0}, {"-1", false, -1.0}, {"abc", false, std::nullopt},
        {"12,5", true, 12.5}, {"12.5", true, 12.5}, {"12.5", false, 12.0}, {"13.5", false, 14.0}, {"1e999", true, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Motor::LeeValorTecleado(QString::fromLatin1(c.text), c.decimal), c.value) << c.text;
}

TEST_F(BankEditorEngineTest, ValueEntryStoresClampedValueThroughTheWritePath)
{
    // The last two arguments are the lowest and highest values allowed. -1 lies within -5 to 100
    // and is stored as it is, while the 0 below is under its minimum of 1 and becomes 1.
    motor.PonValorDeCampo(Tabla::Ing, 12, QStringLiteral("Protidos"), -1, -5, 100);
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 12, "Protidos").toDouble(), -1);
    // The recipe follows the new value, so the entry is stored by the path that also updates
    // recipes.
    EXPECT_DOUBLE_EQ(rec(102, "Protidos"), -1);
    motor.PonValorDeCampo(Tabla::Ing, 12, QStringLiteral("Protidos"), 0, 1, 100);
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 12, "Protidos").toDouble(), 1);
}

TEST_F(BankEditorEngineTest, OpeningViewFollowsTheRequest)
{
    motor.Anadir(Tabla::Rec, 700, QStringLiteral("Vitamina D"), true);
    motor.vm().PostRow(BankSchema::TagGru, {{"ID", 5}, {"Nombre", "Legumbres"}});
    struct Case { int receta; int grupo; bool debug; Pestana pestana; int id; };
    // A requested recipe opens the recipes page, or the supplements page if it is one. Recipe 4242
    // does not exist, so the page opens with no row chosen, as id 0. The supplements group leads
    // to the supplements page and another group to its own row. With no request, the debug flag
    // decides between two pages.
    const Case cases[] = {
        {101, 0, false, Pestana::Rec, 101}, {700, 0, false, Pestana::Sup, 700}, {4242, 0, false, Pestana::Rec, 0},
        {0, 20000000, false, Pestana::Sup, 0}, {0, 5, false, Pestana::Gru, 5}, {0, 0, false, Pestana::Sit, 0},
        {0, 0, true, Pestana::Ing, 0},
    };
    for (const Case& c : cases) {
        motor.peticion = {{}, c.receta, c.grupo};
        const VistaInicial v = motor.VistaDeApertura(c.debug);
        EXPECT_EQ(v.pestana, c.pestana) << c.receta << " " << c.grupo;
        EXPECT_EQ(v.id, c.id) << c.receta << " " << c.grupo;
    }
}

TEST(BankEditorFilter, TypedTextMatchesNamesWithAccentsAndSplitsSupplements)
{
    // The last value is the name passed through TextoDeFiltro. The typed text goes through the
    // same function, which is how "cafe con leche" finds "Café con LECHE".
    Fila acelgas{1, QStringLiteral("Acelgas salteadas"), {}, TextoDeFiltro(QStringLiteral("Acelgas salteadas"))};
    Fila cafe{2, QStringLiteral("Café con LECHE"), {}, TextoDeFiltro(QStringLiteral("Café con LECHE"))};
    Fila suplemento = cafe;
    suplemento.esSuplemento = true;
    const Filtro f{TextoDeFiltro(QStringLiteral("cafe con leche")), true, false};
    EXPECT_TRUE(f.pasa(cafe));
    EXPECT_FALSE(f.pasa(acelgas));
    EXPECT_FALSE(f.pasa(suplemento));
    // An empty text matches any name, so here the third value alone decides: when true it lets
    // supplements through and keeps other recipes out.
    EXPECT_TRUE((Filtro{{}, true, true}).pasa(suplemento));
    EXPECT_FALSE((Filtro{{}, true, true}).pasa(cafe));
    Fila inactiva = cafe;
    inactiva.inactiva = true;
    // An inactive row stays red even when this mark is set as well.
    inactiva.enGrupo136 = true;
    EXPECT_EQ(ColorDeFila(inactiva), ColorFila::Rojo);

    // The supplements group never shows on the groups page, whatever the filter.
    Fila suplementos{20000000, QStringLiteral("Suplementos"), {}, TextoDeFiltro(QStringLiteral("Suplementos"))};
    Filtro grupos;
    grupos.esGru = true;
    EXPECT_FALSE(grupos.pasa(suplementos));
    grupos.texto = TextoDeFiltro(QStringLiteral("supl"));
    EXPECT_FALSE(grupos.pasa(suplementos));
    // With another id the same name passes, so the group is recognised by its id and not by its
    // name.
    suplementos.id = 5;
    EXPECT_TRUE(grupos.pasa(suplementos));
}

TEST_F(BankEditorEngineTest, ANewGroupIsActive)
{
    // The active mark is not passed in; adding the group sets it.
    motor.Anadir(Tabla::Gru, 77, QStringLiteral("Cenas"));
    EXPECT_EQ(motor.Valor(Tabla::Gru, 77, "IdActivo").toInt(), 1);
}

} // namespace
