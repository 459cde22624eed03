#include "app/ProgramStartup.h"

#include "app/ProgramContext.h"
#include "core/AppEvents.h"
#include "core/DateText.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/LogFile.h"
#include "core/ModuleSetup.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"
#include "core/ui/DlgMyCommandLine.h"
#include "core/ui/FrmTraslate.h"
#include "platform/db/Cursor.h"
#include "platform/ini/IniFile.h"
#include "platform/os/SingleInstanceLock.h"
#include "shell/CloudCycle.h"
#include "shell/CloudSyncService.h"
#include "shell/DietWindowHook.h"
#include "shell/FirstRunRecords.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/UpdateCheck.h"
#include "shell/ui/BtnNubeRT.h"
#include "shell/ui/UnitDlgQuickHelp.h"
#include "shell/ui/MainMenuDispatch.h"
#include "shell/ui/UnitDlgNovedades.h"
#include "shell/ui/UnitFrmMDI.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "sync/ui/SyncLinesPanel.h"
#endif
#include "shell/ui/UnitFrmSplash.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgEdit.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "core/LocalServers.h"
#include "shell/ui/UnitFrmPreStart.h"

#include <QCheckBox>
#include <QComboBox>
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace {
// The automatic update check runs at most once in this many days.
constexpr int UpdateCheckPeriodDays = 15;

const QString kMainSection = QStringLiteral("FrmMDI");
const QString kPositionSection = QStringLiteral("Posición");

} // namespace

bool DeveloperToolsBuilt()
{
#ifdef Q11_DEVELOPER_TOOLS
    return true;
#else
    return false;
#endif
}

ProgramStartup::ProgramStartup(StartupOptions options) : m_options(std::move(options))
{
    // A release build ignores the option: the developer tools are not in it.
    if (!DeveloperToolsBuilt())
        m_options.debug = false;
    if (!m_options.nowUtc)
        m_options.nowUtc = [] { return NowUtc(); };
    m_options.dataRoot = QDir(m_options.dataRoot).absolutePath();
}

ProgramStartup::~ProgramStartup()
{
    FormDestroy();
}

void ProgramStartup::status(const QString& text)
{
    m_trace << text;
    if (m_splash)
        m_splash->Status(text);
}

void ProgramStartup::debugLine(const QString& text)
{
    m_trace << QStringLiteral("debug: ") + text;
    if (m_options.debug)
        AppendToLog(text);
}

template <class Hook>
void ProgramStartup::createWhenMissing(Hook* hook, const QString& step)
{
    if (!hook)
        skipped(step);
    else if (!hook->exists())
        hook->create();
}

void ProgramStartup::skipped(const QString& step)
{
    const QString line = QStringLiteral("Start-up: ") + step + QStringLiteral(" skipped (module not registered).");
    m_trace << QStringLiteral("skipped: ") + step;
    AppendToLog(line);
}

ProgramStartup::Outcome ProgramStartup::Arranque()
{
    if (m_started)
        return Outcome::Running;
    m_started = true;
    QElapsedTimer clock;
    clock.start();
    // The error report needs its dialog from the first step on.
    if (!Hooks().messageDlgChoice)
        SetupCore(Hooks());
    try {
        protectedSteps();
    } catch (const AbortError&) {
        ErrorFatal = true;
        m_trace << QStringLiteral("fatal: cancelled");
        RequestApplicationTerminate(1);
        return Outcome::Failed;
    } catch (const std::exception& e) {
        // Up to the shown main window every error ends the program.
        ErrorFatal = true;
        m_trace << QStringLiteral("fatal: ") + QString::fromUtf8(e.what());
        if (m_splash)
            m_splash->hide();
        ShowExceptionReport(e);
        return Outcome::Failed;
    }
    if (m_ended)
        return Outcome::Refused;
    m_elapsedMs = clock.elapsed();
    afterShowSteps();
    return Outcome::Running;
}

