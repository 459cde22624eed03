// The import of the older generations' data into a real data file: sources
// written here in both line formats and as version-7.0 patient files, the
// patient matching, the conversions per kind and a second run adding nothing.
#include "exchange/ImportOlder.h"
#include "exchange/legacy/LegacyLineCodec.h"
#include "exchange/legacy/LegacyTestKeys.h"
#include "patients/TanitaFields.h"

#include "core/Errors.h"
#include "core/RecordText.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using exchange::ImportOlder;
using exchange::ttTipoOrigen;

namespace {

// Each test starts from an empty temporary folder for the older sources, beside the data file that
// ProgramFixture prepares. Tests write source lines with f1 or f2, load them with CargarLineas,
// look at the rows and lines read, run the import, and then check the resulting records through
// facade(). The codec and fileKey must be shared by all format-2 lines of a file, because the DNA
// line and the scrambled contents belong together.
class ImportOlderTest : public ProgramFixture
{
protected:
    // The base SetUp runs first because facade() and files() reach through its context. The keys
    // file is named before a test body encodes or loads anything; loading without it ends in
    // LegacyKeyMissing, as RefusesBadSources checks.
    void SetUp() override
    {
        ProgramFixture::SetUp();
        SetLegacyKeysFile(keys.fileName());
        ASSERT_TRUE(older.isValid());
    }
    RecordFacade& facade() { return context->facade(); }
    DataFolderFilesHook& files() { return *context->moduleHooks().dataFolderFiles; }
    QString path(const QString& name) { return older.filePath(name); }
    // Missing parent folders are created, so a name such as "v70/Adjuntos/LUIS/analitica.pdf"
    // works in one call. Text goes out in the ANSI code page with CR LF after every line, the last
    // included. A failed ASSERT_TRUE leaves only this helper, and the test itself goes on.
    void write(const QString& name, const QStringList& lines)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UnicodeToAnsi(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }
    // A format-1 line of a record (its id inside the text, as the older files keep it).
    QString f1(int id, const QString& text) { return codec.EncodeFormat1Line(QStringLiteral("|Id:%1").arg(id) + text); }
    // Unlike in format 1, the id and state travel in fields of their own beside the content. State
    // 1 with an empty text marks a deletion.
    QString f2(int id, const QString& text, int state = 0, bool scrambled = true)
    {
        legacy::Format2Line line;
        line.Id = id;
        line.State = state;
        // The reference is repeated outside the content. "|Ref:12000001|Fecha:45000|" gives
        // 12000001, while a text without Ref gives an empty string and so 0.
        line.Ref = GetRegStr(text, QStringLiteral("Ref")).toInt();
        line.Content = scrambled ? legacy::LegacyLineCodec::ScrambleContent(text, fileKey)
                                 : legacy::LegacyLineCodec::ClearContent(text);
        return legacy::ComposeFormat2Line(line);
    }
    // Puts a patient into the current data file before the import, for the matching to find, and
    // returns the id it was given.
    QString current(const QString& text)
    {
        const QString id = facade().GetNextId(QStringLiteral("12000000"));
        facade().PostReg(id, text);
        return id;
    }
    // The condition takes "|Field:value|" parts joined by ";", all of which must hold. A range
    // without records counts as 0.
    int count(qint64 from, qint64 to, const QString& con = QString())
    {
        // GetList returns the ids in one string with bars between them. Skipping empty parts
        // matters, since splitting an empty string would otherwise give one part and a count of 1.
        return int(facade().GetList(from, to, con, QStringLiteral("Id"), QString()).split(u'|', Qt::SkipEmptyParts).size());
    }
    // Finds a row by the id of its source record, so tests don't depend on row order. An absent id
    // throws, which fails the test at once instead of letting it read some other row.
    const exchange::ImportRow& rowOf(const ImportOlder& import, int id)
    {
        for (const auto& row : import.rows())
            if (row.Id == id)
                return row;
        throw AppError(QStringLiteral("no row"));
    }

