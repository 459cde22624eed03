// The bank editor's detail panels repainted as the window repaints them (a
// 600 x 800 page in the design font): the recipe panel of a recipe of 30
// lines and the ingredient panel of an ingredient used in 500 recipes (goal
// under 16 ms each).
#include "core/ColourScheme.h"
#include "diet/BankSchema.h"
#include "diet/UnitVelmora_Q11.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankPanels.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/db/Database.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/FramePaint32Page.h"

#include <QDir>
#include <QTemporaryDir>

using namespace BankEditor;

namespace {

constexpr int SharedIngredient = 1;
constexpr int BigRecipe = 900000;

QTemporaryDir& root()
{
    static QTemporaryDir dir;
    return dir;
}

QString bank()
{
    static const QString path = [] {
        QDir(root().path()).mkpath(QStringLiteral("Bancos"));
        const QString p = QDir(root().path()).filePath(QStringLiteral("Bancos/Paneles.VM11B"));
        TVM_Q11 vm(QStringLiteral("BenchSetup"), root().path());
        vm.OpenBDA(p, true);
        db::Database::Transaction tx(vm.database());
        int nut = 1;
        for (const char* campo : {"Protidos", "Lipidos", "Glucidos", "kcalorias", "Fibra", "Calcio", "Hierro", "Sodio"})
            vm.PostRow(BankSchema::TagNut, {{"Id", nut}, {"Nombre", campo}, {"Campo", campo}, {"Orden", nut++},
                                            {"Totales", "S"}, {"Formato", "#,##0.# g"}});
        for (int i = 1; i <= 60; ++i)
            vm.PostRow(BankSchema::TagIng, {{"Id", i}, {"Nombre", QStringLiteral("Ingrediente %1").arg(i)},
                                            {"Protidos", i % 30}, {"Lipidos", i % 20}, {"Glucidos", i % 70}});
        for (int f = 1; f <= 3; ++f) {
            vm.PostRow(BankSchema::TagFam, {{"Id", f}, {"Nombre", QStringLiteral("Familia %1").arg(f)}});
            vm.PostRow(BankSchema::TagIngFam, {{"IdIngrediente", SharedIngredient}, {"IdFamilia", f}});
            vm.PostRow(BankSchema::TagEqu, {{"Id", f}, {"Nombre", QStringLiteral("Medida %1").arg(f)}});
            vm.PostRow(BankSchema::TagIngEqu, {{"IdIngrediente", SharedIngredient}, {"IdEquivalencia", f}, {"Gramos", 30 * f}});
        }
        for (int r = 1; r <= 500; ++r) {
            vm.PostRow(BankSchema::TagRec, {{"Id", r}, {"Nombre", QStringLiteral("Receta de la casa %1").arg(r)}, {"IdActivo", 1}});
            vm.PostRow(BankSchema::TagRecIng, {{"IdReceta", r}, {"IdIngrediente", SharedIngredient}, {"Gramos", 50}});
        }
        vm.PostRow(BankSchema::TagRec, {{"Id", BigRecipe}, {"Nombre", "Cocido completo"}, {"IdActivo", 1}, {"GramosBase", 3000},
                                        {"GrMin", 250}, {"GrMax", 400}, {"IdIngrediente", 2},
                                        {"Elaboracion", "Se cuece todo a fuego lento durante tres horas y se sirve caliente."}});
        for (int k = 1; k <= 30; ++k)
            vm.PostRow(BankSchema::TagRecIng, {{"IdReceta", BigRecipe}, {"IdIngrediente", k + 1}, {"Gramos", 10.0 * k}});
        vm.PostRow(BankSchema::TagRecGru, {{"IdReceta", BigRecipe}, {"IdGrupo", 1}});
        tx.commit();
        vm.CloseBDA();
        return p;
    }();
    return path;
}

void repaint(benchmark::State& state, Tabla t, int id)
{
    Motor motor(root().path());
    motor.CargarBanco(bank());
    Panel::Contexto c;
    c.motor = &motor;
    Panel::ColoresDeLaPaleta(c);
    Panel::LayoutReceta layout;
    c.layout = &layout;
    FramePaint32Page page;
    page.FrameFont = QFont(DesignFontFamily(), 10);
    page.OnPaint = [&](FramePaint32Page& p) { Panel::PintaPanel(p, c, t, id); };
    ImageCanvas canvas(QSize(600, 800));
    for (auto _ : state)
        page.PaintPage(canvas, Qt::white);
}

void BM_RecipePanel30Lines(benchmark::State& state) { repaint(state, Tabla::Rec, BigRecipe); }
void BM_IngredientPanelUsedIn500Recipes(benchmark::State& state) { repaint(state, Tabla::Ing, SharedIngredient); }

BENCHMARK(BM_RecipePanel30Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IngredientPanelUsedIn500Recipes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