void ProgramStartup::protectedSteps()
{
    const QString root = m_options.dataRoot;
    m_splash = std::make_unique<TFrmSplash>();
    m_splash->show();

    status(QStringLiteral("DlgVectorRenders"));
    CargaIconosVectoriales();
    status(QStringLiteral("Test: Intl"));
    AppEvents::AppSettingChange(QStringLiteral("intl"));
    status(QStringLiteral("Aplicación Start"));

    // Shift without Ctrl: the quick help instead of the program, which ends
    // when it closes. It takes the single-instance lock only for its
    // database commands, so it also opens beside a running program.
    const Qt::KeyboardModifiers keys = QApplication::queryKeyboardModifiers();
    if (m_options.quickHelp || (keys.testFlag(Qt::ShiftModifier) && !keys.testFlag(Qt::ControlModifier))) {
        m_splash->hide();
        m_trace << QStringLiteral("quick help");
        ShowQuickHelp(root);
        m_ended = true;
        return;
    }

    // The single-instance lock, before any file of the data root is opened.
    status(QStringLiteral("Checking: Already Run"));
    QDir().mkpath(root);
    m_lock = std::make_unique<os::SingleInstanceLock>(root, QString::fromLatin1(ProgramLockName));
    if (!m_lock->tryAcquire()) {
        m_lock.reset();
        throw AppError(QStringLiteral("E4332UFM. The application is already run x SEM. La aplicación ya está en ejecución."));
    }

#ifdef Q11_DEVELOPER_TOOLS
    if (m_options.debug) {
        // The developer's pre-start window, once this run holds the lock and
        // before the data file is opened, so replacing the data file from it
        // is safe.
        m_preStart = std::make_unique<TFrmPreStart>(root);
        m_preStart->CargarAjustes();
        if (QApplication::queryKeyboardModifiers() == Qt::ControlModifier)
            m_preStart->exec();
        SetLocalServers(m_preStart->CbxLocalServers->isChecked());
        m_trace << QStringLiteral("pre-start");
    }
#endif

    status(QStringLiteral("Opening: Ini File"));
    m_context = std::make_unique<ProgramContext>(root);
    // The options window while Ctrl and Shift are held (its "Cancela" ends
    // the program); it reads the options' overrides in the INI file, so it
    // comes once the data root is known.
    if (!MuestraFormTRV()) {
        m_ended = true;
        m_trace << QStringLiteral("options window: end");
        return;
    }
    InstallServices(*m_context);
    if (m_options.registerModules)
        m_options.registerModules(*m_context);
    ProgramContext& context = *m_context;
    ModuleHooks& hooks = context.moduleHooks();

    // The general pop-up menu dialog and the settings dialog are created on
    // their first use.
    status(QStringLiteral("Loading: DlgMenu"));
    status(QStringLiteral("Loading: DlgEditComun"));
    createWhenMissing(hooks.recordEditor, QStringLiteral("record editor (TDlgEditComun)"));
    status(QStringLiteral("Loading: Bio"));
    createWhenMissing(hooks.bodyComposition, QStringLiteral("body-composition module (TBio)"));

    status(QStringLiteral("Loading: Dic"));
    TModDic& dic = context.dictionary();
    dic.Link2MainFormIni = &context.appIni();
    dic.Execute();
    debugLine(QStringLiteral("Dic Loaded"));

    status(QStringLiteral("Loading: SES"));
    debugLine(QStringLiteral("SES Loaded"));

    status(QStringLiteral("Loading: DlgConfigurar"));

    status(QStringLiteral("Conecting to DB"));
    debugLine(QStringLiteral("Abs Module.."));
    context.OpenDataFile();
    context.facade().Registra_Actividad_Usuario_TRV(taProgramStart);
    {
        TData_Q11& data = context.data();
        auto lock = data.LockStore();
        const qint64 rec = data.TbMain().recordCount();
        const qint64 pac = data.TbPacientes().recordCount();
        debugLine(QStringLiteral("Abs Data Load.. ") + NumToTextFixed(0, double(rec)) + QStringLiteral(" rec.")
                  + NumToTextFixed(0, double(pac)) + QStringLiteral(" pac."));
    }

    EscribeRegistrosIniciales(
        context.facade(), m_options.nowUtc, [this](const QString& s) { status(s); },
        [this](const QString& s) { debugLine(s); });

    status(QStringLiteral("Loading: FrmFondo"));
    m_window = std::make_unique<TFrmMDI>(context);
    TFrmMDI& window = *m_window;
    // The window in the language the dictionary picked (the menu bar's
    // hints were made in Spanish).
    window.TextoTanita = TFrmMDI::TextoTanitaPara(dic.Idioma);
    if (!dic.Idioma.isEmpty())
        window.AlCambiarDeIdioma(true);
    window.CreaFrmFondo();
    window.CloseQuery = [this] { return FormCloseQuery(); };
    window.OnClose = [this] { FormClose(); };
    context.moduleHooks().cloudStatus = &window.NubeRT();
    Hooks().cloudCycle = &window.NubeRT();
    if (CloudSyncService* sync = hooks.cloudSync) {
        // What the workers report comes back as queued calls on this thread.
        TNubeRTCycle& cycle = window.NubeRT();
        sync->onProbeDone = [&cycle](const CloudProbeOutcome& outcome) { cycle.ProbeDone(outcome); };
        sync->onPassDone = [&cycle](bool) { cycle.PassDone(); };
        sync->onStatusLine = [](const QString& line, bool) { AppendToLog(line); };
#ifdef Q11_DEVELOPER_TOOLS
        // Developer builds with the option "Debug": the status lines also go
        // to the sync-lines panel under the cloud button.
        if (m_options.debug) {
            QPointer<TPnlNubeRT> panel = new TPnlNubeRT(&window);
            panel->resize(300, 160);
            panel->hide();
            QPointer<TFrmMDI> frame = &window;
            sync->onStatusLine = [panel, frame](const QString& line, bool deleteAll) {
                AppendToLog(line);
                if (!panel || !frame)
                    return;
                const QWidget* button = frame->BtnNubeRT;
                const QPoint corner = button->mapTo(frame.data(), QPoint(button->width(), button->height()));
                panel->move(std::max(0, corner.x() - panel->width()), corner.y());
                panel->setVisible(button->isVisibleTo(frame.data()));
                panel->raise();
                panel->AddLine(line, deleteAll);
            };
        }
#endif
    }

    status(QStringLiteral("Loading: ChdScroll"));
    createWhenMissing(hooks.filePageWindow, QStringLiteral("patient file page (TChdScroll)"));
    status(QStringLiteral("Loading: FrmMainABS"));
    createWhenMissing(hooks.dietWindow, QStringLiteral("diet window (TFrmMainABS)"));

    window.CreaFrmFondo();
    debugLine(QStringLiteral("Antes Show"));
    applyWindowPosition();
    window.show();
    debugLine(QStringLiteral("despues Show"));
    m_splash->raise();

    if (hooks.login) {
        if (!m_options.loginUser.isEmpty())
            hooks.login->useCredentials(m_options.loginUser, m_options.loginPassword);
        else if (Hooks().unattended)
            throw AppError(QStringLiteral("E4340UFM. An unattended run logs in only with --login-user and "
                                          "--password-stdin."));
        if (!hooks.login->login()) {
            m_ended = true;
            m_trace << QStringLiteral("login refused");
            RequestApplicationTerminate();
            return;
        }
    } else {
        skipped(QStringLiteral("login"));
    }
    window.GeneraCaption();
    debugLine(QStringLiteral("genera caption"));

    // The cloud status: only for an installation that works through a
    // server copy with live synchronisation.
    TSES& ses = context.session();
    window.BtnNubeRT->setVisible(ses.ConServidorLocal() && ses.SincroEnVivo());
    if (window.BtnNubeRT->isVisibleTo(&window))
        window.NubeRT().StartAtStartup(context.appIni().ReadBool(kMainSection, QStringLiteral("BtnNubeRT"), false));

    debugLine(QStringLiteral("sincro nube update"));
    if (context.settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar) {
        if (hooks.cloudSync)
            synchroniseAndWait(QStringLiteral("synchronisation at start"));
        else
            skipped(QStringLiteral("synchronisation at start"));
    }
    window.ActualizaBotones();
    debugLine(QStringLiteral("botones"));
}

