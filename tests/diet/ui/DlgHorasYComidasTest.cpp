// The meal editor on screen (offscreen): its entries for a diet of slots 0, 2
// and 4, dragging "Cena" above "Desayuno" with the mouse, renaming with a
// double click, and OK refused without any slot in use.
#include "diet/ui/UnitDlgHorasYComidas.h"

#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

TDieta_Q11 dietOfSlots024()
{
    TDieta_Q11 d;
    d.Comidas = {cDesayuno_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cCena_Q11};
    d.ComidasTextos = QStringLiteral("|||Comida||Cena ligera|");
    d.Platos.assign(2, std::vector<tPlato>(4));
    for (auto& day : d.Platos)
        for (size_t j = 0; j < 4; ++j)
            day[j].Gramos = int(j) + 1;
    return d;
}

void mouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QPoint centreOf(const TDlgHorasYComidas& dlg, int i)
{
    return dlg.Elemento[size_t(i)].Pd + QPoint(MealSlots::EntryWidth / 2, MealSlots::EntryHeight / 2);
}

int inUse(const TDlgHorasYComidas& dlg)
{
    int n = 0;
    for (const auto& e : dlg.Elemento)
        n += e.EnUso && !e.EsFinal;
    return n;
}

TEST(DlgHorasYComidas, DraggingDinnerFirstRebuildsTheDiet)
{
    TDieta_Q11 diet = dietOfSlots024();
    tArrayCCa cca;
    int undoSteps = 0;
    WhenShown([&] {
        TDlgHorasYComidas* dlg = DlgHorasYComidas();
        EXPECT_EQ(inUse(*dlg), 3);
        EXPECT_EQ(dlg->Elemento.size(), 14u);
        SaveScreenshot(dlg, QStringLiteral("DlgHorasYComidas"));
        // Zones of the entries are registered with their index.
        EXPECT_GE(dlg->Fpt->Focos.BuscarPorId(2), 0);

        // "Cena ligera" (entry 2) dragged onto "Desayuno" (entry 0).
        mouse(dlg->Fpt, QEvent::MouseButtonPress, centreOf(*dlg, 2), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(dlg->ElementoSeleccionado, 2);
        mouse(dlg->Fpt, QEvent::MouseMove, centreOf(*dlg, 0), Qt::NoButton, Qt::LeftButton);
        SaveScreenshot(dlg, QStringLiteral("DlgHorasYComidas-dragging"));
        mouse(dlg->Fpt, QEvent::MouseButtonRelease, centreOf(*dlg, 2), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(dlg->ElementoSeleccionado, -1);
        dlg->BtnOK->Click();
    });
    ASSERT_TRUE(EditorDeHorasYComidas(diet, cca, false, [&] { ++undoSteps; }));
    EXPECT_EQ(undoSteps, 1);
    EXPECT_EQ(diet.Comidas, (TArrayComidas_Q11{cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11}));
    EXPECT_EQ(diet.Platos[0][0].Gramos, 4);
    EXPECT_EQ(diet.ComidasTextos, QStringLiteral("|Cena ligera|Desayuno|Comida|"));
}

TEST(DlgHorasYComidas, DoubleClickRenamesAndOkNeedsAMeal)
{
    TDlgHorasYComidas* dlg = DlgHorasYComidas();
    const TDieta_Q11 diet = dietOfSlots024();
    dlg->Llenar(MealSlots::ComidasEnUso(diet), diet.ComidasTextos);
    dlg->show();
    QCoreApplication::processEvents();
    int renames = 0;
    dlg->AntesDeRenombrar = [&] { ++renames; };
    dlg->PideNombre = [](QString& name) {
        EXPECT_EQ(name, QStringLiteral("Comida"));
        name = QStringLiteral("Al|muerzo\r\n");
        return true;
    };
    mouse(dlg->Fpt, QEvent::MouseButtonDblClick, centreOf(*dlg, 1), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dlg->Elemento[1].Nombre, QStringLiteral("Almuerzo"));
    EXPECT_EQ(renames, 1);

    for (auto& e : dlg->Elemento)
        e.EnUso = false;
    WhenShown([] { QApplication::activeModalWidget()->close(); });
    dlg->BtnOK->Click();
    EXPECT_TRUE(dlg->isVisible()) << "no slot in use: the dialog stays open";
    dlg->reject();
}

} // namespace
