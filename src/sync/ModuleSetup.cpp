#include "sync/ModuleSetup.h"

#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "sync/CloudSync.h"
#include "sync/DataFolderFilesHookImpl.h"
#include "sync/SetupRevisionQuery.h"

void SetupSync(ShellContext& context)
{
    context.moduleHooks().dataFolderFiles = &context.keep(std::make_unique<DataFolderFilesHookImpl>(context.dataRoot()));
    context.moduleHooks().cloudSync = &context.keep(std::make_unique<CloudSync>(
        context.data(), context.facade(), context.dataRoot(),
        CloudSync::ReadSettings(context.appIni(), context.session(), context.dataRoot())));
    ShellContext* shell = &context;
    UpdateCheckLinksOf(context).revisions = &context.keep(std::make_unique<LinkSetupRevisionSource>(
        [shell] { return SetupRevisionEndpoint::Read(shell->appIni()); }));
}
