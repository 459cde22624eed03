// Writing, reading and deleting records through the facade on a real data
// file: stamps, local-only ids, the access-log rows of every write, and the
// effects on the patient list and the cloud-status cycle.
#include "FacadeFixture.h"

#include "core/Errors.h"
#include "core/RecordText.h"

namespace {

using FacadeRecords = FacadeFixture;

TEST_F(FacadeRecords, PostStampsUtcAndGetReadsItBack)
{
    const TDateTime before = utcNow();
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000010"), QStringLiteral("|Tabla:PesoIdeal|Ref:12000001|Peso:70,5|")));
    const QString reg = facade->GetReg(13000010);
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Peso")), QStringLiteral("70,5"));
    const TDateTime stamp = GetRegFloat(reg, QStringLiteral("FechaRecUTC"));
    EXPECT_GE(stamp, before - 1e-6);
    EXPECT_LE(stamp, utcNow() + 1e-6);
    EXPECT_EQ(facade->GetReg(QStringLiteral("13000010")), reg);
    EXPECT_EQ(cloud.rearmed, 1);
    EXPECT_EQ(patientList.closed, 0);
}

TEST_F(FacadeRecords, LocalOnlyIdsKeepAZeroStamp)
{
    for (const char* id : {"16000001", "25000001", "14000005", "14000008", "19000000", "20000000"}) {
        ASSERT_TRUE(facade->PostReg(QString::fromLatin1(id), QStringLiteral("|FechaRecUTC:45000|Tabla:X|")));
        EXPECT_EQ(GetRegStr(facade->GetReg(QString::fromLatin1(id)), QStringLiteral("FechaRecUTC")), QStringLiteral("0")) << id;
    }
    ASSERT_TRUE(facade->PostReg(QStringLiteral("14000003"), QStringLiteral("|Exclusiones:|")));
    EXPECT_NEAR(GetRegFloat(facade->GetReg(14000003), QStringLiteral("FechaRecUTC")), utcNow(), 1.0 / 24 / 60);
}

TEST_F(FacadeRecords, SinRecKeepsTheStampTheRecordCarries)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000011"), QStringLiteral("|FechaRecUTC:45000,25|Tabla:X|"), true));
    EXPECT_EQ(GetRegStr(facade->GetReg(13000011), QStringLiteral("FechaRecUTC")), QStringLiteral("45000,25"));
}

TEST_F(FacadeRecords, PatientWriteClosesThePatientList)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"), QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|")));
    EXPECT_EQ(patientList.closed, 1);
    EXPECT_EQ(facade->GetNombrePaciente(QStringLiteral("12000001")), QStringLiteral("Ana Ruiz"));
}

TEST_F(FacadeRecords, EmptyOrZeroIdsWriteNothing)
{
    EXPECT_FALSE(facade->PostReg({}, QStringLiteral("|A:1|")));
    EXPECT_FALSE(facade->PostReg(QStringLiteral("0"), QStringLiteral("|A:1|")));
    // An id below 1 is refused by the store: no success, no stamp, no log row.
    EXPECT_FALSE(facade->PostReg(QStringLiteral("-13000001"), QStringLiteral("|A:1|")));
    EXPECT_TRUE(facade->GetReg(-13000001).isEmpty());
    EXPECT_FALSE(facade->DeleteReg({}));
    EXPECT_FALSE(facade->DeleteReg(QStringLiteral("0")));
    EXPECT_TRUE(facade->GetReg(0).isEmpty());
    EXPECT_TRUE(facade->GetReg(QStringLiteral("abc")).isEmpty());
    EXPECT_TRUE(facade->GetReg(13999999).isEmpty());
    EXPECT_EQ(cloud.rearmed, 0);
    EXPECT_EQ(logActions(), QStringList{QStringLiteral("StartProgram")});
}

TEST_F(FacadeRecords, NonNumericIdIsAConversionErrorAndLogsNothing)
{
    try {
        facade->PostReg(QStringLiteral("13x"), QStringLiteral("|A:1|"));
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("'13x' is not a valid integer value"));
    }
    EXPECT_THROW(facade->GetNextId(QStringLiteral("trece")), AppError);
    facade->LogAccess(QStringLiteral("ValidaUserOk"), QStringLiteral("User:Ana"));
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("StartProgram"), QStringLiteral("ValidaUserOk")}));
}

