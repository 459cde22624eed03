// The current patient: loading `Registros` (order, titles, ids of new rows)
// and the searches over it, which leave the dataset's own row in place.
#include "FacadeFixture.h"

#include "core/RecordText.h"
#include "platform/dataset/DataSet.h"
#include "platform/ini/IniFile.h"

namespace {

class FacadeCurrentPatient : public FacadeFixture
{
protected:
    void SetUp() override
    {
        FacadeFixture::SetUp();
        post(12000001, QStringLiteral("|Tabla:Paciente|Nombre: Ana |Apellidos:Ruiz|"));
        post(13000001, QStringLiteral("|Tabla:BioImpedancia|Ref:12000001|Fecha:46000,4|MasaGrasa:20,5|"
                                      "Serial:{0#16#~0#1#MO#MC-780#Wk#71.5#FW#22.1#|Riesgo:0|"));
        post(13000002, QStringLiteral("|Tabla:BioImpedancia|Ref:12000001|Fecha:45000|MG:30|Riesgo:2|BMI:24|"));
        post(13000003, QStringLiteral("|Tabla:Fichero|Ref:12000001|Fecha:45500|Nombre:informe.pdf|"));
        post(13000004, QStringLiteral("|Tabla:PlanDieta2|Ref:12000001|Fecha:46100|"));
        post(13000005, QStringLiteral("|Tabla:Antropometria|Ref:12000001|Riesgo:1|"));
        post(13000006, QStringLiteral("|Tabla:PesoIdeal|Ref:12000002|Fecha:46200|"));
        facade->setTranslator([](const QString& text) { return QStringLiteral("T:") + text; });
    }

    void post(qint64 id, const QString& campos) { ASSERT_TRUE(facade->PostReg(QString::number(id), campos)); }

    QList<qint64> lineIds()
    {
        QList<qint64> ids;
        dataset::DataSet& r = facade->Registros();
        for (r.first(); !r.eof(); r.next())
            ids << r.fieldByName(u"LineId").asLargeInt();
        return ids;
    }
};

TEST_F(FacadeCurrentPatient, LoadingPutsThePatientFirstThenNewestToOldest)
{
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), true));
    EXPECT_EQ(facade->IdPacienteActual(), 12000001);
    EXPECT_EQ(facade->NombrePaciente, QStringLiteral("Ana Ruiz"));
    // PlanDieta2 is not shown; the undated record comes last (1 January 1900).
    EXPECT_EQ(lineIds(), (QList<qint64>{12000001, 13000001, 13000003, 13000002, 13000005}));

    dataset::DataSet& r = facade->Registros();
    r.first();
    EXPECT_EQ(r.fieldByName(u"Texto").asString(), QStringLiteral("T:Ficha Paciente"));
    r.next();
    EXPECT_EQ(r.fieldByName(u"Texto").asString(), QStringLiteral("T:Composición Corporal"));
    r.next();
    EXPECT_EQ(r.fieldByName(u"Texto").asString(), QStringLiteral("informe.pdf"));
    r.next();
    r.next();
    EXPECT_DOUBLE_EQ(r.fieldByName(u"Fecha").asDateTime(), 2.0);
    // The old item name of the waist risk is renamed in the dataset only.
    EXPECT_EQ(GetRegStr(r.fieldByName(u"Campos").asString(), QStringLiteral("RiesgoCintura")), QStringLiteral("1"));
    EXPECT_EQ(GetRegStr(facade->GetReg(13000005), QStringLiteral("RiesgoCintura")), QString());

    ASSERT_EQ(filePage.shown.size(), 1);
    EXPECT_EQ(filePage.shown[0].patientId, QStringLiteral("12000001"));
    EXPECT_DOUBLE_EQ(filePage.shown[0].selectedDay, 46000 + 0.99999);
    EXPECT_GE(filePage.tableClosed, 1);
}

struct TwoChartStyles : ChartStylesHook
{
    QStringList styleNames() const override { return {QStringLiteral("Peso"), QStringLiteral("Grasa")}; }
    QString styleContent(const QString& name) const override { return QStringLiteral("estilo de ") + name; }
};

