// The import from other body-composition programs into a real data file:
// MC-780 SD-card CSV files (twice, keys with leading zeros, a refused first
// line) and the text-section exports (birth dates of the previous century,
// renamed items, notes, a value holding ":", the last section at the end of
// the file, a measurement before any patient). Then the settings button runs
// it as a user does, and the summary is photographed.
#include "exchange/OtherProgramsImport.h"
#include "exchange/ui/ImportarDeOtros.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/Scramblers.h"
#include "core/ui/MessageDlgChoice.h"
#include "patients/BioimpedanceSection.h"
#include "patients/TanitaFields.h"
#include "patients/TanitaReader.h"
#include "platform/text/AnsiCodec.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"
#include "support/Screenshot.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

using exchange::OtherImportEnd;
using exchange::OtherProgramsImport;

namespace {

// A fixed day stands in for the clock, so that results depending on today, such as whether
// 19/12/2026 lies in the future, don't change with the day the tests run.
constexpr TDateTime Hoy = 46374; // 18/12/2026

// An MC-780 line laid out as the analyser's sample output, 153 values.
QString csvLine(const QString& id, const QString& date, const QString& time, const QString& weight = QStringLiteral("80.5"))
{
    // The virtual analyser's output is a list of "name,value" pairs. Only the part from the model
    // name "MO" up to the closing "CS" is kept.
    QString sample = Bioimpedancia::GetTanitaVirtual(ttMC780);
    sample = sample.mid(sample.indexOf(QLatin1String("MO,")));
    sample.truncate(sample.lastIndexOf(QLatin1String("CS,")));
    const QStringList pairs = sample.split(u',', Qt::SkipEmptyParts);
    QStringList values;
    // Values stand at the odd positions. The names are dropped because a line of the SD card
    // identifies its values by position only.
    for (qsizetype i = 1; i < pairs.size(); i += 2)
        values << pairs[i];
    // Fills the line up to the length the import demands; RefusedFirstLineImportsNothing shows
    // that 152 values are refused.
    while (values.size() < 153)
        values << QStringLiteral("0");
    // Key, date and time are quoted in these files, whereas the weight below is a bare number with
    // a decimal point.
    values[1] = u'"' + id + u'"';
    values[3] = u'"' + date + u'"';
    values[4] = u'"' + time + u'"';
    values[10] = weight; // "Wk"
    return values.join(u',');
}

// Each test writes an export into a temporary folder, passes it to run(), which fixes the clock
// and counts the beeps, and then reads counters and records back. Record kinds are told apart by
// their id range, 12 for patients and 13 for measurements.
class OtherProgramsImportTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        ASSERT_TRUE(source.isValid());
    }

    RecordFacade& facade() { return context->facade(); }

    // No line end follows the last line, so the file may stop in the middle of a section; a test
    // wanting a final line end adds an empty string. EXPECT_TRUE is used because gtest's ASSERT
    // macros can't be used in a function that returns a value.
    QString write(const QString& name, const QStringList& lines)
    {
        const QString path = source.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(UnicodeToAnsi(lines.join(QStringLiteral("\r\n"))));
        return path;
    }

    // The callbacks have to be set before Import. The beep count belongs to the fixture and grows
    // over several runs unless a test resets it.
    OtherImportEnd run(OtherProgramsImport& import, const QString& path)
    {
        import.today = [] { return Hoy; };
        import.beep = [this] { ++beeps; };
        return import.Import(path);
    }

    // Kind 12, for example, covers the ids 12000001 to 12999999.
    QStringList ids(int kind)
    {
        const qint64 base = qint64(kind) * 1000000;
        return facade().GetList(base + 1, base + 999999, QString(), QStringLiteral("Id"), QString()).split(u'|', Qt::SkipEmptyParts);
    }

    QTemporaryDir source;
    int beeps = 0;
};

