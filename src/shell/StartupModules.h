#pragma once
// What the start-up, the cloud-status cycle and the chat count use of modules
// built on top of the shell: the record editor, the body-composition module,
// the patient file page window, the import of older data, the login and the
// support chat. (The synchronisation workers are shell/CloudSyncService.h.) Each module registers its
// implementation in ModuleHooks through its ModuleSetup.h; until one is
// registered, the start-up skips its step with a log line.

#include <QString>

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
