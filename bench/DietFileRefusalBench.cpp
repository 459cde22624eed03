// Loading a diet file whose day count is far beyond its lines (a file that
// came by synchronisation or e-mail): the refusal's time, and the process's
// peak resident memory before and after a hundred refusals.
#include "diet/DietFile.h"
#include "diet/SyntheticBankWriter.h"
#include "diet/UnitVelmora_Q11.h"

#include "core/Errors.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

qint64 PeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)"));
    return hwm.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

void BM_RefuseHugeDayCount(benchmark::State& state)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Bancos"));
    QDir(dir.path()).mkpath(QStringLiteral("DietasCarpeta"));
    const QString bank = QDir(dir.path()).filePath(QStringLiteral("Bancos/Bench.VM11B"));
    const SyntheticBank rows = makeSyntheticBank(syntheticSpec(200));
    {
        TVM_Q11 maker(QStringLiteral("Maker"), dir.path());
        maker.OpenBDA(bank, true);
        writeSyntheticBank(maker, rows);
        maker.CloseBDA();
    }
    TVM_Q11 vm(QStringLiteral("VM_Q11"), dir.path());
    DietFileContext ctx(vm, dir.path());
    ctx.connectBank(bank);
    DietDocument doc;
    CargarGuardarDietaABS(doc, ctx, {}, cgNueva);
    vm.Dieta.Comidas.assign(8, cAlmuerzo_Q11);
    vm.Dieta.Platos.assign(42, std::vector<tPlato>(8));
    const QString file = QStringLiteral("DietasCarpeta/Hostil.VM11D");
    CargarGuardarDietaABS(doc, ctx, file, cgGuardar);
    {
        TVM_Q11 f(QStringLiteral("Estropea"), dir.path());
        f.OpenBDA(QDir(dir.path()).filePath(file), false);
        f.PostEnLineas(QStringLiteral("DiasCount"), QStringLiteral("9999999"));
        f.CloseBDA();
    }
    const qint64 before = PeakKb();
    int refused = 0;
    for (auto _ : state) {
        try {
            CargarGuardarDietaABS(doc, ctx, file, cgCargar);
        } catch (const AppError&) {
            ++refused;
        }
    }
    state.counters["refused"] = refused;
    state.counters["peak_growth_MB"] = double(PeakKb() - before) / 1024;
}
BENCHMARK(BM_RefuseHugeDayCount)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
