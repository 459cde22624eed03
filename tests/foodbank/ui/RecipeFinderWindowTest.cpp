// The recipe finder and the group picker as the diet grid opens them on the
// demo root: a letter on a cell opens the finder filtered by it, OK places the
// recipe with its grams in one undo step; a key on an empty cell opens the
// group picker. Leaves screenshots of the finder in each details mode.

#include "foodbank/ui/UnitFrmFFRecetasABS_v2.h"

#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrameGridDietaABS.h"
#include "diet/ui/DietWindowView.h"
#include "foodbank/ui/UnitFrmFFGrupos.h"
#include "diet/DietFile.h"
#include "diet/DietWorkspace.h"
#include "diet/UndoStack.h"
#include "platform/ini/IniFile.h"
#include "support/DemoDietFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace {

template <class T>
T* visible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

class RecipeFinderWindowTest : public DemoDietFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DemoDietFixture::SetUp());
        window->widget()->resize(1200, 800);
        window->widget()->show();
        QApplication::processEvents();
    }

    // Selects cell (d, c) and types a key on the grid; `whileOpen` runs while
    // the modal picker that opens is up.
    void typeOnCell(int d, int c, const QString& text, int key, const std::function<void()>& whileOpen)
    {
        TFrameGridDietaABS* g = window->Grid();
        g->Activa = g->ModoVertical() ? QPoint(c, d) : QPoint(d, c);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            whileOpen();
            ran = true;
        });
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(g, &press);
        EXPECT_TRUE(ran);
    }

    // A cell of the demo diet with a group and a recipe.
    std::pair<int, int> filledCell()
    {
        const TDieta_Q11& dieta = window->Modulo()->Dieta;
        for (int d = 0; d < dieta.GetNumDias(); ++d)
            for (int c = 0; c < int(dieta.Platos[size_t(d)].size()); ++c)
                if (dieta.Platos[size_t(d)][size_t(c)].Grupo > 0 && dieta.Platos[size_t(d)][size_t(c)].Receta > 0)
                    return {d, c};
        return {-1, -1};
    }

};

TEST_F(RecipeFinderWindowTest, ALetterOpensTheFinderFilteredAndOkPlacesTheRecipeInOneUndoStep)
{
    const auto [d, c] = filledCell();
    ASSERT_GE(d, 0);
    TDieta_Q11& dieta = window->Modulo()->Dieta;
    const int grupo = dieta.Platos[size_t(d)][size_t(c)].Grupo;
    int elegido = 0, gramos = 0;
    QString filtro;
    typeOnCell(d, c, QStringLiteral("a"), Qt::Key_A, [&] {
        auto* f = visible<TFrmFFRecetasABS_v2>();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(WaitFor([f] { return f->finder.completa() && f->finder.SesionGlobal.isEmpty(); }, 30000));
        filtro = f->TxtFiltro->text();
        EXPECT_EQ(f->finder.Grupo_Mostrar, grupo);
        EXPECT_GT(f->NumVisibles(), 0);
        // Every visible row holds the typed letter.
        for (int i = 0; i < f->NumVisibles(); ++i) {
            f->Dbg->setCurrentIndex(f->Dbg->model()->index(i, 0));
            EXPECT_TRUE(f->FilaActual()->Nombre.contains(u'a', Qt::CaseInsensitive));
        }
        f->Dbg->setCurrentIndex(f->Dbg->model()->index(0, 0));
        for (int modo = 1; modo <= 5; ++modo) {
            f->MostrarDetalles(modo);
            QApplication::processEvents();
            if (modo == 5)
                EXPECT_GT(f->GrdDiferencias->rowCount(), 0);
            else
                EXPECT_FALSE(f->Rtf->toPlainText().isEmpty()) << modo;
            SaveScreenshot(f, QStringLiteral("FrmFFRecetasABS_v2-detalles%1").arg(modo));
        }
        elegido = f->FilaActual()->Id;
        gramos = int(std::lround(f->FilaActual()->Gramos));
        ASSERT_TRUE(ClickPaintedButton(f, QStringLiteral("BtnOK")) || !f->isVisible());
    });
    EXPECT_EQ(filtro, QStringLiteral("a"));
    ASSERT_GT(elegido, 0);
    EXPECT_EQ(dieta.Platos[size_t(d)][size_t(c)].Receta, elegido);
    if (gramos > 0) {
        EXPECT_EQ(dieta.Platos[size_t(d)][size_t(c)].Gramos, gramos);
    }
    EXPECT_EQ(window->Deshacer().slot(9).Texto, QStringLiteral("Receta"));
}

