// The file page's history panel of a patient with 2,000 records: reading
// the rows of `Registros` and painting the list with its icons into a panel
// of 205 x 700 pixels, as every scroll step and hover change does (goal:
// under 16 ms, one frame).
#include "core/NumberText.h"
#include "filepage/HistoryPanel.h"
#include "platform/canvas/ImageCanvas.h"
#include "shell/CurrentPatient.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/UnitDlgVectorRenders.h"

namespace {

void BM_PaintHistory2000Records(benchmark::State& state)
{
    CurrentPatient patient([](const QString& kind) { return kind + QStringLiteral("000001"); });
    patient.empty();
    const QString kinds[] = {QStringLiteral("PesoIdeal"), QStringLiteral("BioImpedancia"), QStringLiteral("Valores"),
                             QStringLiteral("Antropometria"), QStringLiteral("Notas")};
    const auto same = [](const QString& s) { return s; };
    patient.addLoaded(13000001, QStringLiteral("|Tabla:Paciente|Nombre:Ana|"), same);
    for (int i = 0; i < 2000; ++i) {
        const QString tabla = i % 50 == 0 ? QStringLiteral("Fichero") : kinds[i % 5];
        QString reg = QStringLiteral("|Tabla:") + tabla + QStringLiteral("|Fecha:") + FloatToGeneralText(40000 + i * 1.5 + 0.4)
                      + u'|';
        if (tabla == QStringLiteral("Fichero"))
            reg += QStringLiteral("Nombre:Informe de la visita número ") + QString::number(i)
                   + QStringLiteral(".pdf|File:13000001_informe.pdf|");
        patient.addLoaded(13000100 + i, reg, same);
    }
    HistoryPaintInput in;
    in.today = 40000 + 3000;
    in.font = QFont(QStringLiteral("Sans"), 9);
    in.offsetVertical = -20000;
    in.zonaBajoElRaton = 3;
    in.icon = [](Canvas& canvas, const QString& icon, const QRect& square) {
        if (TDlgVectorRenders* r = DlgVectorRenders(); r && r->HasIcon(icon))
            r->RenderIcon(canvas, icon, square.width(), square.height(), square.left(), square.top(), false, false);
    };
    size_t zonas = 0;
    for (auto _ : state) {
        const std::vector<HistoryRow> rows = HistoryRowsOf(patient.Registros());
        in.rows = &rows;
        ImageCanvas canvas(QSize(205, 700));
        const HistoryPaintResult r = PintarHistorico(canvas, in);
        zonas = r.zonas.size();
        benchmark::DoNotOptimize(canvas.takeImage());
    }
    state.counters["zones"] = double(zonas);
}
BENCHMARK(BM_PaintHistory2000Records)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