TEST_F(FacadeCurrentPatient, ShowingRemembersThePatientAndDrawsTheLastChartStyle)
{
    TwoChartStyles styles;
    hooks.chartStyles = &styles;
    ini::IniFile appIni(root.filePath(QStringLiteral("Q11.ini")));
    facade->setAppIni(&appIni);
    TSES session;
    session.EntrarComoUsuario(QStringLiteral("Eva"), 11000001, QStringLiteral("SC01"));
    facade->setSession(&session);

    // No style chosen yet: the first saved one.
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), true));
    EXPECT_EQ(appIni.ReadString(QStringLiteral("Last"), QStringLiteral("IDPaciente"), {}), QStringLiteral("12000001"));
    ASSERT_EQ(filePage.shown.size(), 1);
    EXPECT_EQ(filePage.shown[0].chartStyleName, QStringLiteral("Peso"));
    EXPECT_EQ(filePage.shown[0].chartStyleContent, QStringLiteral("estilo de Peso"));
    EXPECT_TRUE(filePage.shown[0].restricted);

    appIni.WriteString(QStringLiteral("FrmMDI"), QStringLiteral("UltimoGraficoEvolutivo"), QStringLiteral("Grasa"));
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), true));
    EXPECT_EQ(filePage.shown.last().chartStyleName, QStringLiteral("Grasa"));
    EXPECT_EQ(filePage.shown.last().chartStyleContent, QStringLiteral("estilo de Grasa"));

    // Loading without showing leaves the remembered patient alone.
    appIni.WriteString(QStringLiteral("Last"), QStringLiteral("IDPaciente"), QStringLiteral("12000077"));
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    EXPECT_EQ(appIni.ReadString(QStringLiteral("Last"), QStringLiteral("IDPaciente"), {}), QStringLiteral("12000077"));
    facade->setSession(nullptr);
}

TEST_F(FacadeCurrentPatient, MissingPatientLoadsNothing)
{
    EXPECT_FALSE(facade->CargarPacienteID(QStringLiteral("12000099"), true));
    EXPECT_EQ(facade->Registros().recordCount(), 0);
    EXPECT_TRUE(filePage.shown.isEmpty());
}

TEST_F(FacadeCurrentPatient, RowPostedWithoutItsIdGetsOneOfItsKind)
{
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    dataset::DataSet& r = facade->Registros();
    r.append();
    r.fieldByName(u"Tabla").setAsString(QStringLiteral("PesoIdeal"));
    r.fieldByName(u"Fecha").setAsDateTime(46500);
    r.post();
    const qint64 newId = r.fieldByName(u"LineId").asLargeInt();
    EXPECT_GE(newId, 13000001);
    EXPECT_LE(newId, 13999998);
    EXPECT_EQ(r.recNo(), 2); // newest record, right after the patient's own
}

TEST_F(FacadeCurrentPatient, SearchesFindTheNewestValueAndLeaveTheRowWhereItWas)
{
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    dataset::DataSet& r = facade->Registros();
    r.first();
    r.next();
    r.next();
    const int row = r.recNo();

    // MG through its alias MasaGrasa in the newest measurement.
    EXPECT_DOUBLE_EQ(facade->BuscaValor(QStringLiteral("MG"), QStringLiteral("bioimpedancia"), 0, 0), 20.5);
    EXPECT_EQ(facade->BuscaValorRegistroId, 13000001);
    EXPECT_TRUE(facade->BuscaValorRegistroCompleto.contains(QStringLiteral("MasaGrasa:20,5")));
    EXPECT_EQ(r.recNo(), row);

    // Riesgo 0 does not count.
    EXPECT_DOUBLE_EQ(facade->BuscaValor(QStringLiteral("Riesgo"), {}, 0, 0), 2);
    // A date range keeps only the older measurement.
    EXPECT_DOUBLE_EQ(facade->BuscaValor(QStringLiteral("MG"), {}, 44999, 45001), 30);
    // Nothing found: 0 and no record.
    EXPECT_DOUBLE_EQ(facade->BuscaValor(QStringLiteral("Talla"), {}, 0, 0), 0);
    EXPECT_TRUE(facade->BuscaValorRegistroCompleto.isEmpty());

    EXPECT_EQ(facade->BuscaValorStr(QStringLiteral("Nombre"), QStringLiteral("Fichero")), QStringLiteral("informe.pdf"));
    EXPECT_DOUBLE_EQ(facade->BuscaValorEnSerial(QStringLiteral("Wk"), 0, 0), 71.5);
    EXPECT_DOUBLE_EQ(facade->BuscaValorEnSerial(QStringLiteral("wk"), 0, 0), 0);
    EXPECT_DOUBLE_EQ(facade->BuscaValorEnSerial({}, 0, 0), 0);
    EXPECT_EQ(r.recNo(), row);
}

TEST_F(FacadeCurrentPatient, ClosingForgetsThePatient)
{
    ASSERT_TRUE(facade->CargarPacienteID(QStringLiteral("12000001"), false));
    facade->CerrarPaciente();
    EXPECT_EQ(facade->IdPacienteActual(), 0);
    EXPECT_TRUE(facade->NombrePaciente.isEmpty());
    EXPECT_FALSE(facade->Registros().active());
    EXPECT_DOUBLE_EQ(facade->BuscaValor(QStringLiteral("MG"), {}, 0, 0), 0);
}

} // namespace
