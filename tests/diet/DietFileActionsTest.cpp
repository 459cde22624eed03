#include "diet/DietFileActions.h"

#include "diet/DietFileFixture.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "shell/AccessLog.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"

#include <QFileInfo>

using namespace DietFileActions;

namespace {

// The diet fixture with a record store and one loaded patient, 12000001.
class DietFileActionsTest : public DietFileFixture
{
protected:
    void SetUp() override
    {
        DietFileFixture::SetUp();
        data = std::make_unique<TData_Q11>();
        data->OpenDatabaseTRV(root.path());
        log = std::make_unique<AccessLog>(AccessLog::FileNameFor(root.path(), QStringLiteral("1234")));
        files = std::make_unique<LocalDataFolderFiles>(root.path());
        hooks.dataFolderFiles = files.get();
        facade = std::make_unique<RecordFacade>(*data, *log, hooks, root.path());
        ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Ana|")));
        ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    }

    QList<QString> ficheroRecords()
    {
        QList<QString> r;
        dataset::DataSet c;
        c.cloneCursor(facade->Registros());
        for (c.first(); !c.eof(); c.next())
            if (c.fieldByName(u"Tabla").asString() == QLatin1String("Fichero"))
                r << c.fieldByName(u"Campos").asString();
        return r;
    }

    std::unique_ptr<TData_Q11> data;
    std::unique_ptr<AccessLog> log;
    std::unique_ptr<LocalDataFolderFiles> files;
    ModuleHooks hooks;
    std::unique_ptr<RecordFacade> facade;
};

TEST_F(DietFileActionsTest, SaveNeedsAVm11dPathAndKeepsThePatientsFicheroRecord)
{
    vm->Dieta = diet(7);
    doc.saveEnabled = true;
    EXPECT_EQ(saveDiet(doc, *ctx, facade.get()), SaveResult::NeedsSaveAs);
    doc.FullFilePath = QStringLiteral("DietasCarpeta/NUEVA.VMD");
    EXPECT_EQ(saveDiet(doc, *ctx, facade.get()), SaveResult::NeedsSaveAs);
    doc.FullFilePath = QStringLiteral("DietasCarpeta/dieta.VM8D");
    try {
        saveDiet(doc, *ctx, facade.get());
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error FM1156. Formato Desconocido"));
    }
    EXPECT_TRUE(doc.saveEnabled);

    doc.FullFilePath = QStringLiteral("Datos\\12000001_Semana.VM11D");
    EXPECT_EQ(saveDiet(doc, *ctx, facade.get()), SaveResult::Done);
    EXPECT_FALSE(doc.saveEnabled);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Datos/12000001_Semana.VM11D"))));
    QList<QString> records = ficheroRecords();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(GetRegStr(records[0], QStringLiteral("File")), QStringLiteral("12000001_Semana.VM11D"));

    // Saved again: the one record is stored again, not added.
    const QList<qint64> ids = fileRecordsOf(*facade, doc.FullFilePath);
    ASSERT_EQ(ids.size(), 1);
    const QVariant stamp = data->Db().scalar(QStringLiteral("SELECT FechaRecUtc FROM Main WHERE Id = ?"), {ids[0]});
    saveDiet(doc, *ctx, facade.get());
    EXPECT_EQ(ficheroRecords().size(), 1);
    EXPECT_GE(data->Db().scalar(QStringLiteral("SELECT FechaRecUtc FROM Main WHERE Id = ?"), {ids[0]}).toDouble(),
              stamp.toDouble());
}

TEST_F(DietFileActionsTest, SaveAsProposesThePatientNameAndFollowsTheNewFile)
{
    const QString folder = path(QStringLiteral("DietasCarpeta"));
    EXPECT_EQ(proposedName(folder, QStringLiteral(" Ana ")), QStringLiteral("Ana.VM11D"));
    QFile(QDir(folder).filePath(QStringLiteral("Ana.VM11D"))).open(QIODevice::WriteOnly);
    QFile(QDir(folder).filePath(QStringLiteral("Ana 1.VM11D"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(proposedName(folder, QStringLiteral("Ana")), QStringLiteral("Ana 2.VM11D"));
    EXPECT_EQ(proposedName(folder, QStringLiteral("  ")), QString());

    EXPECT_EQ(saveAsFolder(doc, root.path(), QStringLiteral("/ultima")), QStringLiteral("/ultima"));
    doc.FullFilePath = QStringLiteral("DietasCarpeta/Vieja.VM11D");
    EXPECT_EQ(saveAsFolder(doc, root.path(), QStringLiteral("/ultima")), folder);

    vm->Dieta = diet(3);
    doc.saveEnabled = true;
    const QString nueva = QDir(folder).filePath(QStringLiteral("Ana 2.VM11D"));
    saveAs(doc, *ctx, nueva);
    EXPECT_EQ(doc.FullFilePath, nueva);
    EXPECT_FALSE(doc.saveEnabled);
    vm->Dieta.Peso = 61;
    saveDiet(doc, *ctx, nullptr);
    CargarGuardarDietaABS(doc, *ctx, nueva, cgCargar);
    EXPECT_EQ(vm->Dieta.Peso, 61);
}

TEST_F(DietFileActionsTest, TypesAreKeptInTheBankFileItself)
{
    vm->Dieta = diet(7);
    const QString bank = bankPath(QStringLiteral("Test.VM11B"));
    QStringList synced;
    const auto sync = [&](const QString& f) { synced << f; };
    saveAsType(doc, *ctx, QStringLiteral("Verano"), sync);
    saveAsType(doc, *ctx, QStringLiteral("invierno"), sync);
    EXPECT_EQ(synced, (QStringList{bank, bank}));
    EXPECT_TRUE(vm->EsBancoTemporal) << "back on the working copy";
    EXPECT_EQ(vm->BancoActual, bank);
    {
        TVM_Q11 b(QStringLiteral("Mira"), root.path());
        b.OpenBDA(bank, false);
        EXPECT_EQ(DietFile::typeNames(b), (QStringList{QStringLiteral("invierno"), QStringLiteral("Verano")}));
        b.CloseBDA();
    }

    changeType(doc, *ctx, QStringLiteral("VERANO"));
    EXPECT_TRUE(doc.saveEnabled);
    const QList<TypeEntry> tipos = typesToChange(*vm, doc.UltimoTipoCargado);
    ASSERT_EQ(tipos.size(), 2);
    EXPECT_TRUE(tipos[0].enabled);
    EXPECT_FALSE(tipos[1].enabled);

    deleteType(*ctx, QStringLiteral("verano"), sync);
    EXPECT_EQ(DietFile::typeNames(*vm), QStringList{QStringLiteral("invierno")});
    try {
        deleteType(*ctx, QStringLiteral("Verano"), sync);
        FAIL();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E1095UFMA: Format not found. \"Verano\""));
    }
    EXPECT_TRUE(vm->EsBancoTemporal) << "the working copy comes back after an error too";
    EXPECT_EQ(synced.size(), 4);
    TVM_Q11 b(QStringLiteral("Mira"), root.path());
    b.OpenBDA(bank, false);
    EXPECT_EQ(DietFile::typeNames(b), QStringList{QStringLiteral("invierno")});
    EXPECT_EQ(b.database().scalar(QStringLiteral("SELECT COUNT(*) FROM Borrados WHERE TagTabla = 18")).toInt(), 1);
}

TEST_F(DietFileActionsTest, RenameInTheDietFolder)
{
    vm->Dieta = diet(2);
    doc.FullFilePath = QStringLiteral("DietasCarpeta/Lunes.VM11D");
    saveDiet(doc, *ctx, nullptr);
    saveAs(doc, *ctx, QStringLiteral("DietasCarpeta/Martes.VM11D"));
    doc.FullFilePath = QStringLiteral("DietasCarpeta/Lunes.VM11D");

    EXPECT_EQ(renameInDietFolder(doc, *ctx, QStringLiteral(" martes ")), RenameResult::NameInUse);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("DietasCarpeta/Lunes.VM11D"))));
    EXPECT_EQ(renameInDietFolder(doc, *ctx, QStringLiteral(" ?* ")), RenameResult::BlankName);

    EXPECT_EQ(renameInDietFolder(doc, *ctx, QStringLiteral(" Miér/coles? ")), RenameResult::Done);
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("DietasCarpeta/Miércoles.VM11D"));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("DietasCarpeta/Miércoles.VM11D"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("DietasCarpeta/Lunes.VM11D"))));

    // With the record store, the old file is deleted as deletions travel:
    // emptied, and both files registered for synchronisation. An emptied
    // file no longer holds its name.
    EXPECT_EQ(renameInDietFolder(doc, *ctx, QStringLiteral("Jueves"), facade.get()), RenameResult::Done);
    EXPECT_EQ(QFileInfo(path(QStringLiteral("DietasCarpeta/Miércoles.VM11D"))).size(), 0);
    EXPECT_GT(QFileInfo(path(QStringLiteral("DietasCarpeta/Jueves.VM11D"))).size(), 0);
    QStringList registrados;
    db::Query q(data->Db(), QStringLiteral("SELECT Campos FROM Main WHERE Id BETWEEN 26000001 AND 26999999"));
    while (q.next())
        registrados << GetRegStr(q.text(0), QStringLiteral("File"));
    registrados.sort();
    EXPECT_EQ(registrados, QStringList({QStringLiteral("DietasCarpeta\\Jueves.VM11D"),
                                        QStringLiteral("DietasCarpeta\\Miércoles.VM11D")}));
    EXPECT_EQ(renameInDietFolder(doc, *ctx, QStringLiteral("miércoles"), facade.get()), RenameResult::Done);
}