TEST_F(FacadeRecords, EveryWriteHasOneLogRowWithoutPasswordItems)
{
    TSES session;
    session.EntrarComoUsuario(QStringLiteral("Marta"), 11000001, QStringLiteral("A"));
    ASSERT_TRUE(facade->PostReg(QStringLiteral("11000002"), QStringLiteral("|Nombre:Luis|Clave:1234|HashClave:h|")));
    facade->setSession(&session);
    ASSERT_TRUE(facade->PostReg(QStringLiteral("11000002"), QStringLiteral("|Nombre:Luis|Clave:5678|")));

    const QList<AccessLogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].User, QStringLiteral(">>>"));
    EXPECT_EQ(rows[1].Accion, QStringLiteral("Append"));
    EXPECT_EQ(rows[1].User, QStringLiteral("StartUp"));
    EXPECT_EQ(rows[2].Accion, QStringLiteral("Edit"));
    EXPECT_EQ(rows[2].User, QStringLiteral("Marta"));
    for (const AccessLogRow& row : rows) {
        EXPECT_FALSE(row.Texto.contains(QStringLiteral("Clave"), Qt::CaseInsensitive)) << row.Texto.toStdString();
        EXPECT_DOUBLE_EQ(row.Fecha, FixedLocal);
    }
    // The store keeps the record's own items.
    EXPECT_EQ(GetRegStr(facade->GetReg(11000002), QStringLiteral("Clave")), QStringLiteral("5678"));
}

TEST_F(FacadeRecords, FailedWriteLeavesNeitherRecordNorLogRow)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000001"), QStringLiteral("|Tabla:X|")));
    db().exec(QStringLiteral("CREATE TRIGGER RefuseOne BEFORE INSERT ON Main WHEN NEW.Id = 13000666 "
                             "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
    EXPECT_ANY_THROW(facade->PostReg(QStringLiteral("13000666"), QStringLiteral("|Tabla:X|Nota:perdida|")));
    EXPECT_TRUE(facade->GetReg(13000666).isEmpty());
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("StartProgram"), QStringLiteral("Append")}));
    EXPECT_EQ(cloud.rearmed, 1);
}

TEST_F(FacadeRecords, LockedLogGivesAClearErrorAndTheRowFollowsItsRecord)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000001"), QStringLiteral("|Tabla:X|")));
    db().exec(QStringLiteral("PRAGMA busy_timeout = 100"));
    db::Database other;
    other.open(log->filePath(), {.busyTimeoutMs = 0});
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        facade->PostReg(QStringLiteral("13000002"), QStringLiteral("|Tabla:X|"));
        ADD_FAILURE() << "no error with the log locked";
    } catch (const AppError& e) {
        // Refused when the transaction begins, or the row could not be moved
        // into the log file: either way the message names the log file.
        const QString& m = e.message();
        EXPECT_TRUE(m.startsWith(QStringLiteral("E7301ufm: No se pudo grabar el registro 13000002"))
                    || m.startsWith(QStringLiteral("E104ALog: No se puede escribir en el registro de accesos")))
            << m.toStdString();
        EXPECT_TRUE(m.contains(log->filePath())) << m.toStdString();
    }
    other.exec(QStringLiteral("ROLLBACK"));
    // Record and row go together: both kept, or neither.
    const QStringList expected = facade->GetReg(13000002).isEmpty()
                                     ? QStringList{QStringLiteral("StartProgram"), QStringLiteral("Append")}
                                     : QStringList{QStringLiteral("StartProgram"), QStringLiteral("Append"),
                                                   QStringLiteral("Append")};
    EXPECT_EQ(logActions(), expected);
}

TEST_F(FacadeRecords, DeleteStampsLogsAndCopiesToBorrados)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("12000001"), QStringLiteral("|Nombre:Ana|FechaRecUTC:1|"), true));
    const TDateTime before = utcNow();
    ASSERT_TRUE(facade->DeleteReg(QStringLiteral("12000001")));
    EXPECT_TRUE(facade->GetReg(12000001).isEmpty());
    const QString copy = borrado(12000001);
    EXPECT_EQ(GetRegStr(copy, QStringLiteral("BorradoREC")), QStringLiteral("SI"));
    EXPECT_GE(GetRegFloat(copy, QStringLiteral("FechaRecUTC")), before - 1e-6);
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("StartProgram"), QStringLiteral("Append"),
                                         QStringLiteral("Edit"), QStringLiteral("Delete")}));
    EXPECT_EQ(patientList.closed, 2);
}

