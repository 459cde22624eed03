#pragma once
// What the start-up, the cloud-status cycle and the chat count use of modules
// built on top of the shell: the record editor, the body-composition module,
// the patient file page window, the import of older data, the login and the
// support chat. (The synchronisation workers are shell/CloudSyncService.h.) Each module registers its
// implementation in ModuleHooks through its ModuleSetup.h; until one is
// registered, the start-up skips its step with a log line.

#include <QString>

#include <functional>

class QWidget;

// A window or data module that the start-up creates once, when missing.
class StartupModuleHook
{
public:
    virtual ~StartupModuleHook() = default;
    virtual bool exists() const = 0;
    virtual void create() = 0;
};

// The import dialog of older data (`TDlgImportar`).
class ImportSuggestionHook
{
public:
    virtual ~ImportSuggestionHook() = default;
    // Searches this computer for data of the older generations
    // (`BtnAutomaticoClick`); not empty when something was found
    // (`LastBtnAutomaticoClickResult`).
    virtual QString automaticSearch() = 0;
    // Shows the dialog modally, searching again when it opens.
    virtual void showWithSearch() = 0;
};

// The login window is `LoginHook` in shell/ModuleHooks.h.

// The support chat (`NumeroDeMensajesXLeer` and its dialog).
// The manual synchronisation dialog (`TDlgSincronizaNubeQ11`).
class SyncDialogHook
{
public:
    virtual ~SyncDialogHook() = default;
    // Shows the dialog modally; with startAndClose the pass starts 100 ms
    // after showing and the dialog closes itself when it ends. full: a full
    // synchronisation ("Reset Fecha UTC"). The dialog is placed beside
    // `anchor` (the menu bar's utilities button) when one is given, else it
    // opens where it was last shown.
    virtual void open(bool startAndClose, bool full, QWidget* anchor = nullptr) = 0;
    // Asks the pass of the open dialog to stop without the stop question
    // (a caller that waited long enough); the dialog opened to start and
    // close then closes once the pass has stopped.
    virtual void stopPass() {}
    // Called on the user-interface thread after each pass of the dialog:
    // whether it ended normally and took the web texts' record.
    std::function<void(bool done, bool tookWebTexts)> onPassEnded;
};

class ChatHook
{
public:
    virtual ~ChatHook() = default;
    // Unread messages; raises when the data server cannot be asked.
    virtual int unreadCount() = 0;
    virtual bool dialogVisible() const = 0;
    // Shows the support chat dialog modally; false when there is none.
    virtual bool openDialog() { return false; }
};
