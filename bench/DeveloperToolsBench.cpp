// The dictionary editor on a 5,000-key master: loaded and laid out in its
// window (goal: under 500 ms). In developer builds also 10,000 test patients
// generated through the record store (goal: under 10 s).
#include "core/UnitModDic.h"
#include "core/ui/FrmTraslate.h"
#include "core/ui/TraslateMaster.h"
#include "platform/ini/IniFile.h"
#include "support/GuiBenchmarkMain.h"

#ifdef Q11_DEVELOPER_TOOLS
#include "core/Identifiers.h"
#include "core/RandomPersonName.h"
#include "shell/AccessLog.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/ui/DeveloperData.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgVectorRendersEdit.h"
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Times two editor windows and the bulk creation of patients, each on files written to a temporary
// folder, so no run depends on existing data. The dictionary test writes its master file and
// points the settings at it before the loop, then constructs a new window in each iteration. The
// patient test rebuilds its whole store per iteration with the clock paused. The icon test keeps
// one editor open and repeats a drag on it, working on the shared icon list, which it puts back at
// the end.
void BM_DictionaryEditor5000Keys(benchmark::State& state)
{
    QTemporaryDir dir;
    TraslateMaster m;
    for (int i = 1; i <= 5000; ++i) {
        QStringList row(TraslateMaster::ColumnCount);
        row[0] = QString::number(i);
        row[1] = i % 3 ? QStringLiteral("T") : QStringLiteral("N");
        row[2] = QStringLiteral("Texto en castellano número %1 con algo de longitud").arg(i);
        row[3] = QStringLiteral("Text en català %1").arg(i);
        row[6] = QStringLiteral("English text %1").arg(i);
        m.Rows.append(row);
    }
    const QString master = QDir(dir.path()).filePath(QStringLiteral("MASTER.TRA"));
    QFile f(master);
    f.open(QIODevice::WriteOnly);
    f.write(m.MasterText());
    f.close();
    ini::IniFile appIni(QDir(dir.path()).filePath(QStringLiteral("Q11.INI")));
    appIni.WriteString(QStringLiteral("FrmTraslate"), QStringLiteral("CarpetaMaster"), dir.path());
    appIni.WriteBool(QStringLiteral("FrmTraslate"), QStringLiteral("Maximizada"), false);
    for (auto _ : state) {
        TFrmTraslate frm(&appIni);
        frm.resize(1200, 800);
        frm.FormResize();
        benchmark::DoNotOptimize(frm.grid()->rowCount());
    }
}
BENCHMARK(BM_DictionaryEditor5000Keys)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef Q11_DEVELOPER_TOOLS
void BM_Generate10000Patients(benchmark::State& state)
{
    for (auto _ : state) {
        // Generation adds to the store, so an iteration needs its own empty folder, name lists and
        // database. All of that is prepared with the clock stopped, and only CrearPacientes
        // follows ResumeTiming.
        state.PauseTiming();
        QTemporaryDir root;
        QFile n(QDir(root.path()).filePath(QStringLiteral("nombres.txt")));
        n.open(QIODevice::WriteOnly);
        n.write("Ana\r\nLuis\r\nMarta\r\nPedro\r\n");
        n.close();
        QFile a(QDir(root.path()).filePath(QStringLiteral("apellidos.txt")));
        a.open(QIODevice::WriteOnly);
        a.write("Ruiz\r\nGarcia\r\nLopez\r\nPerez\r\nSanz\r\n");
        a.close();
        // The name folder is set through a free function and not handed to the generator, so it
        // has to point at this iteration's folder before any patient is created. The lists are
        // then forgotten, since the previous iteration's folder is gone.
        SetRandomNameFolder(root.path());
        ForgetRandomNameLists();
        TData_Q11 data;
        data.OpenDatabaseTRV(root.path());
        AccessLog log{AccessLog::FileNameFor(root.path(), QStringLiteral("1234"))};
        ModuleHooks hooks;
        RecordFacade facade(data, log, hooks, root.path());
        facade.AbrirRegistroDeAccesos();
        DeveloperData dev(facade, data, 3, QString());
        // The fixed seed starts the random sequence at the same point in every run, so timings
        // compare like with like.
        RandomSource random(5);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dev.CrearPacientes(10000, random));
    }
}
BENCHMARK(BM_Generate10000Patients)->Unit(benchmark::kMillisecond)->Iterations(1);

// The icon editor after a handle move: the line committed, the edit canvas
// (600 x 600) and the six previews drawn again (goal: under 16 ms).
void BM_IconEditorHandleMove(benchmark::State& state)
{
    QTemporaryDir dir;
    CargaIconosVectoriales();
    TDlgVectorRenders& renders = *DlgVectorRenders();
    TDlgVectorRendersEdit editor(renders, QDir(dir.path()).filePath(QStringLiteral("DlgVectorRenders.INI")), QString());
    editor.resize(1200, 640);
    editor.show();
    const int ix = renders.BuscaIcono(QStringLiteral("Agenda"));
    editor.SelectIcon(ix);
    // The icon list belongs to the shared renders object, not to this editor, so the text is kept
    // here and written back after the loop.
    const QString original = renders.ListaDeIconos().at(ix);
    int line = 0;
    for (int i = 0; i < editor.MacrosDelIconoActual.size(); ++i)
        if (editor.MacrosDelIconoActual.at(i).startsWith(QLatin1String("L:")))
            line = i;
    editor.SetCurrentLine(line);
    int step = 0;
    for (auto _ : state) {
        // The point moves with the step so that successive drags differ: step 0 gives (100, 120)
        // and step 99 gives (199, 219). With 100 iterations neither remainder wraps round.
        editor.DragHandleTo(1, QPoint(100 + step % 200, 120 + step % 150));
        editor.ReleaseHandle();
        ++step;
    }
    state.counters["canvas_px"] = editor.Factor;
    renders.SetIcono(ix, original);
    renders.LiberaRenders();
}
BENCHMARK(BM_IconEditorHandleMove)->Unit(benchmark::kMillisecond)->Iterations(100);
#endif

} // namespace

int main(int argc, char** argv) { return RunGuiBenchmarks<QApplication>(argc, argv); }