void ProgramStartup::afterShowSteps()
{
    if (m_ended || !m_window)
        return;
    TFrmMDI& window = *m_window;
    window.show();
    window.activateWindow();
    debugLine(QStringLiteral("Splash Welcome"));
    m_splash->hide();
    debugLine(QStringLiteral("Buscar Actualizaciones"));

    // From here on an error is reported and the program goes on.
    const auto guarded = [this](const QString& name, const std::function<void()>& step) {
        try {
            step();
        } catch (const AbortError&) {
        } catch (const std::exception& e) {
            m_trace << QStringLiteral("reported: ") + name;
            ShowExceptionReport(e);
        }
    };
    ProgramContext& context = *m_context;
    // The what's-new window follows the update check; the check's query runs
    // on a worker, so the start-up goes on while it waits and the window
    // comes when the check is over (not when its offer closes the program).
    QPointer<TFrmMDI> alive(&window);
    auto newsDone = std::make_shared<bool>(false);
    const auto showNews = [this, &context, alive, newsDone] {
        if (!alive || *newsDone)
            return;
        *newsDone = true;
        try {
            if (MuestraNovedadesAlIniciar(context, alive))
                m_trace << QStringLiteral("what's new: shown");
        } catch (const std::exception& e) {
            ShowExceptionReport(e);
        }
    };
    bool checkPending = false;
    if (context.settings().Live().Ajustes.BtnChkAlIniciarBuscarActualizaciones)
        guarded(QStringLiteral("update check"), [this, &context, &window, &checkPending, showNews] {
            auto* check = new UpdateCheck(context, &window);
            check->closeProgram = [&window] { window.close(); };
            check->finished = [showNews](UpdateAnswer, bool accepted) {
                if (!accepted)
                    QTimer::singleShot(0, showNews);
            };
            check->CompruebaActualizaciones(UpdateCheckPeriodDays);
            checkPending = check->busy();
            m_trace << (checkPending ? QStringLiteral("update check: asked") : QStringLiteral("update check: done"));
        });
    if (!checkPending)
        QTimer::singleShot(0, showNews);
    guarded(QStringLiteral("import suggestion"), [this] { sugerirImportar(); });
    guarded(QStringLiteral("passwords after a restore"), [this] { pedirContrasenasNoLegibles(); });
    // The first module opens from the event loop, once the start-up is over
    // (the agenda is a modal window).
    QTimer::singleShot(0, &window, [this, &context, &window, guarded] {
        guarded(QStringLiteral("first module"), [this, &context, &window] {
            if (!window.HacerOberturaAutomatica)
                return;
            const bool agenda = context.settings().Live().Ajustes.BtnChkAlIniciarAbrirAgenda;
            m_trace << (agenda ? QStringLiteral("first module: agenda") : QStringLiteral("first module: patients"));
            window.MenuDispatch->BtnMenuClick(agenda ? MenuButton::Agenda : MenuButton::Pacientes);
        });
    });
    if (m_options.debug) {
#ifdef Q11_DEVELOPER_TOOLS
        window.AfterShow = [this, &window] {
            if (m_preStart && m_preStart->CbxPostStart->isChecked())
                window.EjecutaPostArranque(m_preStart->CboPostStart->currentText());
            else
                skipped(QStringLiteral("post-start command"));
        };
#else
        window.AfterShow = [this] { skipped(QStringLiteral("post-start command")); };
#endif
    }
    window.TimerAfterShow.start();
    m_trace << QStringLiteral("running");
}