    LegacyTestKeys keys;
    QTemporaryDir older;
    legacy::LegacyLineCodec codec;
    // A new key is made for each test, as gtest builds a new fixture object every time.
    QString fileKey = legacy::LegacyLineCodec::NewFileKey();
};

// Loads a format-1 and a format-2 file with the same import object, so it also shows that a second
// load replaces what the first one read.
TEST_F(ImportOlderTest, ReadsBothFormatsWithDeletionsAndLastLineWinning)
{
    // Record 13000001 is written, deleted by BorradoREC and written again, so its last date,
    // 45001, must come out. Record 13000002 is written twice without a deletion and must end with
    // 45003. The empty line between them has to be skipped.
    write(QStringLiteral("v8/Datos.QB8"),
          {f1(12000001, QStringLiteral("|Nombre:Ana|Apellidos:Sol|FechaNacimiento:30000|")),
           f1(13000001, QStringLiteral("|Ref:12000001|Tabla:Visita|Fecha:45000|")),
           f1(13000001, QStringLiteral("|BorradoREC:SI|")), QString(),
           f1(13000001, QStringLiteral("|Ref:12000001|Tabla:Visita|Fecha:45001|")),
           f1(13000002, QStringLiteral("|Ref:12000001|Tabla:Visita|Fecha:45002|")),
           f1(13000002, QStringLiteral("|Ref:12000001|Tabla:Visita|Fecha:45003|"))});
    // The header is in lower case here and capitalised in other tests; both are accepted. One
    // appointment has clear content with a bar inside its text, and the other is deleted by state
    // 1 before its final line.
    write(QStringLiteral("v71/Datos.QBD"),
          {QStringLiteral("formato=2"), codec.EncodeDnaLine(fileKey),
           f2(12000001, QStringLiteral("|Nombre:Ana|Apellidos:Sol|FechaNacimiento:30000|")),
           f2(19000001, QStringLiteral("|Ref:0|Fecha:45000|Texto:a|b|"), 0, false),
           f2(19000002, QStringLiteral("|Ref:12000001|Fecha:45000|")), f2(19000002, QString(), 1),
           f2(19000002, QStringLiteral("|Ref:12000001|Fecha:45009|"))});

    ImportOlder import(facade(), files());
    import.CargarLineas(path(QStringLiteral("v8/Datos.QB8")));
    EXPECT_EQ(import.TipoOrigen(), ttTipoOrigen::ttOrvane8);
    // Seven lines with content leave three records: the patient and the two visits.
    EXPECT_EQ(import.lines().size(), 3u);
    EXPECT_TRUE(import.GetRegTbLineas(13000001).contains(QStringLiteral("|Fecha:45001|")));
    EXPECT_TRUE(import.GetRegTbLineas(13000002).contains(QStringLiteral("|Fecha:45003|")));
    // The id becomes the key of the line table, so it is taken out of the text.
    EXPECT_FALSE(import.GetRegTbLineas(13000001).contains(QStringLiteral("Id:")));
    EXPECT_EQ(import.lines().at(13000002).Ref, 12000001);
    // Only the patient record makes a row; visits are counted on the row of the patient they refer
    // to.
    ASSERT_EQ(import.rows().size(), 1);
    EXPECT_EQ(import.rows()[0].NombreApellidos, QStringLiteral("Ana Sol"));
    // Both figures count the two surviving visits, not the five lines written for them.
    EXPECT_EQ(import.rows()[0].Registros(), QStringLiteral("2/2"));

    import.CargarLineas(path(QStringLiteral("v71/Datos.QBD")));
    EXPECT_EQ(import.TipoOrigen(), ttTipoOrigen::ttOrvane71);
    // Keeping the records of the first load would give five here, since only 12000001 occurs in
    // both files.
    EXPECT_EQ(import.lines().size(), 3u);
    EXPECT_TRUE(import.GetRegTbLineas(19000001).contains(QStringLiteral("|Texto:a|b|")));
    EXPECT_TRUE(import.GetRegTbLineas(19000002).contains(QStringLiteral("|Fecha:45009|")));
    const exchange::ImportContentCounts counts = import.ContentCounts();
    // The appointment with Ref 0 is counted in the total of 2 and again among those without a
    // patient.
    EXPECT_EQ(counts.CitasDeAgenda, 2);
    EXPECT_EQ(counts.CitasSinPaciente, 1);
    EXPECT_EQ(counts.Pacientes, 1);
}

// Every refusal must come as an exception with its exact message, and none may leave rows behind.
TEST_F(ImportOlderTest, RefusesBadSources)
{
    write(QStringLiteral("a/Datos.QBD"), {QStringLiteral("Formato=2"), f2(12000001, QStringLiteral("|Nombre:A|"))});
    // The same kind of line is accepted in a .QB8 file; under .QBD, without the "Formato=2"
    // header, the type stays undefined.
    write(QStringLiteral("b/Datos.qbd"), {f1(12000001, QStringLiteral("|Nombre:A|"))});
    write(QStringLiteral("c/Datos.QB8"), {f1(12000001, QStringLiteral("|Nombre:A|"))});
    ImportOlder import(facade(), files());
    const struct
    {
        QString file;
        QString message;
    } cases[] = {
        {QStringLiteral("a/Datos.QBD"), QStringLiteral("E357: DNA missing in line 2")},
        {QStringLiteral("b/Datos.qbd"), QStringLiteral("E650: Undefined File Type \"%1\"").arg(path("b/Datos.qbd"))},
    };
    for (const auto& c : cases) {
        try {
            import.CargarLineas(path(c.file));
            ADD_FAILURE() << c.file.toStdString();
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Without the older keys the file is refused by the keys file's message.
    SetLegacyKeysFile(QString());
    // This file is well formed, so the missing keys are the only reason left for refusing it.
    try {
        import.CargarLineas(path(QStringLiteral("c/Datos.QB8")));
        ADD_FAILURE();
    } catch (const LegacyKeyMissing& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("FicheroClavesAntiguas"))) << e.message().toStdString();
    }
    EXPECT_TRUE(import.rows().isEmpty());
}

// In version 7.0 each patient has a file of his own, with no record ids inside. The load numbers
// the patients itself, and the import turns the appointment field and the attachments into
// records.
TEST_F(ImportOlderTest, ReadsAFolderOfVersion70FilesWithItsAppointment)
{
    // Fields are separated by ";" here and by "|" in the other file, and both must be read. Lines
    // that don't begin with "Data=" are passed over. The Cita field of the patient line becomes an
    // appointment of its own.
    write(QStringLiteral("v70/LUIS.bff"),
          {QStringLiteral("Data=Tabla:Paciente;Nombre:Luis;Apellidos:Paz;FechaNacimiento:25000;Cita:45100,5"),
           QStringLiteral("Data=Tabla:Visita;Fecha:45000;Peso:80"), QStringLiteral("Otra=ignorada")});
    write(QStringLiteral("v70/EVA.BFF"), {QStringLiteral("Data=|Tabla:Paciente|Nombre:Eva|FechaNacimiento:26000|")});
    // Attachments lie in a folder named like the patient file without its extension, here LUIS for
    // LUIS.bff.
    write(QStringLiteral("v70/Adjuntos/LUIS/analitica.pdf"), {QStringLiteral("PDF")});
    // Picking one patient file selects its whole folder, so the name is replaced by a mask.
    EXPECT_EQ(ImportOlder::SourceMask(path(QStringLiteral("v70/LUIS.bff"))), path(QStringLiteral("v70/*.BFF")));

    ImportOlder import(facade(), files());
    import.CargarLineas(ImportOlder::SourceMask(path(QStringLiteral("v70/LUIS.bff"))));
    EXPECT_EQ(import.TipoOrigen(), ttTipoOrigen::ttOrvane70);
    ASSERT_EQ(import.rows().size(), 2);
    // Patients are numbered from 12010001 in file order, which makes EVA 12010001 and LUIS
    // 12010002.
    const exchange::ImportRow& luis = rowOf(import, 12010002); // files in name order: EVA, LUIS
    EXPECT_EQ(luis.File70, QStringLiteral("LUIS.bff"));
    EXPECT_EQ(luis.RegTotales, 2); // the visit and the appointment of the patient file
    EXPECT_EQ(import.ContentCounts().CitasDeAgenda, 1);

    import.ResetCounters();
    import.ImportarTodo({});
    EXPECT_EQ(import.ConPac, 2);
    // IdLocal holds the id given in the current data file. Imported records refer to this one and
    // no longer to 12010002.
    const QString idLuis = rowOf(import, 12010002).IdLocal;
    // The fraction is written with a decimal comma; 45100,5 is noon of day 45100.
    EXPECT_EQ(count(19000001, 19999999, QStringLiteral("|Ref:") + idLuis + QStringLiteral("|;|Cita:45100,5|")), 1);
    // The attachment needs two things, this record of the patient and the copied file checked
    // below, whose name starts with the new patient id.
    EXPECT_EQ(count(13000001, 13999999, QStringLiteral("|Ref:") + idLuis + QStringLiteral("|;|Tabla:Fichero|")), 1);
    EXPECT_TRUE(files().fileExists(QStringLiteral("Datos\\") + idLuis + QStringLiteral("_analitica.pdf"), false));
}

// A match needs the same name, surname and birth date, with letter case ignored. A near match is
// only suggested in Parecido and still becomes a new patient.
TEST_F(ImportOlderTest, MatchesOnEqualNamesAndBirthDatesOnly)
{
    const QString same = current(QStringLiteral("|Nombre:Rosa|Apellidos:Mar|FechaNacimiento:20000|Telefono:911|"));
    const QString longer = current(QStringLiteral("|Nombre:Ana|Apellidos:Sol Luna|FechaNacimiento:21000|"));
    // The first patient differs from the current Rosa only in case and matches. The second has
    // "Sol" against "Sol Luna", which is merely similar. The third is born one day later, 20001
    // against 20000, and is somebody else.
    write(QStringLiteral("Datos.QB8"),
          {f1(12000001, QStringLiteral("|Nombre:ROSA|Apellidos:Mar|FechaNacimiento:20000|Telefono:600|Email:r@x.es|")),
           f1(12000002, QStringLiteral("|Nombre:Ana|Apellidos:Sol|FechaNacimiento:21000|")),
           f1(12000003, QStringLiteral("|Nombre:Rosa|Apellidos:Mar|FechaNacimiento:20001|"))});
    ImportOlder import(facade(), files());
    import.CargarLineas(path(QStringLiteral("Datos.QB8")));
    EXPECT_EQ(rowOf(import, 12000001).IdLocal, same);
    EXPECT_EQ(rowOf(import, 12000001).Accion, QStringLiteral("Mezclar"));
    EXPECT_TRUE(rowOf(import, 12000002).IdLocal.isEmpty());
    EXPECT_EQ(rowOf(import, 12000002).Parecido, longer);
    EXPECT_TRUE(rowOf(import, 12000003).IdLocal.isEmpty());

    import.ImportarTodo({});
    const QString merged = facade().GetReg(same);
    // Merging fills gaps but never overwrites: the current 911 stays although the source says 600,
    // and the e-mail, absent before, is added.
    EXPECT_TRUE(merged.contains(QStringLiteral("|Telefono:911|")));
    EXPECT_TRUE(merged.contains(QStringLiteral("|Email:r@x.es|")));
    EXPECT_EQ(import.ConPac, 3);
    // Two patients were there already and two are added, while ConPac above also counts the merged
    // one.
    EXPECT_EQ(count(12000001, 12999999), 4);
}

// Covers the change of names, fields and ids for each kind of record, then imports the same file
// again with a new object to show that everything is recognised.
TEST_F(ImportOlderTest, ConvertsEachKindAndASecondRunAddsNothing)
{
    // Some lines are here to be dropped: the PlanDieta2 plan, the answer with an empty Valor and
    // the value "Otro", which has no definition. The two value records share day 45432 and differ
    // only in time, 45432,75 being 18:00.
    write(QStringLiteral("Datos.QBD"),
          {QStringLiteral("Formato=2"), codec.EncodeDnaLine(fileKey),
           f2(11000005, QStringLiteral("|Nombre:Pepe|Clave:secreta|FechaRec:1|")),
           f2(20000003, QStringLiteral("|Nombre:Sala 3|")),
           f2(12000001, QStringLiteral("|Nombre:Ana|FechaNacimiento:30000|Hombre:NO|")),
           f2(13000001, QStringLiteral("|Ref:12000001|Tabla:Pliegues|Fecha:45000|Peso:60|Bicipital:10|"
                                       "SupraIliaco:12|SubEscapular:14|Tricipital:16|Edad:40|PorFAT:20|")),
           f2(13000002, QStringLiteral("|Ref:12000001|Tabla:PlanDieta4|Fecha:45001|")),
           f2(13000003, QStringLiteral("|Ref:12000001|Tabla:PlanDieta2|Fecha:45001|")),
           f2(16000001, QStringLiteral("|Ref:12000001|Saldo:5|")),
           f2(17000001, QStringLiteral("|Nombre:Glucosa|")), f2(17000002, QStringLiteral("|Nombre:Colesterol|")),
           f2(18000001, QStringLiteral("|Ref:12000001|Fecha:45432|Glucosa:90|Colesterol:180|Otro:1|")),
           f2(18000002, QStringLiteral("|Ref:12000001|Fecha:45432,75|Glucosa:95|")),
           f2(19000009, QStringLiteral("|Ref:0|Fecha:45000|Cita:45000|")),
           f2(21000001, QStringLiteral("|Nombre:Hábitos|")),
           f2(21000002, QStringLiteral("|Nombre:Come rápido?|Padre:21000001|")),
           f2(22000001, QStringLiteral("|Ref:12000001|IdCar:21000002|Valor:Si|")),
           f2(22000002, QStringLiteral("|Ref:12000001|IdCar:21000002|Valor:|")),
           f2(25000001, QStringLiteral("|Ref:12000001|Raro:1|"))});
    // One of the two definitions exists beforehand, so the import must reuse its id for Glucosa
    // and create only Colesterol.
    const QString glucosa = facade().GetNextId(QStringLiteral("17000000"));
    facade().PostReg(glucosa, QStringLiteral("|Nombre:Glucosa|"));

    ImportOlder import(facade(), files());
    import.CargarLineas(path(QStringLiteral("Datos.QBD")));
    import.ResetCounters();
    import.ImportarTodo({});
    const QString ana = rowOf(import, 12000001).IdLocal;
    // Returns Ana's single record that meets the condition, or the number found as text when there
    // isn't exactly one. A failing check then shows the count, and "(0 records)" can itself be the
    // expected answer.
    auto recordOf = [&](const QString& con) {
        const QStringList ids = facade().GetList(13000001, 25000000, QStringLiteral("|Ref:") + ana + u'|' + u';' + con,
                                                 QStringLiteral("Id"), QString()).split(u'|', Qt::SkipEmptyParts);
        return ids.size() == 1 ? facade().GetReg(ids[0]) : QStringLiteral("(%1 records)").arg(ids.size());
    };
    const QString skinfolds = recordOf(QStringLiteral("|Tabla:Antropometria|"));
    EXPECT_TRUE(skinfolds.contains(QStringLiteral("|PliegueBicipital:10|"))) << skinfolds.toStdString();
    // The source has no such field; it is worked out during the import from the converted
    // skinfolds, whereas the old Edad and PorFAT are dropped.
    EXPECT_TRUE(skinfolds.contains(QStringLiteral("|%MG4sk:")));
    EXPECT_FALSE(skinfolds.contains(QStringLiteral("|Edad:")));
    EXPECT_FALSE(skinfolds.contains(QStringLiteral("PorFAT")));
    // A record starts with a bar and the "(n records)" text with a parenthesis, so this first
    // character proves that exactly one plan was found.
    EXPECT_EQ(recordOf(QStringLiteral("|Tabla:PlanDeObjetivos|")).left(1), QStringLiteral("|"));
    EXPECT_EQ(recordOf(QStringLiteral("|Tabla:PlanDieta2|")), QStringLiteral("(0 records)"));
    // Both values of one day come in; named by the definitions' ids, the missing one created.
    const QString first = recordOf(QStringLiteral("|Tabla:Valores|;|Fecha:45432|"));
    // The field name Glucosa is replaced by the id of its definition in the current file.
    EXPECT_TRUE(first.contains(QStringLiteral("|%1:90|").arg(glucosa))) << first.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Otro")));
    EXPECT_TRUE(recordOf(QStringLiteral("|Tabla:Valores|;|Fecha:45432,75|")).contains(QStringLiteral(":95|")));
    EXPECT_EQ(count(17000001, 17999999, QStringLiteral("|Nombre:Colesterol|")), 1);
    EXPECT_EQ(count(17000001, 17999999, QStringLiteral("|Nombre:Glucosa|")), 1);
    // The answer points to the new pattern, renamed, under its new parent.
    EXPECT_EQ(count(21000001, 21999999, QStringLiteral("|Nombre:¿Come rápido?|")), 1);
    // Two answers were in the source, but the one with an empty Valor is not brought in.
    EXPECT_EQ(count(22000001, 22999999), 1);
    // Users keep a hash, never the clear password.
    const QString user = facade().GetReg(QStringLiteral("11000005"));
    EXPECT_TRUE(TData_Q11::PasswordMatches(GetRegStr(user, QStringLiteral("Clave")), QStringLiteral("secreta")));
    EXPECT_FALSE(user.contains(QStringLiteral("secreta")));
    // Rooms and appointments without a patient keep their source ids, as the user above does;
    // patients and their records are looked up through IdLocal instead.
    EXPECT_FALSE(facade().GetReg(QStringLiteral("20000003")).isEmpty());
    EXPECT_FALSE(facade().GetReg(QStringLiteral("19000009")).isEmpty());
    EXPECT_EQ(import.UnknownLines().size(), 1);
    EXPECT_EQ(import.ConReg, 5); // skinfolds, objectives plan, two values, one answer

    // The two ranges overlap from 17000001 on. That does no harm, as each total is only compared
    // with itself after the second run.
    const int records = count(13000001, 25000000), others = count(11000001, 11999999) + count(17000001, 24999999);
    ImportOlder again(facade(), files());
    again.CargarLineas(path(QStringLiteral("Datos.QBD")));
    // Nothing is remembered between the objects; the patient is found again by name and birth
    // date.
    EXPECT_EQ(rowOf(again, 12000001).IdLocal, ana);
    again.ImportarTodo({});
    EXPECT_EQ(again.ConReg, 0);
    EXPECT_EQ(count(13000001, 25000000), records);
    EXPECT_EQ(count(11000001, 11999999) + count(17000001, 24999999), others);
    EXPECT_EQ(count(12000001, 12999999), 1);
}

// The start date itself is excluded: with FechaDesde 45000, the appointment at 45000 stays out and
// the one at 45000,25, six hours later, comes in.
TEST_F(ImportOlderTest, AppointmentsWithoutPatientFollowTheStartDate)
{
    write(QStringLiteral("Datos.QB8"), {f1(19000001, QStringLiteral("|Ref:0|Fecha:45000|")),
                                        f1(19000002, QStringLiteral("|Ref:0|Fecha:45000,25|"))});
    ImportOlder import(facade(), files());
    import.CargarLineas(path(QStringLiteral("Datos.QB8")));
    exchange::ImportOptions options;
    options.UsarFechaDesde = true;
    options.FechaDesde = 45000;
    import.ImportarCitasSinPaciente(options);
    EXPECT_TRUE(facade().GetReg(QStringLiteral("19000001")).isEmpty());
    EXPECT_FALSE(facade().GetReg(QStringLiteral("19000002")).isEmpty());
}

// The progress callback is asked before each item is written, and false ends the whole import.
// Items finished earlier stay.
TEST_F(ImportOlderTest, EachStepSaysWhereItIsAndEscapeSkipsTheStepsAfter)
{
    write(QStringLiteral("Datos.QB8"),
          {f1(11000001, QStringLiteral("|Nombre:Uno|")), f1(11000002, QStringLiteral("|Nombre:Dos|")),
           f1(20000001, QStringLiteral("|Nombre:Sala|")),
           f1(12000001, QStringLiteral("|Nombre:Ana|FechaNacimiento:30000|")),
           f1(19000001, QStringLiteral("|Ref:0|Fecha:45000|")), f1(19000002, QStringLiteral("|Ref:0|Fecha:45001|")),
           f1(21000001, QStringLiteral("|Nombre:Hábitos|")), f1(23000001, QStringLiteral("|Nombre:Fitness|"))});
    ImportOlder import(facade(), files());
    import.CargarLineas(path(QStringLiteral("Datos.QB8")));
    QStringList steps;
    QString escapeAt = QStringLiteral("Citas 1/2");
    // Keeps each step as text, such as "Usuarios 1/2", and returns false on the one equal to
    // escapeAt.
    const auto progress = [&](const QString& step, int index, int total) {
        steps << QStringLiteral("%1 %2/%3").arg(step).arg(index).arg(total);
        return steps.last() != escapeAt;
    };
    // Escape at the first appointment: nothing from it on is written.
    EXPECT_FALSE(import.ImportarTodo({}, progress));
    EXPECT_EQ(steps.last(), escapeAt);
    // Two users and one room were written before the stop.
    EXPECT_EQ(import.ConOtros, 3);
    EXPECT_EQ(count(19000001, 19999999), 0);
    EXPECT_EQ(count(21000001, 21999999), 0);

    // No step has an empty text, so this time the import runs to its end.
    escapeAt.clear();
    steps.clear();
    EXPECT_TRUE(import.ImportarTodo({}, progress));
    // Pins the order of the steps and their numbering, which starts at 1 within each kind. Users
    // already imported by the stopped run are announced again.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("Usuarios 1/2"), QStringLiteral("Usuarios 2/2"),
                                  QStringLiteral("Consultas 1/1"), QStringLiteral("Paciente 1/1"),
                                  QStringLiteral("Citas 1/2"), QStringLiteral("Citas 2/2"),
                                  QStringLiteral("Encuesta de Hábitos 1/1"), QStringLiteral("Encuesta Fitness 1/1")}));
    EXPECT_EQ(count(19000001, 19999999), 2);
}

