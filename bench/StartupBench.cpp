// The program's start-up to the shown main window on a data file of 100,000
// records (and 1,000 patients): the lock, the INI files and settings, the
// dictionary, the data file opened with its access log, the first-run checks,
// the main window shown. The closing is not timed. Goal: under 1 s, also
// when the update check is due and its server takes the connection and
// stays silent (the query waits on its worker).
#include "app/ProgramContext.h"
#include "app/ProgramStartup.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/UnitData_Q11.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QTcpServer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int Patients = 1000;
constexpr int Records = 100000;

void fill(const QString& root)
{
    TData_Q11 data;
    data.OpenDatabaseTRV(root);
    int written = 0;
    while (written < Patients + Records) {
        auto lock = data.LockStore();
        db::Database::Transaction tx(data.Db());
        for (int i = 0; i < 1000 && written < Patients + Records; ++i, ++written) {
            if (written < Patients)
                data.PostRecord(12000001 + written,
                                QStringLiteral("|Tabla:Paciente|Nombre:Paciente %1|Apellidos:Pérez|").arg(written));
            else
                data.PostRecord(13000001 + written - Patients,
                                QStringLiteral("|Tabla:Pliegues|Ref:%1|Fecha:%2|Peso:%3|")
                                    .arg(12000001 + written % Patients)
                                    .arg(44000 + written % 3000)
                                    .arg(60 + written % 40));
        }
        tx.commit();
    }
}

} // namespace

static void StartUp(benchmark::State& state, const std::function<void(ProgramContext&)>& configure)
{
    QTemporaryDir root;
    fill(root.path());
    for (auto _ : state) {
        ResetProgramState();
        Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
        StartupOptions options;
        options.dataRoot = root.path();
        // An unattended login: the first start names the first administrator
        // with it, the later ones log in as that user.
        options.loginUser = QStringLiteral("bench");
        options.loginPassword = QStringLiteral("bench-password-1");
        options.registerModules = [&configure](ProgramContext& c) {
            Hooks().messageDlgChoice = [](const QString&, const QString&, const QString&, int, bool) { return 1; };
            if (configure)
                configure(c);
        };
        auto startup = std::make_unique<ProgramStartup>(options);
        if (startup->Arranque() != ProgramStartup::Outcome::Running) {
            state.SkipWithError("the start-up failed");
            break;
        }
        state.PauseTiming();
        startup.reset();
        ResetProgramState();
        state.ResumeTiming();
    }
}
static void BM_StartUpToMainWindow100000Records(benchmark::State& state)
{
    StartUp(state, {});
}
BENCHMARK(BM_StartUpToMainWindow100000Records)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_StartUpWithTheUpdateCheckDueAndItsServerSilent(benchmark::State& state)
{
    QTcpServer silent;
    silent.listen(QHostAddress::LocalHost, 0);
    const quint16 port = silent.serverPort();
    StartUp(state, [port](ProgramContext& c) {
        c.appIni().WriteString(QStringLiteral("Instalacion"), QStringLiteral("ServidorEnlace"),
                               QStringLiteral("127.0.0.1"));
        c.appIni().WriteInteger(QStringLiteral("Instalacion"), QStringLiteral("PuertoEnlace"), port);
        c.appIni().DeleteKey(QStringLiteral("FrmMDI"), QStringLiteral("LastUpdateTest"));
    });
}
BENCHMARK(BM_StartUpWithTheUpdateCheckDueAndItsServerSilent)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
