// The converted demo bank in data/demo/bank: it opens, passes the bank check
// with nothing to report, and the generator fills the demo patient's diet.
#include "diet/DemoData.h"

#include "diet/BankCheck.h"
#include "diet/DietFile.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/RecordText.h"
#include "platform/db/Query.h"
#include "shell/UnitData_Q11.h"
#include "support/DemoBank.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(DemoData, BankOpensAndPassesTheCheck)
{
    QTemporaryDir root;
    const QString bank = QDir(root.path()).filePath(DemoData::BankName);
    const int rows = DemoData::buildBank(QDir(DemoBankSource()).filePath(DemoData::RowsFile), bank);
    EXPECT_GT(rows, 1500);
    EXPECT_TRUE(QFileInfo(QDir(DemoBankSource()).filePath(QStringLiteral("LICENSE-IFCT2017.txt"))).isFile());

    TVM_Q11 vm(QStringLiteral("Demo"), root.path());
    vm.OpenBDA(bank, false);
    EXPECT_EQ(Revisar(vm), QString());
    db::Database& d = vm.database();
    EXPECT_GE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM Ing WHERE Protidos IS NOT NULL")).toInt(), 500);
    EXPECT_GE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM Rec")).toInt(), 40);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT COUNT(*) FROM IngEqu")).toInt(), 500);
    EXPECT_GT(d.scalar(QStringLiteral("SELECT COUNT(*) FROM IngFam")).toInt(), 500);
    for (int group : DietFile::NewDietGroups)
        EXPECT_GE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM RecGru WHERE IdGrupo = ?"), {group}).toInt(), 5) << group;
    // Nutrient values in the catalogue's units: cow's milk per 100 g.
    db::Query milk(d, QStringLiteral("SELECT kcalorias, Protidos, Calcio FROM Ing WHERE Referencia = 'L002'"));
    ASSERT_TRUE(milk.next());
    EXPECT_NEAR(milk.real(0), 305 / 4.184, 0.1);
    EXPECT_NEAR(milk.real(1), 3.26, 1e-9);
    EXPECT_NEAR(milk.real(2), 118, 1e-6);
    // A recipe's values are its lines' values per 100 g of the whole.
    db::Query rec(d, QStringLiteral("SELECT Protidos, GramosBase FROM Rec WHERE Nombre = 'Vaso de leche'"));
    ASSERT_TRUE(rec.next());
    EXPECT_NEAR(rec.real(0), 3.26, 1e-9);
    EXPECT_EQ(rec.real(1), 200);
}

// Values of the composition tables as printed, per 100 g of edible portion,
// against the converted bank in the catalogue's units (within the tables'
// rounding). The fish and seafood rows carry the B6 slip of the source
// package (milligrams stored as grams), the edible oils its missing energy.
TEST(DemoData, ConvertedBankKeepsThePublishedValues)
{
    QTemporaryDir root;
    const QString bank = QDir(root.path()).filePath(DemoData::BankName);
    DemoData::buildBank(QDir(DemoBankSource()).filePath(DemoData::RowsFile), bank);
    TVM_Q11 vm(QStringLiteral("Demo"), root.path());
    vm.OpenBDA(bank, false);
    db::Database& d = vm.database();

    struct Published
    {
        const char* code;
        const char* column;
        double value;
        double tolerance;
    };
    const Published table[] = {
        {"S009", "VitaminaB6", 0.21, 0.005},  // prawns, small: mg
        {"S006", "VitaminaB6", 0.24, 0.005},  // rohu
        {"P031", "VitaminaB6", 0.32, 0.005},  // korka
        {"R004", "VitaminaB6", 0.24, 0.005},  // squid, black
        {"N003", "VitaminaB6", 0.53, 0.005},  // chicken breast
        {"A015", "VitaminaB6", 0.12, 0.005},  // rice, raw, milled
        {"A015", "kcalorias", 1491 / 4.184, 0.5},
        {"A015", "Protidos", 7.94, 0.005},
        {"A015", "VitaminaB1", 0.05, 0.005},
        {"E047", "VitaminaC", 42.72, 0.005},  // orange, pulp: mg
        {"L002", "Calcio", 118, 0.5},         // cow's milk: mg
        {"M004", "Colesterol", 365, 0.5},     // egg, boiled: mg
        {"M004", "VitaminaA", 194.26, 0.005}, // µg
        {"M004", "Selenio", 46.12, 0.005},    // µg
        {"N003", "VitaminaD", 1.38, 0.005},   // µg
        {"E047", "Folacina", 19.46, 0.005},   // µg
        {"T005", "kcalorias", 100 * 37 / 4.184, 0.5}, // groundnut oil: its fat at 37 kJ/g
        {"T005", "Lipidos", 100, 0.005},
    };
    for (const Published& p : table) {
        const QVariant v = d.scalar(QStringLiteral("SELECT %1 FROM Ing WHERE Referencia = ?").arg(QLatin1String(p.column)),
                                    {QString::fromLatin1(p.code)});
        ASSERT_TRUE(v.isValid()) << p.code;
        EXPECT_NEAR(v.toDouble(), p.value, p.tolerance) << p.code << " " << p.column;
    }
    // No food of the bank has a B6 above a few mg per 100 g (the richest
    // spices and seeds of the tables hold about 4 mg).
    EXPECT_LT(d.scalar(QStringLiteral("SELECT MAX(VitaminaB6) FROM Ing")).toDouble(), 5);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM Ing WHERE Lipidos > 50 AND kcalorias < 400")).toInt(), 0);

    // Names in Spanish; the source's code stays in `Referencia`.
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Nombre FROM Ing WHERE Referencia = 'S009'")).toString(),
              QStringLiteral("Gambas, pequeñas"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT Nombre FROM Ing WHERE Referencia = 'L002'")).toString(),
              QStringLiteral("Leche, entera, de vaca"));
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT COUNT(*) FROM Ing WHERE Nombre LIKE '%, raw%' OR Nombre LIKE '%whole%'"))
                  .toInt(),
              0);
    // Grams rows read in grams, the micro-units in Spanish.
    db::Query nut(d, QStringLiteral("SELECT Id, Formato, Unidades FROM Nut WHERE Id IN (2, 3, 4, 7, 8, 9, 113)"));
    while (nut.next()) {
        EXPECT_FALSE(nut.text(1).contains(u'%')) << nut.text(1).toStdString();
        EXPECT_TRUE(nut.text(1).endsWith(u' ' + nut.text(2))) << nut.text(1).toStdString();
        EXPECT_EQ(nut.text(2), nut.integer(0) == 113 ? QStringLiteral("µg") : QStringLiteral("g"));
    }
}