// Derived values depend on sex and birth date, so they can't be calculated while a reading is read
// if its patient line comes later. The whole file has to be known first.
TEST_F(ImportOlderTest, Version70ReadingsGetTheirDerivedValuesWithTheirOwnPatient)
{
    // The reading comes before the patient line in the file.
    write(QStringLiteral("v70/LEO.BFF"),
          {QStringLiteral("Data=Tabla:BioImpedancia;Fecha:45000;Peso:80;Altura:180;MG:20"),
           QStringLiteral("Data=Tabla:Paciente;Nombre:Leo;Hombre:True;FechaNacimiento:25000")});
    // The folder only has to exist for the warning to stay away; it needs nothing for this
    // patient.
    write(QStringLiteral("v70/Adjuntos/leeme.txt"), {QStringLiteral("x")});
    ImportOlder import(facade(), files());
    QStringList told;
    import.AvisoSinAdjuntos = [&](const QString& folder) { told << folder; };
    import.CargarLineas(path(QStringLiteral("v70/*.BFF")));
    EXPECT_TRUE(told.isEmpty());
    const QString reading = import.GetRegTbLineas(13900001);
    // The same fields as the source line, with the patient id given by the load, are completed by
    // the same calculation and must give an identical text.
    QString expected = QStringLiteral("|Ref:12010001|Tabla:BioImpedancia|Fecha:45000|Peso:80|Altura:180|MG:20|");
    CalculaLoQuePuedas(expected, BioPatient{true, 25000});
    EXPECT_EQ(reading.toStdString(), expected.toStdString());
    // Follows from the source figures: 20 of 80 is 25 per cent, and 80 - 20 leaves 60.
    EXPECT_DOUBLE_EQ(GetRegFloat(reading, QStringLiteral("PorFAT")), 25);
    EXPECT_DOUBLE_EQ(GetRegFloat(reading, QStringLiteral("MLG")), 60);
    // A woman of the same age has another basal metabolism.
    QString woman = QStringLiteral("|Ref:12010001|Tabla:BioImpedancia|Fecha:45000|Peso:80|Altura:180|MG:20|");
    CalculaLoQuePuedas(woman, BioPatient{false, 25000});
    // Proves that the comparison depends on the patient; otherwise a reading calculated for the
    // wrong sex would also pass.
    EXPECT_NE(GetRegStr(reading, QStringLiteral("MB")), GetRegStr(woman, QStringLiteral("MB")));

    // Without "Adjuntos" beside the files the user is told before reading.
    QDir(path(QStringLiteral("v70/Adjuntos"))).removeRecursively();
    import.CargarLineas(path(QStringLiteral("v70/*.BFF")));
    // The warning doesn't stop the load: the one patient is still read.
    EXPECT_EQ(told, QStringList{QDir::cleanPath(path(QStringLiteral("v70/Adjuntos")))});
    EXPECT_EQ(import.rows().size(), 1);
}

