// The evolution panel's rules: the saved-styles menu, the scale menus by
// chart type, and a data-table variable put on the chart.

#include "filepage/EvolutionPanelRules.h"

#include <gtest/gtest.h>

namespace {

// Checks the panel's rules as plain functions that take strings and return strings or flags, so no
// window is needed. A style is one string of |key:value| pairs, in which a variable owns the keys
// ending in its number, such as Campo_2. The menu is checked both ways: the mark put on the
// current style has to come off again when its entry is chosen.
TEST(EvolutionPanelRules, SavedStylesMenuAndScalesByChartType)
{
    EXPECT_EQ(MenuDeEstilosGuardados({}, {}, {}), QStringList{QString::fromUtf8("Personalizar Gráficos...")});
    // With styles saved, a "-" entry parts them from the last one; the case above, with none
    // saved, has no such entry.
    EXPECT_EQ(MenuDeEstilosGuardados({QStringLiteral("Peso"), QStringLiteral("Grasa")}, QStringLiteral("Grasa"), {}),
              (QStringList{QStringLiteral("Peso"), QStringLiteral(">> Grasa"), QStringLiteral("-"),
                           QString::fromUtf8("Personalizar Gráficos...")}));
    EXPECT_EQ(NombreDeEstiloElegido(QStringLiteral(">> Grasa")), QStringLiteral("Grasa"));
    EXPECT_EQ(NombreDeEstiloElegido(QStringLiteral("Peso")), QStringLiteral("Peso"));

    // A style without CbxTipoDeGrafico counts as chart type 0.
    EXPECT_EQ(TipoDeGraficoDe(QStringLiteral("|Campo_1:Peso|")), 0);
    EXPECT_EQ(TipoDeGraficoDe(QStringLiteral("|CbxTipoDeGrafico:1|")), 1);
    const bool tiempo[] = {true, false, false, true, true, false, false, false};
    const bool valores[] = {true, true, false, false, true, true, true, false};
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(EscalaDeTiempoAplicable(t), tiempo[t]) << t;
        EXPECT_EQ(EscalaDeValoresAplicable(t), valores[t]) << t;
    }
}

TEST(EvolutionPanelRules, VariablesFromTheDataTable)
{
    const QString solo = EstiloDeVariable(QStringLiteral("Peso"), QStringLiteral("Peso"), QStringLiteral("kg"));
    EXPECT_EQ(solo, QStringLiteral("|Color_1:0|Unidad_1:kg|Texto_1:Peso|Campo_1:Peso|CbxEscalaVertical:0|"
                                   "CbxEscalaHorizontal:0|CbxTipoDeGrafico:0|"));
    // Added once under the first free number; a second time gives nothing.
    const QString dos = AnadirVariableAlEstilo(solo, QStringLiteral("Masa Grasa"), QStringLiteral("MG"), QStringLiteral("kg"),
                                               QColor(1, 2, 3));
    // The colour is stored with red in the low byte: 3 * 65536 + 2 * 256 + 1 = 197121. The chart
    // type and the scales belong to the whole style and are not added again.
    EXPECT_EQ(dos, solo + QStringLiteral("Color_2:197121|Unidad_2:kg|Texto_2:Masa Grasa|Campo_2:MG|"));
    EXPECT_EQ(AnadirVariableAlEstilo(dos, QStringLiteral("Masa Grasa"), QStringLiteral("MG"), QStringLiteral("kg"), Qt::red),
              QString());
    // A gap in the numbering is filled first.
    const QString hueco = QStringLiteral("|Color_2:0|Unidad_2:kg|Texto_2:Peso|Campo_2:Peso|");
    EXPECT_TRUE(AnadirVariableAlEstilo(hueco, QStringLiteral("Agua"), QStringLiteral("ACT"), QStringLiteral("kg"), Qt::blue)
                    .endsWith(QStringLiteral("|Campo_1:ACT|")));
}

} // namespace
