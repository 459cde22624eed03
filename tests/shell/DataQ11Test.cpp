// The data module on a real data file in a temporary data root.
#include "core/Errors.h"
#include "core/RecordText.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "shell/RecordKinds.h"
#include "shell/UnitData_Q11.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The serial day of 1 January 1970, counting from 30 December 1899 as day 0.
constexpr double UnixEpochSerial = 25569.0;

// Serial date and time in UTC, with the time as a fraction of the day: noon on 1 January 1970
// gives 25569.5.
double serialOf(const QDateTime& t) { return double(t.toMSecsSinceEpoch()) / 86400000.0 + UnixEpochSerial; }

// Whole serial days without a time: 1 January 1980 gives 29221, the birth date used in the search
// copy test.
double serialOfDate(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

// Gives each test a new data file in a temporary root of its own, so the fixed ids used below
// cannot clash between tests.
class DataQ11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        data.OpenDatabaseTRV(root.path());
    }
    // The column name is quoted because one of them, Cumpleaños, has a letter outside ASCII. Table
    // and column are pasted into the SQL and must be literals of the test; the id is bound.
    QVariant column(const QString& table, const QString& col, qint64 id)
    {
        return data.Db().scalar(QStringLiteral("SELECT \"%1\" FROM %2 WHERE Id = ?").arg(col, table), {id});
    }
    qint64 rows(const QString& table)
    {
        return data.Db().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLongLong();
    }
    // Declared before data so that it is destroyed after it: the store goes first, then the
    // directory that holds its file is removed.
    QTemporaryDir root;
    TData_Q11 data;
};

} // namespace

TEST_F(DataQ11, CreatesAPrivateDataFileAndReopensIt)
{
    const QString file = TData_Q11::DataFilePath(root.path());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(file.endsWith(QStringLiteral("Datos/Datos.QB11")));
    // The check fails if even one of the masked permissions is set. The file must not be readable
    // by the group or others, and the folder above it can be neither listed nor entered by others.
    EXPECT_FALSE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther));
    EXPECT_FALSE(QFileInfo(root.filePath(QStringLiteral("Datos"))).permissions() & (QFile::ReadOther | QFile::ExeOther));
    EXPECT_TRUE(data.UpgradeSummary().contains(QStringLiteral("NEWTABLE Main")));
    ASSERT_TRUE(data.PostRecord(13000001, QStringLiteral("|Tabla:Pliegues|Ref:12000001|")));
    data.Close();
    EXPECT_FALSE(data.IsOpen());

    TData_Q11 again;
    again.OpenDatabaseTRV(root.path());
    // An empty summary means that the second opening found nothing to create or change. The first
    // one had listed its new tables.
    EXPECT_TRUE(again.UpgradeSummary().isEmpty());
    EXPECT_TRUE(GetRegStr(again.SDSGetReg(QStringLiteral("13000001")), QStringLiteral("Tabla")) == u"Pliegues");
    EXPECT_TRUE(again.SDSGetReg(QStringLiteral("13000002")).isEmpty());
    // An id that is not a number gives an empty text like a missing record does, without an
    // exception.
    EXPECT_TRUE(again.SDSGetReg(QStringLiteral("abc")).isEmpty());
}