// Each patient is written as a unit. An error ends the run through an exception, keeps the
// patients already finished and leaves the later ones untouched, so their rows can still be
// imported.
TEST_F(ImportOlderTest, APatientThatFailsLeavesNothingWhileTheOnesBeforeItStay)
{
    write(QStringLiteral("Datos.QB8"),
          {f1(12000001, QStringLiteral("|Nombre:Ana|FechaNacimiento:30000|")),
           f1(13000001, QStringLiteral("|Ref:12000001|Tabla:Visita|Fecha:45000|")),
           f1(12000002, QStringLiteral("|Nombre:Luis|FechaNacimiento:31000|")),
           f1(13000002, QStringLiteral("|Ref:12000002|Tabla:Visita|Fecha:45000|"))});
    ImportOlder import(facade(), files());
    import.CargarLineas(path(QStringLiteral("Datos.QB8")));
    // A row whose line is gone, between the two patients.
    exchange::ImportRow lost;
    // No source line has this id, so the import fails when it reaches the row.
    lost.Id = 12000099;
    lost.Accion = QStringLiteral("Añadir");
    import.rows().insert(1, lost);
    try {
        import.ImportarTodo({});
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("E498: Line not found."));
    }
    EXPECT_EQ(count(12000001, 12999999), 1);
    EXPECT_EQ(count(13000001, 13999999), 1);
    EXPECT_EQ(import.ConPac, 1);
    EXPECT_EQ(import.ConReg, 1);
    // The action turns to "Ok" only once the patient is written; the failed row and the one never
    // reached keep "Añadir".
    EXPECT_EQ(import.rows().at(0).Accion, QStringLiteral("Ok"));
    EXPECT_EQ(import.rows().at(1).Accion, QStringLiteral("Añadir"));
    EXPECT_EQ(import.rows().at(2).Accion, QStringLiteral("Añadir"));
    EXPECT_TRUE(import.rows().at(2).IdLocal.isEmpty());
}

