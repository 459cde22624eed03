// Lists through the facade on a real data file (each cursor, filter and
// order) and the deletion of a record with its related records and files.
#include "FacadeFixture.h"

#include "core/Errors.h"
#include "core/RecordText.h"

#include <QFileInfo>

namespace {

class FacadeListAndDelete : public FacadeFixture
{
protected:
    void post(qint64 id, const QString& campos) { ASSERT_TRUE(facade->PostReg(QString::number(id), campos)); }
};

TEST_F(FacadeListAndDelete, PatientRecordsByRefWithConditionsAndOrders)
{
    post(12000001, QStringLiteral("|Nombre:Ana|"));
    post(13000003, QStringLiteral("|Tabla:PesoIdeal|Ref:12000001|Fecha:46000|Peso:9|"));
    post(13000001, QStringLiteral("|Tabla:PesoIdeal|Ref:12000001|Fecha:45000,5|Peso:100|"));
    post(13000002, QStringLiteral("|Tabla:Riesgo|Ref:12000001|Peso:20|"));
    post(13000004, QStringLiteral("|Tabla:PesoIdeal|Ref:12000002|Fecha:1|Peso:1|"));
    post(13000005, QStringLiteral("|Tabla:PesoIdeal|Ref:12000001|Fecha:44000|Peso:10|Oculto:1|"));

    const QString ref = QStringLiteral("<124>Ref:12000001<124>");
    // By date, the undated record last.
    EXPECT_EQ(facade->GetList(13, 0, ref, QStringLiteral("Fecha"), {}),
              QStringLiteral("13000005|13000001|13000003|13000002|"));
    // By a numeric item: text order would give 10, 100, 20, 9.
    EXPECT_EQ(facade->GetList(13, 0, ref, QStringLiteral("Peso"), {}),
              QStringLiteral("13000003|13000005|13000002|13000001|"));
    // Con with two items, Sin excluding one.
    EXPECT_EQ(facade->GetList(13000000, 0, ref + QStringLiteral(";<124>Tabla:PesoIdeal<124>"), QStringLiteral("Id"),
                              QStringLiteral("<124>Oculto:1<124>")),
              QStringLiteral("13000001|13000003|"));
    // No order: the cursor's, by id within the patient.
    EXPECT_EQ(facade->GetList(13, 0, ref, {}, {}), QStringLiteral("13000001|13000002|13000003|13000005|"));
    // A value range on an item.
    EXPECT_EQ(facade->GetList(13, 0, ref, QStringLiteral("Peso"), {}, QStringLiteral("Peso"), QStringLiteral("9,5"),
                              QStringLiteral("20")),
              QStringLiteral("13000005|13000002|"));
    EXPECT_TRUE(facade->GetList(14, 0, {}, {}, {}).isEmpty());
}

TEST_F(FacadeListAndDelete, AppointmentsOfAPeriodInTimeOrder)
{
    post(19000000, QStringLiteral("|Tabla:Citas|"));
    post(19000001, QStringLiteral("|Cita:46002,5|Ref:12000001|"));
    post(19000002, QStringLiteral("|Cita:46001,75|Ref:12000001|"));
    post(19000003, QStringLiteral("|Cita:46010|Ref:12000001|"));
    post(19000004, QStringLiteral("|Cita:46001,25|Ref:12000002|"));
    EXPECT_EQ(facade->GetList(19, 0, {}, QStringLiteral("Cita"), {}, QStringLiteral("Cita"), QStringLiteral("46001"),
                              QStringLiteral("46003")),
              QStringLiteral("19000004|19000002|19000001|"));
}

TEST_F(FacadeListAndDelete, DateTextOrderThatTextOrderWouldGetWrong)
{
    post(15000001, QStringLiteral("|Vence:15/01/2025|"));
    post(15000002, QStringLiteral("|Vence:02/03/2024|"));
    post(15000003, QStringLiteral("|Vence:20/12/2024|"));
    EXPECT_EQ(facade->GetList(15, 0, {}, QStringLiteral("Vence"), {}), QStringLiteral("15000002|15000003|15000001|"));
}

TEST_F(FacadeListAndDelete, PatientGoesWithItsOwnedRecordsAndFiles)
{
    post(12000001, QStringLiteral("|Tabla:Paciente|Nombre:Ana|File:12000001_ficha.pdf|"));
    for (int kind : {13, 15, 16, 18, 19, 22, 24, 17, 20, 21, 23})
        post(qint64(kind) * 1000000 + 10, QStringLiteral("|Ref:12000001|Fecha:46000|"));
    post(13000011, QStringLiteral("|Tabla:Fichero|Ref:12000001|File:13000011_informe.pdf|"));
    post(13000012, QStringLiteral("|Tabla:Fichero|Ref:12000001|File:..\\..\\fuera.txt|"));
    post(13000013, QStringLiteral("|Tabla:Fichero|Ref:12000002|File:12000002_otro.pdf|"));
    writeFile(QStringLiteral("Datos/12000001_foto.jpg"));
    writeFile(QStringLiteral("Datos/12000001_ficha.pdf"));
    writeFile(QStringLiteral("Datos/13000011_informe.pdf"));
    writeFile(QStringLiteral("Datos/12000002_otro.pdf"));
    writeFile(QStringLiteral("fuera.txt"));

    ASSERT_TRUE(facade->BorraRegistroYRelacionados(QStringLiteral("12000001")));

    for (int kind : {13, 15, 16, 18, 19, 22, 24}) {
        const qint64 id = qint64(kind) * 1000000 + 10;
        EXPECT_TRUE(facade->GetReg(id).isEmpty()) << id;
        EXPECT_EQ(GetRegStr(borrado(id), QStringLiteral("BorradoREC")), QStringLiteral("SI")) << id;
    }
    for (int kind : {17, 20, 21, 23})
        EXPECT_FALSE(facade->GetReg(qint64(kind) * 1000000 + 10).isEmpty()) << kind;
    EXPECT_TRUE(facade->GetReg(12000001).isEmpty());
    EXPECT_TRUE(facade->GetReg(13000012).isEmpty());
    EXPECT_FALSE(facade->GetReg(13000013).isEmpty());
    EXPECT_FALSE(fileExists(QStringLiteral("Datos/12000001_foto.jpg")));
    EXPECT_FALSE(fileExists(QStringLiteral("Datos/12000001_ficha.pdf")));
    EXPECT_FALSE(fileExists(QStringLiteral("Datos/13000011_informe.pdf")));
    // A file name that leaves the data folder is never deleted.
    EXPECT_TRUE(fileExists(QStringLiteral("fuera.txt")));
    EXPECT_TRUE(fileExists(QStringLiteral("Datos/12000002_otro.pdf")));
}

TEST_F(FacadeListAndDelete, AFileItemDeletesOnlyAFileOfItsOwnRecord)
{
    // Files the item must never reach: the store's own, and other owners'.
    writeFile(QStringLiteral("Datos/12000002_otro.pdf"));
    writeFile(QStringLiteral("Datos/informe.pdf"));
    writeFile(QStringLiteral("AccesosQ11_1234.Abs_LOG"));
    const char* hostile[] = {"Datos.QB11", "datos.qb11", "Datos.QB11-wal", "Datos.QB11-shm", "Datos.QB11-journal",
                             "Datos.15-12-2026 10-00-00.QB11", "Datos.15-12-2026.QB11", "12000002_otro.pdf",
                             "informe.pdf", "12000001_", "1200000_x.pdf", "..\\AccesosQ11_1234.Abs_LOG",
                             "12000001_..\\..\\x", "12000001_x.QB11"};
    // The data file's own journals and a backup exist beside it.
    for (const char* name : {"Datos.QB11-journal", "Datos.15-12-2026 10-00-00.QB11", "Datos.15-12-2026.QB11",
                             "12000001_x.QB11"})
        writeFile(QStringLiteral("Datos/") + QString::fromLatin1(name));
    const QString dataFile = QDir(root.path()).filePath(QStringLiteral("Datos/Datos.QB11"));
    for (const char* file : hostile) {
        for (qint64 id : {qint64(12000001), qint64(13000020)}) {
            const QString name = QString::fromLatin1(file);
            post(id, QStringLiteral("|Tabla:Fichero|Ref:12000001|File:") + name + u'|');
            ASSERT_TRUE(facade->BorraRegistroYRelacionados(QString::number(id))) << file;
            EXPECT_TRUE(facade->GetReg(id).isEmpty()) << file;
            EXPECT_TRUE(logRows().last().Accion == QStringLiteral("Delete")) << file;
            // The refusal is in the access log, named with the record's id.
            bool reported = false;
            for (const AccessLogRow& row : logRows())
                reported |= row.Accion == QStringLiteral("Fichero no borrado")
                            && row.Texto == QStringLiteral("|Id:") + QString::number(id) + QStringLiteral("|File:")
                                                + name + u'|';
            EXPECT_TRUE(reported) << file << ' ' << id;
        }
    }
    for (const char* name : {"Datos.QB11", "Datos.QB11-journal", "Datos.15-12-2026 10-00-00.QB11",
                             "Datos.15-12-2026.QB11", "12000001_x.QB11", "12000002_otro.pdf", "informe.pdf"})
        EXPECT_TRUE(fileExists(QStringLiteral("Datos/") + QString::fromLatin1(name))) << name;
    EXPECT_TRUE(fileExists(QStringLiteral("AccesosQ11_1234.Abs_LOG")));
    EXPECT_TRUE(QFileInfo(dataFile).size() > 0);
    // The store is still the one in use: a record written now reads back.
    post(15000001, QStringLiteral("|Nota:sigue|"));
    EXPECT_EQ(GetRegStr(facade->GetReg(15000001), QStringLiteral("Nota")), QStringLiteral("sigue"));

    // The owner's own attachments go: by the record's id and by its patient's.
    for (const auto& [id, name] : {std::pair{qint64(13000030), "13000030_informe.pdf"},
                                   std::pair{qint64(13000031), "12000001_analitica.pdf"},
                                   std::pair{qint64(12000001), "12000001_ficha.pdf"}}) {
        writeFile(QStringLiteral("Datos/") + QString::fromLatin1(name));
        post(id, QStringLiteral("|Ref:12000001|File:") + QString::fromLatin1(name) + u'|');
        ASSERT_TRUE(facade->BorraRegistroYRelacionados(QString::number(id)));
        EXPECT_FALSE(fileExists(QStringLiteral("Datos/") + QString::fromLatin1(name))) << name;
    }
}

TEST_F(FacadeListAndDelete, HeaderAndFixedRecordsAreNeverDeleted)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("14000003"), QStringLiteral("|Exclusiones:x|")));
    // Spaces, a sign or leading zeros do not hide a fixed or header id.
    for (const char* id : {"19000000", "20000000", "14000003", "14000005", " 14000003", "014000003", "+14000003",
                           "020000000"}) {
        try {
            facade->BorraRegistroYRelacionados(QString::fromLatin1(id));
            ADD_FAILURE() << id;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("E7974: Invalid Delete Id: ") + QString::fromLatin1(id));
        }
    }
    EXPECT_FALSE(facade->GetReg(14000003).isEmpty());
}

