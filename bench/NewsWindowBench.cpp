// The what's-new window shown as the start-up shows it: the list filled from
// the settings and the user's flags, the window laid out and its page painted.
// It comes up at most once per start, so it must stay well below 200 ms.
#include "app/ProgramContext.h"
#include "platform/ini/IniFile.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitDlgNovedades.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/ui/UnitFramePaint32.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

struct NewsContext
{
    QTemporaryDir root;
    std::unique_ptr<ProgramContext> context;

    NewsContext()
    {
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        context->OpenDataFile();
        context->session().NombreUsuario = QStringLiteral("Ana");
        const QString section = QStringLiteral("Instalacion");
        context->appIni().WriteString(section, QStringLiteral("NovedadVideo"), QStringLiteral("https://v.example.org/a"));
        context->appIni().WriteString(section, QStringLiteral("NovedadReceta"), QStringLiteral("https://b.example.org/r"));
        context->appIni().WriteString(section, QStringLiteral("NovedadBusqueda"), QStringLiteral("https://b.example.org/s"));
    }
};

void BM_NewsWindowShown(benchmark::State& state)
{
    NewsContext news;
    for (auto _ : state) {
        auto* dlg = new TDlgNovedades(*news.context);
        dlg->LlenarListaDeNovedades();
        dlg->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg->Fpt->PageImage().constBits());
        dlg->hide();
        delete dlg;
    }
}
BENCHMARK(BM_NewsWindowShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks<QApplication>(argc, argv);
}
