/*
 * Checks how a diet goes from memory to its file and back, with one call, CargarGuardarDietaABS,
 * whose action code picks save, load, new diet, or saving and loading a named type. The diet and
 * its premise rows live in vm, the document's path, patient name and read-only flag in doc, and
 * the bank hook and premise lock in ctx; the call reads and changes this shared state. A typical
 * test fills vm, saves, disturbs vm so that leftovers cannot pass for loaded values, then loads
 * and compares. Some tests also read the file's own lines and rows, and the plain TEST cases call
 * the text parsers without any file.
 */
#include "diet/DietFileFixture.h"

#include "diet/BankFiles.h"
#include "core/Errors.h"
#include "support/QStringPrinter.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

using DietFileTest = DietFileFixture;

// Min and Max come from the caller, while Real and Error are fixed at 12.5 and -3.25. Both are
// exact in binary, so they survive the trip through text and can be compared with plain equality.
tCcaRegQ11 range(int nut, int hora, double min, double max)
{
    tCcaRegQ11 r;
    r.Nut.Id = nut;
    r.Hora = hora;
    r.Min = min;
    r.Max = max;
    r.Real = 12.5;
    r.Error = -3.25;
    return r;
}

// A diet touching every stored field.
void fillEveryField(TVM_Q11& vm)
{
    // Nine days, because the code below writes to the days at index 2 and index 5, and because the
    // diet then runs past one week.
    TDieta_Q11 d = DietFileFixture::diet(9);
    d.FechaInicio = 46400;
    d.Hombre = true;
    d.Edad = 41;
    d.Gestacion = false;
    d.Lactancia = true;
    d.Peso = 72;
    d.Altura = 168;
    d.Familia = QStringLiteral("Ana,Luis");
    // A letter picks the kind of row and the number is its id: R102 is a recipe, I503 an
    // ingredient. The leading dot makes the first item empty, which the reader has to tolerate.
    d.Exclusiones = QStringLiteral(".R102.I503.S300.P400.F600.");
    d.ComidasTextos = QStringLiteral("|Desayuno fuerte||Comida|||||||||");
    tPlato& p = d.Platos[2][1];
    // The note holds a line break and a "|", the very characters that end a stored line and
    // separate a plate's fields. If either were written unescaped, the fields after the note would
    // shift.
    p.Nota = QStringLiteral("Sin sal\r\nPoco aceite | sin azúcar");
    p.Bloqueado = 1;
    p.Resaltar = 3;
    p.PremisasPlato[0].Objetivo = 550.5f;
    p.PremisasPlato[1].Objetivo = 30;
    p.PremisasPlato[2].Objetivo = 60;
    p.PremisasPlato[3].Objetivo = 18.25f; // the fat target, lost by a three-field writer
    for (tPlato& q : d.Platos[5])
        q.DiaLibre = true;
    vm.Dieta = d;

    // One range has Hora -1 and the other names slot 2, so both a negative and an ordinary hour
    // pass through the file.
    tArrayCCa cca{range(1, -1, 1800, 2200), range(2, 2, 15, 20)};
    tCcaRegQ11 comidas;
    comidas.Nut.Id = 1;
    comidas.SetTipo(tcRepartoComidas_Q11);
    // The shares add up to 100 (20 + 45 + 35), with zeros in between, so a writer that skipped
    // empty slots would move the later shares.
    comidas.RepCom = {20, 0, 45, 0, 35};
    tCcaRegQ11 dias;
    dias.Nut.Id = 3;
    dias.SetTipo(tcRepartoDias_Q11);
    // The values run 0, 1, 2, 3, 4, 0, 1 and so on. Neighbouring days differ, so a shift by one
    // day shows up in the comparison.
    for (int i = 0; i < DistributionDayCount; ++i)
        dias.RepDia[size_t(i)] = i % 5;
    cca.push_back(comidas);
    cca.push_back(dias);
    vm.CCA = cca;
    // Runs after vm.CCA is assigned. Tests that copy vm.CCA for a later comparison do so after
    // this call, so they hold the refreshed rows.
    vm.CcaRefresh();
}

