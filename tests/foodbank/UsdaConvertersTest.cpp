// The USDA converters: the line readers, the translation key, the
// translation lists and the SR 2016 cache, on small files in the public formats.
#include "foodbank/UsdaConverters.h"

#include "EditorBankFixture.h"
#include "UsdaFixture.h"

#include "core/Errors.h"
#include "foodbank/BankEditorEngine.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace Usda;

namespace {

// Writes the small input files from which the converters are tested, from single lines up to whole
// imports. The line readers and the translation key come first; then ValoresSR2016 and
// FoodDataCentral2021 are opened on a temporary folder, where they import text files and leave an
// SQLite cache for the next opening. The later tests compare those values with a bank, update it
// and filter the tables. A failed open here ends only this helper, and the calling test goes on
// without the file.
void escribe(const QString& path, const QByteArray& texto)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

} // namespace

TEST(UsdaConverters, NutDataLines)
{
    // Fields are separated by "^" and texts wrapped in "~". The first three are the food, the
    // nutrient and the amount; the food number loses its leading zero, so 01001 reads as 1001.
    const auto v = LeeLineaNutData(QStringLiteral("~01001~^~203~^0.85^16^0.074^~1~^~~^~~^~~^^^^^^^~~^11/1976^"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->idUsa, 1001);
    EXPECT_EQ(v->idNut, 203);
    EXPECT_DOUBLE_EQ(v->cantidad, 0.85);
    // Two fields leave no amount to read, so the line gives no value; neither does an empty line.
    EXPECT_FALSE(LeeLineaNutData(QStringLiteral("~01001~^~203~")));
    EXPECT_FALSE(LeeLineaNutData(QString()));
}

TEST(UsdaConverters, CsvLines)
{
    struct Case { const char* line; QStringList fields; };
    // A comma inside quotes belongs to the field, a doubled quote stands for one quote, an empty
    // quoted field still counts and a field may come without quotes.
    const QList<Case> cases{
        {R"("319874","sr_legacy_food","HORMEL SPAM, Lite","1999","2019-04-01")",
         {"319874", "sr_legacy_food", "HORMEL SPAM, Lite", "1999", "2019-04-01"}},
        {R"("1","Milk, ""whole"", 3.25%","2.5")", {"1", "Milk, \"whole\", 3.25%", "2.5"}},
        {R"("1","",3)", {"1", "", "3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LeeLineaCsv(QString::fromUtf8(c.line)), c.fields) << c.line;
}

TEST(UsdaConverters, TranslationKey)
{
    struct Case { const char* in; const char* out; };
    // A part in capitals such as KRAFT ends the key, so "sliced" after it goes too, whereas "LOT
    // 2" is dropped alone and "whole" stays. A closing dash and text in brackets are also removed.
    const QList<Case> cases{
        {"Cheese, cheddar, KRAFT, sliced", "Cheese, cheddar"},
        {"Apples, raw, with skin", "Apples, raw, with skin"},
        {"Beans, snap, green -", "Beans, snap, green"},
        {"Tuna, light, BUMBLEBEE, canned", "Tuna, light"},
        {"Yogurt, plain, LOT 2, whole", "Yogurt, plain, whole"},
        {"Soup, tomato (Campbell's)", "Soup, tomato"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LimpiaNombreUSDA(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(UsdaConverters, TranslationListsInOrderAndOfEqualLength)
{
    QTemporaryDir dir;
    escribe(dir.filePath("Ingrediente2Trans_1.TXT"), "Cheese, cheddar\nApples, raw\n");
    escribe(dir.filePath("Ingrediente2Trans_1sp.TXT"), "Queso cheddar\nManzanas crudas\n");
    escribe(dir.filePath("Ingrediente2Trans_2.TXT"), "apples, RAW\n");
    // Letters after "sp" do not keep the file from being found as the partner of list 2.
    escribe(dir.filePath("Ingrediente2Trans_2spAA.TXT"), "Manzana cruda\n");
    const auto listas = ListasDeTraduccion(dir.path());
    ASSERT_EQ(listas.size(), 2);
    // Food 1 is found only through its shortened key, "Cheese, cheddar". Food 2 is in both lists,
    // and food 3 in neither.
    const QHash<qint64, QString> foods{{1, QStringLiteral("Cheese, cheddar, KRAFT, sliced")},
                                       {2, QStringLiteral("Apples, raw")},
                                       {3, QStringLiteral("Pears, raw")}};
    const auto sp = Traduce(foods, listas);
    EXPECT_EQ(sp.value(1), QStringLiteral("Queso cheddar"));
    // The later list wins over "Manzanas crudas" from the first, and it matches although its case
    // differs.
    EXPECT_EQ(sp.value(2), QStringLiteral("Manzana cruda"));
    // A food without a translation is left out of the result instead of getting an empty one.
    EXPECT_FALSE(sp.contains(3));

    // Two lines against one: pairing by line number would no longer be reliable, so an error is
    // expected that gives both counts, as 2:1.
    escribe(dir.filePath("Ingrediente2Trans_3.TXT"), "a\nb\n");
    escribe(dir.filePath("Ingrediente2Trans_3sp.TXT"), "a\n");
    try {
        Traduce(foods, ListasDeTraduccion(dir.path()));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E262 Número de lineas diferente. 2:1"));
    }
}

TEST(UsdaConverters, SR2016CacheWrittenOnlyAfterACompleteImport)
{
    QTemporaryDir dir;
    QByteArray txt;
    // 3000 foods with three nutrients each make 9000 rows. The amount is food * 0.5 + nutrient, so
    // it can be worked out again for any row: food 12 with nutrient 204 gives 210.
    for (int food = 1; food <= 3000; ++food)
        for (int nut : {203, 204, 205})
            txt += QStringLiteral("~%1~^~%2~^%3^1^^~1~\r\n").arg(food, 5, 10, QChar(u'0')).arg(nut).arg(food * 0.5 + nut).toLatin1();
    escribe(dir.filePath("NUT_DATA.txt"), txt);

    // Escape on the first progress step: nothing is cached.
    ValoresSR2016 cancelado;
    // A callback that returns true cancels the import, and Abrir then reports failure.
    EXPECT_FALSE(cancelado.Abrir(dir.path(), [](qint64, qint64) { return true; }));
    EXPECT_FALSE(QFile::exists(dir.filePath("NUT_DATA.sqlite")));
    // The unfinished file must go as well, not only the final one.
    EXPECT_FALSE(QFile::exists(dir.filePath("NUT_DATA.sqlite.part")));

    QFile::remove(dir.filePath("NUT_DATA.sqlite"));
    ValoresSR2016 a;
    ASSERT_TRUE(a.Abrir(dir.path()));
    EXPECT_TRUE(a.leyoTexto());
    EXPECT_EQ(a.filas(), 9000);
    // The fallback of -1 cannot equal the expected amount, so a missing value fails the check
    // instead of throwing.
    EXPECT_DOUBLE_EQ(a.Cantidad(12, 204).value_or(-1), 12 * 0.5 + 204);
    EXPECT_FALSE(a.Cantidad(12, 999));

    // With the cache present the text file is not read.
    QFile::remove(dir.filePath("NUT_DATA.txt"));
    // A new object, so the values can come only from the cache file and not from what the first
    // one holds in memory.
    ValoresSR2016 b;
    ASSERT_TRUE(b.Abrir(dir.path()));
    EXPECT_FALSE(b.leyoTexto());
    EXPECT_EQ(b.Valores(7).size(), 3);
}

TEST(UsdaConverters, FoodDataCentralImportAndCache)
{
    QTemporaryDir dir;
    QByteArray valores = "\"id\",\"fdc_id\",\"nutrient_id\",\"amount\"\n";
    // Rows alternate between foods 101 and 100, and each has its own nutrient number. The amount
    // is a quarter of the row id, so row 3 holds 0.75.
    for (int i = 1; i <= 2000; ++i)
        valores += QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\"\n").arg(i).arg(100 + i % 2).arg(1000 + i).arg(i * 0.25).toLatin1();
    escribe(dir.filePath("food_nutrient.csv"), valores);
    escribe(dir.filePath("food.csv"), "\"fdc_id\",\"data_type\",\"description\"\n"
                                      "\"100\",\"sr_legacy_food\",\"Cheese, cheddar, KRAFT, sliced\"\n"
                                      "\"101\",\"sr_legacy_food\",\"Milk, \"\"whole\"\"\"\n");
    escribe(dir.filePath("nutrient.csv"), "\"id\",\"name\",\"unit_name\",\"nutrient_nbr\"\n"
                                          "\"1003\",\"Protein\",\"G\",\"203\"\n");
    escribe(dir.filePath("foundation_food.csv"), "\"fdc_id\",\"NDB_number\"\n\"100\",\"1009\"\n");
    escribe(dir.filePath("sr_legacy_food.csv"), "\"fdc_id\",\"NDB_number\"\n\"101\",\"1077\"\n");
    // The translation lists lie in the same folder as the CSV files and are applied during the
    // import, which fills NombreSp for food 100.
    escribe(dir.filePath("Ingrediente2Trans_1.TXT"), "Cheese, cheddar\n");
    escribe(dir.filePath("Ingrediente2Trans_1sp.TXT"), "Queso cheddar\n");

    // Escape: no cache.
    FoodDataCentral2021 parado;
    EXPECT_FALSE(parado.Abrir(dir.path(), [](qint64, qint64) { return true; }));
    EXPECT_FALSE(QFile::exists(dir.filePath("FDC2021.sqlite")));

    FoodDataCentral2021 a;
    ASSERT_TRUE(a.Abrir(dir.path()));
    EXPECT_TRUE(a.leyoCsv());
    EXPECT_EQ(a.filas("Valores"), 2000);
    EXPECT_DOUBLE_EQ(a.database().scalar("SELECT Valor FROM Valores WHERE Id = 3").toDouble(), 0.75);
    // The doubled quotes of the CSV text are stored as single ones.
    EXPECT_EQ(a.database().scalar("SELECT NombreUSDA FROM Ing WHERE FDC_ID = 101").toString(), QStringLiteral("Milk, \"whole\""));
    EXPECT_EQ(a.database().scalar("SELECT NombreSp FROM Ing WHERE FDC_ID = 100").toString(), QStringLiteral("Queso cheddar"));
    EXPECT_EQ(a.database().scalar("SELECT NutNBR FROM Nut WHERE IdUsa = 1003").toString(), QStringLiteral("203"));
    EXPECT_EQ(a.filas("Leg"), 1);

    // With the cache present no CSV is read.
    for (const char* f : {"food_nutrient.csv", "food.csv", "nutrient.csv", "foundation_food.csv", "sr_legacy_food.csv"})
        QFile::remove(dir.filePath(f));
    // A second object on the same folder, now without its CSV files, can open only from the cache.
    FoodDataCentral2021 b;
    ASSERT_TRUE(b.Abrir(dir.path()));
    EXPECT_FALSE(b.leyoCsv());
    EXPECT_EQ(b.filas("Ing"), 2);
}

TEST(UsdaConverters, ChangeSearchSkipsNutrientsTheBankLacks)
{
    QTemporaryDir dir;
    escribe(dir.filePath("NUT_DATA.txt"), "~01001~^~203~^10^\n~01001~^~204~^3.5^\n~01001~^~205~^7^\n~01001~^~301~^24^\n");
    ValoresSR2016 sr;
    ASSERT_TRUE(sr.Abrir(dir.path()));

    db::Database banco;
    banco.open(dir.filePath("banco.sqlite"), {.create = true});
    // Campo names the column of Ing that holds the nutrient, and IdUsa is the number that links it
    // to the USDA value.
    banco.exec("CREATE TABLE Nut (Id INTEGER, Nombre TEXT, Campo TEXT, IdUsa INTEGER)");
    banco.exec("CREATE TABLE Ing (Id INTEGER, Nombre TEXT, Protidos REAL, Lipidos REAL, Calcio REAL)");
    banco.exec("INSERT INTO Nut VALUES (1, 'Prótidos', 'Protidos', 203), (2, 'Lípidos', 'Lipidos', 204), (3, 'Calcio', 'Calcio', 301)");
    banco.exec("INSERT INTO Ing VALUES (11, 'Queso', 10, 3.0, 24)");
    // Gives one row for each USDA value of the food, including those without a nutrient in the
    // bank, so the positions below follow the order of the text file.
    const auto filas = Compara(sr, 1001, banco, 11);
    ASSERT_EQ(filas.size(), 4);
    // 203 equal, 204 differs, 205 missing in the bank, 301 equal.
    EXPECT_EQ(SiguienteCambio(filas, 0), 1);
    EXPECT_EQ(SiguienteCambio(filas, 2), -1);
    EXPECT_TRUE(filas[2].nutriente.isEmpty());
    // Reading changed nothing in the bank.
    EXPECT_DOUBLE_EQ(banco.scalar("SELECT Lipidos FROM Ing WHERE Id = 11").toDouble(), 3.0);

    banco.exec("INSERT INTO Nut VALUES (997, 'Otro', 'Otro', 315)");
    // Returns the number found when nutrient 997 has one other than 314, and nothing once it is
    // 314.
    EXPECT_EQ(Nutriente997Discrepante(banco), 315);
    banco.exec("UPDATE Nut SET IdUsa = 314 WHERE Id = 997");
    EXPECT_FALSE(Nutriente997Discrepante(banco));
}

namespace {

// The editor's engine on the small test bank, its nutrients given USDA numbers.
struct BancoConUsda
{
    // Must be declared before the engine: members are built in the order of declaration, and the
    // engine's initialiser already uses the bank's folder.
    EditorBank banco;
    BankEditor::Motor motor{banco.root.path()};
    BancoConUsda()
    {
        // The bank is loaded first, since the updates below go to the database the engine has
        // open.
        motor.CargarBanco(banco.path);
        db::Database& db = motor.vm().database();
        db.exec("UPDATE Nut SET IdUsa = 203 WHERE Id = 1");
        db.exec("UPDATE Nut SET IdUsa = 204 WHERE Id = 2");
        db.exec("UPDATE Ing SET IdUsa = 1001 WHERE Id = 11");
        db.exec("UPDATE Ing SET IdUsa = 0 WHERE Id = 12");
        // Clears the mark after the preparation, so a test can tell whether the code it runs set
        // it.
        motor.SetModificado(false);
    }
};

} // namespace

TEST(UsdaConverters, MaintenanceUpdateTakesTheDifferingSRValues)
{
    BancoConUsda b;
    QTemporaryDir dir;
    UsdaFixture::escribeSR2016(dir.path());
    ValoresSR2016 sr;
    ASSERT_TRUE(sr.Abrir(dir.path()));

    // Garbanzos (1001): Protidos 10 equals, Lipidos 6 becomes 7; Acelgas has
    // USDA number 0 and stays; 205 and 301 have no bank nutrient.
    const QString lista = ActualizaDesdeSR2016(sr, b.motor);
    // One line per change, as ingredient, field, old value and new value. Protidos is equal on
    // both sides and so does not appear.
    EXPECT_EQ(lista, QStringLiteral("Cambios a realizar...\r\n\r\nGarbanzos.Lipidos 6 << 7\r\n"));
    EXPECT_DOUBLE_EQ(b.motor.Valor(BankEditor::Tabla::Ing, 11, "Lipidos").toDouble(), 7.0);
    EXPECT_DOUBLE_EQ(b.motor.Valor(BankEditor::Tabla::Ing, 12, "Lipidos").toDouble(), 0.5);
    EXPECT_TRUE(b.motor.Modificado());
    // This flag is on only for the bulk update; left on, it would outlast the run and apply to
    // later edits too.
    EXPECT_FALSE(b.motor.EditarSinActualizarRecetas);
    // A second run finds nothing to change.
    EXPECT_EQ(ActualizaDesdeSR2016(sr, b.motor), QStringLiteral("Cambios a realizar...\r\n\r\n"));

    // A nutrient whose field the ingredients lack stops the run; the bulk flag is cleared.
    b.motor.vm().database().exec("INSERT INTO Nut (Id, Nombre, Campo, IdUsa) VALUES (3, 'Calcio', 'NoExiste', 301)");
    // The error leaves the function halfway, so clearing the flag cannot depend on reaching its
    // normal end.
    EXPECT_THROW(ActualizaDesdeSR2016(sr, b.motor), AppError);
    EXPECT_FALSE(b.motor.EditarSinActualizarRecetas);
}

TEST(UsdaConverters, NutrientsMatchedToTheBankAndNutrient997OnlyByCommand)
{
    BancoConUsda b;
    db::Database& banco = b.motor.vm().database();
    banco.exec("INSERT INTO Nut (Id, Nombre, Campo, Formato, IdUsa) VALUES (997, 'Otro', 'Otro', '0.0', 315)");
    // The row was added straight to the database as preparation; the mark is cleared so that the
    // check after the matching speaks only of the matching.
    b.motor.SetModificado(false);
    QTemporaryDir dir;
    UsdaFixture::escribeFdc2021(dir.path());
    FoodDataCentral2021 fdc;
    ASSERT_TRUE(fdc.Abrir(dir.path())); // the archive's "food.CSV" names are found
    // Builds NutVista in the temp schema of the USDA connection. SQLite drops such tables with the
    // connection, so the match with this bank does not end up in the cache file.
    fdc.EmparejaNutrientes(banco);

    db::Database& c = fdc.database();
    // The link runs through the older number: USDA nutrient 1003 carries 203, which is the IdUsa
    // of bank nutrient 1.
    EXPECT_EQ(c.scalar("SELECT Id FROM temp.NutVista WHERE IdUsa = 1003").toInt(), 1);
    EXPECT_EQ(c.scalar("SELECT Nombre FROM temp.NutVista WHERE IdUsa = 1004").toString(), QStringLiteral("Lípidos"));
    EXPECT_EQ(c.scalar("SELECT NumValores FROM temp.NutVista WHERE IdUsa = 1003").toInt(), 2);
    // A nutrient without values still gets its row, with a count of zero.
    EXPECT_EQ(c.scalar("SELECT NumValores FROM temp.NutVista WHERE IdUsa = 2000").toInt(), 0);
    // 997 (315) matches no USDA nutrient: a row of its own.
    EXPECT_EQ(c.scalar("SELECT count(*) FROM temp.NutVista WHERE Id = 997 AND IdUsa IS NULL").toInt(), 1);

    // Opening changed nothing in the bank; the mismatch is reported.
    EXPECT_FALSE(b.motor.Modificado());
    EXPECT_EQ(Nutriente997Discrepante(banco), 315);
    // The correction is a separate command. It writes 314, marks the bank as modified and returns
    // true; a second call finds nothing to change and returns false.
    ASSERT_TRUE(CorrigeNutriente997(b.motor));
    EXPECT_EQ(banco.scalar("SELECT IdUsa FROM Nut WHERE Id = 997").toInt(), 314);
    EXPECT_TRUE(b.motor.Modificado());
    EXPECT_FALSE(CorrigeNutriente997(b.motor));
}

TEST(UsdaConverters, FiltersOfTheFoodDataCentralTables)
{
    QTemporaryDir dir;
    UsdaFixture::escribeFdc2021(dir.path());
    FoodDataCentral2021 fdc;
    ASSERT_TRUE(fdc.Abrir(dir.path()));
    db::Database banco;
    banco.open(dir.filePath("banco.sqlite"), {.create = true});
    banco.exec("CREATE TABLE Nut (Id INTEGER, Nombre TEXT, Formato TEXT, IdUsa INTEGER)");
    banco.exec("INSERT INTO Nut VALUES (1, 'Prótidos', '0%', 203), (5, 'Azúcar', '0.0 g', 269)");
    // Needed before the cases below, because temp.NutVista exists only after the matching.
    fdc.EmparejaNutrientes(banco);

    // The filter supplies a condition and its parameters separately. Only the table name and the
    // condition go into the SQL text; what was typed is bound as a value. An empty condition
    // counts the whole table.
    auto cuenta = [&](const char* tabla, const Filtro& f) {
        return fdc.database()
            .scalar(QStringLiteral("SELECT count(*) FROM %1%2")
                        .arg(QString::fromLatin1(tabla), f.donde.isEmpty() ? QString() : QStringLiteral(" WHERE ") + f.donde),
                    f.parametros)
            .toInt();
    };
    struct Case
    {
        const char* tabla;
        Filtro filtro;
        int filas;
    };
    const QList<Case> cases{
        {"Ing", FiltroIngredientes(""), 3},
        {"Ing", FiltroIngredientes("101"), 1},
        {"Ing", FiltroIngredientes("cheese+SLICED"), 1},
        {"Ing", FiltroIngredientes("queso"), 1},            // the Spanish name
        {"Ing", FiltroIngredientes("milk+apples"), 0},      // every part must occur
        {"Ing", FiltroIngredientes("3.25%"), 1},            // typed text is a value, never SQL
        {"Ing", FiltroIngredientes("' OR 1=1 --"), 0},
        {"temp.NutVista", FiltroNutrientes("203"), 1},      // NutNBR
        {"temp.NutVista", FiltroNutrientes("1004"), 1},     // IdUsa
        {"temp.NutVista", FiltroNutrientes("5"), 1},        // the bank's Id
        {"temp.NutVista", FiltroNutrientes("prót"), 1},     // the bank's name
        {"temp.NutVista", FiltroNutrientes("LIPID"), 1},
        {"Valores", FiltroValores("100"), 3},               // FDC_ID
        {"Valores", FiltroValores("1003"), 2},              // Nutrient_Id
        {"Valores", FiltroValores(""), 5},
    };
    for (const Case& c : cases) {
        // Adds the typed text to a failure message; a filter without parameters has no first one
        // to show.
        SCOPED_TRACE(c.filtro.parametros.isEmpty() ? std::string() : c.filtro.parametros.first().toString().toStdString());
        EXPECT_EQ(cuenta(c.tabla, c.filtro), c.filas);
    }
    // Values are filtered by food or nutrient number, so a word gives a filter marked as not valid
    // instead of one that matches nothing.
    EXPECT_FALSE(FiltroValores("leche").valido);
}

TEST(UsdaConverters, SRLegacyImportedAgainOnlyWhenComplete)
{
    QTemporaryDir dir;
    UsdaFixture::escribeFdc2021(dir.path());
    FoodDataCentral2021 fdc;
    ASSERT_TRUE(fdc.Abrir(dir.path()));
    EXPECT_EQ(fdc.filas("Leg"), 2);
    QByteArray leg = "\"fdc_id\",\"NDB_number\"\n";
    for (int i = 0; i < 5000; ++i)
        leg += QStringLiteral("\"%1\",\"%2\"\n").arg(200 + i).arg(i).toLatin1();
    // Replaces the file after the cache was made, so the two old rows stay until the table is
    // imported again.
    UsdaFixture::escribe(dir.filePath("sr_legacy_food.csv"), leg);
    // Escape: the table stays as it was.
    EXPECT_FALSE(fdc.ReimportaLeg(dir.path(), [](qint64, qint64) { return true; }));
    EXPECT_EQ(fdc.filas("Leg"), 2);
    EXPECT_TRUE(fdc.ReimportaLeg(dir.path()));
    // Exactly 5000 and not 5002: the new rows replace the old ones instead of being added to them.
    EXPECT_EQ(fdc.filas("Leg"), 5000);
}
