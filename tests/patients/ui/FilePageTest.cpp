// The file page window of a demo patient: the state fills, the sections lay
// out at the window's width, and the picture shows them.
#include "patients/ui/UnitChdScroll.h"

#include "app/ProgramContext.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

namespace {

class FilePageTest : public ProgramFixture
{
protected:
    void post(qint64 id, const QString& campos)
    {
        ASSERT_TRUE(context->facade().PostReg(QString::number(id), campos));
    }
};

TEST_F(FilePageTest, DemoPatientWithItsSectionsLaidOut)
{
    RecordFacade& facade = context->facade();
    post(12000001, QStringLiteral("|Tabla:Paciente|Nombre:Lucía|Apellidos:Demo|Sexo:2|FechaNacimiento:29000|"));
    post(13000001, QStringLiteral("|Ref:12000001|Tabla:PesoIdeal|Fecha:46300|Peso:68|Altura:165|"));
    post(13000002, QStringLiteral("|Ref:12000001|Tabla:BioImpedancia|Fecha:46300|Peso:68|MG:21|IMC:25|ACT:33|"
                                  "IndiceMuscular:6|MasaMuscular:44|MasaOsea:2,5|PorGrasaVisceral:6|MB:1400|"));
    post(13000003, QStringLiteral("|Ref:12000001|Tabla:Antropometria|Fecha:46300|Cintura:82|Cadera:100|Muslo:60|"
                                  "Tipologia:Ginoide|"));
    ASSERT_TRUE(facade.CargarPacienteID(QStringLiteral("12000001"), false));

    ini::IniFile ini(root.filePath(QStringLiteral("page.ini")));
    for (const char* header : {"TiFichaPaciente", "TiControlDePeso", "TitCC1", "TiAntropometria"})
        ini.WriteInteger(QStringLiteral("ChdScroll"), QString::fromLatin1(header) + QStringLiteral("_Tag"), 0);
    TChdScroll page(facade, &ini);
    page.resize(1200, 1300);
    page.state().setFechaRegistroSel(46300);
    page.Rellenar({});

    PageModel& m = page.page();
    EXPECT_TRUE(m.find(QStringLiteral("TitCC1"))->visible);
    EXPECT_TRUE(m.find(QStringLiteral("PtImc"))->visible);
    EXPECT_FALSE(m.find(QStringLiteral("PtBiva"))->visible);
    EXPECT_TRUE(m.find(QStringLiteral("TiAntropometria"))->visible);
    EXPECT_FALSE(m.find(QStringLiteral("TiRiesgo"))->visible);
    EXPECT_EQ(m.find(QStringLiteral("FbCompo"))->left, 25);
    SaveScreenshot(&page, QStringLiteral("ChdScroll-demo-patient"));

    // Scrolling keeps the layout and moves it up.
    const int top = m.find(QStringLiteral("TitCC1"))->top;
    page.setOffset(-100);
    EXPECT_EQ(m.find(QStringLiteral("TitCC1"))->top, top - 100);
}

} // namespace
