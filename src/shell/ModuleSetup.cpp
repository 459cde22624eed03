#include "shell/ModuleSetup.h"

#include "shell/LocalDataFolderFiles.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

void SetupShell(ShellContext& context)
{
    context.moduleHooks().dataFolderFiles =
        &context.keep(std::make_unique<LocalDataFolderFiles>(context.dataRoot()));
}
