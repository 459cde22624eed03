// The exercise catalogue on a real record store: seeding of the built-in
// exercises, the rows, and the plan rows with their energy.
#include "patients/ExerciseCatalogue.h"

#include "core/RecordText.h"
#include "shell/FacadeFixture.h"

namespace {

class ExerciseCatalogueTest : public FacadeFixture
{
protected:
    int storedExercises()
    {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM Main WHERE Id BETWEEN 27000001 AND 27999999"), {})
            .toInt();
    }
};

TEST(ExerciseList, BuiltInListHas105LinesInOrder)
{
    const QStringList& lines = TxtEjerciciosBase();
    ASSERT_EQ(lines.size(), 105);
    EXPECT_EQ(lines.first(), QStringLiteral("1000|Calentamiento|3,4|Suaves"));
    EXPECT_EQ(lines.last(), QStringLiteral("2720|Billar Americano|3,3|Otros"));
    const auto records = BuiltInExerciseRecords();
    EXPECT_EQ(records[0].first, QStringLiteral("27001000"));
    EXPECT_EQ(records[1].first, QStringLiteral("27009999"));
    EXPECT_EQ(records[2].first, QStringLiteral("27008000"));
    EXPECT_EQ(GetRegStr(records[2].second, QStringLiteral("Consumo")), QStringLiteral("2,98"));
}

TEST_F(ExerciseCatalogueTest, FirstUseSeedsOnceAndReadsRowsInIdOrder)
{
    ExerciseCatalogue catalogue(*facade);
    catalogue.LlenarEjerciciosABS_TRV(false);
    EXPECT_EQ(storedExercises(), 105);
    ASSERT_EQ(catalogue.rows().size(), 105u);
    EXPECT_EQ(catalogue.rows().front().Id, 27001000);
    EXPECT_TRUE(std::is_sorted(catalogue.rows().begin(), catalogue.rows().end(),
                               [](const Exercise& a, const Exercise& b) { return a.Id < b.Id; }));
    const Exercise* caminar = catalogue.find(27002000);
    ASSERT_NE(caminar, nullptr);
    EXPECT_EQ(caminar->Nombre, QStringLiteral("Caminar"));
    EXPECT_DOUBLE_EQ(caminar->Consumo, 5.2);
    EXPECT_EQ(caminar->Grupo, QStringLiteral("Caminar y Correr"));

    // A second call without forcing reads nothing.
    catalogue.LlenarEjerciciosABS_TRV(false);
    EXPECT_EQ(catalogue.storeReads(), 1);

    // A forced call shows the practice's own exercise among the rows.
    ASSERT_TRUE(facade->PostReg(QStringLiteral("27001500"), QStringLiteral("|Nombre:Aquagym|Consumo:4.5|Grupo:Otros|")));
    catalogue.LlenarEjerciciosABS_TRV(true);
    ASSERT_EQ(catalogue.rows().size(), 106u);
    EXPECT_EQ(catalogue.rows()[1].Id, 27001500);
    EXPECT_DOUBLE_EQ(catalogue.rows()[1].Consumo, 4.5);
}

TEST_F(ExerciseCatalogueTest, DeletingTheFirstBuiltInReseedsOnlyTheMissing)
{
    ExerciseCatalogue catalogue(*facade);
    catalogue.LlenarEjerciciosABS_TRV(false);
    ASSERT_TRUE(facade->PostReg(QStringLiteral("27002000"), QStringLiteral("|Nombre:Andar|Consumo:5|Grupo:Mio|")));
    ASSERT_TRUE(facade->DeleteReg(QStringLiteral("27001000")));
    catalogue.LlenarEjerciciosABS_TRV(true);
    EXPECT_EQ(storedExercises(), 105);
    EXPECT_EQ(catalogue.find(27001000)->Nombre, QStringLiteral("Calentamiento"));
    // The practice's change to another built-in exercise stays.
    EXPECT_EQ(catalogue.find(27002000)->Nombre, QStringLiteral("Andar"));
}

TEST_F(ExerciseCatalogueTest, PlanRowsAndTheirEnergy)
{
    ExerciseCatalogue catalogue(*facade);
    catalogue.LlenarEjerciciosABS_TRV(false);
    const TranslateWithDefault tra = [](const QString& key, const QString& def) {
        return key == QStringLiteral("LMXJVSD") ? QStringLiteral("MTWTFSS") : def;
    };
    const auto rows = FilasDelPlanDeEjercicios(
        QStringLiteral("2000<126>60<126>3<126>27002130<126>abc<126>L-X-V--<126>99999999<126>10<126>0<126>5"), catalogue,
        tra);
    ASSERT_EQ(rows.size(), 3u); // the last, incomplete triple is left out
    EXPECT_EQ(rows[0].IdEje, 27002000);
    EXPECT_EQ(rows[0].Minutos, 60);
    EXPECT_EQ(rows[0].Dias, QStringLiteral("MTW"));
    EXPECT_EQ(rows[0].EjercicioTraslate, QStringLiteral("Caminar"));
    EXPECT_DOUBLE_EQ(rows[0].Kcal(70), 218.4001);
    EXPECT_DOUBLE_EQ(rows[0].Kcal(PesoDelPlan(QStringLiteral("|Tabla:PlanEjercicios|"))), 0.0001);
    EXPECT_DOUBLE_EQ(PesoDelPlan(QStringLiteral("|Peso:72.5|")), 72.5);
    EXPECT_EQ(rows[1].IdEje, 27002130);
    EXPECT_EQ(rows[1].Minutos, 0);
    EXPECT_EQ(rows[1].Dias, QStringLiteral("M-W-F--"));
    // Not in the catalogue: no consumption, the translation's own default.
    EXPECT_EQ(rows[2].IdEje, 99999999);
    EXPECT_DOUBLE_EQ(rows[2].Consumo, 0);
    EXPECT_EQ(rows[2].Dias, QStringLiteral("M")); // "0" is a mask of one day
}

} // namespace
