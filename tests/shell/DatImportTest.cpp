// The DAT import: the fixed-width line parser (a table of lines) and the run
// over a real record store: patients and visits created, the header and
// blank codes skipped, a bad line logged while the others go on, repeated
// codes answered once for all, PDFs counted only when made.
#include "shell/DatImport.h"

#include "FacadeFixture.h"
#include "core/DateText.h"
#include "core/Errors.h"
#include "core/RecordText.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// A DAT line with the fields at their columns (1-based).
QString DatLine(const QString& code, const QString& date, const QString& sex, const QString& age,
                const QString& height = QStringLiteral("170"), const QString& weight = QStringLiteral(" 70.5"))
{
    // The line is 170 blanks so that the last field, eight characters from column 150, ends at
    // column 157 and still lies inside it.
    QString line(170, u' ');
    // Replacing as many characters as the text has keeps the line's length, so later columns do
    // not shift. Column 15 becomes index 14. An empty text replaces nothing and leaves the field
    // blank, which is how a line without a code is made.
    const auto put = [&line](int col, const QString& text) { line.replace(col - 1, text.size(), text); };
    put(1, code);
    put(15, date);
    put(51, sex);
    // The age has three columns, 52 to 54, between the one-character sex and the height at 55. A
    // longer age would be partly overwritten by the height that is put next.
    put(52, age);
    put(55, height);
    put(62, weight);
    put(72, QStringLiteral(" 22.1"));
    put(82, QStringLiteral(" 51.0"));
    put(87, QStringLiteral("  9.5"));
    put(92, QStringLiteral("  2.9"));
    put(97, QStringLiteral(" 38.2"));
    put(117, QStringLiteral("    7"));
    put(122, QStringLiteral("  1602"));
    put(128, QStringLiteral(" 23.4"));
    put(133, QStringLiteral("   35"));
    put(138, QStringLiteral("  512"));
    put(149, QStringLiteral("Z"));
    put(150, QStringLiteral(" TN-0042"));
    return line;
}

} // namespace

