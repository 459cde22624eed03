#include "app/ProgramContext.h"

#include "core/ErrorReport.h"
#include "core/Files.h"
#include "core/LegacyKeys.h"
#include "core/ModuleSetup.h"
#include "core/Keys.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"
#include "core/ui/QtTranslations.h"
#include "diet/ModuleSetup.h"
#include "exchange/ModuleSetup.h"
#include "foodbank/ModuleSetup.h"
#include "practice/ModuleSetup.h"
#include "reports/ModuleSetup.h"
#include "platform/ini/IniFile.h"
#include "shell/AccessLog.h"
#include "patients/ModuleSetup.h"
#include "charts/ModuleSetup.h"
#include "filepage/ModuleSetup.h"
#include "shell/ModuleSetup.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "sync/ModuleSetup.h"
#include "uikit/ButtonPainter.h"
#include "uikit/StyleFiles.h"

#include <QCoreApplication>
#include <QDir>

ProgramContext::ProgramContext(const QString& dataRoot)
{
    m_dataRoot = QDir(dataRoot).absolutePath();
    QDir().mkpath(m_dataRoot);
    SetDataRootFolder(m_dataRoot);

    m_ownAppIni = std::make_unique<ini::IniFile>(AppIniFileName());
    m_ownDictionary = std::make_unique<TModDic>();
    m_ownSettings = std::make_unique<TSettingsStore>(*m_ownAppIni, QDir(m_dataRoot).filePath(QStringLiteral("PROXY.INI")),
                                                     settings::InstallationKeys::FileNameFor(AppIniFileName()));
    m_ownSettings->setTranslator([dic = m_ownDictionary.get()](const QString& text) { return dic->Tra(text); });
    m_ownSession = std::make_unique<TSES>(TSettingsStore::SessionInstalacion(m_ownSettings->Live().Instalacion));
    m_ownData = std::make_unique<TData_Q11>();
    m_ownData->setSession(m_ownSession.get());
    m_ownAccessLog = std::make_unique<AccessLog>(AccessLog::FileNameFor(m_dataRoot, m_ownSession->Numero()));
    m_ownFacade = std::make_unique<RecordFacade>(*m_ownData, *m_ownAccessLog, m_ownModuleHooks, m_dataRoot);
    m_ownFacade->setSession(m_ownSession.get());
    m_ownFacade->setAppIni(m_ownAppIni.get());
    m_ownFacade->setTranslator([dic = m_ownDictionary.get()](const QString& text) { return dic->Tra(text); });

    m_appIni = m_ownAppIni.get();
    m_settings = m_ownSettings.get();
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
    m_ownSettings->setRecordStore(nullptr, nullptr);
    m_ownFacade.reset();
    m_ownData.reset();
}

void ProgramContext::OpenDataFile()
{
    QDir(m_dataRoot).mkpath(QStringLiteral("Datos"));
    m_ownData->OpenDatabaseTRV(m_dataRoot);
    m_ownFacade->AbrirRegistroDeAccesos();
    m_logOpen = true;
    m_ownSettings->setRecordStore(m_ownFacade.get(), m_ownSession.get());
    m_ownSettings->CargarTextosWeb();
}

void InstallServices(ProgramContext& context)
{
    // The build's version is the program's version wherever it is shown.
    QCoreApplication::setApplicationVersion(QStringLiteral(Q11_VERSION));
    InstallModDic(&context.dictionary());
    SES = &context.session();
    Hooks().sessionExists = [] { return SES != nullptr; };
    InstallKeyTracker();
    // The installation's keys (Keys::SetPasswordKey, the patient password
    // table), support contact and design font, then every setting.
    context.settings().ApplyInstallation();
    context.settings().Cargar();

    SetupCore(Hooks());
    SetupShell(context);
    SetupDiet(context);
    SetupFoodbank(context);
    SetupPatients(context);
    SetupCharts(context);
    SetupFilePage(context);
    SetupReports(context);
    SetupPractice(context);
    SetupSync(context);
    SetupExchange(context);
}

void ResetProgramState()
{
    ResetHooks();
    RemoveQtTranslations();
    SetButtonIconSource(nullptr);
    SetHintDrawingSource(nullptr);
    SetStyleFileOperations(nullptr);
    InstallModDic(nullptr);
    SES = nullptr;
    SetDataRootFolder(QString());
    Keys::SetPasswordKey(Keys::PasswordKeyId::EmailPassword, {});
    Keys::SetPasswordKey(Keys::PasswordKeyId::ProxyPassword, {});
    Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, {});
    SetLegacyKeysFile(QString());
    ErrorFatal = false;
    ResetApplicationTerminate();
}
