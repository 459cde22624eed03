#include "app/ProgramContext.h"

#include "core/ErrorReport.h"
#include "core/Files.h"
#include "core/ModuleSetup.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"
#include "diet/ModuleSetup.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessLog.h"
#include "shell/ModuleSetup.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "sync/ModuleSetup.h"
#include "uikit/ButtonPainter.h"
#include "uikit/StyleFiles.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QDir>

ProgramContext::ProgramContext(const QString& dataRoot)
{
    m_dataRoot = QDir(dataRoot).absolutePath();
    QDir().mkpath(m_dataRoot);
    SetDataRootFolder(m_dataRoot);

    m_ownAppIni = std::make_unique<ini::IniFile>(AppIniFileName());
    m_ownDictionary = std::make_unique<TModDic>();
    m_ownSession = std::make_unique<TSES>();
    m_ownData = std::make_unique<TData_Q11>();
    m_ownAccessLog = std::make_unique<AccessLog>(AccessLog::FileNameFor(m_dataRoot, m_ownSession->Numero()));
    m_ownFacade = std::make_unique<RecordFacade>(*m_ownData, *m_ownAccessLog, m_ownModuleHooks, m_dataRoot);
    m_ownFacade->setSession(m_ownSession.get());
    m_ownFacade->setAppIni(m_ownAppIni.get());
    m_ownFacade->setTranslator([dic = m_ownDictionary.get()](const QString& text) { return dic->Tra(text); });

    m_appIni = m_ownAppIni.get();
    m_dictionary = m_ownDictionary.get();
    m_session = m_ownSession.get();
    m_data = m_ownData.get();
    m_accessLog = m_ownAccessLog.get();
    m_facade = m_ownFacade.get();
    m_moduleHooks = &m_ownModuleHooks;
}

ProgramContext::~ProgramContext()
{
    if (SES == m_session)
        ResetProgramState();
    if (m_logOpen)
        m_ownFacade->CerrarRegistroDeAccesos();
    m_ownModuleHooks = ModuleHooks{};
    dropKept();
    m_ownFacade.reset();
    m_ownData.reset();
}

void ProgramContext::OpenDataFile()
{
    QDir(m_dataRoot).mkpath(QStringLiteral("Datos"));
    m_ownData->OpenDatabaseTRV(m_dataRoot);
    m_ownFacade->AbrirRegistroDeAccesos();
    m_logOpen = true;
}

void InstallServices(ProgramContext& context)
{
    InstallModDic(&context.dictionary());
    SES = &context.session();
    Hooks().sessionExists = [] { return SES != nullptr; };
    InstallKeyTracker();
    // The installation settings (SetSupportContact, SetPatientKeySettings,
    // Keys::SetPasswordKey) keep their start values until the settings model
    // exists; it feeds them here.

    SetupCore(Hooks());
    // The vector icons, before any window is painted (once per process).
    CargaIconosVectoriales();
    SetupShell(context);
    SetupDiet(context);
    SetupSync(context);
}

void ResetProgramState()
{
    ResetHooks();
    SetButtonIconSource(nullptr);
    SetHintDrawingSource(nullptr);
    SetStyleFileOperations(nullptr);
    InstallModDic(nullptr);
    SES = nullptr;
    SetDataRootFolder(QString());
    ErrorFatal = false;
    ResetApplicationTerminate();
}
