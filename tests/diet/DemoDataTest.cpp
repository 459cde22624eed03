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