TEST_F(DietFileTest, SaveThenLoadGivesBackEveryField)
{
    fillEveryField(*vm);
    doc.NombrePaciente = QStringLiteral("Ana Pérez");
    // Set to true first, so that finding it false afterwards proves the save cleared it.
    doc.saveEnabled = true;
    const TDieta_Q11 saved = vm->Dieta;
    const tArrayCCa savedCca = vm->CCA;

    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("DietasCarpeta/Ana.VM11D"), cgGuardar);
    EXPECT_FALSE(doc.saveEnabled);
    // The save also stamps the diet in memory with the bank's file name and age. These are what a
    // later load compares to decide whether the bank is still the same.
    EXPECT_EQ(vm->Dieta.DataBank.Fichero, QStringLiteral("Test.VM11B"));
    EXPECT_EQ(vm->Dieta.DataBank.FileAge, DietFile::FileAge(bankPath(QStringLiteral("Test.VM11B"))));

    // Replaces the diet and premises in memory. Without this step, a load that skipped a field
    // would still find the old value there and pass.
    CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
    doc.NombrePaciente.clear();
    const QString file = path(QStringLiteral("DietasCarpeta/Ana.VM11D"));
    // Moved back a day, so that a rewrite during the load gives a clearly different time. With a
    // fresh file, a quick rewrite might fall within the same clock tick.
    setMTime(file, QDateTime::currentDateTime().addDays(-1));
    // Read back from the file instead of reusing the value that was set, since the file system may
    // round it.
    const QDateTime stamp = QFileInfo(file).lastModified();
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("DietasCarpeta/Ana.VM11D"), cgCargar);
    EXPECT_EQ(QFileInfo(file).lastModified(), stamp) << "loading leaves the file as it was";
    EXPECT_TRUE(QDir(path(QStringLiteral("Temp"))).entryList({QStringLiteral("*.VM11D*")}, QDir::Files).isEmpty())
        << "no copy of the diet is left behind";

    TDieta_Q11 expected = saved;
    // The copy in saved was taken before the save stamped the bank, so its DataBank is out of
    // date. The two stamp fields are checked on their own above.
    expected.DataBank = vm->Dieta.DataBank;
    EXPECT_EQ(vm->Dieta, expected);
    EXPECT_EQ(vm->Dieta.Platos[2][1].Nota, QStringLiteral("Sin sal\r\nPoco aceite | sin azúcar"));
    EXPECT_FLOAT_EQ(vm->Dieta.Platos[2][1].PremisasPlato[3].Objetivo, 18.25f);
    EXPECT_EQ(vm->CCA, savedCca);
    EXPECT_EQ(doc.NombrePaciente, QStringLiteral("Ana Pérez"));
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("DietasCarpeta/Ana.VM11D"));
    EXPECT_FALSE(doc.ModoReadOnly);
    // The new diet and the load each leave an entry here; the save leaves none.
    EXPECT_EQ(finishes, (QList<TCGDietaAccion>{cgNueva, cgCargar}));
    // The family's commas are stored as "|".
    EXPECT_EQ(linea(path(QStringLiteral("DietasCarpeta/Ana.VM11D")), QStringLiteral("Familia")), QStringLiteral("Ana|Luis"));
}

TEST_F(DietFileTest, WeekTwoOfTenDaysWritesDaysEightToTen)
{
    vm->Dieta = diet(10);
    // The grams identify the source day: 1007 can come only from the day at index 7.
    for (int i = 0; i < 10; ++i)
        vm->Dieta.Platos[size_t(i)][0].Gramos = 1000 + i;
    const QString file = path(QStringLiteral("DietasCarpeta/S2.VM11D"));

    vm->Dieta.FechaInicio = 46400;
    // Week 2 of ten days starts at index 7 and has 10 - 7 = 3 days. The file numbers them again
    // from 0, so day index 7 becomes Plato0, and the start date moves by the same seven days:
    // 46400 + 7 = 46407.
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar, 2);
    EXPECT_EQ(linea(file, QStringLiteral("DiasCount")), QStringLiteral("3"));
    EXPECT_EQ(linea(file, QStringLiteral("FechaInicio")), QStringLiteral("46407"));
    EXPECT_TRUE(linea(file, QStringLiteral("Plato0:0")).startsWith(QStringLiteral("10|100|1007|")));
    EXPECT_TRUE(linea(file, QStringLiteral("Plato2:0")).startsWith(QStringLiteral("10|100|1009|")));
    // A key that is not in the file reads as empty text, which shows that the days stop at Plato2.
    EXPECT_TRUE(linea(file, QStringLiteral("Plato3:0")).isEmpty());

    vm->Dieta.FechaInicio = 0;
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar, 2);
    // A week saved without a start date counts from today, and the second week adds its seven days
    // to that.
    EXPECT_EQ(linea(file, QStringLiteral("FechaInicio")), QString::number(Hoy + 7));
    // The whole diet keeps "no start date".
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);
    EXPECT_EQ(linea(file, QStringLiteral("FechaInicio")), QStringLiteral("0"));
    // The default week argument writes the whole diet. Ten here also shows that the three-day
    // contents of the same file were replaced.
    EXPECT_EQ(linea(file, QStringLiteral("DiasCount")), QStringLiteral("10"));
}