TEST_F(RecipeFinderWindowTest, CancelAndEscapeLeaveTheDietAsItWas)
{
    const auto [d, c] = filledCell();
    ASSERT_GE(d, 0);
    const TDieta_Q11 antes = window->Modulo()->Dieta;
    typeOnCell(d, c, QStringLiteral("\r"), Qt::Key_Return, [&] {
        auto* f = visible<TFrmFFRecetasABS_v2>();
        ASSERT_NE(f, nullptr);
        ASSERT_TRUE(WaitFor([f] { return f->finder.completa(); }, 30000));
        // Enter points at the cell's recipe, evaluated at the cell's grams.
        ASSERT_NE(f->FilaActual(), nullptr);
        EXPECT_EQ(f->FilaActual()->Id, antes.Platos[size_t(d)][size_t(c)].Receta);
        EXPECT_EQ(f->FilaActual()->Gramos, antes.Platos[size_t(d)][size_t(c)].Gramos);
        // F6 moves to the next order and keeps it in the INI file.
        QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        QApplication::sendEvent(f->TxtFiltro, &f6);
        EXPECT_EQ(f->finder.modos.BtnOrden, 2);
        EXPECT_EQ(context->appIni().ReadInteger(QStringLiteral("FrmFFRecetasABS_v2"), QStringLiteral("BtnOrden"), -1), 2);
        ASSERT_TRUE(WaitFor([f] { return f->finder.completa(); }, 30000));
        SaveScreenshot(f, QStringLiteral("FrmFFRecetasABS_v2-nutriente"));
        // A new pass (a mode changed), then Escape: the pass stops, the finder stays open.
        f->CboChange();
        ASSERT_TRUE(f->finder.enCurso());
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f->TxtFiltro, &esc);
        ASSERT_TRUE(WaitFor([f] { return !f->finder.enCurso(); }, 30000));
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->finder.completa());
        EXPECT_EQ(window->Modulo()->Dieta, antes);
        ClickPaintedButton(f, QStringLiteral("BtnCancelar"));
    });
    EXPECT_EQ(window->Modulo()->Dieta, antes);
}

// The finder opens at the cell the first time; once the user has moved it,
// it opens where it was left.
TEST_F(RecipeFinderWindowTest, TheFinderOpensWhereTheUserLeftIt)
{
    const auto [d, c] = filledCell();
    ASSERT_GE(d, 0);
    // A place where the whole finder lies inside the screen.
    const QPoint left(15, 40);
    QPoint first;
    typeOnCell(d, c, QStringLiteral("\r"), Qt::Key_Return, [&] {
        auto* f = visible<TFrmFFRecetasABS_v2>();
        ASSERT_NE(f, nullptr);
        first = f->pos();
        f->move(left);
        ClickPaintedButton(f, QStringLiteral("BtnCancelar"));
    });
    QPoint again;
    typeOnCell(d, c, QStringLiteral("\r"), Qt::Key_Return, [&] {
        auto* f = visible<TFrmFFRecetasABS_v2>();
        ASSERT_NE(f, nullptr);
        again = f->pos();
        ClickPaintedButton(f, QStringLiteral("BtnCancelar"));
    });
    ASSERT_NE(first, left);
    EXPECT_EQ(again, left);
}

TEST_F(RecipeFinderWindowTest, AKeyOnAnEmptyCellOpensTheGroupPickerAndPlacesTheGroup)
{
    TDieta_Q11& dieta = window->Modulo()->Dieta;
    const auto [d, c] = filledCell();
    ASSERT_GE(d, 0);
    dieta.Platos[size_t(d)][size_t(c)] = tPlato{};
    int elegido = 0;
    typeOnCell(d, c, QStringLiteral("p"), Qt::Key_P, [&] {
        auto* g = visible<TFrmFFGrupos>();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->TxtFiltro->text(), QStringLiteral("p"));
        ASSERT_GT(g->TbGruID(), 0);
        elegido = g->TbGruID();
        SaveScreenshot(g, QStringLiteral("FrmFFGrupos-celdaVacia"));
        ASSERT_TRUE(ClickPaintedButton(g, QStringLiteral("BtnOK")) || !g->isVisible());
    });
    EXPECT_EQ(dieta.Platos[size_t(d)][size_t(c)].Grupo, elegido);
    EXPECT_EQ(window->Deshacer().slot(9).Texto, QStringLiteral("Grupo"));
}

} // namespace

namespace {

TEST_F(RecipeFinderWindowTest, ASpaceForcesFitOrderOnceAndDroppedCachesCloseTheList)
{
    ini::IniFile& ini = context->appIni();
    ini.WriteInteger(QStringLiteral("FrmFFRecetasABS_v2"), QStringLiteral("BtnOrden"), 0);
    const auto [d, c] = filledCell();
    ASSERT_GE(d, 0);
    TFrmFFRecetasABS_v2* finder = nullptr;
    typeOnCell(d, c, QStringLiteral(" "), Qt::Key_Space, [&] {
        finder = visible<TFrmFFRecetasABS_v2>();
        ASSERT_NE(finder, nullptr);
        EXPECT_EQ(finder->finder.modos.BtnOrden, 1);
        EXPECT_EQ(finder->TxtFiltro->text(), QString());
        ASSERT_TRUE(WaitFor([finder] { return finder->finder.completa(); }, 30000));
        EXPECT_TRUE(finder->finder.abierta());
        ClickPaintedButton(finder, QStringLiteral("BtnCancelar"));
    });
    ASSERT_NE(finder, nullptr);
    // The forced order is undone and never written.
    EXPECT_EQ(finder->finder.modos.BtnOrden, 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("FrmFFRecetasABS_v2"), QStringLiteral("BtnOrden"), -1), 0);
    // The diet window drops its exclusion caches: the next pass refills the list.
    EXPECT_TRUE(finder->finder.abierta());
    window->Caches()->CerrarExclusionesYBorrarCaches();
    EXPECT_FALSE(finder->finder.abierta());
}

} // namespace
