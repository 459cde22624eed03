// The exclusion alerts of a diet's cells from the expanded exclusions.
#include "diet/DietAlerts.h"

#include "support/QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

TEST(DietAlerts, ExcludedRecipesAlertAndTheListNamesTheirCells)
{
    TDieta_Q11 dieta;
    dieta.Platos.assign(2, std::vector<tPlato>(3));
    dieta.Platos[0][1].Receta = 7;
    dieta.Platos[1][0].Receta = 70; // ".R7." is not a part of ".R70."
    dieta.Platos[1][2].Receta = 7;
    dieta.Platos[0][0].Alerta = QStringLiteral("vieja"); // an empty cell loses its old alert
    const auto texto = [](int id) { return QStringLiteral("receta %1").arg(id); };

    const QString expansion = QStringLiteral(".F3.I45.R7.R700.");
    DietAlerts::MarcaDeExclusiones r = DietAlerts::MarcaAlertasDeExclusion(dieta, expansion, texto);
    EXPECT_EQ(r.lista, QStringLiteral("0:1:7|1:2:7|"));
    EXPECT_TRUE(r.cambiado);
    EXPECT_EQ(dieta.Platos[0][1].Alerta, QStringLiteral("receta 7"));
    EXPECT_TRUE(dieta.Platos[1][0].Alerta.isEmpty());
    EXPECT_TRUE(dieta.Platos[0][0].Alerta.isEmpty());

    // Nothing changed: nothing written.
    r = DietAlerts::MarcaAlertasDeExclusion(dieta, expansion, texto);
    EXPECT_FALSE(r.cambiado);
    // The exclusion gone: the alerts go.
    r = DietAlerts::MarcaAlertasDeExclusion(dieta, QStringLiteral("."), texto);
    EXPECT_TRUE(r.cambiado);
    EXPECT_TRUE(r.lista.isEmpty());
    EXPECT_TRUE(dieta.Platos[1][2].Alerta.isEmpty());
}

} // namespace
