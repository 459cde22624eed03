#pragma once
// The program's one composition root. It owns the application INI file, the
// dictionary, the session, the data module, the access log, the record
// facade and the module hooks; InstallServices then fills every seam of the
// process (core/ProcessHooks.h) and lets each module register itself through
// its ModuleSetup.h. Windows receive the context as a ShellContext (or the
// one service they need) in their constructor.
//
// Constructing the context makes the data root the process's program folder
// (core/Files.h) and creates it when missing; it opens no file.

#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include <memory>

class ProgramContext : public ShellContext
{
public:
    explicit ProgramContext(const QString& dataRoot);
    ~ProgramContext();

    // Opens the data file Datos/Datos.QB11 (creating it when missing) and
    // the access log attached to it, then loads the settings kept in the
    // record store.
    void OpenDataFile();

private:
    std::unique_ptr<ini::IniFile> m_ownAppIni;
    std::unique_ptr<TSettingsStore> m_ownSettings;
    std::unique_ptr<TModDic> m_ownDictionary;
    std::unique_ptr<TSES> m_ownSession;
    std::unique_ptr<TData_Q11> m_ownData;
    std::unique_ptr<AccessLog> m_ownAccessLog;
    ModuleHooks m_ownModuleHooks;
    std::unique_ptr<RecordFacade> m_ownFacade;
    bool m_logOpen = false;
};

// Fills every seam of the process from the context: the dialogs core calls,
// the dictionary and session of the run, the regional number text of
// datasets, the key tracker; then each module's setup, lowest layer first.
void InstallServices(ProgramContext& context);

// Empties what the context and InstallServices set for the process (the
// seams, the run's dictionary and session, the data root, a fatal error or
// a requested termination); the installed context's destructor calls it, and tests call
// it between cases.
void ResetProgramState();