TEST(DietFileActionsStartDate, Texts)
{
    EXPECT_EQ(readStartDate(QString()), 0.0);
    EXPECT_EQ(readStartDate(QStringLiteral(" 0 ")), 0.0);
    EXPECT_EQ(readStartDate(QStringLiteral("04/01/2027")), EncodeDate(2027, 1, 4));
    EXPECT_FALSE(readStartDate(QStringLiteral("31/02/2027")));
    EXPECT_FALSE(readStartDate(QStringLiteral("mañana")));
}

TEST_F(DietFileActionsTest, SaveByWeeksWritesOneFilePerStartedWeek)
{
    vm->Dieta = diet(42);
    EXPECT_EQ(GuardarPorSemanas(doc, *ctx, facade.get(), QStringLiteral("Semana"), QStringLiteral("293")),
              SaveResult::NeedsSaveAs);
    for (int i = 0; i < 42; ++i)
        vm->Dieta.Platos[size_t(i)][0].Gramos = 1000 + i;
    vm->Dieta.FechaInicio = EncodeDate(2027, 1, 4);
    doc.FullFilePath = QStringLiteral("Datos/12000001_Plan.VM11D");
    doc.saveEnabled = true;

    const QStringList names = weekFiles(doc.FullFilePath, 42, QStringLiteral("Semana"));
    ASSERT_EQ(names.size(), 6);
    EXPECT_EQ(names[5], QStringLiteral("Datos/12000001_Plan - Semana 6.VM11D"));

    // A target that exists stops everything before anything is written.
    QFile(path(names[3])).open(QIODevice::WriteOnly);
    EXPECT_THROW(GuardarPorSemanas(doc, *ctx, facade.get(), QStringLiteral("Semana"), QStringLiteral("293")), AppError);
    EXPECT_FALSE(QFileInfo::exists(path(names[0])));
    EXPECT_FALSE(QFileInfo::exists(path(doc.FullFilePath)));
    QFile::remove(path(names[3]));

    EXPECT_EQ(GuardarPorSemanas(doc, *ctx, facade.get(), QStringLiteral("Semana"), QStringLiteral("293")), SaveResult::Done);
    EXPECT_TRUE(QFileInfo::exists(path(doc.FullFilePath))) << "the diet itself is saved first";
    for (int n = 0; n < 6; ++n) {
        EXPECT_EQ(linea(path(names[n]), QStringLiteral("DiasCount")), QStringLiteral("7"));
        EXPECT_EQ(linea(path(names[n]), QStringLiteral("FechaInicio")), QString::number(EncodeDate(2027, 1, 4) + 7 * n));
    }
    EXPECT_TRUE(linea(path(names[5]), QStringLiteral("Plato6:0")).startsWith(QStringLiteral("10|100|1041|")));
    // The diet itself and the six weeks, each dated on its first day.
    const QList<QString> records = ficheroRecords();
    ASSERT_EQ(records.size(), 7);
    int dated = 0;
    for (const QString& r : records)
        if (GetRegStr(r, QStringLiteral("File")) == QStringLiteral("12000001_Plan - Semana 6.VM11D")) {
            EXPECT_EQ(GetRegDate(r, QStringLiteral("Fecha")), EncodeDate(2027, 1, 4) + 35);
            ++dated;
        }
    EXPECT_EQ(dated, 1);
    EXPECT_EQ(vm->Dieta.GetNumDias(), 42) << "the whole diet is loaded again";
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("Datos/12000001_Plan.VM11D"));
}

} // namespace