TEST(DatImport, DatesTakeSpanishAndEnglishMonthNames)
{
    // The table mixes upper and lower case, a numeric month, a one-digit day and a two-digit year:
    // "7-MAY-14" is 7 May 2014, and "07-11-2019" is read day first, as 7 November.
    const struct
    {
        const char* text;
        int y, m, d; // 0: no date
    } cases[] = {
        {"12-MAR-2014", 2014, 3, 12}, {"01-JAN-2015", 2015, 1, 1},  {"31-DEC-2013", 2013, 12, 31},
        {"05-ENE-2015", 2015, 1, 5},  {"09-AGO-2016", 2016, 8, 9},  {"09-AUG-2016", 2016, 8, 9},
        {"30-abr-2012", 2012, 4, 30}, {"07-11-2019", 2019, 11, 7},  {"7-MAY-14", 2014, 5, 7},
        {"31-FEB-2014", 0, 0, 0},     {"12/03/2014", 0, 0, 0},      {"", 0, 0, 0},
        {"12-XYZ-2014", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // DatDate reports an unreadable or impossible date as 0 and does not throw. Turning that
        // into an error is left to ParseDatLine, as the test of bad dates shows.
        const TDateTime expected = c.y ? EncodeDate(c.y, c.m, c.d) : 0;
        EXPECT_EQ(DatDate(QString::fromLatin1(c.text)), expected) << c.text;
    }
}

TEST(DatImport, LineParserFillsPatientAndVisitItems)
{
    // The code and the age carry blanks on purpose: the parser must trim the code to "P-0042" and
    // read " 40" as 40, which takes the year from 2014 to 1974.
    const std::optional<DatRecord> r =
        ParseDatLine(DatLine(QStringLiteral("  P-0042  "), QStringLiteral("15-MAR-2014"), QStringLiteral("2"), QStringLiteral(" 40")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, QStringLiteral("P-0042"));
    EXPECT_EQ(GetRegStr(r->patient, QStringLiteral("Tabla")), QStringLiteral("Paciente"));
    EXPECT_EQ(GetRegStr(r->patient, QStringLiteral("Nombre")), QStringLiteral("P-0042"));
    EXPECT_EQ(GetRegStr(r->patient, QStringLiteral("Sexo")), QStringLiteral("2"));
    // The birth date is the measurement's date minus the age.
    EXPECT_EQ(GetRegDate(r->patient, QStringLiteral("FechaNacimiento")), EncodeDate(1974, 3, 15));
    EXPECT_EQ(GetRegStr(r->patient, QStringLiteral("Altura")), QStringLiteral("170"));
    // Column 149 and the text from column 150 have no item of their own. They are kept in SS and
    // NIF behind a "name=" prefix, the second one trimmed of its leading blank.
    EXPECT_EQ(GetRegStr(r->patient, QStringLiteral("SS")), QStringLiteral("rimc=Z"));
    EXPECT_EQ(GetRegStr(r->patient, QStringLiteral("NIF")), QStringLiteral("tanita=TN-0042"));

    EXPECT_EQ(GetRegStr(r->visit, QStringLiteral("Tabla")), QStringLiteral("BioImpedancia"));
    EXPECT_EQ(GetRegDate(r->visit, QStringLiteral("Fecha")), EncodeDate(2014, 3, 15));
    const struct
    {
        const char* item;
        const char* value;
    } items[] = {{"Peso", "70.5"},         {"MG", "22.1"},      {"MasaMuscular", "51.0"}, {"IndiceMuscular", "9.5"},
                 {"MasaOsea", "2.9"},      {"ACT", "38.2"},     {"PorGrasaVisceral", "7"}, {"MB", "1602"},
                 {"IndiceMB", "23.4"},     {"EdadMetabolica", "35"}, {"Impedancia", "512"}, {"Altura", "170"}};
    for (const auto& i : items)
        EXPECT_EQ(GetRegStr(r->visit, QString::fromLatin1(i.item)), QString::fromLatin1(i.value)) << i.item;
}

TEST(DatImport, LineParserSkipsBlankCodesAndRefusesBadDatesAndAges)
{
    // A blank code gives an empty optional, even with good fields after it, while a bad date or
    // age throws. The run depends on this difference: the first is passed over silently, the
    // second is logged as an error.
    EXPECT_FALSE(ParseDatLine(DatLine(QString(), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("40"))));
    EXPECT_FALSE(ParseDatLine(QString()));
    EXPECT_THROW(ParseDatLine(DatLine(QStringLiteral("A"), QStringLiteral("15-QQQ-2014"), QStringLiteral("1"), QStringLiteral("40"))),
                 AppError);
    EXPECT_THROW(ParseDatLine(DatLine(QStringLiteral("A"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral(" x "))),
                 AppError);
    // A short line: the fields past its end are empty.
    EXPECT_THROW(ParseDatLine(QStringLiteral("SOLO")), AppError);
    // 29 February minus one year falls on 28 February.
    const auto leap = ParseDatLine(DatLine(QStringLiteral("B"), QStringLiteral("29-FEB-2016"), QStringLiteral("1"), QStringLiteral("1")));
    ASSERT_TRUE(leap);
    EXPECT_EQ(GetRegDate(leap->patient, QStringLiteral("FechaNacimiento")), EncodeDate(2015, 2, 28));
}

// Runs the import on the fixture's facade with callbacks that record what they are given. A test
// steers them through answer and withPdf, which the lambdas read at call time, so changing these
// between runs needs no new callbacks. The makePdf and cancelled callbacks are left unset here and
// filled in by the tests that need them.
class DatImportRunTest : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        calls.logError = [this](const QString& line) { errors << line; };
        calls.askRepeated = [this](const QString& code) {
            asked << code;
            return answer;
        };
        calls.hasPdf = [this](const QString& code) { return withPdf.contains(code); };
    }
    // Reads back the names of the stored patients. The id list ends each id with a bar, so empty
    // parts are dropped, and the names are sorted because the ids need not follow the order of the
    // lines.
    QStringList patientNames()
    {
        QStringList names;
        for (const QString& id : facade->GetList(12000000, 12999999, QString(), QString(), QString()).split(u'|', Qt::SkipEmptyParts))
            names << GetRegStr(facade->GetReg(id), QStringLiteral("Nombre"));
        names.sort();
        return names;
    }

    DatImportCalls calls;
    QStringList errors, asked, withPdf;
    // What askRepeated returns: 0 imports the repeated code, 1 skips it and asks again at the next
    // one, 2 skips it and the repeated codes after it without asking.
    int answer = 0;
};

TEST_F(DatImportRunTest, HeaderOnlyImportsNothing)
{
    // The first line is taken as the header whatever it says, and it does not count in r.lines.
    const DatImportResult r = RunDatImport(*facade, QStringLiteral("CODE DATE SEX AGE\r\n"), calls);
    EXPECT_EQ(r.lines, 0);
    EXPECT_EQ(r.patients, 0);
    EXPECT_TRUE(patientNames().isEmpty());
}

TEST_F(DatImportRunTest, EachLineMakesAPatientWithItsVisitAndBadLinesAreLogged)
{
    // The text mixes CRLF and LF endings and has an empty line after A1. The empty line counts
    // neither as a line nor as an error, so A1, B2 and C3 make 3 lines, of which B2 fails on its
    // month.
    const QString text = QStringLiteral("header\r\n") + DatLine(QStringLiteral("A1"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30"))
        + QStringLiteral("\r\n\r\n") + DatLine(QStringLiteral("B2"), QStringLiteral("15-QQQ-2014"), QStringLiteral("1"), QStringLiteral("30"))
        + QStringLiteral("\r\n") + DatLine(QStringLiteral("C3"), QStringLiteral("01-JAN-2015"), QStringLiteral("2"), QStringLiteral("50"))
        + QStringLiteral("\n");
    QStringList pdfFor;
    // The callback gets the id of the patient just made, not the code of the line. The test uses
    // it further down to find that patient's visit.
    calls.makePdf = [&](const QString& id) {
        pdfFor << id;
        return true;
    };
    const DatImportResult r = RunDatImport(*facade, text, calls);
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(r.patients, 2);
    EXPECT_EQ(r.pdfs, 2);
    EXPECT_EQ(r.errors, 1);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("B2:"))) << errors.first().toStdString();
    EXPECT_EQ(patientNames(), (QStringList{QStringLiteral("A1"), QStringLiteral("C3")}));
    ASSERT_EQ(pdfFor.size(), 2);
    // The visit belongs to the patient created for its line.
    const QString visits = facade->GetList(13000000, 13999999, QStringLiteral("<124>Ref:") + pdfFor.first() + QStringLiteral("<124>"), QString(), QString());
    // The first PDF belongs to A1, the first line. Its visit must bear 15 March 2014; the date of
    // C3 would show that visits were tied to the wrong patient.
    const QString visit = facade->GetReg(visits.section(u'|', 0, 0));
    EXPECT_EQ(GetRegStr(visit, QStringLiteral("Tabla")), QStringLiteral("BioImpedancia"));
    EXPECT_EQ(GetRegDate(visit, QStringLiteral("Fecha")), EncodeDate(2014, 3, 15));
}

TEST_F(DatImportRunTest, RepeatedCodesAskOnceWhenTheAnswerIsForAll)
{
    // A code counts as repeated when hasPdf says so, not when the store holds a patient of that
    // name. D4 is missing here, so it is imported without a question, in the second run too, when
    // the store already has a D4.
    withPdf = {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
    const QString text = QStringLiteral("header\n") + DatLine(QStringLiteral("A1"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30"))
        + u'\n' + DatLine(QStringLiteral("B2"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30")) + u'\n'
        + DatLine(QStringLiteral("C3"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30")) + u'\n'
        + DatLine(QStringLiteral("D4"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30"));
    answer = 2; // "Todos": skip every repeated code
    RunDatImport(*facade, text, calls);
    EXPECT_EQ(asked, QStringList{QStringLiteral("A1")});
    EXPECT_EQ(patientNames(), QStringList{QStringLiteral("D4")});

    // "Saltar" asks again for the next; "Repetir" (or Escape) imports it.
    asked.clear();
    // The first answer is 1 and the later ones 0: A1 is skipped, B2 and C3 are imported after a
    // question and D4 without one, which makes 3 patients. That A1 is asked about again also shows
    // that the "for all" answer of the first run does not outlive it.
    int call = 0;
    calls.askRepeated = [&](const QString& code) {
        asked << code;
        return ++call == 1 ? 1 : 0;
    };
    const DatImportResult r = RunDatImport(*facade, text, calls);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}));
    EXPECT_EQ(r.patients, 3);
    EXPECT_EQ(r.pdfs, 0); // no report module: no PDF
}

TEST_F(DatImportRunTest, EscapeStopsAfterTheCurrentStep)
{
    const QString text = QStringLiteral("header\n") + DatLine(QStringLiteral("A1"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30"))
        + u'\n' + DatLine(QStringLiteral("B2"), QStringLiteral("15-MAR-2014"), QStringLiteral("1"), QStringLiteral("30"));
    int checks = 0;
    // The first three checks answer no and the fourth yes, which lets A1 through and stops before
    // B2 is made. The limit depends on how often the run checks, so adding or removing a check
    // there can change this result.
    calls.cancelled = [&checks] { return ++checks > 3; };
    const DatImportResult r = RunDatImport(*facade, text, calls);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.patients, 1);
}