TEST(DemoData, SeedingWritesThePatientsFilledDietOnce)
{
    QTemporaryDir root;
    DemoData::SeedResult first = DemoData::seedDemoRoot(root.path(), DemoBankSource());
    EXPECT_TRUE(first.bankCreated);
    EXPECT_TRUE(first.patientCreated);
    const DemoData::SeedResult second = DemoData::seedDemoRoot(root.path(), DemoBankSource());
    EXPECT_FALSE(second.bankCreated);
    EXPECT_FALSE(second.patientCreated);

    TVM_Q11 vm(QStringLiteral("VM_Q11"), root.path());
    DietFileContext ctx(vm, root.path());
    ctx.connectBank(QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName));
    DietDocument doc;
    CargarGuardarDietaABS(doc, ctx, DemoData::DietPath, cgCargar);
    EXPECT_FALSE(doc.ModoReadOnly) << "the diet names the demo bank as it is";
    EXPECT_EQ(doc.NombrePaciente, QStringLiteral("Lucía Martín Ortega"));
    ASSERT_EQ(vm.Dieta.GetNumDias(), 7);
    for (const auto& day : vm.Dieta.Platos)
        for (const tPlato& p : day) {
            EXPECT_GT(p.Receta, 0) << "group " << p.Grupo;
            EXPECT_GT(p.Gramos, 0);
            EXPECT_FALSE(vm.GetRow(1, p.Receta).isEmpty());
        }
    // The generator met the energy and macronutrient targets closely.
    vm.HayQueCalcularTotalesDias = true;
    vm.ComidasEnUso = {true, true, true, false, true};
    vm.Calcula(tafTodo, 0);
    EXPECT_GT(100 - std::abs(vm.ErrorMax()), 90);
    // Every day's totals are those of an ordinary diet of about 2000 kcal
    // (vitamins A and D as the tables give them: the carotene of plants and
    // their vitamin D2 make wide ranges, so they are left out).
    struct Range
    {
        const char* column;
        double low, high;
    };
    const Range ranges[] = {
        {"kcalorias", 1500, 2600}, {"Protidos", 40, 160},  {"VitaminaB6", 0.5, 6},  {"VitaminaB1", 0.3, 5},
        {"VitaminaC", 10, 800},    {"Calcio", 200, 3000},   {"Hierro", 3, 60},       {"Sodio", 50, 5000},
        {"Colesterol", 0, 1200},   {"Selenio", 5, 400},     {"Potasio", 1000, 8000}, {"Zinc", 2, 40},
    };
    for (int day = 0; day < vm.Dieta.GetNumDias(); ++day)
        for (const Range& r : ranges) {
            double total = 0, slot = 0;
            vm.CalculaIngestaDiaHora(QLatin1String(r.column), day, -1, total, slot);
            EXPECT_GE(total, r.low) << r.column << " day " << day;
            EXPECT_LE(total, r.high) << r.column << " day " << day;
        }
    // The diet is registered with the patient.
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    db::Query q(data.Db(), QStringLiteral("SELECT Campos FROM Main WHERE Campos LIKE '%Tabla:Fichero%'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(GetRegStr(q.text(0), QStringLiteral("File")), QStringLiteral("12000001_Dieta semanal.VM11D"));
    EXPECT_EQ(GetRegStr(q.text(0), QStringLiteral("Ref")), DemoData::PatientId);
}

TEST(DemoData, PatientDeletedByTheUserIsNotSeededAgain)
{
    QTemporaryDir root;
    ASSERT_TRUE(DemoData::seedDemoRoot(root.path(), DemoBankSource()).patientCreated);
    {
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        ASSERT_TRUE(data.DeleteRecord(DemoData::PatientId.toLongLong()));
    }
    EXPECT_FALSE(DemoData::seedDemoRoot(root.path(), DemoBankSource()).patientCreated);
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    EXPECT_TRUE(data.GetRecord(DemoData::PatientId.toLongLong()).isEmpty());
}

} // namespace