void ProgramStartup::sugerirImportar()
{
    ProgramContext& context = *m_context;
    if (context.session().ConServidorLocal())
        return;
    if (!context.appIni().ReadBool(kMainSection, QStringLiteral("SugerirImportar"), true))
        return;
    const QString ids = context.facade().GetList(12000000, 0, QString(), QString(), QString());
    if (ids.split(u'|', Qt::SkipEmptyParts).size() != 1)
        return;
    ImportSuggestionHook* import = context.moduleHooks().importData;
    if (!import) {
        skipped(QStringLiteral("import suggestion"));
        return;
    }
    m_trace << QStringLiteral("import search");
    if (import->automaticSearch().isEmpty())
        return;
    TModDic& dic = context.dictionary();
    const int answer = CallMessageDlgChoice(
        dic.Tra(QStringLiteral("Importación de Datos")),
        dic.Str(487,
                QStringLiteral("Se han detectado ficheros en este ordenador que podrían corresponder a datos de "
                               "versiones anteriores de este programa (Versiones 8.0, 7.1 o 7.0). ¿Que desea hacer "
                               "con ellos?")),
        dic.Str(488,
                QStringLiteral("Importar=Muestra la ventana de Importación para que pueda proceder a la "
                               "incorporación de los mismos en el fichero de datos actual.|No Importar=No importar "
                               "los datos en este momento, se le volverá a sugerir cada vez que ejecute este "
                               "programa.|No Avisar=No importa los datos y no vuelve a aparecer este mensaje en el "
                               "futuro. Podrá importar datos cuando lo desee accediento al icono: Utilidades > "
                               "Configurar > Programa > Importar")),
        1, false);
    m_trace << QStringLiteral("import answer %1").arg(answer);
    if (answer == 1)
        import->showWithSearch();
    else if (answer == 3)
        context.appIni().WriteBool(kMainSection, QStringLiteral("SugerirImportar"), false);
}

