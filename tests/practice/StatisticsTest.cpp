// The practice statistics: the label tables, the periods and their steps,
// small fixtures for the counting rules, and every statistic against an
// independent count by the sqlite3 program over `Main` of the same data file.

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitModBio.h"
#include "practice/Statistics.h"
#include "shell/UnitData_Q11.h"
#include "support/PracticeGenerator.h"
#include "support/ProgramFixture.h"
#include "support/QStringPrinter.h"

#include <QFile>
#include <QProcess>

namespace {

using namespace stats;

// Checks the statistics engine in three layers: the pure label and period functions, hand-made
// records whose counts can be done on paper, and a generated practice counted a second time in
// SQL. In the fixture tests a Request describes the question, run() computes it and nonZero()
// reduces the Result to a map from label to value. The SQL side builds the same kind of map from a
// copy of the data file, so the two can be compared label by label. A change to a counting rule or
// a label therefore has to be made in the engine, in the fixtures' expected values and in the SQL
// text.
std::vector<tCorte> WhoCuts() { return CortesSinCeros(TBio().CortesImc[0]); }

TEST(StatisticsLabels, TablesOfLabels)
{
    // Each age band includes its upper limit: 18 is still "<=18", while 19 already belongs to
    // "<=30".
    struct AgeCase { int age; const char* label; };
    for (const AgeCase& c : {AgeCase{0, "<=18"}, {18, "<=18"}, {19, "<=30"}, {80, "<=80"}, {81, "Mayor"}})
        EXPECT_EQ(EtiquetaEdad(c.age), QString::fromUtf8(c.label)) << c.age;

    // The bands are not symmetrical. A loss is labelled by the limit it has reached, so -7 is
    // "-5%" and -12 is "-10%"; a gain is labelled by the limit above it, so 7 is "+10%". The
    // limits -5 and 5 themselves lie outside the "±5%" band.
    struct ChangeCase { double change; const char* label; };
    for (const ChangeCase& c : {ChangeCase{-20, "-15% o mas"}, {-15, "-15% o mas"}, {-12, "-10%"}, {-10, "-10%"},
                                {-7, "-5%"}, {-5, "-5%"}, {-4.9, "±5%"}, {0, "±5%"}, {4.99, "±5%"}, {5, "+10%"},
                                {7, "+10%"}, {10, "+15% o mas"}, {40, "+15% o mas"}})
        EXPECT_EQ(EtiquetaCambioPorcentaje(c.change), QString::fromUtf8(c.label)) << c.change;

    // The middle band includes -0.8 but not 0.8, so a gain of exactly 0.8 counts as "Aumenta" and
    // a loss of exactly 0.8 as unchanged.
    for (const ChangeCase& c : {ChangeCase{-0.81, "Reduce"}, {-0.8, "Mantiene (±0,8)"}, {0.79, "Mantiene (±0,8)"},
                                {0.8, "Aumenta"}})
        EXPECT_EQ(EtiquetaCambioKg(c.change), QString::fromUtf8(c.label)) << c.change;

    const TDateTime may = EncodeDateTime(2024, 5, 15, 10, 0, 0, 0);
    EXPECT_EQ(EtiquetaPeriodo(may, PorAnios), u"2024");
    EXPECT_EQ(EtiquetaPeriodo(may, PorTrimestres), u"2T2024");
    EXPECT_EQ(EtiquetaPeriodo(may, PorMeses), u"05/24");
    EXPECT_THROW(
        {
            try {
                // Grouping by room has no date label. The catch checks the message and then throws
                // again, because EXPECT_THROW must still see the exception.
                EtiquetaPeriodo(may, PorConsulta);
            } catch (const AppError& e) {
                EXPECT_EQ(e.message(), u"E901: Invalid group");
                throw;
            }
        },
        AppError);
    // The limits can be passed as a second argument; with this list a change of 3 raises the error
    // instead of giving a label.
    EXPECT_THROW(EtiquetaCambioPorcentaje(3, {-15, -10, -5, 1, 5, 10, 15}), AppError);

    const auto who = WhoCuts();
    ASSERT_EQ(who.size(), 6u);
    // A cut-off belongs to the class below it: 18.5 is still the first class and 18.51 the second.
    // Values beyond the fifth limit all land in the last class.
    EXPECT_EQ(EtiquetaImc(who, 18.5), u"Bajo Peso");
    EXPECT_EQ(EtiquetaImc(who, 18.51), u"Normo Peso");
    EXPECT_EQ(EtiquetaImc(who, 120), u"Obesidad III");
    EXPECT_EQ(CategoryFields(EstadoMg, who), (QStringList{u"Bajo"_qs, u"Saludable"_qs, u"Alto"_qs, u"Obesidad"_qs}));
    // One column for each of the six percentage bands tested above.
    EXPECT_EQ(CategoryFields(CambioPesoPorc, who).size(), 6);
    EXPECT_EQ(CategoryFields(EdadPacientes, who).back(), u"Mayor");
}

TEST(StatisticsPeriods, BoundsHoldTheWholeLastDay)
{
    const TDateTime now = EncodeDate(2026, 1, 1);
    // 2024 is a leap year, so the last day is the 29th. A record at 10:00 that day must count,
    // while midnight of 1 March must not.
    const PeriodBounds month = PeriodoBounds(PeriodoMes, EncodeDate(2024, 2, 10), now);
    EXPECT_EQ(month.from, EncodeDate(2024, 2, 1));
    EXPECT_TRUE(month.contains(EncodeDateTime(2024, 2, 29, 10, 0, 0, 0)));
    EXPECT_FALSE(month.contains(EncodeDate(2024, 3, 1)));
    const PeriodBounds quarter = PeriodoBounds(PeriodoTrimestre, EncodeDate(2024, 5, 10), now);
    EXPECT_EQ(quarter.from, EncodeDate(2024, 4, 1));
    EXPECT_TRUE(quarter.contains(EncodeDateTime(2024, 6, 30, 10, 0, 0, 0)));
    EXPECT_FALSE(quarter.contains(EncodeDate(2024, 7, 1)));
    const PeriodBounds year = PeriodoBounds(PeriodoAnio, EncodeDate(2024, 5, 10), now);
    EXPECT_TRUE(year.contains(EncodeDateTime(2024, 12, 31, 23, 59, 0, 0)));
    EXPECT_FALSE(year.contains(EncodeDate(2025, 1, 1)));
    // The whole range starts at FechaBase() and has to include `now`, whatever the reference date
    // is.
    const PeriodBounds all = PeriodoBounds(PeriodoTodo, EncodeDate(2024, 5, 10), now);
    EXPECT_EQ(all.from, FechaBase());
    EXPECT_TRUE(all.contains(now));

    EXPECT_EQ(PeriodoText(PeriodoTodo, month.from), u"");
    EXPECT_EQ(PeriodoText(PeriodoAnio, year.from), u"2024");
    EXPECT_EQ(PeriodoText(PeriodoTrimestre, quarter.from), u"2T2024");
    EXPECT_EQ(PeriodoText(PeriodoMes, month.from), u"02/2024");
}

TEST(StatisticsPeriods, StepsByCalendarPeriods)
{
    struct Case { int periodo; QDate from; int dir; QDate to; };
    // Year steps keep day and month, except that 29 February becomes the 28th. A month step
    // forward lands on the first of the next month, a step back on the last day of the previous
    // one. The quarter results equal three month steps: 20 May goes back to 30 April, 31 March and
    // then 29 February. PeriodoTodo does not move.
    const Case cases[] = {
        {PeriodoAnio, {2024, 12, 30}, 1, {2025, 12, 30}},  {PeriodoAnio, {2024, 12, 30}, -1, {2023, 12, 30}},
        {PeriodoAnio, {2024, 2, 29}, 1, {2025, 2, 28}},    {PeriodoAnio, {2024, 2, 29}, -1, {2023, 2, 28}},
        {PeriodoMes, {2024, 3, 15}, -1, {2024, 2, 29}},    {PeriodoMes, {2024, 1, 31}, 1, {2024, 2, 1}},
        {PeriodoTrimestre, {2024, 1, 15}, 1, {2024, 4, 1}}, {PeriodoTrimestre, {2024, 5, 20}, -1, {2024, 2, 29}},
        {PeriodoTodo, {2024, 5, 20}, 1, {2024, 5, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToQDate(StepPeriodo(c.periodo, FromQDate(c.from), c.dir)), c.to)
            << c.periodo << ' ' << c.from.toString(Qt::ISODate).toStdString() << ' ' << c.dir;
}

// Runs the engine on a store that each test fills itself, with a fixed "today" so that ages and
// the last period stay the same on every run.
class StatisticsTest : public ProgramFixture
{
protected:
    TData_Q11& data() { return context->data(); }
    static constexpr TDateTime Now = 46188; // 15/06/2026

    // Builds a request as a function of the statistic: grouping is enabled only for the statistics
    // over time, and the room filter only for those when they are not already grouped by room.
    // Room 0 means no filter.
    Request request(int tipo, int periodo = PeriodoTodo, int agrupado = PorAnios, int consulta = 0,
                    TDateTime referencia = EncodeDate(2025, 6, 1))
    {
        Request r;
        r.tipo = tipo;
        r.periodo = periodo;
        r.agrupado = agrupado;
        r.consulta = consulta;
        r.agrupadoEnabled = IsTimeStatistic(tipo);
        r.consultaEnabled = IsTimeStatistic(tipo) && agrupado != PorConsulta;
        r.bounds = PeriodoBounds(periodo, referencia, Now);
        r.now = Now;
        r.cortesImc = WhoCuts();
        // The index is the room number; index 0 names the records that have no room.
        r.roomNames = {u"Sin consulta"_qs, u"Consulta 1"_qs, u"Consulta 2"_qs, u"Consulta 3"_qs};
        return r;
    }

    // label -> value of a result, zero columns left out.
    static std::map<QString, double> nonZero(const Result& r)
    {
        std::map<QString, double> m;
        for (int i = 0; i < r.fields.size(); ++i)
            if (r.values[size_t(i)] != 0)
                m[r.fields[i]] = r.values[size_t(i)];
        return m;
    }

    // Takes a new cache for each computation, so nothing kept from an earlier run can affect
    // records posted since.
    Result run(const Request& r)
    {
        CacheConsultas cache;
        return CalcularEstadistica(data(), r, cache);
    }

    void post(qint64 id, const QString& campos) { ASSERT_TRUE(data().PostRecord(id, campos)); }
    // Dates are stored as day numbers with a decimal comma, the form in which the posted record
    // text needs them.
    static QString fecha(TDateTime value) { return FloatToStrComma(value); }
};

TEST_F(StatisticsTest, EmptyDataFileGivesTheCurrentYearAndNoRecord)
{
    const Result r = run(request(Visitas));
    // With no record to start from, the yearly grouping falls back to the year of Now. The table
    // then has that one column but no row, because hasRecord is false.
    EXPECT_EQ(r.fields, QStringList{u"2026"_qs});
    EXPECT_FALSE(r.hasRecord);
    dataset::DataSet cds;
    FillResultTable(cds, r);
    EXPECT_TRUE(cds.active());
    EXPECT_EQ(cds.fieldCount(), 1);
    EXPECT_EQ(cds.recordCount(), 0);
}

TEST_F(StatisticsTest, VisitsActionsPeriodsAndRooms)
{
    // Patient 1 in room 2 with two records on the last day of February
    // (one at 10:00) and an appointment; patient 2 without a room.
    post(12000001, u"Nombre:Ana|Consulta:2|Sexo:1|FechaNacimiento:%1|"_qs.arg(fecha(EncodeDate(1990, 6, 15))));
    // Has neither room nor birth date: the missing room keeps this patient out of the room filter
    // below, and the missing date gives age 0.
    post(12000002, u"Nombre:Luis|Sexo:2|"_qs);
    post(13000001, u"Ref:12000001|Fecha:%1|Peso:80|"_qs.arg(fecha(EncodeDateTime(2024, 2, 29, 10, 0, 0, 0))));
    // The second record of the same patient on the same day makes two actions but one visit.
    post(13000002, u"Ref:12000001|Fecha:%1|Peso:78,5|"_qs.arg(fecha(EncodeDateTime(2024, 2, 29, 12, 0, 0, 0))));
    post(13000003, u"Ref:12000002|Fecha:%1|Peso:60|"_qs.arg(fecha(EncodeDate(2024, 3, 1))));
    // Lies in February and belongs to patient 1, yet must raise neither the visits nor the
    // actions. One arg() call fills both %1 places.
    post(19000001, u"Ref:12000001|Fecha:%1|Cita:%1|"_qs.arg(fecha(EncodeDateTime(2024, 2, 29, 11, 0, 0, 0))));
    // Cash entries: one of patient 1, one without a patient.
    post(15000001, u"Ref:12000001|Fecha:%1|Debe:100|Paga:60,5|"_qs.arg(fecha(EncodeDate(2024, 2, 10))));
    // Without Ref there is no patient to take a room from.
    post(15000002, u"Fecha:%1|Debe:50|Paga:50|"_qs.arg(fecha(EncodeDate(2024, 5, 10))));

    const TDateTime feb = EncodeDate(2024, 2, 10);
    const Result months = run(request(Visitas, PeriodoMes, PorConsulta, 0, feb));
    EXPECT_EQ(nonZero(months), (std::map<QString, double>{{u"Consulta 2"_qs, 1}}));
    EXPECT_EQ(nonZero(run(request(Acciones, PeriodoMes, PorConsulta, 0, feb))),
              (std::map<QString, double>{{u"Consulta 2"_qs, 2}}));
    // Every visit by month, with the first month found from the records.
    const Result all = run(request(Visitas, PeriodoTodo, PorMeses));
    // The labels run from the first record's month to the month of Now, with the empty months
    // between them kept as zero columns.
    EXPECT_EQ(all.fields.front(), u"02/24");
    EXPECT_EQ(all.fields.back(), u"06/26");
    EXPECT_EQ(nonZero(all), (std::map<QString, double>{{u"02/24"_qs, 1}, {u"03/24"_qs, 1}}));
    // Room filter: only patient 1's records.
    EXPECT_EQ(nonZero(run(request(Acciones, PeriodoAnio, PorMeses, 2, feb))),
              (std::map<QString, double>{{u"02/24"_qs, 2}}));
    // Money by room: the entry without a patient falls in room 0.
    EXPECT_EQ(nonZero(run(request(Ingresos, PeriodoTodo, PorConsulta))),
              (std::map<QString, double>{{u"Sin consulta"_qs, 50}, {u"Consulta 2"_qs, 60.5}}));
    // The billed amount comes from Debe and the income above from Paga: February falls in the
    // first quarter with 100, May in the second with 50.
    EXPECT_EQ(nonZero(run(request(Facturacion, PeriodoTodo, PorTrimestres))),
              (std::map<QString, double>{{u"1T2024"_qs, 100}, {u"2T2024"_qs, 50}}));

    // Statistics 4-10 ignore the period and the room; a single weight is not a change.
    for (int periodo : {int(PeriodoTodo), int(PeriodoMes)}) {
        // Period 2020 and room 3 match none of the records, so a result of 1 shows that both are
        // ignored. The weight went from 80 to 78.5, a change of -1.5, which is below -0.8.
        Request r = request(CambioPesoKg, periodo, PorAnios, 3, EncodeDate(2020, 1, 1));
        r.consultaEnabled = true;
        EXPECT_EQ(nonZero(run(r)), (std::map<QString, double>{{u"Reduce"_qs, 1}})) << periodo;
    }
    // 78.5 * 100 / 80 - 100 is -1.875 %, inside the middle band.
    EXPECT_EQ(nonZero(run(request(CambioPesoPorc))), (std::map<QString, double>{{u"±5%"_qs, 1}}));
    // Age today (Now is 15/06/2026): 36, and no birth date is age 0.
    EXPECT_EQ(nonZero(run(request(EdadPacientes))),
              (std::map<QString, double>{{u"<=18"_qs, 1}, {u"<=40"_qs, 1}}));

    dataset::DataSet cds;
    FillResultTable(cds, run(request(Ingresos, PeriodoTodo, PorConsulta)));
    ASSERT_EQ(cds.recordCount(), 1);
    // Amounts of money get a Currency column; the single row holds one column per label.
    EXPECT_EQ(cds.field(0).dataType(), dataset::FieldType::Currency);
    EXPECT_DOUBLE_EQ(cds.fieldByName(u"Consulta 2").asFloat(), 60.5);
}

TEST_F(StatisticsTest, BodyFatClassesTakeTheNewestValueAndTheSex)
{
    // A man and a woman of 30 with the same body fat: the classes follow the sex.
    const TDateTime birth = EncodeDate(1994, 1, 1);
    post(12000001, u"Sexo:1|FechaNacimiento:%1|"_qs.arg(fecha(birth)));
    post(12000002, u"Sexo:2|FechaNacimiento:%1|"_qs.arg(fecha(birth)));
    post(12000003, u"Sexo:1|"_qs); // no birth date: age 0 at the record, skipped
    post(13000001, u"Ref:12000001|Fecha:%1|PorFat:40|"_qs.arg(fecha(EncodeDate(2024, 1, 1))));
    post(13000002, u"Ref:12000001|Fecha:%1|PorFat:22|"_qs.arg(fecha(EncodeDate(2024, 6, 1))));
    // The newest record of all has no PorFat, so the class must come from the June value of 22,
    // neither from this record nor from January's 40.
    post(13000003, u"Ref:12000001|Fecha:%1|Peso:70|"_qs.arg(fecha(EncodeDate(2024, 7, 1))));
    post(13000004, u"Ref:12000002|Fecha:%1|PorFat:22|"_qs.arg(fecha(EncodeDate(2024, 6, 1))));
    post(13000005, u"Ref:12000003|Fecha:%1|PorFat:22|"_qs.arg(fecha(EncodeDate(2024, 6, 1))));
    const TBio bio;
    // The labels are taken from TBio, so the test follows its tables. Adding 1 instead of
    // assigning it also works if both patients share a label.
    std::map<QString, double> expected;
    expected[bio.FATRatio2EstadoTexto(22, true, 30)] += 1;
    expected[bio.FATRatio2EstadoTexto(22, false, 30)] += 1;
    EXPECT_EQ(nonZero(run(request(EstadoMg))), expected);
    // Only patient 1 has two values: 22 - 40 is -18, a reduction. Patients with a single value are
    // not counted.
    EXPECT_EQ(nonZero(run(request(CambioMgKg))), (std::map<QString, double>{{u"Reduce"_qs, 1}}));

    // The installation's sport-nutrition cut-offs class the same values as
    // the patient windows do under that option.
    Request sport = request(EstadoMg);
    sport.usarGrasaDir = true;
    std::map<QString, double> expectedSport;
    expectedSport[bio.TextoGrasa(true, 22, true, 30)] += 1;
    expectedSport[bio.TextoGrasa(true, 22, false, 30)] += 1;
    // Makes sure the option matters for these values; with equal labels the next check would pass
    // even if the option were ignored.
    EXPECT_NE(expectedSport, expected);
    EXPECT_EQ(nonZero(run(sport)), expectedSport);
}

// The scan works page by page and reports after a page. It ends when the shared token no longer
// equals the computation's own number, or when the progress callback returns false, and the result
// tells which of the two it was.
TEST_F(StatisticsTest, EscapeAndANewerComputationStopTheScan)
{
    GeneratePractice(data(), {300, 3, 1, 0, 5});
    std::atomic<int> token{1};
    Control control;
    control.token = &token;
    control.number = 1;
    control.pageSize = 50;
    int pages = 0, doneAtSecond = 0, all = 0;
    control.progress = [&](int done, int total) {
        EXPECT_LE(done, total);
        all = total;
        // The callback still returns true, so the stop can come only from the changed token. The
        // scan must end with the count reported here and not read another page.
        if (++pages == 2) {
            token = 2; // a newer computation started
            doneAtSecond = done;
        }
        return true;
    };
    CacheConsultas cache;
    Result r = CalcularEstadistica(data(), request(Acciones), cache, control);
    EXPECT_EQ(r.stopped, Stop::Superseded);
    EXPECT_EQ(r.scanned, doneAtSecond);
    EXPECT_LT(r.scanned, all);

    // Without a token only the callback can stop the scan. It refuses at the first report, so
    // exactly one page of 50 has been scanned.
    control.token = nullptr;
    control.progress = [](int, int) { return false; };
    r = CalcularEstadistica(data(), request(EdadPacientes), cache, control);
    EXPECT_EQ(r.stopped, Stop::Escape);
    EXPECT_EQ(r.scanned, 50);
}

// ---- agreement with SQL

// The item's number from the lower-cased record text `c` ("|" before and after), NULL when missing.
QString Item(const QString& name)
{
    // The bar in front keeps the name from matching the tail of a longer item name, and lower case
    // matches the lower-cased text.
    const QString key = u'|' + name.toLower() + u':';
    const QString at = u"instr(c, '%1')"_qs.arg(key);
    const QString rest = u"substr(c, %1 + %2)"_qs.arg(at).arg(key.size());
    // instr counts from 1, so position plus key length is the first character of the value. In
    // "|peso:78,5|" the key has 6 characters at position 1; the rest starts at 7, is cut at its
    // bar to "78,5" and is cast as 78.5.
    return u"(CASE WHEN %1 > 0 THEN CAST(replace(substr(%2, 1, instr(%2, '|') - 1), ',', '.') AS REAL) END)"_qs.arg(at, rest);
}

QString Label(int agrupado, const QString& fecha)
{
    // 2415018.5 is the Julian day of 30 December 1899, day 0 of a TDateTime, so the sum is a date
    // that strftime can read.
    const QString d = u"(%1 + 2415018.5)"_qs.arg(fecha);
    switch (agrupado) {
    case PorAnios: return u"strftime('%Y', %1)"_qs.arg(d);
    // Integer division gives the quarter: for May (5 + 2) / 3 is 2, hence "2T2024".
    case PorTrimestres: return u"((CAST(strftime('%m', %1) AS INT) + 2) / 3) || 'T' || strftime('%Y', %1)"_qs.arg(d);
    default: return u"strftime('%m', %1) || '/' || substr(strftime('%Y', %1), 3)"_qs.arg(d);
    }
}

QString Age(const QString& birth, const QString& at)
{
    const QString b = u"(%1 + 2415018.5)"_qs.arg(birth), a = u"(%1 + 2415018.5)"_qs.arg(at);
    // The comparison of month and day yields 1 while the birthday is still to come that year, and
    // is subtracted. From 15/06/1990 to 15/06/2026 it is 0 and the age 36; one day earlier it
    // would be 35. A missing birth date, or one after `at`, gives 0.
    return u"(CASE WHEN %1 IS NULL OR %1 <= 0 OR %2 < %1 THEN 0 ELSE CAST(strftime('%Y', %4) AS INT) - CAST(strftime('%Y', %3) AS INT)"
           " - (strftime('%m-%d', %4) < strftime('%m-%d', %3)) END)"_qs
        .arg(birth, at, b, a);
}

class StatisticsAgreementTest : public StatisticsTest
{
protected:
    // Runs the sqlite3 program, which must be found on the path, and reads its rows as label, tab,
    // value. The copy is made at the first call only, so a test has to post all its records before
    // it; later ones would be in the engine's count but not in this one.
    std::map<QString, double> sql(const QString& query)
    {
        // One copy of the data file for all the queries of a test.
        const QString copy = root.filePath(u"copy.db"_qs);
        if (!QFile::exists(copy)) {
            EXPECT_TRUE(data().CopiaOnline(copy));
        }
        QProcess p;
        p.start(u"sqlite3"_qs, {u"-separator"_qs, u"\t"_qs, copy, query});
        EXPECT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << query.toStdString();
        std::map<QString, double> m;
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList parts = line.split(u'\t');
            // Zero values are left out just as nonZero() does, or the sizes of the two maps could
            // not be compared.
            if (parts.size() == 2 && parts[1].toDouble() != 0)
                m[parts[0]] = parts[1].toDouble();
        }
        return m;
    }

    static void expectSame(const std::map<QString, double>& engine, const std::map<QString, double>& reference,
                           const std::string& what)
    {
        // The loop visits only the reference's labels, so the size check is what catches a label
        // that the engine alone reports.
        EXPECT_EQ(engine.size(), reference.size()) << what;
        for (const auto& [label, value] : reference) {
            const auto it = engine.find(label);
            // ASSERT, not EXPECT: the next line reads through the iterator.
            ASSERT_NE(it, engine.end()) << what << ' ' << label.toStdString();
            EXPECT_NEAR(it->second, value, 0.005) << what << ' ' << label.toStdString();
        }
    }

    // Patients' rooms and records of patients as CTEs.
    static QString common()
    {
        // p holds the patients, r the clinical records whose patient exists, and e all cash
        // entries, which are not joined here because those without a patient count too. The text
        // ends where a caller can add its SELECT or, after a comma, another table.
        return u"WITH p AS (SELECT Id, COALESCE(%1, 0) AS room, %2 AS nac, %3 AS sexo"
               " FROM (SELECT Id, '|' || lower(Campos) || '|' AS c FROM Main WHERE Id BETWEEN 12000001 AND 12999999)),"
               " r AS (SELECT m.Id, m.Ref, m.Fecha, '|' || lower(m.Campos) || '|' AS c FROM Main m JOIN p ON p.Id = m.Ref"
               " WHERE m.Id BETWEEN 13000001 AND 13999999),"
               " e AS (SELECT Id, Ref, Fecha, '|' || lower(Campos) || '|' AS c FROM Main WHERE Id BETWEEN 15000001 AND 15999999) "_qs
            .arg(Item(u"Consulta"_qs), Item(u"FechaNacimiento"_qs), Item(u"Sexo"_qs));
    }

    // Has to give the same names as roomNames in request(), since the maps are compared by label.
    static QString roomName(const QString& room)
    {
        return u"CASE %1 WHEN 0 THEN 'Sin consulta' WHEN 1 THEN 'Consulta 1' WHEN 2 THEN 'Consulta 2'"
               " WHEN 3 THEN 'Consulta 3' END"_qs.arg(room);
    }

    // Statistics 0-3 by SQL for a period [from, to) (to 0: none), a grouping and a room (0 every room).
    std::map<QString, double> timeSql(int tipo, int agrupado, TDateTime from, TDateTime to, int room)
    {
        const bool money = tipo == Ingresos || tipo == Facturacion;
        // The LEFT JOIN keeps cash entries without a patient and puts them in room 0. For visits
        // and actions the inner join is enough.
        const QString src = money ? u"(SELECT e.*, COALESCE(p.room, 0) AS room FROM e LEFT JOIN p ON p.Id = e.Ref)"_qs
                                  : u"(SELECT r.*, p.room FROM r JOIN p ON p.Id = r.Ref)"_qs;
        const QString label = agrupado == PorConsulta ? roomName(u"room"_qs) : Label(agrupado, u"Fecha"_qs);
        // The condition that is true for every row lets each later one begin with AND.
        QString where = u"WHERE 1"_qs;
        if (to > 0)
            where += u" AND Fecha >= %1 AND Fecha < %2"_qs.arg(from, 0, 'f', 6).arg(to, 0, 'f', 6);
        if (room)
            where += u" AND room = %1"_qs.arg(room);
        QString value;
        switch (tipo) {
        case Ingresos: value = u"round(sum(%1), 4)"_qs.arg(Item(u"Paga"_qs)); break;
        case Facturacion: value = u"round(sum(%1), 4)"_qs.arg(Item(u"Debe"_qs)); break;
        // Counts distinct pairs of patient and whole day: two records of 12000001 on 29/02/2024,
        // at 10:00 and 12:00, both give "12000001-45351" and count once.
        case Visitas: value = u"count(DISTINCT Ref || '-' || CAST(floor(Fecha) AS INT))"_qs; break;
        default: value = u"count(*)"_qs; break;
        }
        return sql(common() + u"SELECT %1, %2 FROM %3 %4 GROUP BY 1"_qs.arg(label, value, src, where));
    }

    // Statistics 4-10 by SQL.
    std::map<QString, double> categorySql(int tipo)
    {
        const QString age = Age(u"nac"_qs, QString::number(Now, 'f', 6));
        if (tipo == EdadPacientes)
            return sql(common() + u"SELECT CASE WHEN a <= 18 THEN '<=18' WHEN a <= 30 THEN '<=30' WHEN a <= 40 THEN '<=40'"
                                  " WHEN a <= 50 THEN '<=50' WHEN a <= 60 THEN '<=60' WHEN a <= 70 THEN '<=70'"
                                  " WHEN a <= 80 THEN '<=80' ELSE 'Mayor' END, count(*) FROM (SELECT %1 AS a FROM p) GROUP BY 1"_qs
                                      .arg(age));
        if (tipo == EstadoImc || tipo == EstadoMg) {
            // The filter v > 0 works before the rows are numbered, so a newer record without the
            // value does not take number 1. For equal dates the higher id counts as the newer.
            const QString newest = u"SELECT r.Ref, r.Fecha, v, ROW_NUMBER() OVER (PARTITION BY r.Ref ORDER BY r.Fecha DESC, r.Id DESC) AS n"
                                   " FROM (SELECT *, %1 AS v FROM r) r WHERE v > 0"_qs
                                       .arg(Item(tipo == EstadoImc ? u"IMC"_qs : u"PorFat"_qs));
            if (tipo == EstadoImc)
                return sql(common() + u"SELECT CASE WHEN v <= 18.5 THEN 'Bajo Peso' WHEN v <= 25 THEN 'Normo Peso'"
                                      " WHEN v <= 30 THEN 'Sobrepeso' WHEN v <= 35 THEN 'Obesidad I' WHEN v <= 40 THEN 'Obesidad II'"
                                      " ELSE 'Obesidad III' END, count(*) FROM (%1) WHERE n = 1 GROUP BY 1"_qs
                                          .arg(newest));
            // The body-fat cut-offs by sex and age, as the clinical tables give them.
            QStringList cuts;
            const TBio bio;
            for (int hombre = 0; hombre < 2; ++hombre)
                for (int edad = 1; edad <= 140; ++edad) {
                    // Yields one row per sex and age, 280 in all, so that SQL can join the
                    // cut-offs instead of calling TBio.
                    int bajo = 0, sano = 0, alto = 0;
                    bio.FATRatio2EstadoCortes(hombre, edad, bajo, sano, alto);
                    cuts << u"(%1,%2,%3,%4,%5)"_qs.arg(hombre).arg(edad).arg(bajo).arg(sano).arg(alto);
                }
            // The age is taken on the date of the record, not today. Only sex 1 counts as a man; a
            // missing sex is classed with the women's cut-offs.
            const QString classed = u"SELECT v, %1 AS a, (COALESCE(p.sexo, 0) = 1) AS h FROM (%2) x JOIN p ON p.Id = x.Ref WHERE n = 1"_qs
                                        .arg(Age(u"p.nac"_qs, u"x.Fecha"_qs), newest);
            // Ages outside 1 to 140 drop out, which skips patients without a birth date (age 0),
            // as do ages whose highest cut-off is 0.
            return sql(common() + u", k(h, a, b, s, t) AS (VALUES %1) SELECT CASE WHEN v <= k.b THEN 'Bajo' WHEN v <= k.s THEN 'Saludable'"
                                  " WHEN v <= k.t THEN 'Alto' ELSE 'Obesidad' END, count(*) FROM (%2) y"
                                  " JOIN k ON k.h = y.h AND k.a = y.a WHERE y.a BETWEEN 1 AND 140 AND k.t > 0 GROUP BY 1"_qs
                                      .arg(cuts.join(u','), classed));
        }
        const bool peso = tipo == CambioPesoKg || tipo == CambioPesoPorc;
        // Numbers each patient's values from both ends of time. The CASE is NULL except in row 1,
        // so max() simply picks that row's value: a = 1 for the newest, b = 1 for the oldest.
        const QString ends = u"SELECT Ref, max(CASE WHEN a = 1 THEN v END) AS newest, max(CASE WHEN b = 1 THEN v END) AS oldest FROM"
                             " (SELECT r.Ref, v, ROW_NUMBER() OVER (PARTITION BY r.Ref ORDER BY r.Fecha DESC, r.Id DESC) AS a,"
                             " ROW_NUMBER() OVER (PARTITION BY r.Ref ORDER BY r.Fecha, r.Id) AS b"
                             " FROM (SELECT *, %1 AS v FROM r) r WHERE v > 0) GROUP BY Ref"_qs
                                 .arg(Item(peso ? u"Peso"_qs : u"PorFAT"_qs));
        const QString band =
            tipo == CambioPesoKg || tipo == CambioMgKg
                ? u"CASE WHEN d < -0.8 THEN 'Reduce' WHEN d < 0.8 THEN 'Mantiene (±0,8)' ELSE 'Aumenta' END"_qs
                : u"CASE WHEN x <= -15 THEN '-15% o mas' WHEN x <= -10 THEN '-10%' WHEN x <= -5 THEN '-5%'"
                  " WHEN x < 5 THEN '±5%' WHEN x < 10 THEN '+10%' ELSE '+15% o mas' END"_qs;
        // Equal ends are left out, which drops patients with a single value as well as those
        // without a change. The division cannot meet 0, since only values above 0 were taken.
        return sql(common() + u"SELECT %1, count(*) FROM (SELECT newest - oldest AS d, newest * 100 / oldest - 100 AS x FROM (%2)"
                              " WHERE newest <> oldest) GROUP BY 1"_qs
                                  .arg(band, ends));
    }
};

TEST_F(StatisticsAgreementTest, EveryStatisticEqualsAnSqlCountOverMain)
{
    // The whole practice must be generated before the first query, because sql() copies the data
    // file only once.
    PracticeSize size{10000, 3, 1, 20000, 23};
    size.clinical = true;
    GeneratePractice(data(), size);

    struct TimeCase { int periodo; int agrupado; int room; TDateTime referencia; };
    const TimeCase timeCases[] = {
        {PeriodoTodo, PorAnios, 0, 0},
        {PeriodoTodo, PorTrimestres, 0, 0},
        {PeriodoTodo, PorMeses, 0, 0},
        {PeriodoTodo, PorConsulta, 0, 0},
        {PeriodoAnio, PorMeses, 2, EncodeDate(2025, 3, 3)},
        {PeriodoTrimestre, PorMeses, 0, EncodeDate(2024, 5, 3)},
        {PeriodoMes, PorConsulta, 0, EncodeDate(2025, 2, 3)},
    };
    // Relies on the statistics from Ingresos to Acciones being consecutive numbers. Four
    // statistics with seven cases make 28 comparisons.
    for (int tipo = Ingresos; tipo <= Acciones; ++tipo)
        for (const TimeCase& c : timeCases) {
            Request r = request(tipo, c.periodo, c.agrupado, c.room, c.referencia);
            // An end of 0 tells timeSql() to set no date limits at all.
            const TDateTime to = c.periodo == PeriodoTodo ? 0 : r.bounds.to;
            expectSame(nonZero(run(r)), timeSql(tipo, c.agrupado, r.bounds.from, to, c.room),
                       "statistic " + std::to_string(tipo) + " period " + std::to_string(c.periodo) + " group "
                           + std::to_string(c.agrupado) + " room " + std::to_string(c.room));
        }
    for (int tipo = EdadPacientes; tipo < TipoCount; ++tipo) {
        const auto engine = nonZero(run(request(tipo)));
        // Two empty maps would compare as equal, so at least two filled categories are required
        // first.
        EXPECT_GE(engine.size(), 2u) << tipo;
        expectSame(engine, categorySql(tipo), "statistic " + std::to_string(tipo));
    }
}

} // namespace
