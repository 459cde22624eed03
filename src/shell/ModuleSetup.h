#pragma once
// Registers the shell's own implementations into the context: the data-folder
// file operations on the local program folder (the synchronisation module
// replaces them with its own when it registers after the shell), and the
// style files of the dialogs over them, the windows of the settings dialog
// (shell/ui/ShellWindows.h) and the login the start-up runs. Defined in the
// shell's widget library.

class ShellContext;

void SetupShell(ShellContext& context);
