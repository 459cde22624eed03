// The file page's data table of a patient with 200 visits (a weight check,
// a bio-impedance reading with its raw line and control values at each):
// building the table from the records (goal: under 100 ms), and drawing the
// element at the page's width (goal: under 16 ms, one frame), which walks
// only the columns in view.
#include "core/NumberText.h"
#include "filepage/DataTable.h"
#include "filepage/ElementRenderer.h"
#include "filepage/PageModel.h"
#include "patients/TanitaFields.h"
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"

namespace {

// Makes one synthetic patient and feeds it to two benchmarks, one calling LlenarTablaDeDatos and
// one drawing the table that call returns. Both prepare the input before their timed loop, so the
// cost of composing the record texts stays out of the figures. The values depend only on the visit
// number, so runs are comparable. The input holds a pointer to the field catalogue, not a copy,
// and the drawing side likewise links table, DataTableEnv and RenderEnv by pointers to locals that
// outlive the loop.
DataTableInput Patient200()
{
    DataTableInput in;
    in.catalogo = &CamposTanita();
    in.regFichaPaciente = QStringLiteral("|Tabla:Paciente|Altura:171|");
    for (int p = 1; p <= 5; ++p)
        in.parametros.push_back({QString::number(17000000 + p), QStringLiteral("Parámetro %1").arg(p),
                                 QStringLiteral("mg/dl"), QStringLiteral("0.#")});
    for (int v = 0; v < 200; ++v) {
        // Visits are seven days apart: visit 0 falls on 40000.4 and visit 199 on 40000 + 1393 +
        // 0.4 = 41393.4.
        const double fecha = 40000 + v * 7 + 0.4;
        // Values fall in a straight line with the visit number, so neighbouring visits differ: the
        // weight starts at 95 and ends near 95 - 199 * 0.1 = 75.1.
        const auto n = [v](double base, double step) { return FloatToGeneralText(base - v * step); };
        in.registros.push_back({fecha, QStringLiteral("PesoIdeal"),
                                QStringLiteral("|Peso:") + n(95, 0.1) + QStringLiteral("|Altura:171|")});
        in.registros.push_back(
            {fecha + 0.01, QStringLiteral("BioImpedancia"),
             QStringLiteral("|Peso:") + n(95, 0.1) + QStringLiteral("|MG:") + n(30, 0.04) + QStringLiteral("|PorFat:")
                 + n(31, 0.03) + QStringLiteral("|MLG:") + n(65, 0.05) + QStringLiteral("|ACT:") + n(45, 0.02)
                 + QStringLiteral("|MasaMuscular:") + n(60, 0.03) + QStringLiteral("|IMC:") + n(32, 0.02)
                 + QStringLiteral("|MB:1800|IndiceMuscular:5|MasaOsea:3,1|TipoCuerpo:2|Serial:#Wk#95.0#UF#512#XF#-35.2"
                                  "#RF#480#pF#-6.1#GH#530#|")});
        QString valores = QStringLiteral("|Fecha:") + FloatToGeneralText(fecha) + u'|';
        for (const ControlParameter& p : in.parametros)
            valores += p.id + u':' + n(120, 0.1) + u'|';
        in.valores.push_back(valores);
    }
    return in;
}

void BM_BuildTable200Visits(benchmark::State& state)
{
    const DataTableInput in = Patient200();
    for (auto _ : state)
        benchmark::DoNotOptimize(LlenarTablaDeDatos(in));
}
BENCHMARK(BM_BuildTable200Visits)->Unit(benchmark::kMillisecond);

void BM_DrawTable200Visits(benchmark::State& state)
{
    const DataTable table = LlenarTablaDeDatos(Patient200());
    PageElement e;
    e.name = QStringLiteral("PtTablaDeDatos");
    e.label = {QStringLiteral("Título="), QStringLiteral("Tipo=TablaDeDatos")};
    e.width = 1200;
    e.height = 48;
    DataTableEnv tenv;
    tenv.tabla = &table;
    tenv.offsetX = 800;
    // Visit 190 has its records at 41330.4 and 41330.41. The selected date, 41330.99, lies on the
    // same day after both and before visit 191.
    tenv.fechaSeleccionada = 40000 + 190 * 7 + 0.99;
    RenderEnv env;
    env.tablaDeDatos = &tenv;
    {
        // One untimed pass with 1 as third argument runs before the loop, which passes 0. The
        // element goes in by name, and its height is read again afterwards for the loop's canvases
        // and for the counter.
        ImageCanvas measure(QSize(e.width, e.height));
        GenEndDrag(e, measure, 1, env);
    }
    for (auto _ : state) {
        ImageCanvas canvas(QSize(e.width, e.height));
        GenEndDrag(e, canvas, 0, env);
        benchmark::DoNotOptimize(canvas.takeImage());
    }
    state.counters["rows"] = double(table.filas.size());
    state.counters["height"] = double(e.height);
    state.counters["columns"] = double(table.columnas.size());
}
BENCHMARK(BM_DrawTable200Visits)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
