// Each thermometer scale of a demo patient repainted at page size (469 x 92)
// in the compact and the classic layout: the set-up from the patient state
// and the drawing on a 32-bit image. A page repaints every thermometer it
// shows, so each one must stay far below a frame (16 ms).
#include "app/ProgramContext.h"
#include "charts/ChartPainter.h"
#include "charts/FakeChartContext.h"
#include "core/DateText.h"
#include "patients/CurrentPatientState.h"
#include "patients/DemoPatients.h"
#include "platform/canvas/ImageCanvas.h"
#include "shell/RecordFacade.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

const char* const kScales[] = {
    "Imc", "Peso", "%MG", "%MG4sk", "%MLG", "ACT", "AEC", "AIC", "AECACT", "Minerales", "Proteinas",
    "MasaMuscularEsquelética", "MasaCelularCorporal", "MM", "MM3", "CalidadMuscular", "MO", "GV", "TM", "EM",
    "IndSarcopenia", "AF50", "RatioECMeBCMe", "IndCC", "IndCM", "RsC", "FT", "WC", "IF", "Rcv", "Rimc", "MBC", "MB",
    "PPM",
};

// The first demo patient (an adult with readings) loaded from a seeded store.
struct DemoPatient
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    PatientPageState state;
    double altura = 0;

    DemoPatient()
    {
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        RecordFacade& f = context->facade();
        const TDateTime hoy = EncodeDate(2026, 12, 18);
        DemoPatients::Seed(f, nullptr, hoy);
        f.CargarPacienteID(QStringLiteral("12000001"), false);
        state.setFechaRegistroSel(hoy);
        Rellenar(f, state, RellenarOptions{});
        altura = f.BuscaValor(QStringLiteral("Altura"), QString(), 0, 0);
    }
};

DemoPatient& Patient()
{
    static DemoPatient patient;
    return patient;
}

void BM_Thermometer(benchmark::State& run, const QString& escala, bool compact)
{
    FakeChartContext c;
    c.size = QSize(469, 92);
    c.topMargin = 25;
    c.compacto = compact;
    c.state = Patient().state;
    c.altura = Patient().altura;
    c.label = {QStringLiteral("Tipo=Gráfico"), QStringLiteral("Clase=Termometro"), QStringLiteral("Escala=") + escala};
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        image.fill(Qt::white);
        c.zones.clear();
        ImageCanvas canvas(image);
        PintarGrafico(c, canvas, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* escala : kScales)
        for (bool compact : {true, false})
            benchmark::RegisterBenchmark(
                (QStringLiteral("BM_Thermometer/") + QString::fromUtf8(escala) + (compact ? "/compact" : "/classic"))
                    .toUtf8()
                    .constData(),
                [escala, compact](benchmark::State& run) { BM_Thermometer(run, QString::fromUtf8(escala), compact); })
                ->Unit(benchmark::kMicrosecond);
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