TEST_F(DietFileTest, BankRowsAreCopiedOncePerRecipeAndIngredient)
{
    vm->Dieta = diet(7); // recipe 100 in 21 cells, 101 in 7; both use ingredient 501
    // The last two items are malformed: an unknown letter, and an R with no number. They must add
    // no row and must not stop the save.
    vm->Dieta.Exclusiones = QStringLiteral(".R102.I503.S300.P400.F600.Xbad.R.");
    const QString file = path(QStringLiteral("DietasCarpeta/Filas.VM11D"));
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);

    // (opening a file adds the supplements group; the diet's own are the plates' groups)
    EXPECT_EQ(count(file, QStringLiteral("Gru"), QStringLiteral("\"ID\" <> 20000000")), 2);
    // Recipes 100 and 101 come from the plates, and 102 from the exclusions.
    EXPECT_EQ(count(file, QStringLiteral("Rec")), 3);
    // Two recipes with two ingredients each. The excluded recipe 102 brings its own row but not
    // its ingredient lines.
    EXPECT_EQ(count(file, QStringLiteral("RecIng")), 4);
    // Ingredients 500, 501 and 502 come through the recipes and 503 through the exclusions.
    // Ingredient 501 is shared by both recipes and counts once.
    EXPECT_EQ(count(file, QStringLiteral("Ing")), 4);
    EXPECT_EQ(count(file, QStringLiteral("IngEqu")), 1);
    EXPECT_EQ(count(file, QStringLiteral("Equ")), 1);
    EXPECT_EQ(count(file, QStringLiteral("Sit")), 1);
    EXPECT_EQ(count(file, QStringLiteral("Pal")), 1);
    EXPECT_EQ(count(file, QStringLiteral("Fam")), 1);
    // The nutrient definitions travel with every diet, with or without a
    // medication list: a read-only diet reads its totals through them.
    EXPECT_EQ(count(file, QStringLiteral("Nut"), QStringLiteral("\"Id\" <= 4")), 4);
    EXPECT_EQ(linea(file, QStringLiteral("Formato")), QStringLiteral("VM11D"));
    EXPECT_EQ(linea(file, QStringLiteral("EsFitness")), QStringLiteral("False"));
}

// The copied rows are the bank's own, value for value and of the same storage
// types (a text in a number field, a blob in a text field), matched by field
// name whatever the order of the bank's columns and leaving out a column the
// file does not define; each table holds them in the order the diet first
// names them, and each id's rows in the bank's order.
TEST_F(DietFileTest, CopiedRowsAreTheBanksOwnInTheOrderTheDietNamesThem)
{
    db::Database& bank = vm->database();
    // SQLite types each value, not just the column, so a number column can hold 'n/a'. The blob
    // starts with a zero byte, which a copy made through text could cut short or alter.
    bank.exec(QStringLiteral("UPDATE \"Rec\" SET \"kcalorias\" = 'n/a', \"Nombre\" = X'00FF' WHERE \"Id\" = 100"));
    bank.exec(QStringLiteral("ALTER TABLE \"RecIng\" RENAME TO \"Viejo\""));
    bank.exec(QStringLiteral("CREATE TABLE \"RecIng\" (\"Extra\" TEXT, \"Gramos\" REAL, \"IdIngrediente\" INTEGER, "
                             "\"IdReceta\" INTEGER)"));
    // Rows go in from the highest ids down, so the bank's row order is the reverse of id order. A
    // copy sorted by id would then be told apart from one that keeps the bank's order.
    bank.exec(QStringLiteral("INSERT INTO \"RecIng\" SELECT 'x', \"Gramos\", \"IdIngrediente\", \"IdReceta\" FROM \"Viejo\" "
                             "ORDER BY \"IdReceta\" DESC, \"IdIngrediente\" DESC"));
    bank.exec(QStringLiteral("DROP TABLE \"Viejo\""));

    vm->Dieta = diet(3);
    vm->Dieta.Platos[0][0].Receta = 101; // named first
    // R102 and I503 are new to the diet. R100 and I500 are already reached through the plates, so
    // they must neither add a second row nor change the order.
    vm->Dieta.Exclusiones = QStringLiteral(".R102.R100.I503.I500.");
    const QString file = path(QStringLiteral("DietasCarpeta/Orden.VM11D"));
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);

    // Each row as one text of its values with their storage types.
    const auto rows = [](db::Database& db, const QString& sql, const QVariantList& params = {}) {
        QStringList all;
        db::Query q(db, sql, params);
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(c);
                // The type name goes before the value, so the number 1 and the text "1" give
                // different strings, as in "qlonglong 502". Blobs are shown in hex because their
                // bytes may not be printable text.
                row << (v.isNull() ? QStringLiteral("null")
                        : v.typeId() == QMetaType::QByteArray
                            ? QStringLiteral("blob ") + QString::fromLatin1(v.toByteArray().toHex())
                            : QString::fromLatin1(v.typeName()) + u' ' + v.toString());
            }
            all << row.join(u'|');
        }
        return all;
    };
    db::Database saved;
    saved.open(file, {.readOnly = true});

    QStringList recetas;
    // One query per id, joined in the order the diet names them. A single query over the three ids
    // would return them in the bank's order instead.
    for (int id : {101, 100, 102})
        recetas += rows(bank, QStringLiteral("SELECT * FROM \"Rec\" WHERE \"Id\" = ?"), {id});
    ASSERT_EQ(recetas.size(), 3);
    // Confirms that the bank really holds the odd values. If the update had stored something else,
    // the comparison below would pass without testing them.
    ASSERT_TRUE(recetas[1].contains(QStringLiteral("|blob 00ff|")) && recetas[1].contains(QStringLiteral("|QString n/a|")));
    EXPECT_EQ(rows(saved, QStringLiteral("SELECT * FROM \"Rec\" ORDER BY rowid")), recetas);

    // The columns are named because the bank's table now has an extra column and another order, so
    // "SELECT *" would give rows that differ from the file's.
    const QString lineas = QStringLiteral("SELECT \"IdReceta\", \"IdIngrediente\", \"Gramos\" FROM \"RecIng\"");
    QStringList lineasBanco;
    for (int id : {101, 100})
        lineasBanco += rows(bank, lineas + QStringLiteral(" WHERE \"IdReceta\" = ? ORDER BY rowid"), {id});
    ASSERT_EQ(lineasBanco.size(), 4);
    EXPECT_EQ(rows(saved, lineas + QStringLiteral(" ORDER BY rowid")), lineasBanco);

    // Recipe 101 is named first and its lines list 502, then 501. Recipe 100 lists 501, already
    // present, then 500. The exclusions add 503 last.
    EXPECT_EQ(rows(saved, QStringLiteral("SELECT \"Id\" FROM \"Ing\" ORDER BY rowid")),
              (QStringList{QStringLiteral("qlonglong 502"), QStringLiteral("qlonglong 501"), QStringLiteral("qlonglong 500"),
                           QStringLiteral("qlonglong 503")}));
}