TEST(DataQ11Open, UpgradesAnOldFileAndRepairsItsColumnOrder)
{
    QTemporaryDir root;
    {
        // The old layout is written through a bare db::Database, since TData_Q11 would upgrade the
        // file on opening it. The inner block ends that connection before the data module opens
        // the same file.
        db::Database old;
        old.open(TData_Q11::DataFilePath(root.path()), {.create = true});
        // An older layout: no TipoEquipo, no IndCita; Borrados with Fecha and Ref swapped.
        old.exec(QStringLiteral("CREATE TABLE Main (Id INTEGER, Campos TEXT, Ref INTEGER, Fecha DATETIME_REAL, "
                                "Cita DATETIME_REAL, FechaRecUtc DATETIME_REAL)"));
        old.exec(QStringLiteral("CREATE UNIQUE INDEX \"Main.IndId\" ON Main (Id)"));
        old.exec(QStringLiteral("INSERT INTO Main (Id, Campos, Ref) VALUES (13000005, '|Ref:12000001|', 12000001)"));
        old.exec(QStringLiteral("INSERT INTO Main (Id, Campos) VALUES (12000001, '|Nombre:Ana|Apellidos:Ruiz|')"));
        old.exec(QStringLiteral("CREATE TABLE Borrados (Id INTEGER, Campos TEXT, Fecha DATETIME_REAL, Ref INTEGER, "
                                "Cita DATETIME_REAL, FechaRecUtc DATETIME_REAL, TipoEquipo VARCHAR(8))"));
        // Ref and Fecha are given by name, so the 45000 belongs to Fecha wherever that column
        // stands. Reordering must carry values by column name: a copy by position would put
        // 12000001 in Fecha, and the check for 45000 would fail.
        old.exec(QStringLiteral("INSERT INTO Borrados (Id, Campos, Ref, Fecha) VALUES (13000009, '|x:1|', 12000001, 45000)"));
    }
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    const QString summary = data.UpgradeSummary();
    EXPECT_TRUE(summary.contains(QStringLiteral("NEWFIELD IN Main >> TipoEquipo"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("NEWINDEX IN Main >> IndCita")));
    EXPECT_TRUE(summary.contains(QStringLiteral("NEWORDER IN Borrados")));
    EXPECT_TRUE(summary.contains(QStringLiteral("NEWTABLE Pacientes")));
    EXPECT_TRUE(data.Db().indexExists(QStringLiteral("Main"), QStringLiteral("IndRefFecha2")));
    EXPECT_EQ(data.Db().columns(QStringLiteral("Borrados")), TData_Q11::BorradosDef().columns);
    EXPECT_EQ(data.Db().scalar(QStringLiteral("SELECT Fecha FROM Borrados WHERE Id = 13000009")).toDouble(), 45000.0);
    // Shows that rows from before the upgrade can be found through the Ref search. The record in
    // Borrados also has this Ref but is not listed.
    EXPECT_EQ(data.SDSGetList(13, 0, QStringLiteral("<124>Ref:12000001<124>"), {}, {}, {}, {}, {}),
              QStringLiteral("13000005|"));
    // The new search copy holds the patients already in Main.
    EXPECT_EQ(data.Db().scalar(QStringLiteral("SELECT NombreApellidos FROM Pacientes WHERE Id = 12000001")).toString(),
              QStringLiteral("Ana Ruiz"));
}

TEST(DataQ11Open, PutsTheSearchCopyBackInStep)
{
    QTemporaryDir root;
    {
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|"));
        data.PostRecord(12000002, QStringLiteral("|Nombre:Eva|"));
        // Damage from outside the write path: a lost row and a stray one.
        data.Db().exec(QStringLiteral("DELETE FROM Pacientes WHERE Id = 12000002"));
        // With one patient row removed and one stray row added, Pacientes still has two rows, as
        // many as Main has patients. Comparing counts would miss the damage; the repair has to
        // look at the ids.
        data.Db().exec(QStringLiteral("INSERT INTO Pacientes (Id, NombreApellidos) VALUES (12000009, 'Ghost')"));
    }
    TData_Q11 data;
    data.OpenDatabaseTRV(root.path());
    // The inner query sorts by Id so that the names are joined in a known order.
    EXPECT_EQ(data.Db().scalar(QStringLiteral("SELECT group_concat(NombreApellidos, ',') FROM "
                                              "(SELECT NombreApellidos FROM Pacientes ORDER BY Id)")).toString(),
              QStringLiteral("Ana,Eva"));
}

TEST(DataQ11Structure, CorrelationErrors)
{
    const QStringList good{"Id", "Campos", "Ref", "Fecha", "Cita", "FechaRecUtc", "TipoEquipo"};
    EXPECT_NO_THROW(TData_Q11::CheckStructure(good, good));
    struct Case { QStringList main, borrados; const char* message; };
    // The first two cases differ between Main and Borrados, in length and then at Fecha. The other
    // four give the same list twice, so that the comparison of the two tables passes and the fixed
    // layout itself is tested: Id not at position 0, Ref not at 2, Cita not at 4, and a list that
    // ends after five columns.
    const QList<Case> cases{
        {good, good.mid(0, 6), "E136DQ11: Correlation Error 6"},
        {good, {"Id", "Campos", "Ref", "Cita", "Fecha", "FechaRecUtc", "TipoEquipo"}, "E126SDS: Correlation Error (Fecha)"},
        {{"Campos", "Id"}, {"Campos", "Id"}, "E127SDS: Correlation Error 0"},
        {{"Id", "Campos", "Fecha", "Ref"}, {"Id", "Campos", "Fecha", "Ref"}, "E127SDS: Correlation Error 2"},
        {{"Id", "Campos", "Ref", "Fecha", "FechaRecUtc", "Cita"}, {"Id", "Campos", "Ref", "Fecha", "FechaRecUtc", "Cita"},
         "E127SDS: Correlation Error 4"},
        {good.mid(0, 5), good.mid(0, 5), "E147SDS: Correlation Error 5"},
    };
    for (const Case& c : cases) {
        try {
            TData_Q11::CheckStructure(c.main, c.borrados);
            // Reached only if CheckStructure did not throw. It records the failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const AppError& e) {
            EXPECT_EQ(e.message().toStdString(), c.message);
        }
    }
}

TEST_F(DataQ11, ColumnCopyFromTheRecordText)
{
    struct Case { qint64 id; const char* text; qint64 ref; double fecha; double cita; const char* tipo; };
    // Decimal comma and decimal point are both read: "45000,5" is 45000.5 and "45001.75" is
    // 45001.75. Text that is no number gives 0 and does not refuse the record, and a long
    // TipoEquipo is cut to eight characters, "MC-780MA-PLUS" to "MC-780MA".
    const Case cases[] = {
        {13000001, "|Tabla:BioImpedancia|Ref:12000001|Fecha:45000,5|TipoEquipo:BC-601|", 12000001, 45000.5, 0, "BC-601"},
        {13000002, "|Tabla:Pliegues|", 0, 0, 0, ""},
        {13000003, "|Ref:abc|Fecha:no date|TipoEquipo:MC-780MA-PLUS|", 0, 0, 0, "MC-780MA"},
        {19000001, "|Cita:45001.75|Ref:12000002|", 12000002, 0, 45001.75, ""},
        {15000001, "|Ref:12000001|Fecha:45000|", 12000001, 45000, 0, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(data.PostRecord(c.id, QString::fromUtf8(c.text)));
        EXPECT_EQ(column("Main", "Ref", c.id).toLongLong(), c.ref) << c.text;
        EXPECT_DOUBLE_EQ(column("Main", "Fecha", c.id).toDouble(), c.fecha) << c.text;
        EXPECT_DOUBLE_EQ(column("Main", "Cita", c.id).toDouble(), c.cita) << c.text;
        EXPECT_EQ(column("Main", "TipoEquipo", c.id).toString().toStdString(), c.tipo);
        EXPECT_FALSE(column("Main", "Fecha", c.id).isNull()) << "a missing item stores 0, not null";
    }
    // Id 0 is refused by the return value, without an exception, and leaves no row: the five rows
    // are those of the table above.
    EXPECT_FALSE(data.PostRecord(0, QStringLiteral("|a:1|")));
    EXPECT_EQ(rows("Main"), 5);
}

TEST_F(DataQ11, StampsByIdKind)
{
    // The margin of a millionth of a day, about 86 milliseconds, absorbs the rounding when the
    // stamp passes through milliseconds and the record's text.
    const double before = serialOf(QDateTime::currentDateTimeUtc()) - 1e-6;
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|"));
    // A record of kind 16 gets the stamp 0, and the 123 that came with its text is overwritten.
    data.PostRecord(16000001, QStringLiteral("|Saldo:10|FechaRecUTC:123|"));
    // Stamp::Keep leaves the stamp of the text as it is, and the column takes it over: 44000. The
    // item is spelled FechaRecUtc here, so its upper and lower case do not matter.
    data.PostRecord(13000001, QStringLiteral("|FechaRecUtc:44000|"), TData_Q11::Stamp::Keep);
    const double after = serialOf(QDateTime::currentDateTimeUtc()) + 1e-6;
    const double stamp = GetRegFloat(data.GetRecord(12000001), QStringLiteral("FechaRecUTC"));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_DOUBLE_EQ(column("Main", "FechaRecUtc", 12000001).toDouble(), stamp);
    EXPECT_EQ(GetRegStr(data.GetRecord(16000001), QStringLiteral("FechaRecUTC")), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(column("Main", "FechaRecUtc", 13000001).toDouble(), 44000);
}

TEST_F(DataQ11, PatientSearchCopy)
{
    const QDate today = QDate::currentDate();
    // Counted back from today so that the patient is 17 on whatever day the test runs. The serial
    // has five digits, which QString::number writes in full with its default six significant
    // digits.
    const QString born17 = QString::number(serialOfDate(today.addYears(-17)));
    data.PostRecord(12000001, QStringLiteral("|Nombre: Ana |Apellidos:Ruiz|Sexo:1|FechaNacimiento:") + born17
                                  + QStringLiteral("|Telefono:+34 600-11-22|Email: ana@x.es |NIF:12.345.678-Z|Estado:2|Consulta:3|"));
    EXPECT_EQ(column("Pacientes", "NombreApellidos", 12000001).toString(), QStringLiteral("Ana Ruiz"));
    // The search text joins name, phone, email and NIF in capitals. The phone loses its plus sign
    // and dashes but keeps the blank, the NIF loses dots and dash, and the email keeps its dot and
    // at sign.
    EXPECT_EQ(column("Pacientes", "NombreApellidosSA", 12000001).toString(),
              QStringLiteral("ANA RUIZ 34 6001122 ANA@X.ES 12345678Z"));
    // Group 3 is for minors and goes before the sex: this patient has Sexo 1. Adults get the
    // number of their sex, 1 or 2.
    EXPECT_EQ(column("Pacientes", "GrupoEdad", 12000001).toInt(), 3);
    EXPECT_EQ(column("Pacientes", "Estado", 12000001).toInt(), 2);
    EXPECT_EQ(column("Pacientes", "Consulta", 12000001).toInt(), 3);
    EXPECT_EQ(column("Pacientes", "Cumpleaños", 12000001).toString(), today.addYears(-17).toString(QStringLiteral("MMdd")));

    // Accents are dropped in the search text but Ñ is kept as a letter of its own. Serial 29221 is
    // 1 January 1980, hence the birthday "0101", month before day.
    data.PostRecord(12000002, QStringLiteral("|Nombre:Ángela|Apellidos:Núñez Pérez|Sexo:1|FechaNacimiento:29221|"));
    EXPECT_EQ(column("Pacientes", "NombreApellidosSA", 12000002).toString().trimmed(), QStringLiteral("ANGELA NUÑEZ PEREZ"));
    EXPECT_EQ(column("Pacientes", "GrupoEdad", 12000002).toInt(), 1);
    EXPECT_EQ(column("Pacientes", "Cumpleaños", 12000002).toString(), QStringLiteral("0101"));

    // Without a birth date: an adult born "30/12", group by sex.
    data.PostRecord(12000003, QStringLiteral("|Nombre:Luis|Sexo:2|"));
    EXPECT_EQ(column("Pacientes", "GrupoEdad", 12000003).toInt(), 2);
    // Serial 0 is 30 December 1899, which written month first gives "1230".
    EXPECT_EQ(column("Pacientes", "Cumpleaños", 12000003).toString(), QStringLiteral("1230"));

    // Writing again keeps one row in step; other kinds leave Pacientes alone.
    data.PostRecord(12000003, QStringLiteral("|Nombre:Luisa|Sexo:2|") + QString(60, u'x') + u'|');
    // The third write of this patient must replace its row, not add one. The name of 60 letters is
    // cut to the 50 that NombreApellidos holds, and the changed sex moves the patient from group 2
    // to group 1.
    data.PostRecord(12000003, QStringLiteral("|Nombre:") + QString(60, u'L') + QStringLiteral("|Sexo:1|"));
    data.PostRecord(13000001, QStringLiteral("|Nombre:Not a patient|"));
    EXPECT_EQ(rows("Pacientes"), 3);
    EXPECT_EQ(column("Pacientes", "NombreApellidos", 12000003).toString(), QString(50, u'L'));
    EXPECT_EQ(column("Pacientes", "GrupoEdad", 12000003).toInt(), 1);
}

// The age group follows the same whole-year rule as every other age: adult
// from the 18th birthday itself, not from 18 x 365.25 days.
TEST_F(DataQ11, AgeGroupTurnsAdultOnTheEighteenthBirthday)
{
    const QDate today = QDate::currentDate();
    // Stores a patient born on the given day and returns the age group that the write put into
    // Pacientes. Sexo is 1 throughout, so an adult gives 1 and a minor 3.
    const auto post = [&](qint64 id, const QDate& born) {
        data.PostRecord(id, QStringLiteral("|Sexo:1|FechaNacimiento:") + QString::number(serialOfDate(born))
                                + u'|');
        return column("Pacientes", "GrupoEdad", id).toInt();
    };
    EXPECT_EQ(post(12000011, today.addYears(-18)), 1);
    // Born one day later than the patient above, so the 18th birthday is tomorrow and the group is
    // still that of a minor.
    EXPECT_EQ(post(12000012, today.addYears(-18).addDays(1)), 3);
    EXPECT_EQ(post(12000013, today.addDays(3)), 3); // a birth date still to come
}

TEST_F(DataQ11, DeletionLeavesItsCopyInBorrados)
{
    QStringList log;
    data.SetAccessLogHook([&](const QString& accion, qint64 id, const QString&, bool) { log << accion + u' ' + QString::number(id); });
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|FechaNacimiento:30000|"));
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|Apellidos:Ruiz|FechaRecUTC:1|"));
    ASSERT_TRUE(data.DeleteRecord(12000001));
    // The two posts log Append and Edit. DeleteRecord then logs two entries by itself, an Edit
    // followed by the Delete, so a deletion is not a single line in the log.
    EXPECT_EQ(log.join(u','), QStringLiteral("Append 12000001,Edit 12000001,Edit 12000001,Delete 12000001"));
    EXPECT_TRUE(data.GetRecord(12000001).isEmpty());
    EXPECT_EQ(rows("Pacientes"), 0);
    const QString copy = column("Borrados", "Campos", 12000001).toString();
    EXPECT_EQ(GetRegStr(copy, QStringLiteral("BorradoREC")), QStringLiteral("SI"));
    EXPECT_EQ(GetRegStr(copy, QStringLiteral("Apellidos")), QStringLiteral("Ruiz"));
    EXPECT_GT(column("Borrados", "FechaRecUtc", 12000001).toDouble(), 40000) << "stamped at the deletion";

    // A record deleted again replaces its copy; without a new stamp the old one stays.
    data.PostRecord(12000001, QStringLiteral("|Nombre:Eva|FechaRecUTC:45000|"), TData_Q11::Stamp::Keep);
    log.clear();
    ASSERT_TRUE(data.DeleteRecord(12000001, TData_Q11::Stamp::Keep));
    // A deletion with Stamp::Keep does not call the log hook at all. The log was cleared after the
    // post, so this speaks for the deletion alone.
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(rows("Borrados"), 1);
    EXPECT_EQ(GetRegStr(column("Borrados", "Campos", 12000001).toString(), QStringLiteral("Nombre")), QStringLiteral("Eva"));
    EXPECT_DOUBLE_EQ(column("Borrados", "FechaRecUtc", 12000001).toDouble(), 45000);
    // The record is now in Borrados only. Deleting an id that Main does not hold returns false.
    EXPECT_FALSE(data.DeleteRecord(12000001));
}

TEST_F(DataQ11, AFailingWriteChangesNothing)
{
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|"));
    // Set after the first post, so that Ana is stored and the two writes below fail inside the
    // hook. The exception must reach the caller and take the whole write back with it: a log entry
    // that cannot be made also stops the change to the record.
    data.SetAccessLogHook([](const QString&, qint64, const QString&, bool) { throw AppError(QStringLiteral("log full")); });
    EXPECT_THROW(data.DeleteRecord(12000001), AppError);
    EXPECT_THROW(data.PostRecord(12000002, QStringLiteral("|Nombre:Eva|")), AppError);
    EXPECT_EQ(rows("Main"), 1);
    EXPECT_EQ(rows("Pacientes"), 1);
    EXPECT_EQ(rows("Borrados"), 0);
    // A failed write has to end its transaction. If the depth stayed above 0, later writes would
    // be nested in one that nobody commits.
    EXPECT_EQ(data.Db().transactionDepth(), 0);
}

TEST_F(DataQ11, NextIdSkipsIdsInMainAndBorrados)
{
    const std::uint32_t seed = 2026;
    std::mt19937 replay(seed);
    QList<qint64> drawn;
    // Draws the first three ids of the seeded sequence from a separate generator, with a test that
    // calls no id taken. These are the ids NextID will meet in the same order once the module's
    // generator gets the same seed.
    for (int i = 0; i < 3; ++i)
        drawn << RecordKinds::NextID(13, [](qint64) { return false; }, replay);
    data.PostRecord(drawn[0], QStringLiteral("|x:1|"));
    data.PostRecord(drawn[1], QStringLiteral("|x:1|"));
    // Leaves the second id in Borrados only, while the first stays in Main. NextID must pass over
    // both and return the third, so the id of a deleted record is not given out again.
    data.DeleteRecord(drawn[1]);
    RecordKinds::SeedIdGenerator(seed);
    EXPECT_EQ(data.NextID(13), drawn[2]);
    // The call above moved the generator on, so it is seeded again to start from the same point.
    // This time a full id, 13999999, stands for its kind, 13.
    RecordKinds::SeedIdGenerator(seed);
    EXPECT_EQ(data.NextID(13999999), drawn[2]);
}

TEST_F(DataQ11, ListsByKindPatientAppointmentsAndValueRange)
{
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|"));
    // The records are posted out of order, so that a sorted list below comes from the query and
    // not from the order of writing.
    data.PostRecord(13000030, QStringLiteral("|Ref:12000001|Tabla:Pliegues|Fecha:45010|Peso:70|"));
    data.PostRecord(13000010, QStringLiteral("|Ref:12000001|Tabla:Fichero|Peso:80|"));
    data.PostRecord(13000020, QStringLiteral("|Ref:12000001|Tabla:Pliegues|Fecha:45000|Peso:75,5|"));
    data.PostRecord(13000040, QStringLiteral("|Ref:12000002|Tabla:Pliegues|Fecha:44000|"));
    data.PostRecord(15000001, QStringLiteral("|Ref:12000001|Fecha:1|"));
    data.PostRecord(19000003, QStringLiteral("|Ref:12000001|Cita:45002,5|"));
    data.PostRecord(19000001, QStringLiteral("|Ref:12000002|Cita:45001,25|"));
    data.PostRecord(19000002, QStringLiteral("|Ref:12000001|Cita:45009|"));
    // Its Cita lies within the period asked for at the end, but it is of kind 13. The list of kind
    // 19 must leave it out.
    data.PostRecord(13000050, QStringLiteral("|Ref:12000001|Cita:45002|"));

    const QString none;
    // A bare kind covers its whole range of ids: 13 lists the ids that begin with 13 and none of
    // the kinds 12, 15 or 19. The next call shows that 13000000 with an upper limit of 0 means the
    // same.
    EXPECT_EQ(data.SDSGetList(13, 0, none, none, none, none, none, none),
              QStringLiteral("13000010|13000020|13000030|13000040|13000050|"));
    EXPECT_EQ(data.SDSGetList(13000000, 0, none, QStringLiteral("Id"), none, none, none, none),
              QStringLiteral("13000010|13000020|13000030|13000040|13000050|"));
    EXPECT_EQ(data.SDSGetList(13000015, 13000035, none, none, none, none, none, none), QStringLiteral("13000020|13000030|"));
    // One patient's records through Ref;Id, by date with the undated last.
    EXPECT_EQ(data.SDSGetList(13, 0, QStringLiteral("<124>Ref:12000001<124>"), QStringLiteral("Fecha"), none, none, none, none),
              QStringLiteral("13000020|13000030|13000010|13000050|"));
    // <124> stands for the bar, character 124, and ties the filter to a whole item, so a longer
    // number beginning with 12000001 would not match. Parts joined by a semicolon must both be
    // present, and the fifth argument excludes: of 13000020 and 13000030 the second goes because
    // of its Fecha.
    EXPECT_EQ(data.SDSGetList(13, 0, QStringLiteral("<124>Ref:12000001<124>;<124>Tabla:Pliegues<124>"), none,
                              QStringLiteral("<124>Fecha:45010<124>"), none, none, none),
              QStringLiteral("13000020|"));
    // Both ends of the value range belong to it: 70 and "75,5" are found and 80 is not. The record
    // without a Peso is left out as well.
    EXPECT_EQ(data.SDSGetList(13, 0, QStringLiteral("<124>Ref:12000001<124>"), QStringLiteral("Peso"), none,
                              QStringLiteral("Peso"), QStringLiteral("70"), QStringLiteral("75,5")),
              QStringLiteral("13000030|13000020|"));
    // Appointments of a period by their time, through the Cita order.
    EXPECT_EQ(data.SDSGetList(19, 0, none, QStringLiteral("Cita"), none, QStringLiteral("cita"), QStringLiteral("45001"),
                              QStringLiteral("45003")),
              QStringLiteral("19000001|19000003|"));
    // A kind without records gives an empty text, not a lone bar.
    EXPECT_TRUE(data.SDSGetList(17, 0, none, none, none, none, none, none).isEmpty());
}

TEST_F(DataQ11, CachedIndexCursorsAreReadOnly)
{
    data.PostRecord(13000002, QStringLiteral("|Ref:12000001|"));
    data.PostRecord(13000001, QStringLiteral("|Ref:12000002|"));
    db::Cursor& a = data.GetTbWithIndex(QStringLiteral("Ref;Id"));
    a.next();
    // Asking for the same index again returns the same cursor and moves it back to its first row.
    // Whoever still holds the first reference loses the place, so code that needs a position of
    // its own takes a cursor from NewTbWithIndex.
    db::Cursor& b = data.GetTbWithIndex(QStringLiteral("Ref;Id"));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.recNo(), 1) << "put back on its first row";
    // The order is Ref first, then Id: the record of patient 12000001 comes first although its own
    // id is the higher of the two.
    EXPECT_EQ(GetRegStr(data.CamposAsString(&b), QStringLiteral("Ref")), QStringLiteral("12000001"));
    // The table is part of what identifies a kept cursor: the same index on Borrados gives another
    // one.
    EXPECT_NE(&data.GetTbWithIndex(QStringLiteral("Ref;Id"), QStringLiteral("TbBorrados")), &a);
    auto fresh1 = data.NewTbWithIndex(QStringLiteral("Ref;Id"));
    auto fresh2 = data.NewTbWithIndex(QStringLiteral("Ref;Id"));
    EXPECT_NE(fresh1.get(), fresh2.get());
    EXPECT_THROW(a.edit(), db::DbError);
    EXPECT_THROW(data.TbMain().append(), db::DbError);
    EXPECT_THROW(data.TbMain().remove(), db::DbError);
}

TEST_F(DataQ11, DatasetClonesByIndexAreKept)
{
    dataset::DataSet cds;
    cds.addFieldDef(QStringLiteral("Id"), dataset::FieldType::Integer);
    cds.addFieldDef(QStringLiteral("Nombre"), dataset::FieldType::String, 20);
    cds.createDataSet();
    for (const auto& [id, nombre] : {std::pair{3, "Bea"}, std::pair{1, "Carla"}, std::pair{2, "Ana"}}) {
        cds.append();
        cds.fieldByName(u"Id").setAsInteger(id);
        cds.fieldByName(u"Nombre").setAsString(QString::fromUtf8(nombre));
        cds.post();
    }
    // Asking for Id returns the source itself and does not sort it: at the end its first row is
    // still Bea, with Id 3. A different field gives a separate clone, which is kept and returned
    // again on the next request.
    EXPECT_EQ(&data.GetCdsWithIndex(cds, QStringLiteral("Id")), &cds);
    dataset::DataSet& byName = data.GetCdsWithIndex(cds, QStringLiteral("Nombre"));
    EXPECT_NE(&byName, &cds);
    EXPECT_EQ(&data.GetCdsWithIndex(cds, QStringLiteral("Nombre")), &byName);
    QString order;
    for (byName.first(); !byName.eof(); byName.next())
        order += byName.fieldByName(u"Nombre").asString() + u' ';
    EXPECT_EQ(order, QStringLiteral("Ana Bea Carla "));
    cds.first();
    EXPECT_EQ(cds.fieldByName(u"Nombre").asString(), QStringLiteral("Bea")) << "the source keeps its own order";
}

TEST_F(DataQ11, SummaryCountsEachKind)
{
    data.PostRecord(11000001, QStringLiteral("|Nombre:Admin|"));
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|"));
    data.PostRecord(12000002, QStringLiteral("|Nombre:Eva|"));
    data.PostRecord(19000000, QStringLiteral("|Tabla:Citas|"));
    data.DeleteRecord(12000002);
    const QStringList lines = data.GetResumen().split(QStringLiteral("\r\n"));
    // Stops the test here if the summary is too short, since the lines are read by index up to
    // lines[8].
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Fichero = ") + QDir::toNativeSeparators(data.FileName()));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("FileSize = ")) && lines[1].endsWith(QStringLiteral(" Bytes")));
    // Main holds Admin, Ana and record 19000000. Eva was deleted and counts under Borrados
    // instead.
    EXPECT_EQ(lines[2], QStringLiteral("AbsMain.RecordCount = 3"));
    EXPECT_EQ(lines[3], QStringLiteral("AbsBorrados.RecordCount = 1"));
    // Numbers are written with a point between thousands: 4.096 is 4096.
    EXPECT_EQ(lines[5], QStringLiteral("PageSize = 4.096"));
    EXPECT_EQ(lines[6], QString());
    EXPECT_EQ(lines[7], QStringLiteral("CONTENIDO:"));
    // Citas is 0 although 19000000 is stored: that record enters the total of Main but not the
    // count of its kind.
    EXPECT_TRUE(lines[8].startsWith(QStringLiteral("Usuarios[1]  Pacientes[1]  Acciones[0]  Citas[0]  Registros[0]")))
        << lines[8].toStdString();
    EXPECT_TRUE(lines[8].endsWith(QStringLiteral("RegistroActividadDeUsuario[0]")));
}

TEST(DataQ11Text, SearchNormalisation)
{
    struct Case { const char* in; const char* out; };
    // Titles such as "Dra." and "Sr." are dropped, while "Fco." and "Mª" are written out as
    // FRANCISCO and MARIA. Dots and dashes vanish without leaving a blank, so "María-José" becomes
    // one word and "S.L." becomes "SL", but blanks between words stay.
    const Case cases[] = {
        {"Dra. María-José, S.L.", "MARIAJOSE SL"},
        {"Sr. Fco. Pérez", "FRANCISCO PEREZ"},
        {"Mª Luz", "MARIA LUZ"},
        {"+34 600-112-233", "34 600112233"},
        {"Construcciones S.A", "CONSTRUCCIONES SA"},
        {"  100%  ", "100"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TData_Q11::Str2FFStr(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
}

TEST(DataQ11Text, RawItemHelpers)
{
    QString s = QStringLiteral("|Nombre:Ana<124>Eva|Ref:12|");
    // The item name is found whatever its case, and the value comes back raw: the <124> is not
    // turned into a bar.
    EXPECT_EQ(TData_Q11::GetValue(s, QStringLiteral("nombre")), QStringLiteral("Ana<124>Eva"));
    EXPECT_TRUE(TData_Q11::GetValue(s, QStringLiteral("Falta")).isEmpty());
    // The text has no Id yet, so SetValue has to add the item.
    TData_Q11::SetValue(s, QStringLiteral("Id"), QStringLiteral("11000001"));
    EXPECT_EQ(TData_Q11::GetValue(s, QStringLiteral("Id")), QStringLiteral("11000001"));
    TData_Q11::SetDate(s, QStringLiteral("Fecha"), 45000.5);
    // Dates are written with a decimal comma.
    EXPECT_EQ(TData_Q11::GetValue(s, QStringLiteral("Fecha")), QStringLiteral("45000,5"));
    TData_Q11::DeleteValue(s, QStringLiteral("Ref"));
    EXPECT_TRUE(TData_Q11::GetValue(s, QStringLiteral("Ref")).isEmpty());
    // Four bars enclose three items; the count is that of the items.
    EXPECT_EQ(TData_Q11::GetPaCount(QStringLiteral("|a|b|c|")), 3);
}

TEST_F(DataQ11, BackupsByTheSecondAndByTheDay)
{
    data.PostRecord(12000001, QStringLiteral("|Nombre:Ana|"));
    // A fixed time makes the file names predictable. They are built from day, month and year, plus
    // the time to the second for the copies that are not daily.
    const QDateTime at(QDate(2026, 12, 15), QTime(19, 30, 5));
    const QString daily = root.filePath(QStringLiteral("Datos/Datos.15-12-2026.QB11"));
    const QString full = root.filePath(QStringLiteral("Datos/Datos.15-12-2026 19-30-05.QB11"));
    EXPECT_EQ(TData_Q11::BackUpFileName(data.FileName(), at, true), QFileInfo(daily).absoluteFilePath());

    ASSERT_TRUE(data.HacerBackUpEn(at, true));
    data.PostRecord(12000002, QStringLiteral("|Nombre:Eva|"));
    // An hour later on the same day the daily copy already exists. The call succeeds without
    // rewriting it, so the copy still has one patient when it is opened below.
    ASSERT_TRUE(data.HacerBackUpEn(at.addSecs(3600), true));
    ASSERT_TRUE(data.HacerBackUpEn(at, false));
    // 400 milliseconds later is still the same second and so the same file name. The call returns
    // true and no third copy appears.
    ASSERT_TRUE(data.HacerBackUpEn(at.addMSecs(400), false));
    // The pattern needs something between two dots, so the data file Datos.QB11 itself is not
    // counted.
    QStringList copies = QDir(root.filePath(QStringLiteral("Datos"))).entryList({QStringLiteral("Datos.*.QB11")});
    EXPECT_EQ(copies.size(), 2) << copies.join(u',').toStdString();
    {
        db::Database copy;
        copy.open(daily);
        EXPECT_EQ(copy.scalar(QStringLiteral("SELECT count(*) FROM Main")).toInt(), 1) << "the day's first copy is kept";
        db::Database second;
        second.open(full);
        EXPECT_EQ(second.scalar(QStringLiteral("SELECT count(*) FROM Main")).toInt(), 2);
    }

    // A same-day copy that is cut short is not a backup: it is made again.
    QFile cut(daily);
    ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
    // Cutting the file to 100 bytes leaves a copy that exists but cannot be used. Its existence
    // alone must not count as today's backup. The new copy has two patients, not one, because it
    // is taken from the data as they are now.
    cut.resize(100);
    cut.close();
    ASSERT_TRUE(data.HacerBackUpEn(at, true));
    db::Database remade;
    remade.open(daily);
    EXPECT_EQ(remade.scalar(QStringLiteral("SELECT count(*) FROM Main")).toInt(), 2);
    EXPECT_TRUE(data.IsOpen());
}

TEST_F(DataQ11, LoginAgainstPasswordHashes)
{
    const QString hash = TData_Q11::HashPassword(QStringLiteral("Secreto"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("$argon2id$")));
    // Looks for the password without its first letter and without regard to case, to catch it in
    // the hash in altered case too.
    EXPECT_FALSE(hash.contains(QStringLiteral("ecreto"), Qt::CaseInsensitive));
    data.PostRecord(11000001, QStringLiteral("|Nombre:Plain|Clave:abc|"));
    data.PostRecord(11000002, QStringLiteral("|Nombre:Admin|Privilegios:A|Clave:") + hash + u'|');
    // A patient with the same name and password as the user. Logging in must look at kind 11
    // alone, so the answer below has to be 11000002.
    data.PostRecord(12000001, QStringLiteral("|Nombre:Admin|Clave:") + hash + u'|');

    const QString user = data.ValidaUsuario(QStringLiteral("ADMIN"), QStringLiteral("Secreto"));
    EXPECT_TRUE(data.ValidaUsuario(QStringLiteral("Admin"), QStringLiteral("secreto")).isEmpty()) << "case counts";
    // The stored text of this user has no Id item, so the Id in the answer is added by
    // ValidaUsuario. The user name was given in capitals: its case does not count, unlike that of
    // the password.
    EXPECT_EQ(GetRegStr(user, QStringLiteral("Id")), QStringLiteral("11000002"));
    EXPECT_EQ(GetRegStr(user, QStringLiteral("Privilegios")), QStringLiteral("A"));
    EXPECT_TRUE(data.ValidaUsuario(QStringLiteral("Admin"), QStringLiteral("otro")).isEmpty());
    EXPECT_TRUE(data.ValidaUsuario(QStringLiteral("Plain"), QStringLiteral("abc")).isEmpty()) << "no clear-text passwords";
    EXPECT_TRUE(data.ValidaUsuario(QStringLiteral("Nadie"), QStringLiteral("secreto")).isEmpty());
    // A later user of the same name whose password is kept hashed is found.
    data.PostRecord(11000003, QStringLiteral("|Nombre:Plain|Clave:") + TData_Q11::HashPassword(QStringLiteral("abc")) + u'|');
    // Two users are called Plain. The first fails because its password is in clear text, and the
    // search must go on to the second and not give up at the first name that fits.
    EXPECT_EQ(GetRegStr(data.ValidaUsuario(QStringLiteral("plain"), QStringLiteral("abc")), QStringLiteral("Id")),
              QStringLiteral("11000003"));
}

TEST_F(DataQ11, TwoThreadsShareTheStore)
{
    // Each write is followed by a list, so that reads and writes of the two threads mix on the one
    // store.
    auto writer = [this](qint64 first) {
        for (qint64 id = first; id < first + 40; ++id) {
            data.PostRecord(id, QStringLiteral("|Ref:12000001|"));
            data.SDSGetList(13, 0, QStringLiteral("<124>Ref:12000001<124>"), QString(), QString(), QString(), QString(), QString());
        }
    };
    // The two ranges of 40 ids do not overlap, so a lost write shows as a total below 80. Both
    // threads are joined before the count, and before the fixture they use is destroyed.
    std::thread ui(writer, 13000001);
    std::thread worker(writer, 13500001);
    ui.join();
    worker.join();
    EXPECT_EQ(rows("Main"), 80);
}
