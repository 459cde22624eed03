// The maintenance commands of the bank editor, which exist in developer
// builds only: salt from sodium and random test ingredients.
#include "EditorBankFixture.h"

#include "foodbank/BankEditorEngine.h"
#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

#ifdef Q11_DEVELOPER_TOOLS

using namespace BankEditor;

namespace {

TEST(BankMaintenance, SaltFromSodiumIsIdempotentAndRandomIngredientsAddNPlusOneRows)
{
    EditorBank bank;
    Motor motor(bank.root.path());
    motor.CargarBanco(bank.path);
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

} // namespace

#endif