// The save only reads the bank: a write under way on the bank from another
// connection (the bank editor, a synchronisation) neither holds the save up
// nor makes it fail, and the saved rows are the bank's committed ones.
TEST_F(DietFileTest, ASaveWhileAnotherConnectionWritesTheBankReadsItsCommittedRows)
{
    vm->Dieta = diet(3);
    // Read before the other connection writes, so it is the value the saved file must contain.
    const QVariant committed = vm->database().scalar(QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = 100"));
    ASSERT_FALSE(committed.isNull());
    db::Database writer;
    // With no waiting time, a lock conflict on the writer's side fails at once instead of being
    // hidden by a wait.
    writer.open(vm->database().fileName(), {.busyTimeoutMs = 0});
    db::Database::Transaction tx(writer);
    writer.exec(QStringLiteral("UPDATE \"Rec\" SET \"Nombre\" = 'sin guardar' WHERE \"Id\" = 100"));

    const QString file = path(QStringLiteral("DietasCarpeta/MientrasSeEscribe.VM11D"));
    // Has to run between the update and the commit. Once the transaction is committed there is no
    // write under way and the test would prove nothing.
    ASSERT_NO_THROW(CargarGuardarDietaABS(doc, *ctx, file, cgGuardar));
    tx.commit();

    db::Database saved;
    saved.open(file, {.readOnly = true});
    EXPECT_EQ(saved.scalar(QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = 100")), committed);
}

// A saved file is a whole database of the bank's kind: the sqlite3 program
// opens it and finds it sound, with the same tables and indexes as a diet
// file created afresh and the rows that were written; a target left
// read-only is replaced, and nothing is left in the temporary folder.
TEST_F(DietFileTest, SavedFileOpensInSqlite3WithTheTablesOfANewDietFile)
{
    fillEveryField(*vm);
    const QString file = path(QStringLiteral("DietasCarpeta/Sql.VM11D"));
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    // A new value for the second save, so that 321 in the file shows the read-only target was
    // really replaced.
    vm->Dieta.Platos[0][0].Gramos = 321;
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);

    // Uses EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
    // must return text. The trim removes the line end that the program prints.
    const auto sqlite3 = [](const QString& db, const QString& sql) {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), db, sql});
        EXPECT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // Placed after both saves, so they run even where the program is missing. The skip leaves the
    // test here, and the checks below do not run.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "the sqlite3 program is not installed";
    EXPECT_EQ(sqlite3(file, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT Texto FROM Lineas WHERE Key = 'Formato'")), QStringLiteral("VM11D"));
    EXPECT_TRUE(sqlite3(file, QStringLiteral("SELECT Texto FROM Lineas WHERE Key = 'Plato0:0'")).startsWith(QStringLiteral("10|100|321|")));
    EXPECT_EQ(sqlite3(file, QStringLiteral("SELECT COUNT(*) FROM RecIng")), QString::number(count(file, QStringLiteral("RecIng"))));

    const QString fresh = path(QStringLiteral("Nueva.VM11D"));
    {
        // A separate object creates the comparison file and closes it before the sqlite3 program
        // reads it.
        TVM_Q11 nueva(QStringLiteral("Nueva"), root.path());
        nueva.OpenBDA(fresh, true);
        nueva.CloseBDA();
    }
    // Sorted by type and name, so the order in which the tables were created does not matter. The
    // sql column makes the definitions match as text.
    const QString schema = QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
    EXPECT_EQ(sqlite3(file, schema), sqlite3(fresh, schema));
    EXPECT_TRUE(QDir(path(QStringLiteral("Temp"))).entryList({QStringLiteral("*.VM11D*")}, QDir::Files).isEmpty())
        << "no copy of the diet left behind";
}

// The read-only decision: the diet's bank file as it was (connected), gone or
// changed (read-only, the diet's own rows serve as bank), or another bank
// that is there unchanged (connected to it).
TEST_F(DietFileTest, ReadOnlyDecision)
{
    makeBank(QStringLiteral("Otro.VM11B"));
    vm->Dieta = diet(3);
    const QString file = QStringLiteral("DietasCarpeta/RO.VM11D");
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);

    CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
    EXPECT_FALSE(doc.ModoReadOnly);
    EXPECT_FALSE(vm->EsUnaDieta);

    // Changed bank.
    setMTime(bankPath(QStringLiteral("Test.VM11B")), QDateTime::currentDateTime().addDays(-1));
    CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
    EXPECT_TRUE(doc.ModoReadOnly);
    EXPECT_TRUE(vm->EsUnaDieta);
    EXPECT_EQ(QFileInfo(vm->BancoActual).fileName(), QStringLiteral("Test.VM11B"));
    EXPECT_FALSE(vm->GetRow(BankSchema::TagRec, 101).isEmpty()) << "recipes come from the diet's own rows";
    EXPECT_FALSE(vm->GetRow(BankSchema::TagNut, 1).isEmpty()) << "the energy definition travels with the diet";
    // Recipe 102 is in the bank but not in this diet, so an empty row proves that the lookup no
    // longer reaches the bank.
    EXPECT_TRUE(vm->GetRow(BankSchema::TagRec, 102).isEmpty());

    // Saving keeps it read-only with the stamp it recorded.
    const TDataBank recorded = vm->Dieta.DataBank;
    // A save in read-only mode must not take a fresh stamp. With the bank's current age in the
    // file, the next load would find it unchanged and connect the diet to a bank it was not made
    // with.
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);
    EXPECT_TRUE(doc.ModoReadOnly);
    EXPECT_EQ(vm->Dieta.DataBank, recorded);
    EXPECT_EQ(linea(path(file), QStringLiteral("DataBank.FileAge")), QString::number(recorded.FileAge));
    CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
    EXPECT_TRUE(doc.ModoReadOnly);

    // Missing bank.
    QFile::remove(bankPath(QStringLiteral("Test.VM11B")));
    CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
    EXPECT_TRUE(doc.ModoReadOnly);

    // A diet of another bank that is there unchanged connects it.
    vm->OpenBDAComoTemporal(bankPath(QStringLiteral("Otro.VM11B")), QStringLiteral("FrmMainABS"), false);
    // Cleared by hand because the bank was opened through vm directly, leaving doc as the last
    // load set it. Otherwise the save would keep the earlier stamp and not record Otro.VM11B.
    doc.ModoReadOnly = false;
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("DietasCarpeta/Otro.VM11D"), cgGuardar);
    makeBank(QStringLiteral("Test.VM11B"));
    // Connects the first bank again, recreated because it was removed above, so that the load has
    // to switch to the other one.
    vm->OpenBDAComoTemporal(bankPath(QStringLiteral("Test.VM11B")), QStringLiteral("FrmMainABS"), false);
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("DietasCarpeta/Otro.VM11D"), cgCargar);
    EXPECT_FALSE(doc.ModoReadOnly);
    EXPECT_FALSE(vm->EsUnaDieta);
    EXPECT_EQ(QFileInfo(vm->BancoActual).fileName(), QStringLiteral("Otro.VM11B"));
}

