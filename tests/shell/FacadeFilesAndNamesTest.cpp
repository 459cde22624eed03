// Attached-file records, files registered for synchronisation, and the
// names of consulting rooms and patient states.
#include "FacadeFixture.h"

#include "core/Errors.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"

namespace {

using FacadeFilesAndNames = FacadeFixture;

TEST_F(FacadeFilesAndNames, RegisteringAFileTwiceKeepsOneRecordAndRenewsItsStamp)
{
    facade->RegistrarFicheroParaSincro(root.filePath(QStringLiteral("Datos/12000001_foto.jpg")));
    const QString ids = facade->GetList(26, 0, {}, {}, {});
    ASSERT_EQ(PipeCount(ids), 1);
    const QString id = PipeItem(ids, 1);
    EXPECT_EQ(GetRegStr(facade->GetReg(id), QStringLiteral("File")), QStringLiteral("Datos/12000001_foto.jpg"));

    facade->PostReg(id, QStringLiteral("|File:Datos/12000001_foto.jpg|FechaRecUTC:1|"), true);
    facade->RegistrarFicheroParaSincro(QStringLiteral("DATOS/12000001_FOTO.JPG"));
    EXPECT_EQ(facade->GetList(26, 0, {}, {}, {}), ids);
    EXPECT_GT(GetRegFloat(facade->GetReg(id), QStringLiteral("FechaRecUTC")), 40000);

    facade->RegistrarFicheroParaSincro(root.path());
    EXPECT_EQ(facade->GetList(26, 0, {}, {}, {}), ids);
}

TEST_F(FacadeFilesAndNames, AttachedFileIsRecordedOnceForTheCurrentPatient)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Ana|")));
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    facade->AgregarRegistroDeAdjunto(QStringLiteral("Datos\\12000001_analisis.pdf"), 46000.5);
    facade->AgregarRegistroDeAdjunto(QStringLiteral("Datos\\12000001_analisis.pdf"), 46001);

    const QString ids = facade->GetList(13, 0, QStringLiteral("<124>Ref:12000001<124>"), {}, {});
    ASSERT_EQ(PipeCount(ids), 1);
    const QString reg = facade->GetReg(PipeItem(ids, 1));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Tabla")), QStringLiteral("Fichero"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("File")), QStringLiteral("12000001_analisis.pdf"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Nombre")), QStringLiteral("analisis.pdf"));
    EXPECT_DOUBLE_EQ(GetRegFloat(reg, QStringLiteral("Fecha")), 46000.5);
    // The patient is loaded again with the new record.
    EXPECT_EQ(facade->Registros().recordCount(), 2);
    EXPECT_EQ(filePage.shown.size(), 1);
}

TEST_F(FacadeFilesAndNames, AFailedAttachmentRecordIsReportedNotIgnored)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Ana|")));
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    QStringList shown;
    Hooks().messageDlgChoice = [&](const QString&, const QString& text, const QString&, int, bool) {
        shown << text;
        return 1;
    };
    // The data file refuses every write.
    db().exec(QStringLiteral("PRAGMA query_only = 1"));
    EXPECT_NO_THROW(facade->AgregarRegistroDeAdjunto(QStringLiteral("Datos\\12000001_analisis.pdf"), 46000.5));
    db().exec(QStringLiteral("PRAGMA query_only = 0"));
    Hooks().messageDlgChoice = {};
    EXPECT_EQ(shown, QStringList{QStringLiteral("Error ARDA5782")});
    EXPECT_TRUE(facade->GetList(13, 0, QStringLiteral("<124>Ref:12000001<124>"), {}, {}).isEmpty());
    // The patient is not reloaded as if the file had been added.
    EXPECT_TRUE(filePage.shown.isEmpty());
    EXPECT_EQ(facade->Registros().recordCount(), 1);
}