// Imports one file twice with separate objects: the second run has to recognise patients by their
// key and measurements as already present, using nothing but the data file. A third import is
// stopped halfway.
TEST_F(OtherProgramsImportTest, AnalyserCsvTwiceAddsNothingTheSecondTime)
{
    // Three measurements belong to two patients, since key 7 occurs twice with different dates and
    // weights. The empty string at the end gives the file its final line end.
    const QString csv = write(QStringLiteral("SD.CSV"), {csvLine(QStringLiteral("0000000000000007"), QStringLiteral("18/12/2026"), QStringLiteral("10:00")),
                                                      csvLine(QStringLiteral("0000000000000007"), QStringLiteral("19/12/2026"), QStringLiteral("09:30"), QStringLiteral("79.9")),
                                                      csvLine(QStringLiteral("0000000000000008"), QStringLiteral("19/12/2026"), QStringLiteral("09:45")),
                                                      QString()});
    OtherProgramsImport first(facade(), root.path());
    ASSERT_EQ(run(first, csv), OtherImportEnd::Done);
    EXPECT_EQ(first.counts().Nuevos, 2);
    // The second line of key 7 finds the patient made from the first and doesn't count as a change
    // to it.
    EXPECT_EQ(first.counts().Modificados, 0);
    EXPECT_EQ(first.counts().Tanitas, 3);
    EXPECT_EQ(first.counts().YaExistentes, 0);

    // The patient of key 7, made from the first line.
    QString patient;
    // The key is stored without its leading zeros, so "0000000000000007" becomes "7".
    for (const QString& id : ids(12))
        if (GetRegStr(facade().GetReg(id), QStringLiteral("IdCsv")) == QLatin1String("7"))
            patient = id;
    ASSERT_FALSE(patient.isEmpty());
    const QString p = facade().GetReg(patient);
    // The file has no names, so the key serves as one.
    EXPECT_EQ(GetRegStr(p, QStringLiteral("Nombre")), QStringLiteral("7"));
    EXPECT_EQ(GetRegStr(p, QStringLiteral("Sexo")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(GetRegImporte(p, QStringLiteral("Altura")), 178.0);
    // The birth date comes out as 1 January 1972, 54 years before 2026.
    EXPECT_EQ(GetRegImporte(p, QStringLiteral("FechaNacimiento")), EncodeDate(2026 - 54, 1, 1));
    EXPECT_EQ(GetRegStr(p, QStringLiteral("Tabla")), QStringLiteral("Paciente"));

    // Its second measurement: the values by their analyser names, the time, the raw line.
    QString second;
    // Midnight of 19/12/2026 separates the two measurements of this patient: 09:30 that day is
    // later, and 10:00 the day before is not.
    for (const QString& id : ids(13)) {
        const QString m = facade().GetReg(id);
        if (GetRegStr(m, QStringLiteral("Ref")) == patient && GetRegImporte(m, QStringLiteral("Fecha")) > EncodeDate(2026, 12, 19))
            second = m;
    }
    ASSERT_FALSE(second.isEmpty());
    // The time is a fraction of a day, 09:30 being about 0.3958, so the stored value is compared
    // with a tolerance of less than a millisecond.
    EXPECT_NEAR(GetRegImporte(second, QStringLiteral("Fecha")), EncodeDateTime(2026, 12, 19, 9, 30, 0, 0), 1e-9);
    EXPECT_DOUBLE_EQ(GetRegImporte(second, QStringLiteral("Peso")), 79.9);
    EXPECT_EQ(GetRegStr(second, QStringLiteral("Tabla")), QStringLiteral("BioImpedancia"));
    // The raw line is kept with the analyser's names put back and "#" between the items. The key
    // has all its zeros here, unlike in IdCsv.
    EXPECT_TRUE(GetRegStr(second, QStringLiteral("Serial")).startsWith(QStringLiteral("{0#16#~0#1#~1#1#~2#1#MO#MC-780#ID#0000000000000007#")));
    // The record's Id must be its own id in the data file, not the analyser's "ID" value.
    EXPECT_TRUE(ids(13).contains(GetRegStr(second, QStringLiteral("Id"))));

    OtherProgramsImport again(facade(), root.path());
    ASSERT_EQ(run(again, csv), OtherImportEnd::Done);
    EXPECT_EQ(again.counts().Nuevos, 0);
    EXPECT_EQ(again.counts().Modificados, 0);
    EXPECT_EQ(again.counts().Tanitas, 0);
    // All three lines are counted here instead of as new measurements, and the record totals below
    // stay at 2 and 3.
    EXPECT_EQ(again.counts().YaExistentes, 3);
    EXPECT_EQ(ids(12).size(), 2);
    EXPECT_EQ(ids(13).size(), 3);

    // Escape on the wait panel stops an analyser file; what was imported stays.
    const QString more = write(QStringLiteral("More.CSV"), {csvLine(QStringLiteral("9"), QStringLiteral("20/12/2026"), QStringLiteral("08:00")),
                                                         csvLine(QStringLiteral("9"), QStringLiteral("21/12/2026"), QStringLiteral("08:00"))});
    OtherProgramsImport stopped(facade(), root.path());
    int steps = 0;
    // The callback returns true on its first call and false on the second, so one line is imported
    // and the other is not.
    stopped.progress = [&steps](const QString& text) {
        // The count starts at 0 and the total shown is the last index, so two lines give "Linea 0
        // de 1" and "Linea 1 de 1".
        EXPECT_EQ(text, QStringLiteral("Importando...\r\nLinea %1 de 1").arg(steps));
        return ++steps < 2;
    };
    EXPECT_EQ(run(stopped, more), OtherImportEnd::Cancelled);
    EXPECT_EQ(stopped.counts().Tanitas, 1);
    // Three from the first file and the one finished before the stop.
    EXPECT_EQ(ids(13).size(), 4);
}

// A key must be compared as a whole value. Looking for "IdCsv:12" without the closing bar would
// also hit "IdCsv:123", whose patient comes first in the file.
TEST_F(OtherProgramsImportTest, CsvKeyEndsAtItsBar)
{
    ASSERT_TRUE(facade().PostReg(QStringLiteral("12000001"), QStringLiteral("|Tabla:Paciente|Nombre:Otro|IdCsv:123|")));
    ASSERT_TRUE(facade().PostReg(QStringLiteral("12000002"), QStringLiteral("|Tabla:Paciente|Nombre:Doce|IdCsv:12|Sexo:2|")));
    OtherProgramsImport import(facade(), root.path());
    ASSERT_EQ(run(import, write(QStringLiteral("a.csv"), {csvLine(QStringLiteral("012"), QStringLiteral("18/12/2026"), QStringLiteral("10:00"))})),
              OtherImportEnd::Done);
    // The patient found has Sexo 2 while the sample line gives 1; even so, he isn't counted as
    // modified.
    EXPECT_EQ(import.counts().Nuevos, 0);
    EXPECT_EQ(import.counts().Modificados, 0);
    ASSERT_EQ(ids(13).size(), 1);
    EXPECT_EQ(GetRegStr(facade().GetReg(ids(13).first()), QStringLiteral("Ref")), QStringLiteral("12000002"));

    // Without a patient of key 12, the one of key 123 (or named 123) is not it.
    ASSERT_TRUE(facade().DeleteReg(QStringLiteral("12000002")));
    // A patient named 123 without any key is added, to show that the name isn't compared by its
    // beginning either.
    ASSERT_TRUE(facade().PostReg(QStringLiteral("12000003"), QStringLiteral("|Tabla:Paciente|Nombre:123|")));
    OtherProgramsImport other(facade(), root.path());
    ASSERT_EQ(run(other, write(QStringLiteral("b.csv"), {csvLine(QStringLiteral("0012"), QStringLiteral("18/12/2026"), QStringLiteral("11:00"))})),
              OtherImportEnd::Done);
    // With no whole match left, a new patient is created for key 12.
    EXPECT_EQ(other.counts().Nuevos, 1);
    QStringList names;
    for (const QString& id : ids(12))
        names << GetRegStr(facade().GetReg(id), QStringLiteral("Nombre")) + u'/' + GetRegStr(facade().GetReg(id), QStringLiteral("IdCsv"));
    // Sorted so that the check doesn't depend on which id the new patient got.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("12/12"), QStringLiteral("123/"), QStringLiteral("Otro/123")}));
}

// The first line decides on the file: when it is refused, the valid line behind it isn't imported
// either.
TEST_F(OtherProgramsImportTest, RefusedFirstLineImportsNothing)
{
    const QString good = csvLine(QStringLiteral("5"), QStringLiteral("18/12/2026"), QStringLiteral("10:00"));
    QString otherModel = good;
    // The first eight characters are the quoted model, "MC-780" with both quotes.
    otherModel.replace(0, 8, QStringLiteral("\"MC-580\""));
    // Cutting at the last comma leaves 152 values, one too few.
    const QString shortLine = good.left(good.lastIndexOf(u','));
    QString badDate = good;
    // 31 February has the right form but is no date.
    badDate.replace(QStringLiteral("18/12/2026"), QStringLiteral("31/02/2026"));
    for (const QString& first : {otherModel, shortLine, badDate}) {
        OtherProgramsImport import(facade(), root.path());
        // Three runs share the fixture's counter, so it starts again for each file.
        beeps = 0;
        EXPECT_EQ(run(import, write(QStringLiteral("bad.CSV"), {first, good})), OtherImportEnd::InvalidFormat);
        EXPECT_TRUE(import.invalidFormatText().startsWith(QStringLiteral("Error: Format Invalid\r\n")));
        // The message lists the values of the refused line one below the other, without their
        // quotes; "5" is the key.
        EXPECT_TRUE(import.invalidFormatText().contains(QStringLiteral("\r\n5\r\n")));
        EXPECT_EQ(beeps, 1);
    }
    EXPECT_TRUE(ids(12).isEmpty());
    EXPECT_TRUE(ids(13).isEmpty());
}

// Sections are handled in file order, and a [Tanita] section belongs to the patient section before
// it. The test follows three patients and two measurements through one file and then imports it
// again.
TEST_F(OtherProgramsImportTest, TextSections)
{
    ASSERT_TRUE(facade().PostReg(QStringLiteral("12000050"), QStringLiteral("|Tabla:Paciente|Nombre:Rosa|Apellidos:Gil|Horario:9|Altura:160|")));
    // The order matters: a measurement with no patient before it, then Rosa, who already exists,
    // then Luis with his measurement, and last a patient without a name, whose section ends with
    // the file.
    const QString file = write(QStringLiteral("Export.CR4"), {
        QStringLiteral("[Tanita]"), QStringLiteral("Fecha=01/02/2020"), QStringLiteral("Peso=60.5"), QString(),
        QStringLiteral("[PACIENTE]"), QStringLiteral("Id=12000050"), QStringLiteral("Nombre=rosa "), QStringLiteral("Apellidos=GIL"),
        QStringLiteral("Horario=10:30"), QStringLiteral("Cita=1"), QStringLiteral("Altura="), QString(),
        QStringLiteral("[Paciente]"), QStringLiteral("Nombre=Luis"), QStringLiteral("Apellidos=Pérez"),
        QStringLiteral("Dirección=Calle Mayor 1"), QStringLiteral("Teléfono=555"), QStringLiteral("IdSexo=2"),
        QStringLiteral("FechaNacimiento=15-03-45"), QStringLiteral("Notas=Alergia al polen"), QString(),
        QStringLiteral("[Tanita]"), QStringLiteral("Fecha=02/03/2021"), QStringLiteral("Peso=82,5"), QStringLiteral("Altura=175"), QStringLiteral("IdPac=9"),
        QStringLiteral("FechaInv=1"), QString(),
        QStringLiteral("[Paciente]"), QStringLiteral("Nombre="), QStringLiteral("FechaNacimiento=01/01/2199")});
    OtherProgramsImport import(facade(), root.path());
    import.tra = [](const QString& s) { return s; };
    ASSERT_EQ(run(import, file), OtherImportEnd::Done);
    // Rosa is the modified one, found in spite of the trailing blank and the different case of her
    // name. Luis and the nameless patient are new.
    EXPECT_EQ(import.counts().Modificados, 1);
    EXPECT_EQ(import.counts().Nuevos, 2);
    EXPECT_EQ(import.counts().Tanitas, 2);
    EXPECT_EQ(beeps, 1); // 2199 is still after today a century back

    // The existing patient: matched by its id and name; a value with ":" kept whole; empty values left.
    const QString rosa = facade().GetReg(QStringLiteral("12000050"));
    EXPECT_EQ(GetRegStr(rosa, QStringLiteral("Horario")), QStringLiteral("10:30"));
    // The source has "Altura=" with nothing behind it, which must not erase the 160 already
    // stored.
    EXPECT_EQ(GetRegStr(rosa, QStringLiteral("Altura")), QStringLiteral("160"));
    // The source sets Cita=1 for her, but this item isn't taken over.
    EXPECT_EQ(GetRegStr(rosa, QStringLiteral("Cita")), QString());

    QString luisId;
    QString sinNombre;
    for (const QString& id : ids(12)) {
        const QString r = facade().GetReg(id);
        if (GetRegStr(r, QStringLiteral("Nombre")) == QLatin1String("Luis"))
            luisId = id;
        if (GetRegStr(r, QStringLiteral("Nombre")) == QLatin1String("<Sin Nombre>"))
            sinNombre = r;
    }
    ASSERT_FALSE(luisId.isEmpty());
    EXPECT_FALSE(sinNombre.isEmpty()); // the last section reaches the end of the file
    const QString luis = facade().GetReg(luisId);
    // Exported item names are turned into the record's field names: Dirección loses its accent, as
    // does Teléfono, and IdSexo becomes Sexo.
    EXPECT_EQ(GetRegStr(luis, QStringLiteral("Direccion")), QStringLiteral("Calle Mayor 1"));
    EXPECT_EQ(GetRegStr(luis, QStringLiteral("Telefono")), QStringLiteral("555"));
    EXPECT_EQ(GetRegStr(luis, QStringLiteral("Sexo")), QStringLiteral("2"));
    // Notes don't stay in the record; they go to a file of the patient, read a few lines below.
    EXPECT_EQ(GetRegStr(luis, QStringLiteral("Notas")), QString());
    EXPECT_EQ(GetRegStr(luis, QStringLiteral("Id")), luisId);
    EXPECT_EQ(GetRegImporte(luis, QStringLiteral("FechaNacimiento")), EncodeDate(1945, 3, 15));
    QFile notes(QDir(root.path()).filePath(QStringLiteral("Datos/") + luisId + QStringLiteral("_NOTAS.TXE")));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    // The notes are stored scrambled, so the bytes are converted from ANSI and passed through
    // ScrambleStoredText before they are compared.
    EXPECT_EQ(ScrambleStoredText(AnsiToUnicode(notes.readAll()), QString(), 1), QStringLiteral("Alergia al polen"));

    // The measurements: one before any patient has no patient; Luis's with its comma and items removed.
    QStringList refs;
    for (const QString& id : ids(13)) {
        const QString m = facade().GetReg(id);
        refs << GetRegStr(m, QStringLiteral("Ref"));
        if (GetRegStr(m, QStringLiteral("Ref")) == luisId) {
            EXPECT_DOUBLE_EQ(GetRegImporte(m, QStringLiteral("Peso")), 82.5);
            EXPECT_EQ(GetRegImporte(m, QStringLiteral("Fecha")), EncodeDate(2021, 3, 2));
            // The patient number of the other program is dropped; Ref already links the
            // measurement to Luis.
            EXPECT_EQ(GetRegStr(m, QStringLiteral("IdPac")), QString());
            EXPECT_EQ(GetRegStr(m, QStringLiteral("Id")), id);
            // Derived for Luis as imported (a woman born in 1945), not for a default patient.
            QString same = QStringLiteral("|Peso:82,5|Altura:175|");
            SetRegDate(same, QStringLiteral("Fecha"), EncodeDate(2021, 3, 2));
            // Both copies start from the same measurement, so a different MB can only come from
            // the patient given to the calculation.
            QString other = same;
            CalculaLoQuePuedas(same, BioPatient{false, EncodeDate(1945, 3, 15)});
            CalculaLoQuePuedas(other, BioPatient{});
            EXPECT_EQ(GetRegStr(m, QStringLiteral("MB")), GetRegStr(same, QStringLiteral("MB")));
            EXPECT_NE(GetRegStr(m, QStringLiteral("MB")), GetRegStr(other, QStringLiteral("MB")));
        } else {
            EXPECT_DOUBLE_EQ(GetRegImporte(m, QStringLiteral("Peso")), 60.5);
        }
    }
    refs.sort();
    // After sorting, the empty reference comes first: one measurement without a patient and one of
    // Luis.
    EXPECT_EQ(refs, (QStringList{QString(), luisId}));

    // A second run changes the patients again and adds no measurement.
    OtherProgramsImport again(facade(), root.path());
    ASSERT_EQ(run(again, file), OtherImportEnd::Done);
    // All three patients are now found, including the nameless one created by the first run, and
    // each counts as modified.
    EXPECT_EQ(again.counts().Modificados, 3);
    EXPECT_EQ(again.counts().Nuevos, 0);
    EXPECT_EQ(again.counts().Tanitas, 0);
    EXPECT_EQ(ids(13).size(), 2);
}

// A date after today is moved back one century, once only. The flag tells whether it is still in
// the future after that.
TEST(OtherProgramsImportRules, CorrigeSigloFecha)
{
    // With today at 18/12/2026, that day itself stays, while the next one becomes 19/12/1926. The
    // year 2199 only gets down to 2099 and raises the flag. Text that isn't a date gives 0 without
    // it.
    const struct
    {
        const char* text;
        TDateTime fecha;
        bool future;
    } cases[] = {
        {"15/03/45", EncodeDate(1945, 3, 15), false},
        {"15-03-1980", EncodeDate(1980, 3, 15), false},
        {"18/12/2026", EncodeDate(2026, 12, 18), false},
        {"19/12/2026", EncodeDate(1926, 12, 19), false},
        {"01/01/2199", EncodeDate(2099, 1, 1), true},
        {"sin fecha", 0, false},
    };
    for (const auto& c : cases) {
        // Starting with true makes sure that the function clears the flag itself instead of
        // leaving it untouched.
        bool future = true;
        EXPECT_EQ(OtherProgramsImport::CorrigeSigloFecha(QString::fromLatin1(c.text), Hoy, future), c.fecha) << c.text;
        EXPECT_EQ(future, c.future) << c.text;
    }
}

// The settings page's button, as a user clicks it: the file chosen, the
// import run, the summary shown; a bad file shows the error window only.
TEST_F(OtherProgramsImportTest, SettingsButtonImportsAndShowsTheSummary)
{
    context->session().EntrarComoMasterKey();
    // Both kinds of window write here, so the number and order of the messages can be checked too.
    QStringList shown;
    // The hook takes the place of the modal window, which would otherwise wait for a click; 1 is
    // returned as the button pressed.
    Hooks().messageDlgChoice = [&](const QString& title, const QString& text, const QString&, int, bool) {
        shown << title + QStringLiteral(": ") + text;
        return 1;
    };
    Hooks().showText = [&](const QString& title, const QString& text) { shown << title + QStringLiteral(": ") + text; };
    const QString csv = write(QStringLiteral("SD.CSV"), {csvLine(QStringLiteral("31"), QStringLiteral("18/12/2026"), QStringLiteral("10:00"))});
    ImportarDeOtrosFront front;
    // Takes the place of the file dialog, checks the filter offered and answers with the file
    // written above.
    front.pickFile = [&](const QString&, const QString&, const QString& filter) {
        EXPECT_TRUE(filter.startsWith(QStringLiteral("Tipos conocidos (*.QBQ *.qbq *.CR4")));
        return csv;
    };
    ImportarDeOtros(*context, nullptr, front);
    ASSERT_EQ(shown.size(), 1);
    // The text names the file without its folder.
    const QString summary = QStringLiteral("La importación de datos del fichero \"SD.CSV\" ha supuesto los siguientes cambios:\r\n"
                                           "Pacientes Nuevos: 1\r\nPacientes Modificados: 0\r\nRegistros Nuevos: 1\r\nYa Existentes: 0\r\n");
    EXPECT_EQ(shown[0], QStringLiteral("Importación de \"Otros\": ") + summary);
    // The folder of the chosen file is kept in the settings.
    EXPECT_EQ(context->settings().Live().Otros.ImportarDeOtros, source.path());

    // The hook kept the real window from opening, so it is prepared here with the same text just
    // for the picture.
    TFrmMessageDlgChoice* dlg = MessageDlgChoiceWindow(false);
    dlg->Prepare(QStringLiteral("Importación de \"Otros\""), summary, QString(), 1, false);
    SaveScreenshot(dlg, QStringLiteral("DlgImportarDeOtros-summary"));

    shown.clear();
    const QString bad = write(QStringLiteral("Malo.CSV"), {QStringLiteral("MC-180,1,2")});
    front.pickFile = [&](const QString&, const QString&, const QString&) { return bad; };
    ImportarDeOtros(*context, nullptr, front);
    // "Error" appears twice because the window title and the first line of the message both begin
    // with it.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Error: Error: Format Invalid\r\nMC-180\r\n1\r\n2")}));
    EXPECT_EQ(ids(13).size(), 1);

    // The settings page's button opens the file dialog; cancelling it imports nothing.
    shown.clear();
    TDlgConfigurar settings(*context);
    ASSERT_NE(settings.BtnImportarOtros, nullptr);
    QString opened;
    // Queued before the button is pressed, because the call below returns only once the dialog is
    // closed. The timer fires inside the dialog's own event loop, notes its class and closes it,
    // which counts as cancelling.
    QTimer::singleShot(0, [&opened] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        opened = QString::fromLatin1(modal->metaObject()->className());
        modal->close();
    });
    settings.AbrirVentana(QStringLiteral("BtnImportarOtros"), settings.BtnImportarOtros);
    EXPECT_EQ(opened, QStringLiteral("QFileDialog"));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u'\n').toStdString();
    // Still the single measurement of the first file, so neither the bad file nor the cancelled
    // dialog added one.
    EXPECT_EQ(ids(13).size(), 1);
}

} // namespace