TEST_F(DietFileTest, FailedLoadLeavesTheOpenDietAsItWas)
{
    fillEveryField(*vm);
    const TDieta_Q11 before = vm->Dieta;
    const tArrayCCa beforeCca = vm->CCA;
    // Set by hand to see that it survives. Neither the failed loads nor the saves to another path
    // in this test may change it, as the last check shows.
    doc.FullFilePath = QStringLiteral("DietasCarpeta/Abierta.VM11D");

    EXPECT_THROW(CargarGuardarDietaABS(doc, *ctx, QStringLiteral("DietasCarpeta/NoEsta.VM11D"), cgCargar), AppError);

    const QString other = path(QStringLiteral("DietasCarpeta/Otro.VM11D"));
    CargarGuardarDietaABS(doc, *ctx, other, cgGuardar);
    {
        TVM_Q11 f(QStringLiteral("Estropea"), root.path());
        f.OpenBDA(other, false);
        f.PostEnLineas(QStringLiteral("Formato"), QStringLiteral("VM9D"));
        f.CloseBDA();
    }
    // The file holds a weight of 72, so a load that had copied part of it before refusing would be
    // noticed.
    vm->Dieta.Peso = 99;
    const TDieta_Q11 now = vm->Dieta;
    try {
        CargarGuardarDietaABS(doc, *ctx, other, cgCargar);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E9320UFMA: String \"Formato\" not suported. \"VM9D\""));
    }
    EXPECT_EQ(vm->Dieta, now);

    // The bank cannot be connected: nothing of the file reaches the diet.
    makeBank(QStringLiteral("Otro.VM11B"));
    vm->OpenBDAComoTemporal(bankPath(QStringLiteral("Otro.VM11B")), QStringLiteral("FrmMainABS"), false);
    CargarGuardarDietaABS(doc, *ctx, other, cgGuardar);
    // The file was just stamped with Otro.VM11B. Going back to the first bank forces the load to
    // ask for a connection, which the replaced hook then refuses.
    vm->OpenBDAComoTemporal(bankPath(QStringLiteral("Test.VM11B")), QStringLiteral("FrmMainABS"), false);
    vm->Dieta = before;
    ctx->connectBank = [](const QString&) { throw AppError(QStringLiteral("E9765UFMA: File not found or empty. Otro.VM11B")); };
    EXPECT_THROW(CargarGuardarDietaABS(doc, *ctx, other, cgCargar), AppError);
    EXPECT_EQ(vm->Dieta, before);
    EXPECT_EQ(vm->CCA, beforeCca);
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("DietasCarpeta/Abierta.VM11D"));
}