void ProgramStartup::pedirContrasenasNoLegibles()
{
    ProgramContext& context = *m_context;
    TSettingsStore& store = context.settings();
    const QString mark = store.UnreadablePasswordsMark();
    const QString section = QStringLiteral("Seguridad");
    const QString key = QStringLiteral("ContrasenasPedidas");
    if (mark.isEmpty() || context.appIni().ReadString(section, key, {}) == mark)
        return;
    // Said once for this set of stored passwords, whatever the answers.
    context.appIni().WriteString(section, key, mark);
    TModDic& dic = context.dictionary();
    CallMessageDlgChoice(dic.Tra(QStringLiteral("Contraseñas")),
                         dic.Tra(QStringLiteral("Las contraseñas del correo (SMTP) y del proxy no viajan en las copias "
                                                "de seguridad. Escríbalas de nuevo en este ordenador.")),
                         dic.Tra(QStringLiteral("Aceptar")), 1, true);
    const auto ask = [&](const QString& title, QString& password) {
        const QString question = dic.Tra(QStringLiteral("Contraseña"));
        if (m_options.askPassword)
            return m_options.askPassword(title, question, password);
        TDlgEdit* dlg = DlgEdit();
        dlg->TxtEdit->setEchoMode(QLineEdit::Password);
        const bool ok = dlg->Texto(title, question, password);
        dlg->TxtEdit->setEchoMode(QLineEdit::Normal);
        return ok;
    };
    bool changed = false;
    if (store.EmailPasswordUnreadable()) {
        QString password;
        if (ask(dic.Tra(QStringLiteral("Contraseña del correo (SMTP)")), password) && !password.isEmpty()) {
            store.Live().Email.TxtEmailPassword = password;
            changed = true;
        }
    }
    if (store.ProxyPasswordUnreadable()) {
        QString password;
        if (ask(dic.Tra(QStringLiteral("Contraseña del proxy")), password) && !password.isEmpty()) {
            store.Live().Proxy.TxtProxyPassword = password;
            changed = true;
        }
    }
    if (changed)
        store.Grabar();
}

void ProgramStartup::synchroniseAndWait(const QString& what)
{
    // The manual synchronisation dialog, starting at once and closing itself
    // when the pass ends; it is modal, so this waits for it.
    if (m_context->moduleHooks().syncDialog && m_window && m_window->MenuDispatch) {
        m_window->MenuDispatch->SincronizaNube(false, true);
        return;
    }
    CloudSyncService* sync = m_context->moduleHooks().cloudSync;
    if (!sync->requestManualPass(false)) {
        AppendToLog(QStringLiteral("Start-up: ") + what + QStringLiteral(" not started (a pass is running)."));
        return;
    }
    // The pass runs on its own thread; the windows keep painting meanwhile.
    while (sync->manualRunning() && !ApplicationTerminating())
        WaitMs(50, 10);
}

void ProgramStartup::applyWindowPosition()
{
    TFrmMDI& window = *m_window;
    if (m_options.video) {
        window.setWindowState(Qt::WindowNoState);
        window.setGeometry(0, 0, 1280, 720);
        return;
    }
    const ini::IniFile& ini = m_context->appIni();
    if (ini.ReadBool(kPositionSection, QStringLiteral("Maximizada"), true)) {
        window.setWindowState(Qt::WindowMaximized);
        return;
    }
    window.setWindowState(Qt::WindowNoState);
    const QRect r = window.geometry();
    window.setGeometry(ini.ReadInteger(kPositionSection, QStringLiteral("Left"), r.x()),
                       ini.ReadInteger(kPositionSection, QStringLiteral("Top"), r.y()),
                       ini.ReadInteger(kPositionSection, QStringLiteral("Width"), r.width()),
                       ini.ReadInteger(kPositionSection, QStringLiteral("Height"), r.height()));
}

