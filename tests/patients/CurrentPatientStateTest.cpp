// The file page's current patient state, rebuilt from a patient loaded out of
// a real record store: the latest record of each kind up to the selected
// date, the sections shown, the chart elements kept, the control-value
// thermometers and the exercise plan rows.
#include "patients/CurrentPatientState.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/FacadeFixture.h"

namespace {

class CurrentPatientStateTest : public FacadeFixture
{
protected:
    void post(qint64 id, const QString& campos) { ASSERT_TRUE(facade->PostReg(QString::number(id), campos)); }

    void patient(const QString& extra = {})
    {
        post(12000001, QStringLiteral("|Tabla:Paciente|Nombre:Ana|Sexo:2|FechaNacimiento:%1|Medicamentos:5~7|")
                           .arg(FloatToGeneralText(EncodeDate(1980, 5, 1) + 0.5))
                           + extra);
    }
    void record(qint64 id, const QString& campos) { post(id, QStringLiteral("|Ref:12000001") + campos); }

    PatientPageDecisions fill(TDateTime day, RellenarOptions options = {})
    {
        EXPECT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
        state.setFechaRegistroSel(day);
        return Rellenar(*facade, state, options);
    }

    PatientPageState state;
};

TEST_F(CurrentPatientStateTest, PatientCardFields)
{
    patient(QStringLiteral("EsEmpresa:True|"));
    const PatientPageDecisions d = fill(46000);
    EXPECT_TRUE(state.EsEmpresa);
    EXPECT_EQ(state.ListaMedicamentos, QStringLiteral("5|7"));
    EXPECT_DOUBLE_EQ(state.Ficha_FechaEnQueNacio, EncodeDate(1980, 5, 1));
    EXPECT_FALSE(state.Ficha_EsMasculino);
    EXPECT_TRUE(state.RegFichaPaciente.contains(QStringLiteral("Nombre:Ana")));
    EXPECT_DOUBLE_EQ(state.FechaRegistroSel, 46000.99999);
    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiFichaPaciente")));
    // Only the patient card: no data table.
    EXPECT_FALSE(d.sectionVisible(QStringLiteral("TiTablaDeDatos")));
}

TEST_F(CurrentPatientStateTest, LatestRecordOfEachKindUpToTheSelectedDay)
{
    patient();
    record(13000001, QStringLiteral("|Tabla:PesoIdeal|Fecha:46000,3|Peso:70|"));
    record(13000002, QStringLiteral("|Tabla:PesoIdeal|Fecha:46100,9|Peso:72|"));
    record(13000003, QStringLiteral("|Tabla:Riesgo|Fecha:46050|Riesgo:2|"));
    record(13000004, QStringLiteral("|Tabla:Riesgo|Fecha:46150|Riesgo:0|"));
    record(13000005, QStringLiteral("|Tabla:BioImpedancia|Fecha:46020|MG:20|Nota:a;b|"));
    record(13000006, QStringLiteral("|Tabla:BioImpedancia|Fecha:46120|MG:0|"));

    struct Case
    {
        TDateTime day;
        const char* peso;    // of RegControlDePeso
        const char* riesgo;  // fecha of RegRiesgo
        bool bio;            // bio-impedance section shown
    };
    const Case cases[] = {
        {45999, "", "", false},
        {46000, "70", "", false},
        {46100, "72", "46050", true},  // a record late in the selected day counts
        {46130, "72", "46050", false}, // the newest reading has MG 0: no section
        {46200, "72", "46050", false}, // the risk of 0 is skipped
    };
    for (const Case& c : cases) {
        const PatientPageDecisions d = fill(c.day);
        EXPECT_EQ(GetRegStr(state.RegControlDePeso, QStringLiteral("Peso")), QString::fromLatin1(c.peso)) << c.day;
        EXPECT_EQ(GetRegStr(state.RegRiesgo, QStringLiteral("Fecha")), QString::fromLatin1(c.riesgo)) << c.day;
        EXPECT_EQ(d.sectionVisible(QStringLiteral("TiControlDePeso")), QString::fromLatin1(c.peso) != QString()) << c.day;
        EXPECT_EQ(d.sectionVisible(QStringLiteral("TiRiesgo")), QString::fromLatin1(c.riesgo) != QString()) << c.day;
        EXPECT_EQ(d.sectionVisible(QStringLiteral("TitCC1")), c.bio) << c.day;
        // The data table is not limited by the selected day.
        EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiTablaDeDatos"))) << c.day;
    }
    // ";" inside the text becomes "|".
    fill(46100);
    EXPECT_TRUE(state.RegBioimpedancia.contains(QStringLiteral("Nota:a|b|")));
}

TEST_F(CurrentPatientStateTest, BodyCompositionAvailability)
{
    QString serial = QStringLiteral("12");
    for (int i = 2; i <= 160; ++i)
        serial += u'#' + QString::number(i);
    patient();
    record(13000001, QStringLiteral("|Tabla:BioImpedancia|Fecha:46000|MG:20|IMC:24|ACT:40|Peso:70|Proteinas:11|"
                                    "Minerales:4|TrFFM:30|IndiceMuscular:5|TipoEquipo:10|Serial:")
                         + serial + u'|');
    PatientPageDecisions d = fill(46000);
    EXPECT_EQ(state.TipoEquipo, 10);
    EXPECT_TRUE(state.EsInBody);
    EXPECT_TRUE(d.available(QStringLiteral("PtImc")));
    EXPECT_TRUE(d.available(QStringLiteral("PtACTH")));
    EXPECT_TRUE(d.available(QStringLiteral("PtCsInbody")));
    EXPECT_FALSE(d.available(QStringLiteral("PtDMM")));
    EXPECT_FALSE(d.available(QStringLiteral("PtBar")));
    EXPECT_TRUE(d.available(QStringLiteral("PtPeso")));  // raw field 154
    EXPECT_TRUE(d.available(QStringLiteral("PtMasaMuscularEsquelética")));
    EXPECT_TRUE(d.available(QStringLiteral("PtEstado")));
    EXPECT_FALSE(d.available(QStringLiteral("PtGV")));
    // The InBody 230 never shows protein and mineral, in the record nor the line.
    EXPECT_FALSE(d.available(QStringLiteral("PtProteinas")));
    EXPECT_FALSE(d.available(QStringLiteral("PtMinerales")));
    EXPECT_EQ(GetRegStr(state.RegBioimpedancia, QStringLiteral("Proteinas")), QStringLiteral("0"));
    const QStringList fields = state.SerialBioimpedancia.split(u'#');
    EXPECT_EQ(fields.mid(13, 4), (QStringList{"14", "0", "0", "17"}));
    EXPECT_EQ(GetRegStr(facade->GetReg(13000001), QStringLiteral("Proteinas")), QStringLiteral("11"));
    EXPECT_EQ(d.trendMuscleTitle, QStringLiteral("Tendencia de Masa Magra"));
}

TEST_F(CurrentPatientStateTest, AgeLimitAndTanitaLine)
{
    post(12000001, QStringLiteral("|Tabla:Paciente|Sexo:1|FechaNacimiento:%1|").arg(EncodeDate(2015, 1, 1)));
    record(13000001, QStringLiteral("|Tabla:BioImpedancia|Fecha:46000|MG:20|IMC:24|Peso:30|Altura:170|Proteinas:11|"
                                    "Serial:#MO#MC-780#RF#500#XF#-60#pF#6,8#|"));
    PatientPageDecisions d = fill(46000);
    EXPECT_FALSE(state.EsInBody);
    EXPECT_TRUE(state.Ficha_EsMasculino);
    EXPECT_FALSE(d.available(QStringLiteral("PtImc"))); // under 18
    EXPECT_TRUE(d.available(QStringLiteral("PtBiva")));
    EXPECT_TRUE(d.available(QStringLiteral("PtAF")));
    EXPECT_TRUE(d.available(QStringLiteral("PtDMM")));
    EXPECT_TRUE(d.available(QStringLiteral("PtProteinas")));
    EXPECT_FALSE(d.available(QStringLiteral("PtPeso")));
    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiPercentiles")));
    EXPECT_TRUE(d.available(QStringLiteral("PtPPimc")));
    EXPECT_FALSE(d.available(QStringLiteral("Ptppptri")));
    EXPECT_EQ(d.trendMuscleTitle, QStringLiteral("Tendencia de Masa Magra"));
}

TEST_F(CurrentPatientStateTest, ControlValuesMakeOneThermometerPerMeasuredParameter)
{
    patient();
    post(17000001, QStringLiteral("|Nombre:Glucosa|"));
    post(17000002, QStringLiteral("|Nombre:Colesterol|"));
    record(13000001, QStringLiteral("|Tabla:Valores|Fecha:46000|17000001:120|17000002:0|"));
    PatientPageDecisions d = fill(46000);
    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiValoresDeControl")));
    ASSERT_EQ(d.controlValues.size(), 1u);
    const ControlValueElement& e = d.controlValues[0];
    EXPECT_EQ(e.name(), QStringLiteral("PtValor1"));
    EXPECT_EQ(e.titulo, QStringLiteral("Glucosa"));
    EXPECT_EQ(e.valor, QStringLiteral("120"));
    EXPECT_TRUE(e.helpKeyword.startsWith(QStringLiteral("17000001|120||")));

    // Users of agenda and patients only: sections hidden, texts kept.
    RellenarOptions s;
    s.privilegioS = true;
    d = fill(46000, s);
    EXPECT_FALSE(d.sectionVisible(QStringLiteral("TiValoresDeControl")));
    EXPECT_TRUE(d.controlValues.empty());
    EXPECT_FALSE(state.RegValores.isEmpty());
    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiFichaPaciente")));
}

TEST_F(CurrentPatientStateTest, FatDistributionTexts)
{
    patient();
    record(13000001, QStringLiteral("|Tabla:Antropometria|Fecha:46000|Cintura:95|Cadera:100|Muslo:63,333|"));
    record(13000002, QStringLiteral("|Tabla:Antropometria|Fecha:46100|Cintura:80|"));
    PatientPageDecisions d = fill(46000);
    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiAntropometria")));
    EXPECT_TRUE(d.available(QStringLiteral("PtTipologiaTAndroide")));
    EXPECT_FALSE(d.available(QStringLiteral("PtTipologiaTGinoide")));
    EXPECT_TRUE(d.available(QStringLiteral("PtIndCM")));
    // Only a waist: neither text, although both ratios are 0.
    d = fill(46100);
    EXPECT_FALSE(d.available(QStringLiteral("PtTipologiaTAndroide")));
    EXPECT_FALSE(d.available(QStringLiteral("PtTipologiaTGinoide")));
    EXPECT_FALSE(d.available(QStringLiteral("PtIndCC")));
    EXPECT_TRUE(d.available(QStringLiteral("PtRsC")));
}

TEST_F(CurrentPatientStateTest, ObjectivesPlanAndExercisePlan)
{
    patient();
    record(13000001, QStringLiteral("|Tabla:PlanDieta4|Fecha:46000|Peso:82,5|PesoDeseado:75|"));
    record(13000002, QStringLiteral("|Tabla:PlanEjercicios|Fecha:46000|Peso:70|Detalles:2000<126>60<126>3<126>"
                                    "27002130<126>30<126>L-X-V--<126>|"));
    ExerciseCatalogue catalogue(*facade);
    RellenarOptions options;
    options.catalogue = &catalogue;
    const PatientPageDecisions d = fill(46000, options);
    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiPlanDeObjetivos")));
    EXPECT_EQ(GetRegStr(state.RegPlanDeObjetivos, QStringLiteral("PesoInicial")), QStringLiteral("82,5"));
    EXPECT_EQ(GetRegStr(state.RegPlanDeObjetivos, QStringLiteral("Peso")), QString());
    EXPECT_FALSE(d.available(QStringLiteral("PtPdoEvo")));

    EXPECT_TRUE(d.sectionVisible(QStringLiteral("TiPlanDeEjercicios")));
    EXPECT_TRUE(state.RegPlanDeEjercicios.endsWith(QStringLiteral("|Id:13000002|")));
    ASSERT_EQ(d.exerciseRows.size(), 2u);
    EXPECT_EQ(d.exerciseRows[0].Dias, QStringLiteral("LMX"));
    EXPECT_EQ(d.exerciseRows[1].Dias, QStringLiteral("L-X-V--"));
    EXPECT_DOUBLE_EQ(d.exerciseRows[0].Kcal(PesoDelPlan(state.RegPlanDeEjercicios)), 218.4001);
    EXPECT_EQ(catalogue.rows().size(), 105u);
}

TEST_F(CurrentPatientStateTest, TrendRowsOnePerDayFromWeighedBioImpedanceReadings)
{
    patient();
    // Two readings on one day: the later one (first in the patient's order) wins.
    record(13000001, QStringLiteral("|Tabla:BioImpedancia|Fecha:46000,3|Peso:70|Mg:20|"));
    record(13000002, QStringLiteral("|Tabla:BioImpedancia|Fecha:46000,8|Peso:71|MG:21|MasaMuscular:48,5|ACT:36.2|"
                                    "AEC:14|Serial:0#Wk#71#pF#-6,5#RF#500#|"));
    // No weight: passed over, and it does not take its day.
    record(13000003, QStringLiteral("|Tabla:BioImpedancia|Fecha:46050|Peso:0|MG:22|"));
    record(13000004, QStringLiteral("|Tabla:BioImpedancia|Fecha:46050,5|Peso:69|MG:19|"));
    // Another kind, and the kind in another letter case, give no row.
    record(13000005, QStringLiteral("|Tabla:PesoIdeal|Fecha:46060|Peso:68|"));
    record(13000006, QStringLiteral("|Tabla:bioimpedancia|Fecha:46070|Peso:67|"));
    // Dated after the selected day: trends take every reading all the same.
    record(13000007, QStringLiteral("|Tabla:BioImpedancia|Fecha:46200|Peso:66;5|"));

    const PatientPageDecisions d = fill(46100);
    EXPECT_FALSE(d.sectionVisible(QStringLiteral("TiTendencias")));
    ASSERT_EQ(d.trends.size(), 3u);
    const struct
    {
        TDateTime fecha;
        double peso, mg, masaMuscular, act, aec, af50;
    } expected[] = {
        {46200, 66, 0, 0, 0, 0, 0},
        {46050.5, 69, 19, 0, 0, 0, 0},
        {46000.8, 71, 21, 48.5, 36.2, 14, 6.5},
    };
    for (size_t i = 0; i < d.trends.size(); ++i) {
        SCOPED_TRACE(i);
        const TrendRow& row = d.trends[i];
        EXPECT_DOUBLE_EQ(row.Fecha, expected[i].fecha);
        EXPECT_DOUBLE_EQ(row.Peso, expected[i].peso);
        EXPECT_DOUBLE_EQ(row.MG, expected[i].mg);
        EXPECT_DOUBLE_EQ(row.MasaMuscular, expected[i].masaMuscular);
        EXPECT_DOUBLE_EQ(row.ACT, expected[i].act);
        EXPECT_DOUBLE_EQ(row.AEC, expected[i].aec);
        EXPECT_DOUBLE_EQ(row.AF50, expected[i].af50);
    }
}

TEST_F(CurrentPatientStateTest, CompactModeAndScrollOffsets)
{
    patient();
    RellenarOptions options;
    PatientPageDecisions d = fill(46000, options);
    EXPECT_TRUE(d.resetOffsets);
    EXPECT_TRUE(d.iconSheets.isEmpty());

    options.mantenerOffset = true;
    options.modoCompacto = true;
    d = fill(46000, options);
    EXPECT_FALSE(d.resetOffsets);
    ASSERT_EQ(d.iconSheets.size(), 10);
    EXPECT_EQ(d.iconSheets.front(), QStringLiteral("PtDatosPersonales"));
    EXPECT_EQ(d.iconSheets.back(), QStringLiteral("PtMedicamentos"));
}

} // namespace