TEST_F(DietFileTest, MissingBooleansReadAsFalse)
{
    const QString file = path(QStringLiteral("DietasCarpeta/Vieja.VM11D"));
    {
        TVM_Q11 f(QStringLiteral("Vieja"), root.path());
        f.OpenBDA(file, true);
        f.PostEnLineas(QStringLiteral("Formato"), QStringLiteral("VM10D"));
        f.PostEnLineas(QStringLiteral("DataBank.Fichero"), QStringLiteral("Test.VM11B"));
        // The bank's real age, so the diet counts as matching its bank and does not open
        // read-only.
        f.PostEnLineas(QStringLiteral("DataBank.FileAge"), QString::number(DietFile::FileAge(bankPath(QStringLiteral("Test.VM11B")))));
        f.PostEnLineas(QStringLiteral("Edad"), QStringLiteral("33.6"));
        f.CloseBDA();
    }
    // Set to true beforehand, so that false can only come from the load and not from the values
    // already in memory.
    vm->Dieta.Hombre = vm->Dieta.Gestacion = vm->Dieta.Lactancia = true;
    CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
    EXPECT_FALSE(vm->Dieta.Hombre);
    EXPECT_FALSE(vm->Dieta.Gestacion);
    EXPECT_FALSE(vm->Dieta.Lactancia);
    EXPECT_FALSE(doc.EsDietaFitness);
    // Ages are whole numbers, and a stored fraction is rounded to the nearest: 33.6 gives 34, not
    // 33.
    EXPECT_EQ(vm->Dieta.Edad, 34);
    EXPECT_EQ(vm->Dieta.GetNumDias(), 0);
    EXPECT_FALSE(doc.ModoReadOnly);
}

TEST(DietFileTexts, PremiseRows)
{
    std::array<bool, MealSlotCount> used{};
    used[0] = used[1] = used[2] = used[4] = true;
    // Older per-meal shares: two digits per slot among the first six used.
    tCcaRegQ11 old = DietFile::readPremise(QStringLiteral("1|5|1000000005|102030000000|0|0|"), used);
    EXPECT_TRUE(old.EsRepartoComidas());
    EXPECT_EQ(old.RepCom, (std::array<double, MealSlotCount>{10, 20, 30, 0, 0, 0}));
    used[1] = false;
    old = DietFile::readPremise(QStringLiteral("1|5|1000000005|102030004000|0|0|"), used);
    // Each pair of digits belongs to a slot by position: 10 20 30 00 40 00. Slot 1 is now unused,
    // so its 20 is dropped, and the later pairs do not move up to fill the gap.
    EXPECT_EQ(old.RepCom, (std::array<double, MealSlotCount>{10, 0, 30, 0, 40, 0}));

    tCcaRegQ11 r = range(2, -1, 15.5, 20);
    EXPECT_EQ(DietFile::premiseText(r), QStringLiteral("2|-1|15.5|20|12.5|-3.25|"));
    // Text that is not a number does not throw. The nutrient id falls back to 0 and the other
    // fields to -1, and so does Error, which this short line lacks.
    const tCcaRegQ11 bad = DietFile::readPremise(QStringLiteral("x|y|z|w"), used);
    EXPECT_EQ(bad.Nut.Id, 0);
    EXPECT_EQ(bad.Hora, -1);
    EXPECT_EQ(bad.Min, -1);
    EXPECT_EQ(bad.Max, -1);
    EXPECT_EQ(bad.Error, -1);
}

