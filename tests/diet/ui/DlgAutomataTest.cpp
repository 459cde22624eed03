// The generator's status window: its gauge is the totals strip's hit-rate
// gauge, in the colour of the score, and its map shows each recipe's cell in
// the hue of the recipe's own colour in the grid.
#include "diet/ui/UnitDlgAutomata.h"

#include "diet/EnergyRing.h"
#include "diet/UnitVelmora_Q11.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QImage>

namespace {

using DlgAutomataTest = ProgramFixture;

TEST_F(DlgAutomataTest, GaugeInTheScoresColourAndMapInTheRecipesHues)
{
    TVM_Q11 vm(QStringLiteral("VM_Q11"), root.path());
    vm.Dieta.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11};
    vm.Dieta.Platos.assign(2, std::vector<tPlato>(2));
    vm.Dieta.Platos[0][0].Receta = 100;
    vm.Dieta.Platos[1][1].Receta = 200;
    TDlgAutomata dlg;
    dlg.vm = &vm;
    const struct
    {
        int receta;
        QColor colour;
    } recipes[] = {{100, QColor(0, 0, 255)}, {200, QColor(0, 200, 0)}};
    dlg.colorReceta = [&](int id) {
        for (const auto& r : recipes)
            if (r.receta == id)
                return r.colour;
        return QColor(Qt::gray);
    };
    for (double score : {30.0, 80.0}) {
        dlg.acierto = [score] { return score; };
        dlg.show();
        QApplication::processEvents();
        const QImage gauge = dlg.ImaTotal->grab().toImage();
        // The bar, seen through at its foot, has the hue of the score's colour.
        const QColor foot = gauge.pixelColor(12, gauge.height() - 8);
        EXPECT_NEAR(foot.hslHue(), EnergyRing::Error2Color(score).hslHue(), 4) << score;
    }
    const QImage map = dlg.ImaMapa->grab().toImage();
    // Day i, meal j fills (i * W / 2, j * H / 2) .. ((i + 1) * W / 2, (j + 1) * H / 2).
    const int w = map.width(), h = map.height();
    EXPECT_EQ(map.pixelColor(w / 4, h / 4).hslHue(), recipes[0].colour.hslHue());
    EXPECT_EQ(map.pixelColor(3 * w / 4, 3 * h / 4).hslHue(), recipes[1].colour.hslHue());
    SaveScreenshot(&dlg, QStringLiteral("DlgAutomata-gauge-and-map"));
}

} // namespace