namespace {

TEST_F(DietFileActionsTest, RenameOfAPatientsDietGoesThroughTheFilePage)
{
    vm->Dieta = diet(2);
    doc.FullFilePath = QStringLiteral("Datos\\12000001_Lunes.VM11D");
    EXPECT_EQ(renameAttachment(doc, *ctx, *facade, {}), AttachmentRenameResult::NotAvailable);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Datos/12000001_Lunes.VM11D")))) << "saved first";

    EXPECT_EQ(renameAttachment(doc, *ctx, *facade, [](qint64) { return false; }), AttachmentRenameResult::Cancelled);
    // The page renames the file and its record.
    const auto page = [&](qint64 id) {
        QString reg = facade->GetReg(id);
        SetRegStr(reg, QStringLiteral("File"), QStringLiteral("12000001_Martes.VM11D"));
        QFile::rename(path(QStringLiteral("Datos/12000001_Lunes.VM11D")), path(QStringLiteral("Datos/12000001_Martes.VM11D")));
        return facade->PostReg(QString::number(id), reg);
    };
    EXPECT_EQ(renameAttachment(doc, *ctx, *facade, page), AttachmentRenameResult::Done);
    EXPECT_EQ(doc.FullFilePath, QStringLiteral("Datos\\12000001_Martes.VM11D"));
    CargarGuardarDietaABS(doc, *ctx, doc.FullFilePath, cgCargar);
    EXPECT_EQ(vm->Dieta.GetNumDias(), 2);

    doc.FullFilePath = QStringLiteral("DietasCarpeta/Libre.VM11D");
    EXPECT_EQ(renameAttachment(doc, *ctx, *facade, page), AttachmentRenameResult::NotAnAttachment);
}

TEST(DietFileActionsMenu, EntriesAndTheirEnabling)
{
    const auto tra = [](const QString& s) { return s; };
    DietMenuState e;
    e.saveEnabled = true;
    e.days = 13;
    e.patientLoaded = true;
    QList<DietMenuEntry> menu = dietMenu(e, tra);
    ASSERT_EQ(menu.size(), 19);
    for (int separator : {4, 8, 12, 15})
        EXPECT_EQ(menu[separator - 1].text, QStringLiteral("-"));
    EXPECT_EQ(menu[5].text, QStringLiteral("Añadir: Semana"));
    EXPECT_TRUE(menu[0].enabled);
    EXPECT_FALSE(menu[2].enabled) << "fewer than 14 days";
    EXPECT_EQ(menu[18].text, QStringLiteral("Mostrar Recetas Repetidas"));

    e.days = 14;
    e.markRepeated = true;
    menu = dietMenu(e, tra);
    EXPECT_TRUE(menu[2].enabled);
    EXPECT_EQ(menu[18].text, QStringLiteral("Ocultar Recetas Repetidas"));
    EXPECT_EQ(menu[18].icon, QStringLiteral("Plato+Fade+_Ocultar"));

    e.closed = true;
    menu = dietMenu(e, tra);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_FALSE(menu[1].enabled);
    EXPECT_FALSE(menu[2].enabled);
    EXPECT_TRUE(menu[15].enabled) << "the start date stays available";
    EXPECT_EQ(menu[15].action, DietMenuAction::StartDate);
}

} // namespace
