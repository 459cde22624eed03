#pragma once
// Registers what core provides to the process: the message and text dialogs,
// the warning sound, the regional number text of datasets. Defined in the
// core's ui library (core/ui/ModuleSetup.cpp); InstallServices calls it.

struct ProcessHooks;

void SetupCore(ProcessHooks& hooks);
