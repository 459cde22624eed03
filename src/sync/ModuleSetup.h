#pragma once
// Registers the synchronisation module into the context: the data-folder
// file operations (in place of the shell's local ones) and the cloud-sync
// service that the main window's cloud-status cycle drives.

class ShellContext;

void SetupSync(ShellContext& context);
