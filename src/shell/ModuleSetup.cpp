#include "shell/ModuleSetup.h"

#include "core/ColourScheme.h"
#include "shell/DataFolderStyleFiles.h"
#include "shell/HintVectorDrawing.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "uikit/ButtonPainter.h"

namespace {

// The drawings written in painted buttons' hints, drawn by the hint-text
// vector drawings.
class HintVectorButtonDrawings : public HintDrawingSource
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

void SetupShell(ShellContext& context)
{
    // Painted buttons draw their icons with the vector icon renderer (once
    // the start-up has loaded it) and the drawings of their hints.
    static HintVectorButtonDrawings hintDrawings;
    UseVectorIconsOnButtons();
    SetHintDrawingSource(&hintDrawings);
    DataFolderFilesHook& files = context.keep(std::make_unique<LocalDataFolderFiles>(context.dataRoot()));
    context.moduleHooks().dataFolderFiles = &files;
    // The dialogs' style files go through the data-folder file operations and
    // are registered for synchronisation through the facade.
    SetStyleFileOperations(&context.keep(std::make_unique<DataFolderStyleFiles>(files, context.facade())));
}
