#include "shell/ModuleSetup.h"

#include "shell/ButtonHintDrawings.h"
#include "shell/DataFolderStyleFiles.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgUsuario.h"
#include "uikit/ButtonPainter.h"

void SetupShell(ShellContext& context)
{
    // Painted buttons draw their icons with the vector icon renderer (once
    // the start-up has loaded it) and the drawings of their hints.
    UseVectorIconsOnButtons();
    SetHintDrawingSource(&HintVectorButtonDrawings());
    DataFolderFilesHook& files = context.keep(std::make_unique<LocalDataFolderFiles>(context.dataRoot()));
    context.moduleHooks().dataFolderFiles = &files;
    // The dialogs' style files go through the data-folder file operations and
    // are registered for synchronisation through the facade.
    SetStyleFileOperations(&context.keep(std::make_unique<DataFolderStyleFiles>(files, context.facade())));
    // The windows the settings dialog opens (SMTP options and test, backup)
    // and the backup reminder of the closing.
    context.moduleHooks().settingsWindows = &context.keep(std::make_unique<TShellWindows>(context));
    // The login the start-up runs.
    context.moduleHooks().login = &context.keep(std::make_unique<ProgramLogin>(context));
}
