// The settings store on real INI files: one whole save (every key written on
// its own, as the settings dialog's OK and every toggle of another window
// do), and one whole load.
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct StoreOnDisk
{
    QTemporaryDir dir;
    ini::IniFile appIni{QDir(dir.path()).filePath(QStringLiteral("Q11.INI"))};
    TSettingsStore store{appIni, QDir(dir.path()).filePath(QStringLiteral("PROXY.INI")),
                         QDir(dir.path()).filePath(QStringLiteral("Q11.KEYS"))};

    StoreOnDisk()
    {
        // A file with the other windows' sections as well, as a used installation has.
        for (int i = 0; i < 40; ++i)
            appIni.WriteString(QStringLiteral("Dlg%1").arg(i), QStringLiteral("Width"), QString::number(600 + i));
        store.Live().Email.TxtEmailPassword = QStringLiteral("clave");
        store.Grabar();
    }
};

void BM_Grabar(benchmark::State& state)
{
    StoreOnDisk disk;
    bool toggle = false;
    for (auto _ : state) {
        disk.store.Live().Velmora.BtnChkColoresVivos = toggle = !toggle;
        disk.store.Grabar();
    }
}
BENCHMARK(BM_Grabar)->Unit(benchmark::kMillisecond);

void BM_Cargar(benchmark::State& state)
{
    StoreOnDisk disk;
    for (auto _ : state)
        disk.store.Cargar();
}
BENCHMARK(BM_Cargar)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
