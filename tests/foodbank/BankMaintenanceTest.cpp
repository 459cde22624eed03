// The maintenance commands of the bank editor, which exist in developer
// builds only: salt from sodium and random test ingredients.
#include "EditorBankFixture.h"

#include "foodbank/BankEditorEngine.h"
#include "core/Errors.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#ifdef Q11_DEVELOPER_TOOLS

using namespace BankEditor;

namespace {

// Both commands run on the fixture's two ingredients. The flag is cleared between steps so that
// each check sees the effect of one command.
TEST(BankMaintenance, SaltFromSodiumIsIdempotentAndRandomIngredientsAddNPlusOneRows)
{
    EditorBank bank;
    Motor motor(bank.root.path());
    motor.CargarBanco(bank.path);
    // Salt is sodium times 2.5: Garbanzos with 2.0 must get 5.0, while 0.4 for Acelgas already
    // matches its 1.0 and is not counted.
    motor.Post(Tabla::Ing, {{"Id", 11}, {"Sodio", 2.0}});
    motor.Post(Tabla::Ing, {{"Id", 12}, {"Sodio", 0.4}, {"Sal", 1.0}});
    motor.SetModificado(false);

    EXPECT_EQ(motor.SalDesdeSodio(), 1) << "only Garbanzos differs";
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "Sal").toDouble(), 5.0);
    EXPECT_TRUE(motor.Modificado());
    EXPECT_FALSE(motor.EditarSinActualizarRecetas);

    motor.SetModificado(false);
    EXPECT_EQ(motor.SalDesdeSodio(), 0);
    EXPECT_FALSE(motor.Modificado()) << "nothing to change, nothing to recalculate";

    QList<qint64> steps;
    // Progress runs from 0 to n inclusive, so a request for 5 reports six steps and adds six rows.
    const QList<int> ids = motor.AnadirIngredientesAleatorios(5, [&](qint64 i, qint64 n, const QString&) {
        steps << i;
        EXPECT_EQ(n, 5);
        return true;
    });
    EXPECT_EQ(ids.size(), 6);
    EXPECT_EQ(steps, (QList<qint64>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(motor.Filas(Tabla::Ing).size(), 2 + 6);
    EXPECT_TRUE(motor.Valor(Tabla::Ing, ids[0], "Nombre").toString().startsWith("ING_"));
}

TEST(BankMaintenance, FamilyProteinOriginAndAMissingIngredient)
{
    EditorBank bank;
    Motor motor(bank.root.path());
    motor.CargarBanco(bank.path);
    // Family 40 holds Garbanzos only, which has 10 of protein and 3 already entered as animal.
    motor.vm().PostRow(BankSchema::TagFam, {{"ID", 40}, {"Nombre", "Legumbres"}});
    motor.vm().PostRow(BankSchema::TagIngFam, {{"IdIngrediente", 11}, {"IdFamilia", 40}});
    motor.Post(Tabla::Ing, {{"Id", 11}, {"ProteinasAnimales", 3.0}});
    // With 1 the whole protein value goes to the vegetable column and the animal one is set to 0.
    // The result counts the ingredients changed.
    EXPECT_EQ(motor.AsignaProteinasDeFamilia(40, 1), 1);
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "ProteinasVegetales").toDouble(), 10);
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "ProteinasAnimales").toDouble(), 0);
    motor.vm().PostRow(BankSchema::TagIngFam, {{"IdIngrediente", 99}, {"IdFamilia", 40}});
    try {
        // With 0 the protein goes to the animal column. Garbanzos is written before the link to 99
        // raises the error, and that write is not rolled back.
        motor.AsignaProteinasDeFamilia(40, 0);
        ADD_FAILURE() << "a link to a missing ingredient is an error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "E1877: No se encontro el Ing 99");
    }
    EXPECT_DOUBLE_EQ(motor.Valor(Tabla::Ing, 11, "ProteinasAnimales").toDouble(), 10) << "rows changed stay changed";
}

} // namespace

#endif