TEST_F(FacadeFilesAndNames, LinksInsideTheDataFolderDoNotLeadOutOfIt)
{
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString victim = QDir(outside.path()).filePath(QStringLiteral("12000001_victima.txt"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no tocar");
    }
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath(QStringLiteral("Datos/enlace"))));
    ASSERT_TRUE(QFile::link(victim, root.filePath(QStringLiteral("Datos/12000001_falso.txt"))));
    for (const char* path : {"Datos\\enlace\\12000001_victima.txt", "Datos/enlace/12000001_victima.txt"}) {
        EXPECT_FALSE(files->fileExists(QString::fromLatin1(path), false)) << path;
        files->deleteFile(QString::fromLatin1(path));
        EXPECT_THROW(facade->BorrarFichero_CeroBytes(QString::fromLatin1(path)), AppError) << path;
    }
    EXPECT_THROW(facade->BorrarFichero_CeroBytes(QStringLiteral("Datos\\12000001_falso.txt")), AppError);
    EXPECT_TRUE(files->hacerDir(QStringLiteral("Datos\\enlace\\*.*"), false).isEmpty());
    // Deleting the patient deletes neither through the linked file nor the linked folder.
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"),
                                QStringLiteral("|Tabla:Paciente|File:12000001_falso.txt|")));
    ASSERT_TRUE(facade->BorraRegistroYRelacionados(QStringLiteral("12000001")));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("no tocar"));
    // The account number of a log file is a setting: it names a file of the program folder only.
    for (const char* numero : {"../1234", "..\\1234", "1234/../../x", "a/b"})
        EXPECT_THROW(AccessLog::FileNameFor(root.path(), QString::fromLatin1(numero)), AppError) << numero;
}

TEST_F(FacadeFilesAndNames, EmptyFileIsWrittenUnderTheProgramFolder)
{
    writeFile(QStringLiteral("Datos/13000001_NOTAS.TXE"));
    facade->BorrarFichero_CeroBytes(QStringLiteral("Datos\\13000001_NOTAS.TXE"));
    facade->BorrarFichero_CeroBytes(root.filePath(QStringLiteral("Datos/nuevo/vacio.txt")));
    EXPECT_EQ(QFileInfo(root.filePath(QStringLiteral("Datos/13000001_NOTAS.TXE"))).size(), 0);
    EXPECT_TRUE(fileExists(QStringLiteral("Datos/nuevo/vacio.txt")));
    // A path outside the program folder is taken relative to it; one that
    // climbs out of it is refused and nothing outside is emptied.
    facade->BorrarFichero_CeroBytes(QStringLiteral("/Datos/otro.txt"));
    EXPECT_TRUE(fileExists(QStringLiteral("Datos/otro.txt")));
    const QString outside = QFileInfo(root.path()).fileName() + QStringLiteral("_fuera.txt");
    EXPECT_THROW(facade->BorrarFichero_CeroBytes(QStringLiteral("Datos\\..\\..\\") + outside), AppError);
    EXPECT_THROW(facade->BorrarFichero_CeroBytes(root.filePath(QStringLiteral("../") + outside)), AppError);
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("../") + outside)));
    EXPECT_EQ(RecordFacade::GetFileNameTXE(QStringLiteral("13000001")), QStringLiteral("Datos\\13000001_NOTAS.TXE"));
    EXPECT_EQ(facade->GetPathAdjuntosWID(QStringLiteral("13000001")), QStringLiteral("Datos\\13000001_"));
}

TEST_F(FacadeFilesAndNames, RoomAndStateNames)
{
    facade->setTranslator([](const QString& text) { return u'[' + text + u']'; });
    ASSERT_TRUE(facade->PostReg(QStringLiteral("20000002"), QStringLiteral("|Nombre:Sala Norte|")));
    EXPECT_EQ(facade->GetNombreConsulta(0), QStringLiteral("[Sin Asignar]"));
    EXPECT_EQ(facade->GetNombreConsulta(2), QStringLiteral("Sala Norte"));
    EXPECT_EQ(facade->GetNombreConsulta(3), QStringLiteral("[Consulta] 3"));
    EXPECT_EQ(facade->GetNombreEstado(1), QStringLiteral("En Espera"));
    EXPECT_EQ(facade->GetNombreEstado(3), QStringLiteral("Alerta"));
    EXPECT_EQ(facade->GetNombreEstado(7), QStringLiteral("[Estado] 7"));
}

} // namespace