void ProgramStartup::saveWindowPosition()
{
    if (!m_context || !m_window)
        return;
    ini::IniFile& ini = m_context->appIni();
    const bool maximised = m_window->isMaximized();
    ini.WriteBool(kPositionSection, QStringLiteral("Maximizada"), maximised);
    if (!maximised && !m_window->isMinimized()) {
        const QRect r = m_window->geometry();
        ini.WriteInteger(kPositionSection, QStringLiteral("Left"), r.x());
        ini.WriteInteger(kPositionSection, QStringLiteral("Top"), r.y());
        ini.WriteInteger(kPositionSection, QStringLiteral("Width"), r.width());
        ini.WriteInteger(kPositionSection, QStringLiteral("Height"), r.height());
    }
}

bool ProgramStartup::FormCloseQuery()
{
    if (!m_window || !m_window->isVisible() || ApplicationTerminating())
        return true;
    ProgramContext& context = *m_context;
    DietWindowHook* diet = context.moduleHooks().dietWindow;
    if (diet && diet->exists() && diet->isActive()) {
        // The diet window's own save question; the program is closed again
        // from the file page or the background.
        diet->askSaveAndClose();
        m_trace << QStringLiteral("close refused: diet window");
        return false;
    }
    // The dictionary editor, shown or hidden, closes first: it asks about its
    // unsaved changes, and its "Cancelar" keeps the program open.
    if (TFrmTraslate* editor = FrmTraslate(); editor && !editor->close()) {
        m_trace << QStringLiteral("close refused: dictionary editor");
        return false;
    }
    m_trace << QStringLiteral("close: save position");
    try {
        saveWindowPosition();
    } catch (const std::exception& e) {
        AppendToLog(QStringLiteral("Closing: the window position was not saved: ") + QString::fromUtf8(e.what()));
    }
    if (SettingsWindowsHook* settingsWindows = context.moduleHooks().settingsWindows) {
        m_trace << QStringLiteral("close: backup reminder");
        settingsWindows->sugiereBackUp(true);
    } else {
        skipped(QStringLiteral("backup reminder"));
    }
    if (context.settings().Live().Ajustes.BtnChkSincroNubeAlIniciarYCerrar) {
        if (context.moduleHooks().cloudSync) {
            m_trace << QStringLiteral("close: synchronise");
            synchroniseAndWait(QStringLiteral("synchronisation at close"));
        } else {
            skipped(QStringLiteral("synchronisation at close"));
        }
    }
    return true;
}

void ProgramStartup::FormClose()
{
    if (m_closed || !m_context)
        return;
    m_closed = true;
    if (m_window)
        m_window->TimerNubeRT.stop();
    m_trace << QStringLiteral("close: activity record");
    try {
        if (m_context->data().IsOpen())
            m_context->facade().Registra_Actividad_Usuario_TRV(taProgramClose);
    } catch (const std::exception& e) {
        AppendToLog(QStringLiteral("Closing: the activity record was not written: ") + QString::fromUtf8(e.what()));
    }
    // No window of the run outlives the main window: the dictionary editor
    // goes (it would go on offering missing keys), and every other visible
    // window is closed.
    DestroyFrmTraslate();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != m_window.get() && w->isVisible())
            w->close();
    if (m_options.ended)
        m_options.ended();
}

void ProgramStartup::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    if (m_context) {
        if (m_window && !m_closed)
            FormClose();
        m_trace << QStringLiteral("destroy: empty Temp");
        try {
            DeleteFilesMask(QDir(m_options.dataRoot).filePath(QStringLiteral("Temp/*.*")));
        } catch (const std::exception&) {
        }
        try {
            saveWindowPosition();
        } catch (const std::exception&) {
        }
        if (Hooks().cloudCycle && m_window && Hooks().cloudCycle == &m_window->NubeRT())
            Hooks().cloudCycle = nullptr;
        m_context->moduleHooks().cloudStatus = nullptr;
        if (CloudSyncService* sync = m_context->moduleHooks().cloudSync) {
            sync->onProbeDone = nullptr;
            sync->onPassDone = nullptr;
            sync->onStatusLine = nullptr;
        }
        m_window.reset();
        m_trace << QStringLiteral("destroy: close data file");
        m_context.reset();
    }
    m_splash.reset();
#ifdef Q11_DEVELOPER_TOOLS
    m_preStart.reset();
#endif
    m_trace << QStringLiteral("destroy: release lock");
    m_lock.reset();
}