// Finding sources goes by file name alone, which is why the files hold just "x".
TEST_F(ImportOlderTest, FindsSourcesByCandidatesAndByScan)
{
    write(QStringLiteral("scan/a/Datos.qb8"), {QStringLiteral("x")});
    write(QStringLiteral("scan/b/UNO.BFF"), {QStringLiteral("x")});
    write(QStringLiteral("scan/b/DOS.BFF"), {QStringLiteral("x")});
    write(QStringLiteral("scan/b/c/TRES.bff"), {QStringLiteral("x")});
    write(QStringLiteral("scan/.oculta/Datos.QBD"), {QStringLiteral("x")});
    // A folder of .BFF files counts as one source and is given by its first file in name order, so
    // DOS stands for UNO too. Subfolders are still searched, and the one starting with a dot is
    // passed over.
    const QStringList found = ImportOlder::Escanear(path(QStringLiteral("scan")));
    EXPECT_EQ(found, (QStringList{path(QStringLiteral("scan/a/Datos.qb8")), path(QStringLiteral("scan/b/DOS.BFF")),
                                  path(QStringLiteral("scan/b/c/TRES.bff"))}));
    // The first call already returns false, since 1 < 1 doesn't hold. A stopped scan gives an
    // empty list, not a partial one.
    int calls = 0;
    EXPECT_TRUE(ImportOlder::Escanear(path(QStringLiteral("scan")), [&](const QString&) { return ++calls < 1; })
                    .isEmpty());

    // Each candidate is "type=path". The third path doesn't exist and is left out, and the first
    // is found although the file on disk is called Datos.qb8.
    const QStringList choices = ImportOlder::BuscarCandidatos(
        {QStringLiteral("Orvane 8.0=") + path(QStringLiteral("scan/a/Datos.QB8")),
         QStringLiteral("Orvane 7.0=") + path(QStringLiteral("scan/b/*.BFF")),
         QStringLiteral("Orvane 7.1=") + path(QStringLiteral("nada/Datos.QBD"))});
    // Names match without regard to case, as on the older systems.
    ASSERT_EQ(choices.size(), 2);
    EXPECT_TRUE(choices[1].startsWith(QStringLiteral("*.BFF=Se encontró un fichero *.BFF en el directorio ")));
    EXPECT_TRUE(choices[1].endsWith(QStringLiteral(" de tipo Orvane 7.0.")));
}

} // namespace