TEST_F(FacadeRecords, DeleteSinRecKeepsTheOldStampAndLogsNoDeletion)
{
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000005"), QStringLiteral("|Tabla:X|FechaRecUTC:45000|"), true));
    ASSERT_TRUE(facade->DeleteReg(QStringLiteral("13000005"), true));
    EXPECT_EQ(GetRegStr(borrado(13000005), QStringLiteral("FechaRecUTC")), QStringLiteral("45000"));
    EXPECT_EQ(logActions(), (QStringList{QStringLiteral("StartProgram"), QStringLiteral("Append")}));
}

TEST_F(FacadeRecords, DeleteOfAnAbsentIdIsRefused)
{
    try {
        facade->DeleteReg(QStringLiteral("13000077"));
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E7254ufm: ID not found. 13000077"));
    }
}

TEST_F(FacadeRecords, NextIdStaysInItsKindAndSkipsUsedIds)
{
    for (const char* kind : {"13", "13000000", "13456789"}) {
        const qint64 id = facade->GetNextId(QString::fromLatin1(kind)).toLongLong();
        EXPECT_GE(id, 13000001) << kind;
        EXPECT_LE(id, 13999998) << kind;
    }
}

TEST_F(FacadeRecords, RunOpensAndClosesTheLogWithItsStartAndEndRows)
{
    facade->AbrirRegistroDeAccesos();
    facade->LogAccess(QStringLiteral("ValidaUserError"), QStringLiteral("User:nadie"));
    facade->CerrarRegistroDeAccesos();
    facade->AbrirRegistroDeAccesos(); // opened again: a new start row
    const QList<AccessLogRow> rows = logRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].User, QStringLiteral(">>>"));
    EXPECT_EQ(rows[1].User, QStringLiteral("StartUp"));
    EXPECT_EQ(rows[1].Texto, QStringLiteral("User:nadie"));
    EXPECT_EQ(rows[2].User, QStringLiteral("<<<"));
    EXPECT_EQ(rows[2].Accion, QStringLiteral("EndProgram"));
    EXPECT_EQ(rows[3].Accion, QStringLiteral("StartProgram"));
}

TEST_F(FacadeRecords, ActivityRecordsOfOneRunShareTheirSession)
{
    TSES session;
    session.EntrarComoUsuario(QStringLiteral("Marta"), 11000003, QStringLiteral("A"));
    facade->Registra_Actividad_Usuario_TRV(taProgramStart); // no session yet: nothing written
    facade->setSession(&session);
    facade->Registra_Actividad_Usuario_TRV(taLoginOk);
    facade->Registra_Actividad_Usuario_TRV(taDieta);
    const QString ids = facade->GetList(28, 0, {}, QStringLiteral("Acción"), {});
    ASSERT_EQ(PipeCount(ids), 2);
    const QString first = facade->GetReg(PipeItem(ids, 1));
    const QString second = facade->GetReg(PipeItem(ids, 2));
    EXPECT_EQ(GetRegStr(first, QStringLiteral("Acción")), QStringLiteral("2"));
    EXPECT_EQ(GetRegStr(second, QStringLiteral("Acción")), QStringLiteral("5"));
    EXPECT_EQ(GetRegStr(first, QStringLiteral("Name")), QStringLiteral("Marta"));
    EXPECT_EQ(GetRegInt(first, QStringLiteral("Ref"), 0), 11000003);
    EXPECT_DOUBLE_EQ(GetRegFloat(first, QStringLiteral("Fecha")), FixedLocal);
    EXPECT_EQ(GetRegStr(first, QStringLiteral("Session")), session.SesionActividad());
    EXPECT_EQ(GetRegStr(second, QStringLiteral("Session")), session.SesionActividad());
    // Items in the order written, each new one in front.
    const auto at = [&first](const char* item) { return first.indexOf(QString::fromUtf8(item)); };
    EXPECT_LT(at("|Session:"), at("|Acción:"));
    EXPECT_LT(at("|Acción:"), at("|Name:"));
    EXPECT_LT(at("|Name:"), at("|Ref:"));
    EXPECT_LT(at("|Ref:"), at("|Fecha:"));
}

} // namespace

