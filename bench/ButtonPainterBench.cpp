// How long one painted button takes to paint: the button timer repaints every
// fading button every 10 ms, so a paint must stay far below that.
#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "support/GuiBenchmarkMain.h"
#include "uikit/ButtonPainter.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <benchmark/benchmark.h>

namespace {

ButtonModel model(const QString& name, QSize size, const QString& hint, const QString& icon, int tag)
{
    ButtonModel b = DeclaredButton(name, size, hint, icon);
    b.tag = tag;
    return b;
}

void paint(benchmark::State& state, const ButtonModel& b)
{
    const ButtonLook look = ButtonLookFromPalette();
    QImage image(b.size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        ImageCanvas canvas(image);
        GenericBtnBitmapResize(canvas, b, look);
        benchmark::DoNotOptimize(image.bits());
    }
}

void TextButtonWithBadge(benchmark::State& state)
{
    paint(state, model("BtnMensajes", QSize(120, 33), "Mensajes|C12", {}, 55));
}
BENCHMARK(TextButtonWithBadge);

void IconAndCaptionButton(benchmark::State& state)
{
    CargaIconosVectoriales();
    UseVectorIconsOnButtons();
    paint(state, model("BtnOK", QSize(102, 33), "Guardar cambios|", "Añadir", 40));
}
BENCHMARK(IconAndCaptionButton);

void MenuButton(benchmark::State& state)
{
    CargaIconosVectoriales();
    UseVectorIconsOnButtons();
    paint(state, model("BtnMenuAñadir", QSize(53, 43), "Añadir|", "Añadir", 70));
}
BENCHMARK(MenuButton);

} // namespace

int main(int argc, char** argv)
{
    return RunGuiBenchmarks(argc, argv);
}
