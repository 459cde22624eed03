// The legacy store on a data file of 100,000 records written with test keys:
// a format-2 file loaded (contents left scrambled until used), and one
// 1,000-id page of a list query over 100,000 patient records.
#include "exchange/legacy/LegacyTestKeys.h"
#include "exchange/legacy/UnitSDSdat.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Ids run from 12000001 to 12100000, all inside the 12000001 to 12999999 range that the list query
// asks for.
constexpr int Records = 100000;

struct Format2File
{
    LegacyTestKeys keys;
    QTemporaryDir dir;
    // Built from dir, so dir has to stay declared above it: members are initialised in declaration
    // order.
    QString path = dir.filePath(QStringLiteral("DATOS.QB8"));

    Format2File()
    {
        legacy::LegacyLineCodec codec;
        const QString key = legacy::LegacyLineCodec::NewFileKey();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // The file's own key goes encoded on the second line, and the same key scrambles every
        // record below.
        file.write("Formato=2\r\n" + codec.EncodeDnaLine(key).toLatin1() + "\r\n");
        for (int i = 0; i < Records; ++i) {
            legacy::Format2Line line;
            line.Id = 12000001 + i;
            // Dates cycle through 40000 to 42999, so 33 or 34 records share each one; the content
            // repeats the same date.
            line.Fecha = 40000 + i % 3000;
            line.FechaRecUtc = 45000.5 + i;
            line.Content = legacy::LegacyLineCodec::ScrambleContent(
                QStringLiteral("|Nombre:Paciente %1|Apellidos:Pérez Gil|Consulta:%2|Fecha:%3|")
                    .arg(i)
                    .arg(1 + i % 3)
                    .arg(40000 + i % 3000),
                key);
            file.write(legacy::ComposeFormat2Line(line).toLatin1() + "\r\n");
        }
    }
};

Format2File& SharedFile()
{
    // Written on the first call and shared by both benchmarks, which call this before their loops
    // so that the writing is not timed.
    static Format2File file;
    return file;
}

void BM_LoadFormat2File100000Lines(benchmark::State& state)
{
    Format2File& f = SharedFile();
    for (auto _ : state) {
        // A new store each pass makes every load start from nothing; destroying it is timed too.
        TSDSdat store;
        store.fnDATOS = f.path;
        store.LoadFileNew(tLfnOpciones::lfnNada);
        benchmark::DoNotOptimize(store.CdsMain.RecordCount());
    }
}
BENCHMARK(BM_LoadFormat2File100000Lines)->Unit(benchmark::kMillisecond);

void BM_GetListPageOver100000Records(benchmark::State& state)
{
    Format2File& f = SharedFile();
    TSDSdat store;
    store.fnDATOS = f.path;
    // Loaded once, outside the loop, so only the query is measured.
    store.LoadFileNew(tLfnOpciones::lfnTodo);
    QString user;
    for (auto _ : state) {
        const QString reply = store.ProcesaComando(QStringLiteral("GetList|12000001|12999999||Fecha|||||5|"), user,
                                                   QStringLiteral("XXX"));
        benchmark::DoNotOptimize(reply.size());
    }
}
BENCHMARK(BM_GetListPageOver100000Records)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
