// The exclusions editor's element list refilled for each typed character on
// a bank of 10,000 recipes: the goal is 20 ms a character. Measured on the
// filter alone and on the dialog's whole refill (filter, list widget and the
// list of chosen recipes), the filter growing "a", "ar", "arr", "arro".
#include "diet/ExclusionEditorRules.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"
#include "platform/db/Database.h"

#include "diet/SmallBank.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

const char* const Palabras[] = {"Arroz", "Pollo", "Merluza", "Lentejas", "Crema", "Ensalada", "Tortilla", "Yogur"};
const char* const Filtros[] = {"a", "ar", "arr", "arro"};

SmallBank& Bank()
{
    static SmallBank* bank = [] {
        auto* b = new SmallBank;
        db::Database::Transaction tx(b->vm->database());
        for (int i = 0; i < 10000; ++i)
            b->recipe(100000 + i, 1, {{QStringLiteral("Nombre"), QStringLiteral("%1 %2 de la casa %3")
                                                                     .arg(QString::fromLatin1(Palabras[i % 8]))
                                                                     .arg(QString::fromLatin1(Palabras[(i / 8) % 8]).toLower())
                                                                     .arg(i)}});
        tx.commit();
        return b;
    }();
    return *bank;
}

void FilterOnly(benchmark::State& state)
{
    const auto rows = ExclusionEditor::LeerElementos(Bank().vm->database(), ExclusionEditor::Tipo::REC);
    int k = 0;
    for (auto _ : state) {
        const QStringList items = ExclusionEditor::Filtrar(rows, ExclusionEditor::Tipo::REC,
                                                           QString::fromLatin1(Filtros[k++ % 4]), false);
        benchmark::DoNotOptimize(items.size());
    }
}
BENCHMARK(FilterOnly)->Unit(benchmark::kMillisecond);

void DialogRefillPerCharacter(benchmark::State& state)
{
    TDlgExclusiones3ABS dlg;
    dlg.Vm_q11_aUsarEnDlgExclusiones = Bank().vm.get();
    dlg.Explicitas = QStringLiteral(".R100010.R100020.");
    dlg.CerrarTablas();
    dlg.resize(900, 600);
    dlg.BtnClick(dlg.BtnREC);
    int k = 0;
    for (auto _ : state)
        dlg.TxtFiltro->setText(QString::fromLatin1(Filtros[k++ % 4]));
}
BENCHMARK(DialogRefillPerCharacter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks<QApplication>(argc, argv); }
