// The diet report:
// - a report of about 200 pages (daily menus in three layouts and the
//   alternative recipes of a 120-day diet over the demo bank) prepared and
//   written as a PDF (goal: under 2 s), and again with both plannings and
//   the allergens on (same goal);
// - a 30-page advice sheet read from its rich-text file and written back;
// - the fifteen report-kind thumbnails repainted after a style change (goal: under 16 ms);
// - the report dialog's show on the demo diet as the diet window opens it
//   (goal: under 200 ms).
#include "app/ProgramContext.h"
#include "diet/DemoData.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietWindowView.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/report/PdfExport.h"
#include "platform/richtext/RtfCodec.h"
#include "platform/canvas/ImageCanvas.h"
#include "reports/DietReportRun.h"
#include "reports/ReportThumbnails.h"
#include "reports/ui/UnitDlgImprimirDieta.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "support/DemoBank.h"
#include "support/GuiBenchmarkMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

struct DemoRoot
{
    QTemporaryDir root;
    DemoRoot() { DemoData::seedDemoRoot(root.path(), DemoBankSource()); }
    QString bank() const { return QDir(root.path()).filePath(QStringLiteral("Bancos/") + DemoData::BankName); }
};

void BM_DietReport200PagesToPdf(benchmark::State& state)
{
    DemoRoot demo;
    db::Database database;
    database.open(demo.bank());
    std::vector<int> recipes;
    std::vector<int> groups;
    db::Query q(database, QStringLiteral("SELECT IdReceta, IdGrupo FROM RecGru ORDER BY IdReceta LIMIT 400"));
    while (q.next()) {
        recipes.push_back(int(q.integer(0)));
        groups.push_back(int(q.integer(1)));
    }
    TDieta_Q11 dieta;
    dieta.Comidas = {cDesayuno_Q11, cMediaManana_Q11, cAlmuerzo_Q11, cAlmuerzo_Q11, cMediaTarde_Q11, cCena_Q11};
    size_t n = 0;
    for (int d = 0; d < 120; ++d) {
        std::vector<tPlato> day;
        for (size_t p = 0; p < dieta.Comidas.size(); ++p, ++n) {
            tPlato plato;
            plato.Receta = recipes[n % recipes.size()];
            plato.Grupo = groups[n % groups.size()];
            plato.Gramos = 80 + int(n % 120);
            day.push_back(plato);
        }
        dieta.Platos.push_back(day);
    }
    dietreport::SqlDishBank bank(database);
    dietreport::DietReportInputs in;
    in.dieta = &dieta;
    in.bank = &bank;
    in.nombrePaciente = QStringLiteral("Lucía");
    in.excluidas = std::set<int>{};
    for (dietreport::CheckItem& k : in.choices.kinds)
        k.checked = false;
    for (int k : {3, 4, 5, 10})
        in.choices.kinds[size_t(k)].checked = true;
    // About as many pages with both plannings in place of one daily layout,
    // and the allergens' texts and icons on.
    if (state.range(0) == 1) {
        in.choices.kinds[5].checked = false;
        for (int k : {8, 14})
            in.choices.kinds[size_t(k)].checked = true;
        in.choices.options[dietreport::OptAlergenos].checked = true;
    }
    int pages = 0;
    qsizetype bytes = 0;
    for (auto _ : state) {
        dietreport::DietReportRun run(in);
        const report::PreparedReport prepared = run.Preparar();
        pages = prepared.pageCount();
        bytes = report::pdfBytes(prepared).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_DietReport200PagesToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 30-page advice sheet: its rich-text file read into the report's document
// and the document written back as RTF (figures reported).
void BM_AdviceSheet30PagesReadAndWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    QTextDocument source;
    QTextCursor cursor(&source);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 1; i <= 1500; ++i) {
        cursor.insertText(QStringLiteral("Consejo %1: ").arg(i), bold);
        cursor.insertText(QStringLiteral("beba agua a menudo, coma despacio y evite el sol de mediodía en verano."), {});
        cursor.insertBlock();
    }
    const QString file = dir.filePath(QStringLiteral("Treinta.Premisa"));
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(RichText::DocumentToRtf(source).toLatin1());
    }
    qsizetype bytes = 0;
    for (auto _ : state) {
        const auto document = dietreport::CargarPremisa(file, false);
        bytes = RichText::DocumentToRtf(*document).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rtf_bytes"] = double(bytes);
}
BENCHMARK(BM_AdviceSheet30PagesReadAndWrite)->Unit(benchmark::kMillisecond);

// The fifteen report-kind thumbnails repainted after a style change (goal: under 16 ms).
void BM_FifteenThumbnailsRepaint(benchmark::State& state)
{
    dietreport::EstiloInforme estilo;
    dietreport::TextosPortada portada;
    std::vector<QImage> images;
    for (int kind = 0; kind < dietreport::KindCount; ++kind) {
        const bool shortOne = kind == 4 || kind == 6 || kind == 8 || kind == 11 || kind == 14;
        images.emplace_back(121, shortOne ? 113 : 177, QImage::Format_ARGB32_Premultiplied);
    }
    int n = 0;
    for (auto _ : state) {
        estilo.cfs = QColor::fromHsv((n++ * 37) % 360, 200, 200);
        for (int kind = 0; kind < dietreport::KindCount; ++kind) {
            ImageCanvas canvas(images[size_t(kind)]);
            dietreport::PintarMiniatura(canvas, images[size_t(kind)].size(), kind, kind % 2 == 0, QStringLiteral("Informe"),
                                        estilo, portada, QFont(QStringLiteral("DejaVu Sans"), 8));
        }
        benchmark::DoNotOptimize(images.front().constBits());
    }
}
BENCHMARK(BM_FifteenThumbnailsRepaint)->Unit(benchmark::kMillisecond);

void BM_DialogShowOnTheDemoDiet(benchmark::State& state)
{
    DemoRoot demo;
    auto context = std::make_unique<ProgramContext>(demo.root.path());
    InstallServices(*context);
    context->OpenDataFile();
    // The diet window of the run on the demo root's bank, as the shell opens it.
    DietWindowHook* dieta = context->moduleHooks().dietWindow;
    dieta->create();
    dieta->loadDiet(DemoData::DietPath, false);
    dieta->present(QDir(demo.root.path()).filePath(DemoData::DietPath), QStringLiteral("Lucía"));
    DietWindowView* window = CurrentDietWindow(*context);
    TDlgImprimirDieta& dialog = DlgImprimirDieta(*context);
    dialog.SetVentana(window);
    for (auto _ : state) {
        dialog.FormShow();
        dialog.show();
        QApplication::processEvents();
        state.PauseTiming();
        dialog.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    delete window->widget();
    ResetProgramState();
}
BENCHMARK(BM_DialogShowOnTheDemoDiet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
