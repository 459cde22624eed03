// The fitness plan window: the cell menus and the drag of a training kind.
#include "diet/ui/UnitDlgDietaFitness.h"
#include "shell/RecordFacade.h"
#include "support/ProgramFixture.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class FitnessPlanWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dlg.vPeso = 70;
        dlg.vPorFat = 18;
    }
    TDlgDietaFitness dlg{nullptr};
};

// "Carrera" then a kind of the second menu: kinds 21 and 24 share name and
// icon and are both reachable, each with its own grams.
TEST_F(FitnessPlanWindow, SecondMenuChoosesTheKindItself)
{
    for (int kind : {21, 24}) {
        QStringList segundo;
        int menus = 0;
        dlg.elegir = [&](const QString&, const QStringList&, const QStringList& iconos) -> int {
            if (menus++ == 0)
                return 3; // "Carrera"
            segundo = iconos;
            const QList<int> kinds = Fitness::TiposConIcono(QStringLiteral("FitnessCarrera"));
            return int(kinds.indexOf(kind));
        };
        dlg.ClickCelda(TDlgDietaFitness::EjercicioDos, 4);
        EXPECT_EQ(dlg.plan.dias[4].Tipo, kind);
        EXPECT_EQ(dlg.plan.dias[4].Ejercicio[1], QStringLiteral("FitnessCarrera+Fitness60+Fitness10kmh"));
        EXPECT_EQ(dlg.plan.dias[4].Protidos, kind == 21 ? 112 : 105);
        EXPECT_EQ(segundo.count(QStringLiteral("FitnessCarrera+Fitness60+Fitness10kmh")), 2);
    }
    // "Quitar Día" removes the day.
    dlg.elegir = [](const QString&, const QStringList&, const QStringList&) { return 8; };
    dlg.ClickCelda(TDlgDietaFitness::EjercicioUno, 4);
    EXPECT_EQ(dlg.plan.dias[4], Fitness::Dia{});
}

TEST_F(FitnessPlanWindow, DragShowsAPreviewAndTheDropMakesItReal)
{
    dlg.ArrastraSobre(10, 2, 1); // double endurance on slot 2 of day 3
    EXPECT_EQ(dlg.diaPreview(), 2);
    EXPECT_EQ(dlg.plan.dias[2].Ejercicio[0], Fitness::Vacio) << "the plan is untouched while previewing";
    dlg.ArrastraSobre(10, -1, -1); // over a row label: no preview
    EXPECT_EQ(dlg.diaPreview(), -1);
    dlg.ArrastraSobre(10, 2, 1);
    dlg.Suelta(10);
    EXPECT_EQ(dlg.plan.dias[2].Ejercicio[0], QStringLiteral("FitnessResistencia+Fitness60"));
    EXPECT_EQ(dlg.plan.dias[2].Ejercicio[1], Fitness::SinEntreno);
    EXPECT_EQ(dlg.plan.dias[2].Tipo, 10);
    EXPECT_EQ(dlg.NombrePlantillaActual(), QStringLiteral("<Personalizada>"));
    EXPECT_EQ(dlg.diaPreview(), -1);
}

using FitnessPlanPatient = ProgramFixture;

// Weight and body fat are read from the patient's newest values, rounded to
// the nearest integer with halves to even; the weight falls back to "Peso".
TEST_F(FitnessPlanPatient, WeightAndBodyFatRoundHalvesToEven)
{
    struct Case
    {
        const char* valores;
        int peso, fat;
    } cases[] = {
        {"PesoDeseado:80,5|Peso:90|PorFAT:18,5", 80, 18},
        {"PesoDeseado:81,5|Peso:90|PorFAT:19,5", 82, 20},
        {"PesoDeseado:74,49|PorFAT:20,51", 74, 21},
        {"Peso:70,5|PorFAT:22,5", 70, 22},
    };
    qint64 id = 12000001;
    for (const Case& c : cases) {
        const QString ref = QString::number(id);
        ASSERT_TRUE(context->facade().PostReg(ref, QStringLiteral("|Tabla:Paciente|Nombre:Ana|Apellidos:Ruiz|")));
        ASSERT_TRUE(context->facade().PostReg(QString::number(id + 1000000),
                                              QStringLiteral("|Tabla:Antropometria|Ref:%1|Fecha:46000|%2|")
                                                  .arg(ref, QString::fromUtf8(c.valores))));
        ASSERT_TRUE(context->facade().CargarPacienteID(ref, false));
        TDlgDietaFitness dlg(context.get());
        dlg.FormShow();
        EXPECT_EQ(dlg.vPeso, c.peso) << c.valores;
        EXPECT_EQ(dlg.vPorFat, c.fat) << c.valores;
        ++id;
    }
}

} // namespace