TEST(DietFileTexts, PlateTargetsReadWithEitherSeparator)
{
    // The note's line break is stored as <13><10>, and -1 in the seventh field reads as true. The
    // targets accept a comma or a point, so "1,5" gives 1.5.
    const tPlato p = DietFile::readPlate(QStringLiteral("5|6|70|0|a<13><10>b|0|-1|1,5|2.5|3|4|"));
    EXPECT_EQ(p.Nota, QStringLiteral("a\r\nb"));
    EXPECT_TRUE(p.DiaLibre);
    EXPECT_FLOAT_EQ(p.PremisasPlato[0].Objetivo, 1.5f);
    EXPECT_FLOAT_EQ(p.PremisasPlato[1].Objetivo, 2.5f);
    EXPECT_FLOAT_EQ(p.PremisasPlato[3].Objetivo, 4.f);
    // A line that ends early is accepted, and the fields it lacks stay at zero or false.
    const tPlato shortLine = DietFile::readPlate(QStringLiteral("5|6"));
    EXPECT_EQ(shortLine.Gramos, 0);
    EXPECT_FALSE(shortLine.DiaLibre);
}

TEST(DietFileTexts, WeekRanges)
{
    const struct { int days; int weeks; } cases[] = {{0, 0}, {1, 1}, {7, 1}, {10, 2}, {14, 2}, {15, 3}, {21, 3}, {42, 6}};
    // A started week counts as one: ten days make two weeks and fifteen make three, while no days
    // make none.
    for (const auto& c : cases)
        EXPECT_EQ(DietFile::weekCount(c.days), c.weeks) << c.days;
    EXPECT_EQ(DietFile::weekDays(10, 2).first, 7);
    EXPECT_EQ(DietFile::weekDays(10, 2).count, 3);
    // Week 3 would start at index 14, past the tenth day, so it is empty and not an error. Week 0
    // stands for the whole diet.
    EXPECT_EQ(DietFile::weekDays(10, 3).count, 0);
    EXPECT_EQ(DietFile::weekDays(10, 0).count, 10);
}

TEST_F(DietFileTest, NewDietIsTheBuiltInOne)
{
    fillEveryField(*vm);
    // The filled diet has this as true, so it is turned off here; otherwise the check on the new
    // diet's default could not fail.
    vm->Dieta.Hombre = false;
    doc.NombrePaciente = QStringLiteral("X");
    doc.UltimoTipoCargado = QStringLiteral("T");
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("Nueva.Vmd"), cgNueva);
    const TDieta_Q11& d = vm->Dieta;
    EXPECT_EQ(d.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11,
                                           cAlmuerzo_Q11, cCena_Q11, cCena_Q11, cCena_Q11}));
    ASSERT_EQ(d.GetNumDias(), 7);
    std::vector<int> groups;
    for (const tPlato& p : d.Platos[6])
        groups.push_back(p.Grupo);
    // One group per meal column, eight in all. The three lunch plates and the three dinner plates
    // use the same groups: 37, 26, 21.
    EXPECT_EQ(groups, (std::vector<int>{17, 104, 37, 26, 21, 37, 26, 21}));
    EXPECT_TRUE(d.Exclusiones.isEmpty());
    EXPECT_TRUE(d.Hombre) << "a new diet is a man's";
    EXPECT_EQ(d.FechaInicio, 0);
    // An ASSERT, because the checks below index up to element 7 and would read past the end of a
    // shorter list.
    ASSERT_EQ(vm->CCA.size(), 8u);
    EXPECT_TRUE(vm->CCA[0].EsRangoNutriente());
    EXPECT_EQ(vm->CCA[0].Max, 999999);
    EXPECT_TRUE(vm->CCA[7].EsRepartoComidas());
    EXPECT_EQ(vm->CCA[7].Nut.Id, 4);
    EXPECT_EQ(vm->CCA[6].Nut.Campo, QStringLiteral("Lipidos")) << "descriptors reloaded from the bank";
    EXPECT_TRUE(doc.NombrePaciente.isEmpty());
    EXPECT_TRUE(doc.UltimoTipoCargado.isEmpty());
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("Nueva.Vmd"));
}

