// The patient report's texts that depend only on data: variables and ranges,
// cards, segmental cells, data-table cells, typology names, report title and
// file name, the WhatsApp message and the cover lines.

#include "core/DateText.h"
#include "core/Errors.h"
#include "patients/UnitModBio.h"
#include "reports/PatientReportValues.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

using namespace patientreport;

namespace {

// Converts the name from UTF-8 and asks RptGetValue for it, so every expectation on a report
// variable goes through the same call and differs just in the environment it passes.
QString value(const char* name, const ValueEnv& env)
{
    return RptGetValue(QString::fromUtf8(name), env);
}

TEST(PatientReportValues, VariablesAndRanges)
{
    ValueEnv e;
    // The translator knows a single word in one exact spelling and returns the rest unchanged.
    // That makes the order of work visible for TraCC further down: the text must be translated
    // first and put in capitals afterwards, because "HOLA" would not be found and would come back
    // as it is.
    e.tra = [](const QString& s) { return s == QLatin1String("Hola") ? QStringLiteral("Hello") : s; };
    e.masculino = false;
    // The record is one string of |key:value| pairs with a comma as decimal sign. Zero in Peso and
    // EdadMetabolica means that there is no reading, and the expectations below show how each
    // variable prints that case.
    e.regBioimpedancia = QStringLiteral("|Altura:160|Peso:0|AEC:16|ACT:40|EdadMetabolica:0|MB:950|");
    // The weight range is the BMI range 18,6 - 25 multiplied by the squared height: 18.6 x 1.6 x
    // 1.6 = 47.6 and 25 x 2.56 = 64. It needs the height but not the weight, so it still prints
    // with Peso:0.
    EXPECT_EQ(value("RangoPeso", e), QStringLiteral("47,6 - 64 kg"));
    EXPECT_EQ(value("Rango%ACT", e), QStringLiteral("45 - 60"));
    // The water range depends on sex, so the same record gives 45 - 60 for a woman and 50 - 65 for
    // a man. The environment stays male for the rest of the test.
    e.masculino = true;
    EXPECT_EQ(value("Rango%ACT", e), QStringLiteral("50 - 65"));
    // 16 / 40 = 0.4, printed with a decimal comma.
    EXPECT_EQ(value("AECACT", e), QStringLiteral("0,4"));
    EXPECT_EQ(value("EM", e), QStringLiteral("- - -"));
    EXPECT_EQ(value("MB", e), QStringLiteral("950"));
    EXPECT_EQ(value("RangoMG", e), QStringLiteral("- - -")) << "no weight";
    // A percentage of a missing weight prints as 0% instead of dividing by zero, whereas RangoMG
    // above turns into dashes. The two variables treat the same gap differently, and both forms
    // are expected.
    EXPECT_EQ(value("PorACT", e), QStringLiteral("0%"));
    EXPECT_EQ(value("RangoIMC", e), QStringLiteral("18,6 - 25"));
    // With nothing in the environment to fill it, this name comes back as itself between quotes,
    // not as an empty text.
    EXPECT_EQ(value("Pie3", e), QStringLiteral("\"Pie3\""));
    EXPECT_EQ(value("Tra:Hola", e), QStringLiteral("Hello"));
    EXPECT_EQ(value("TraCC:Hola", e), QStringLiteral("HELLO"));
    // The prefix is matched without regard to case.
    EXPECT_EQ(value("tracc:Hola", e), QStringLiteral("HELLO"));
    e.regBioimpedancia = QStringLiteral("|MB:1950,4|");
    // The value is rounded to whole units and gets a point as thousands mark: 1950,4 becomes
    // 1.950.
    EXPECT_EQ(value("MB", e), QStringLiteral("1.950"));
}

// The report's fat range is the one the patient windows show: the general
// cut-offs, or the sport-nutrition bands under the installation's option.
TEST(PatientReportValues, FatRangeFollowsTheInstallationsCutOffs)
{
    ValueEnv e;
    e.masculino = false;
    // From 1 June 1984 to 9 December 2025 is 41 full years, the age handed to CortesGrasa below.
    // Age is counted up to the selected record's date, so changing either date means changing that
    // 41 as well.
    e.nacimiento = EncodeDate(1984, 6, 1);
    e.fechaRegistroSel = EncodeDate(2025, 12, 9);
    for (const bool sport : {false, true}) {
        e.usarGrasaDir = sport;
        int bajo = 0, saludable = 0, alto = 0;
        // The expected text is built from the cut-offs themselves, so this loop proves that report
        // and cut-offs agree under both settings, not which numbers are right. The range runs from
        // the first cut-off to the second; the third is not printed.
        Bio().CortesGrasa(sport, false, 41, bajo, saludable, alto);
        EXPECT_EQ(value("Rango%MG", e), u"%1 - %2%"_qs.arg(bajo).arg(saludable)) << sport;
    }
    // The loop leaves the sport option switched on, so it has to be reset. The literal then pins
    // the general range for a woman of 41, which the comparison above cannot do because both of
    // its sides come from the same source.
    e.usarGrasaDir = false;
    EXPECT_EQ(value("Rango%MG", e), QStringLiteral("22 - 33%"));
}

TEST(PatientReportValues, MedicineList)
{
    // An empty name is how the bank reports an id it does not know.
    const auto bank = [](const QString& id) { return id == QLatin1String("12") ? QStringLiteral("Metformina") : QString(); };
    // Ids are separated by a tilde. One without a name is kept as its number in angle brackets, so
    // no medicine disappears from the list: 12 gives Metformina and 40 gives <40>. The closing
    // full stop is added just when there is something to list.
    EXPECT_EQ(ListaMedicamentos(QStringLiteral("12~40"), bank), QStringLiteral("Metformina, <40>."));
    EXPECT_EQ(ListaMedicamentos(QString(), bank), QString());
    ValueEnv e;
    e.medicamento = bank;
    e.regFichaPaciente = QStringLiteral("|Medicamentos:12|");
    EXPECT_EQ(value("Medicamentos", e), QStringLiteral("Metformina."));
}

TEST(PatientReportValues, PersonAndCompanyCards)
{
    // The birthday in May has already passed by 16 December 2026, so the age is 36 on both cards
    // below.
    const TDateTime born = EncodeDate(1990, 5, 1);
    const TDateTime today = EncodeDate(2026, 12, 16);
    const QString person = FichaPacienteTexto(QStringLiteral("|Altura:170|Email:a@b.es|SS:Diabetes|"), QStringLiteral("Ana"),
                                              false, born, today, {});
    EXPECT_TRUE(person.startsWith(QStringLiteral("Nombre: <b>Ana</b>\r\nSexo: <b>Femenino</b>   Altura: <b>170 cm</b>")));
    EXPECT_TRUE(person.contains(QStringLiteral("Edad: <b>36 Años")));
    EXPECT_TRUE(person.contains(QStringLiteral("Patología: <b>Diabetes")));
    // The birth date is passed for the company too, so the missing Edad and Sexo lines follow from
    // the company mark and not from a lack of data.
    const QString company = FichaPacienteTexto(QStringLiteral("|EsEmpresa:True|Telefono:600|"), QStringLiteral("ACME"), true, born,
                                               today, {});
    EXPECT_TRUE(company.startsWith(QStringLiteral("Razón Social: <b>ACME</b>")));
    EXPECT_FALSE(company.contains(QStringLiteral("Sexo")));
    EXPECT_FALSE(company.contains(QStringLiteral("Edad")));
    // Counting the line breaks guards against blank lines left behind by the personal data that a
    // company does not print.
    EXPECT_EQ(company.count(QStringLiteral("\r\n")), 3);
    // A height of 0 is printed as "0 cm" here; the short card has no dashes for missing values.
    EXPECT_EQ(MiniFichaTexto(true, born, today, 0, 950, {}),
              QStringLiteral("Sexo: Masculino    Edad: 36 Años    Altura: 0 cm    Metabolismo Basal: 950 kcal"));
}

TEST(PatientReportValues, SegmentalCells)
{
    // The trunk has fat but a lean mass of 0, so one record covers filled and blank cells. The
    // trunk's share is taken against the whole body's fat: 12,3 / 24,6 = 50,0 %.
    const QString bio = QStringLiteral("|Peso:70|MG:24,6|MLG:45,4|MasaMuscular:40|trfat:12,3|trffm:0|ACT:35|");
    struct Case
    {
        const char* memo;
        const char* text;
    };
    // The memo's name selects the cell: two letters for the body part, then the item. The item is
    // not always what the ending suggests: ShTRACT prints MG and ShTOIMP prints ACT. "shllTIT"
    // checks that case does not matter.
    const Case cases[] = {
        {"ShTRACT", "<b>MG</b>:\r\n12,3 kg.\r\n50,0 %"},
        {"ShTRFAT", ""}, // item 0: no label either
        {"ShTRMM", ""},
        {"ShTRIMP", ""},
        {"ShTOACT", "<b>Peso</b>:\r\n70,0 kg."},
        {"ShTOIMP", "<b>ACT</b>:\r\n35,0 kg."},
        {"ShTRTIT", "Tronco"},
        {"shllTIT", "Pierna Izquierda"},
        {"ShRANP", "% respecto al compartimento"},
    };
    for (const Case& c : cases) {
        const auto t = TextoCeldaSegmental(QString::fromUtf8(c.memo), bio, {});
        // Must stop the test here, since the next line dereferences the optional.
        ASSERT_TRUE(t.has_value()) << c.memo;
        EXPECT_EQ(*t, QString::fromUtf8(c.text)) << c.memo;
    }
    // An unknown item or a memo outside the segmental table gives no value at all, which is
    // different from the empty text of a known cell with nothing to print. Callers can tell the
    // two apart.
    EXPECT_FALSE(TextoCeldaSegmental(QStringLiteral("ShTRXYZ"), bio, {}).has_value());
    EXPECT_FALSE(TextoCeldaSegmental(QStringLiteral("Memo1"), bio, {}).has_value());
}

TEST(PatientReportValues, DataTableColumns)
{
    // Three visits: seven fields.
    const QStringList three = {QStringLiteral("Grupo"), QStringLiteral("Campo"), QStringLiteral("10032025"),
                               QStringLiteral("DIF1"),  QStringLiteral("01032025"), QStringLiteral("DIF2"),
                               QStringLiteral("01022025")};
    EXPECT_EQ(CeldaCabecera(1, three).text, QStringLiteral("10/03/2025"));
    const Cell change = CeldaCabecera(2, three);
    // The heading of a difference column is computed from the dates on both sides, not from the
    // DIF1 text: 1 March to 10 March is +9 days.
    EXPECT_EQ(change.text, QStringLiteral("+9"));
    EXPECT_EQ(change.colour, QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(CeldaCabecera(5, three).text, QStringLiteral("01/02/2025"));
    // Columns past the last visit, and column 0, give an empty text instead of reading outside the
    // list.
    for (int n : {6, 7, 11, 0})
        EXPECT_TRUE(CeldaCabecera(n, three).text.isEmpty()) << n;
    const QStringList row = {QStringLiteral("Peso"), QStringLiteral("Peso|Peso|kg"), QStringLiteral("70"), QStringLiteral("+0,4"),
                             QStringLiteral("69,6"), QStringLiteral("-1,2"), QStringLiteral("70,8")};
    // The sign of the difference decides the colour: +0,4 is green, -1,2 is red, and an empty
    // difference falls back to the grey of the headings.
    EXPECT_EQ(CeldaValor(2, row).colour, QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(CeldaValor(4, row).colour, QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(CeldaValor(3, row).text, QStringLiteral("69,6"));
    QStringList blank = row;
    blank[3].clear();
    EXPECT_EQ(CeldaValor(2, blank).colour, QColor(0xC0, 0xC0, 0xC0));

    // Seven visits: fifteen fields; column 10 "...", column 11 the oldest.
    QStringList seven = {QStringLiteral("Grupo"), QStringLiteral("Campo")};
    QStringList values = {QStringLiteral("Peso"), QStringLiteral("x")};
    // The dates run upwards from 10 to 16 January although the first visit counts as the newest.
    // The cells go by position in the list and do not sort by date.
    for (int v = 0; v < 7; ++v) {
        seven << QString::number(v + 10) + QStringLiteral("012025");
        values << QStringLiteral("V%1").arg(v + 1);
        if (v < 6) {
            seven << QStringLiteral("DIF%1").arg(v + 1);
            values << QStringLiteral("+1");
        }
    }
    ASSERT_EQ(seven.size(), 15);
    EXPECT_EQ(CeldaCabecera(10, seven).text, QStringLiteral("..."));
    // Up to column 9 the rule of field n + 1 holds, so column 9 is the fifth visit, 14 January.
    // Column 11 would then be field 12, the sixth visit, but it jumps to field 14, the seventh.
    // The sixth visit is what the "..." in column 10 stands for.
    EXPECT_EQ(CeldaCabecera(11, seven).text, QStringLiteral("16/01/2025"));
    EXPECT_EQ(CeldaCabecera(9, seven).text, QStringLiteral("14/01/2025"));
    EXPECT_EQ(CeldaValor(10, values).text, QStringLiteral("..."));
    EXPECT_EQ(CeldaValor(11, values).text, QStringLiteral("V7"));
    EXPECT_EQ(NumeroDeColumna(QStringLiteral("TDDV11")), 11);
    // A name without a number after its prefix gives 999 instead of failing.
    EXPECT_EQ(NumeroDeColumna(QStringLiteral("TDDVx")), 999);
}

TEST(PatientReportValues, TypologyNames)
{
    struct Case
    {
        const char* reg;
        bool male;
        const char* name;
    };
    // The first letter follows the sex, and for a man the second changes from M to A between IndCC
    // 1 and 1,05. A name stored in TipologiaImagen wins over the indices, wherever it stands in
    // the record. If that stored name is not acceptable the result is empty, even though the same
    // indices alone would give HAI. A zero index also gives no name.
    const Case cases[] = {
        {"|IndCC:1,05|IndCM:1,7|", true, "HAI"},
        {"|IndCC:1|IndCM:1,7|", true, "HMI"},
        {"|IndCC:0,85|IndCM:1,3|", false, "DGI"},
        {"|IndCC:1,05|IndCM:1,7|TipologiaImagen:DMI|", true, "DMI"},
        {"|TipologiaImagen:../x|IndCC:1,05|IndCM:1,7|", true, ""},
        {"|IndCC:0|IndCM:1,7|", true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NombreTipologia(QString::fromUtf8(c.reg), c.male), QString::fromUtf8(c.name)) << c.reg;
}

TEST(PatientReportValues, TitleFileNameAndWhatsApp)
{
    const QDateTime at(QDate(2026, 12, 16), QTime(18, 5));
    const QString text = TextoInforme(QStringLiteral("Ana Pérez"), QStringLiteral("Control"), at);
    // The time is written 18-05 because a colon cannot be part of a Windows file name, and this
    // text becomes the file name on the next line.
    EXPECT_EQ(text, QStringLiteral("Ana Pérez - Control - 16-12-2026 18-05"));
    EXPECT_EQ(NombreFicheroInforme(text), QStringLiteral("Ana Pérez - Control - 16-12-2026 18-05.PDF"));
    const QString odd = TextoInforme(QStringLiteral("Ana"), QStringLiteral("1/2?"), at);
    EXPECT_TRUE(odd.contains(QStringLiteral("1/2?")));
    // Characters that a file name cannot hold are dropped, not replaced, so "1/2?" becomes "12".
    // The title itself keeps them.
    EXPECT_EQ(NombreFicheroInforme(odd), QStringLiteral("Ana - 12 - 16-12-2026 18-05.PDF"));

    // The placeholder the title edit starts with never reaches paper: the report's kind instead.
    const auto english = [](const QString& t) { return t == QStringLiteral("Título Informe") ? QStringLiteral("Report Title")
                                                       : t == QStringLiteral("Informe")      ? QStringLiteral("Report")
                                                                                             : t; };
    // The placeholder is recognised whole, ignoring case and surrounding spaces, and an empty
    // title counts as one. A title that merely begins with it is the user's own and stays.
    const std::pair<const char*, const char*> titles[] = {
        {"Título Informe", "Informe"}, {"  título informe ", "Informe"}, {"", "Informe"}, {"Control", "Control"},
        {"Título Informe de Marzo", "Título Informe de Marzo"}};
    for (const auto& [typed, printed] : titles)
        EXPECT_EQ(TituloImpreso(QString::fromUtf8(typed), {}), QString::fromUtf8(printed)) << typed;
    // The placeholder has to be recognised in the user's language too, because the comparison is
    // made with its translation.
    EXPECT_EQ(TituloImpreso(QStringLiteral("Report Title"), english), QStringLiteral("Report"));

    // In the template <13> marks the line break and %1 the place of the link.
    EXPECT_EQ(MensajeWhatsApp(QStringLiteral("Nuevo Informe.<13>Este es su informe de Composición Corporal: %1"), QStringLiteral("L")),
              QStringLiteral("Nuevo Informe.\nEste es su informe de Composición Corporal: L"));
    // The template lacks both marks and the error is the one for the break, so the break is
    // checked first. The second template has the break and fails for the missing %1. FAIL leaves
    // the test by returning, so the catch block never sees it.
    try {
        MensajeWhatsApp(QStringLiteral("sin nada"), QStringLiteral("L"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("E1577UDEC")));
    }
    try {
        MensajeWhatsApp(QStringLiteral("a<13>b"), QStringLiteral("L"));
        FAIL();
    } catch (const AppError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("E1579UDEC")));
    }
}

TEST(PatientReportValues, CoverLinesAndBuiltInStyles)
{
    // Five lines are joined by four separators, so empty lines at the end survive the round trip.
    // The null strings here compare equal to the empty ones that splitting produces.
    const QStringList lines = {QStringLiteral("A"), QString(), QStringLiteral("C"), QString(), QString()};
    EXPECT_EQ(UnirLineasPortada(lines), QStringLiteral("A<cr><cr>C<cr><cr>"));
    EXPECT_EQ(SepararLineasPortada(QStringLiteral("A<cr><cr>C<cr><cr>")), lines);
    // Texts with fewer separators are filled up to five lines, so callers can index all five.
    EXPECT_EQ(SepararLineasPortada(QStringLiteral("Linea1<cr>Linea2<cr>Linea3")).size(), 5);
    // Style names are matched without regard to case.
    const QString cc = EstiloEvolutivoIncorporado(QStringLiteral("evomodelocc"), QStringLiteral("Masa Magra"), {});
    // The leading bar lets the first key be searched as |key: like the others.
    EXPECT_TRUE(cc.startsWith(u'|'));
    EXPECT_TRUE(cc.contains(QStringLiteral("|Texto_3:Masa Magra|")));
    EXPECT_TRUE(cc.contains(QStringLiteral("|CbxTipoDeGrafico:4|")));
    EXPECT_TRUE(cc.contains(QStringLiteral("|TxtTitulo:Composición Corporal|")));
    EXPECT_TRUE(EstiloEvolutivoIncorporado(QStringLiteral("EvoModeloCC1"), QString(), {}).contains(QStringLiteral("|Campo_1:Peso|")));
    EXPECT_FALSE(EstiloEvolutivoIncorporado(QStringLiteral("EvoModeloCC1"), QString(), {}).contains(QStringLiteral("Campo_2")));
    // An unknown style gives an empty text, not a default style.
    EXPECT_TRUE(EstiloEvolutivoIncorporado(QStringLiteral("Evo"), QString(), {}).isEmpty());
}

} // namespace
