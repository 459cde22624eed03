#include "shell/ButtonHintDrawings.h"

#include "core/ColourScheme.h"
#include "shell/HintVectorDrawing.h"
#include "uikit/ButtonPainter.h"

namespace {

class HintVectorDrawings : public HintDrawingSource
{
public:
    void paintHintDrawing(Canvas& canvas, const QString& hint, bool disabled) override
    {
        HintDrawingContext context;
        context.Disabled = disabled;
        context.ColorIconMain1 = QColorToColor(Palette().ColorIconMain1);
        ProcesaVectores(canvas, hint, TRect{}, 0, context);
    }
};

} // namespace

HintDrawingSource& HintVectorButtonDrawings()
{
    static HintVectorDrawings drawings;
    return drawings;
}