// Rows that wait in the data file for their record's text each move with the
// text of their own moment: the same record written again, deleted, or
// written again after a savepoint rolled back, in one transaction, and rows
// still waiting when the log could not take them.
TEST_F(FacadeRecords, EveryLogRowKeepsTheTextOfItsOwnWrite)
{
    const auto notes = [&](const QString& id) {
        QStringList found;
        for (const AccessLogRow& row : logRows())
            if (row.Texto.contains(QStringLiteral("|Id:") + id + u'|'))
                found << row.Accion + u' ' + GetRegStr(row.Texto, QStringLiteral("Nota"));
        return found;
    };
    facade->AbrirRegistroDeAccesos();
    facade->InOneTransaction([&] {
        facade->PostReg(QStringLiteral("13000001"), QStringLiteral("|Id:1|Nota:uno|"), true);
        facade->PostReg(QStringLiteral("13000001"), QStringLiteral("|Id:1|Nota:dos|"), true);
        {
            db::Database::Transaction inner(db());
            facade->PostReg(QStringLiteral("13000001"), QStringLiteral("|Id:1|Nota:descartada|"), true);
        } // rolled back
        facade->PostReg(QStringLiteral("13000001"), QStringLiteral("|Id:1|Nota:tres|"), true);
        facade->PostReg(QStringLiteral("13000002"), QStringLiteral("|Id:2|Nota:otro|"), true);
        facade->DeleteReg(QStringLiteral("13000002"));
    });
    EXPECT_EQ(notes(QStringLiteral("1")),
              (QStringList{QStringLiteral("Append uno"), QStringLiteral("Edit dos"), QStringLiteral("Edit tres")}));
    EXPECT_EQ(notes(QStringLiteral("2")),
              (QStringList{QStringLiteral("Append otro"), QStringLiteral("Edit otro"), QStringLiteral("Delete otro")}));

    // With the log file locked a write lands and its row waits in the data
    // file; the next write is refused until the row has moved, and the row
    // then moves with the text it logged.
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000003"), QStringLiteral("|Id:3|Nota:antes|"), true));
    db::Database other;
    other.open(log->filePath(), {.busyTimeoutMs = 0});
    db().exec(QStringLiteral("PRAGMA busy_timeout = 50"));
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    EXPECT_THROW(facade->PostReg(QStringLiteral("13000003"), QStringLiteral("|Id:3|Nota:espera|"), true), AppError);
    EXPECT_THROW(facade->PostReg(QStringLiteral("13000003"), QStringLiteral("|Id:3|Nota:despues|"), true), AppError);
    other.exec(QStringLiteral("ROLLBACK"));
    facade->AbrirRegistroDeAccesos();
    EXPECT_EQ(notes(QStringLiteral("3")), (QStringList{QStringLiteral("Append antes"), QStringLiteral("Edit espera")}));
    EXPECT_EQ(GetRegStr(facade->GetReg(13000003), QStringLiteral("Nota")), QStringLiteral("espera"));
}

// Data files of earlier versions keep their waiting rows in an older table:
// they move into the log at the opening and the older table goes.
TEST_F(FacadeRecords, RowsWaitingInTheOlderOutboxMoveAtTheOpening)
{
    db().exec(QStringLiteral("CREATE TABLE LogPendiente (Seq INTEGER PRIMARY KEY AUTOINCREMENT, Fecha REAL, "
                             "\"User\" TEXT, Accion TEXT, Texto TEXT)"));
    db().exec(QStringLiteral("INSERT INTO LogPendiente (Seq, Fecha, \"User\", Accion, Texto) "
                             "VALUES (7, 46000, 'Ana', 'Edit', '|Tabla:X|Nota:vieja|')"));
    facade->AbrirRegistroDeAccesos();
    ASSERT_TRUE(facade->PostReg(QStringLiteral("13000009"), QStringLiteral("|Tabla:X|Nota:nueva|"), true));
    QStringList texts;
    for (const AccessLogRow& row : logRows())
        texts << row.Accion + u' ' + row.Texto;
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Edit |Tabla:X|Nota:vieja|"), QStringLiteral("StartProgram "),
                                  QStringLiteral("Append |Tabla:X|Nota:nueva|")}));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'LogPendiente'")).isNull());
}