TEST(FacadeDataFileNames, OnlyPlainNamesInsideTheDataFolder)
{
    for (const char* ok : {"12000001_foto.jpg", "informe final.pdf", "a.b.c"})
        EXPECT_TRUE(RecordFacade::IsPlainDataFileName(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"", " ", "..", ".", "../x", "..\\x", "a/b", "a\\b", "C:x", "/etc/passwd", "x..y"})
        EXPECT_FALSE(RecordFacade::IsPlainDataFileName(QString::fromLatin1(bad))) << bad;
}

} // namespace

namespace {

TEST(FacadeDataFileNames, PathsAreTakenInsideTheProgramFolder)
{
    const struct
    {
        const char* given;
        const char* expected;
    } cases[] = {
        {"Datos\\a.txt", "/p/q11/Datos/a.txt"},
        {"/P/Q11/Datos/a.txt", "/p/q11/Datos/a.txt"},
        {"/etc/passwd", "/p/q11/etc/passwd"},
        {"/p/q11x/a.txt", "/p/q11/p/q11x/a.txt"},
        {"Datos\\..\\Recursos\\b.QBP", "/p/q11/Recursos/b.QBP"},
        {"..\\a.txt", ""},
        {"/p/q11/../a.txt", ""},
        {"/p/q11", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalDataFolderFiles::InsideProgramFolder(QStringLiteral("/p/q11/"), QString::fromLatin1(c.given)),
                  QString::fromLatin1(c.expected))
            << c.given;
}

} // namespace
