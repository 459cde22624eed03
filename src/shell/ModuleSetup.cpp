#include "shell/ModuleSetup.h"

#include "shell/DataFolderStyleFiles.h"
#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

void SetupShell(ShellContext& context)
{
    DataFolderFilesHook& files = context.keep(std::make_unique<LocalDataFolderFiles>(context.dataRoot()));
    context.moduleHooks().dataFolderFiles = &files;
    // The dialogs' style files go through the data-folder file operations and
    // are registered for synchronisation through the facade.
    SetStyleFileOperations(&context.keep(std::make_unique<DataFolderStyleFiles>(files, context.facade())));
}
