// Each body-composition chart of the file page repainted at its page size
// for a demo patient with a segmental reading: the computation from the
// patient state and the drawing on a 32-bit image. A page repaints every
// chart it shows, so each one must stay below a frame (16 ms).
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

struct Element
{
    const char* name;
    int w, h;
    const char* label; // lines split by "\n"
};

const Element kElements[] = {
    {"Compo", 530, 346, "Clase=Compo"},
    {"Estado", 346, 346, "Clase=Estado"},
    {"Biva", 530, 346, "Clase=Biva"},
    {"CSINBODY", 469, 286, "Clase=CSINBODY"},
    {"Somatotipo", 298, 298, "Clase=Somatotipo"},
    {"DistribucionSegmental/Tot", 175, 130, "Clase=Distribución Segmental\nSegmento=Tot"},
    {"DistribucionSegmental/Tr", 233, 130, "Clase=Distribución Segmental\nSegmento=Tr"},
    {"Pentagono/DMM", 369, 207, "Clase=Pentagono\nModo=DMM"},
    {"Pentagono/DMG", 369, 207, "Clase=Pentagono\nModo=DMG"},
    {"Balance/BMM", 369, 207, "Clase=Balance\nModo=BMM"},
    {"Balance/BMG", 369, 207, "Clase=Balance\nModo=BMG"},
    {"Pastel/MMS", 235, 145, "Clase=Pastel\nModo=MMS\nCampo1=MLG|MLG|Sector Superior\nCampo2=MG|MG|Sector Inferior"},
    {"Pastel/MLG-MG", 235, 92, "Clase=Pastel\nCampo1=MLG|MLG|Masa Libre de Grasa\nCampo2=MG|MG|Masa Grasa"},
    {"GrasaIdeal", 235, 92, "Clase=GrasaIdeal"},
};

// The first demo patient (an adult with a segmental reading) loaded from a
// seeded store.
struct DemoPatient
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;
    PatientPageState state;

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
    }
};

DemoPatient& Patient()
{
    static DemoPatient patient;
    return patient;
}

void BM_BodyChart(benchmark::State& run, const Element& e)
{
    FakeChartContext c;
    c.size = QSize(e.w, e.h);
    c.topMargin = 25;
    c.compacto = false;
    c.state = Patient().state;
    c.label = QString::fromUtf8(e.label).split(u'\n');
    QImage image(c.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : run) {
        image.fill(Qt::white);
        c.zones.clear();
        c.translated.clear();
        ImageCanvas canvas(image);
        PintarGrafico(c, canvas, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const Element& e : kElements)
        benchmark::RegisterBenchmark((QStringLiteral("BM_BodyChart/") + QString::fromUtf8(e.name)).toUtf8().constData(),
                                     [&e](benchmark::State& run) { BM_BodyChart(run, e); })
            ->Unit(benchmark::kMicrosecond);
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