TEST_F(DietFileTest, DietTypesRoundTripAndLoadIgnoringCase)
{
    fillEveryField(*vm);
    const TDieta_Q11 saved = vm->Dieta;
    const tArrayCCa savedCca = vm->CCA;
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("Semana Tipo"), cgGuardarComoFormato);
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("Semana Tipo"), cgGuardarComoFormato); // edits, no second row
    EXPECT_EQ(DietFile::typeNames(*vm), QStringList{QStringLiteral("Semana Tipo")});

    CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
    vm->Dieta.FechaInicio = 46500;
    // The closing date is set so that its return to 0 shows. Unlike the start date and the weight,
    // it does not outlive loading a type.
    vm->Dieta.FechaDeCierre = 46501;
    vm->Dieta.Peso = 80;
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("SEMANA tipo"), cgCargarFormato);
    // The name is kept as it was stored, not as it was asked for.
    EXPECT_EQ(doc.UltimoTipoCargado, QStringLiteral("Semana Tipo"));
    EXPECT_EQ(vm->Dieta.Platos, saved.Platos);
    EXPECT_EQ(vm->Dieta.Comidas, saved.Comidas);
    EXPECT_EQ(vm->Dieta.ComidasTextos, saved.ComidasTextos);
    EXPECT_EQ(vm->Dieta.Exclusiones, saved.Exclusiones);
    EXPECT_EQ(vm->CCA, savedCca);
    EXPECT_EQ(vm->Dieta.FechaInicio, 46500) << "start date and patient facts stay";
    EXPECT_EQ(vm->Dieta.Peso, 80);
    EXPECT_EQ(vm->Dieta.FechaDeCierre, 0);

    // Locked premises keep the premise rows and exclusions.
    CargarGuardarDietaABS(doc, *ctx, {}, cgNueva);
    const tArrayCCa nuevas = vm->CCA;
    // With the lock on, the type still replaces the plates, while the premises and exclusions stay
    // those of the new diet. The lock remains on for the rest of this test.
    ctx->premisesLocked = true;
    CargarGuardarDietaABS(doc, *ctx, QStringLiteral("semana tipo"), cgCargarFormato);
    EXPECT_EQ(vm->CCA, nuevas);
    EXPECT_TRUE(vm->Dieta.Exclusiones.isEmpty());
    EXPECT_EQ(vm->Dieta.Platos, saved.Platos);

    try {
        CargarGuardarDietaABS(doc, *ctx, QStringLiteral("Otra"), cgCargarFormato);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E9489UFMA: Format \"Otra\" not found."));
    }
    // A damaged type changes nothing.
    vm->PostRow(BankSchema::TagFormatos, {{QStringLiteral("ID"), 77}, {QStringLiteral("Nombre"), QStringLiteral("Rota")},
                                          {QStringLiteral("ListaComidas"), QStringLiteral("ComidasCount=1\r\nComida0=2")},
                                          {QStringLiteral("ListaPlatos"), QStringLiteral("Plato0:0=1|2|3|")}});
    const TDieta_Q11 before = vm->Dieta;
    EXPECT_THROW(CargarGuardarDietaABS(doc, *ctx, QStringLiteral("Rota"), cgCargarFormato), AppError);
    EXPECT_EQ(vm->Dieta, before);
    // The two failed loads leave the name of the last type that did load.
    EXPECT_EQ(doc.UltimoTipoCargado, QStringLiteral("Semana Tipo"));
}

} // namespace

TEST_F(DietFileTest, CountsBeyondTheLinesOfTheFileAreRefusedBeforeAnythingIsMade)
{
    vm->Dieta = diet(3);
    const QString file = path(QStringLiteral("DietasCarpeta/Hostil.VM11D"));
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);
    // Each count as a file from elsewhere could carry it; the diet open
    // before stays as it was.
    const std::pair<const char*, const char*> cases[] = {
        {"DiasCount", "9999999"},  // beyond the window's days
        {"DiasCount", "3000"},     // within them, but no lines for its cells
        {"ComidasCount", "9999"},  // beyond the window's columns
        {"ComidasCount", "150"},   // within them, more than the lines
        {"CcaCount", "9000000"},   // more premise rows than lines
    };
    for (const auto& [key, value] : cases) {
        // Written again on each pass, so that just one count is wrong at a time and the damage of
        // the previous case is gone.
        CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);
        {
            TVM_Q11 f(QStringLiteral("Estropea"), root.path());
            f.OpenBDA(file, false);
            f.PostEnLineas(QString::fromLatin1(key), QString::fromLatin1(value));
            f.CloseBDA();
        }
        // Assigned after the save, because saving stamps the bank into vm->Dieta and it would then
        // no longer equal a plain diet(2).
        vm->Dieta = diet(2);
        try {
            CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
            // ADD_FAILURE records the problem and carries on, so the remaining cases still run;
            // FAIL would leave the test.
            ADD_FAILURE() << key << "=" << value << " loaded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("E9490UFMA: Invalid \"%1\" in \"%2\".").arg(QLatin1String(key), file));
        }
        EXPECT_EQ(vm->Dieta, diet(2)) << key;
    }
    // The file as it was written loads.
    vm->Dieta = diet(3);
    CargarGuardarDietaABS(doc, *ctx, file, cgGuardar);
    // One day in memory against three in the file, so the final count can only come from the load.
    vm->Dieta = diet(1);
    CargarGuardarDietaABS(doc, *ctx, file, cgCargar);
    EXPECT_EQ(vm->Dieta.GetNumDias(), 3);
}
