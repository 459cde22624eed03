#pragma once
// The program's start-up and closing. The start-up (`ArranqueTimer`) runs
// once from the message loop, showing each step on the splash window: the
// vector icons, the regional formats, the single-instance lock (before any
// file is opened), the application INI file and the services of the
// program's context, the record editor and body-composition module when
// registered, the dictionary, the session, the data file with the access log
// and the activity record of the start, the first-run records, the main
// window with its background window, the file page and diet window when
// registered, the login, the cloud-status cycle and the synchronisation at
// start. An error up to there is fatal: the error report shows it and the
// program ends. After the main window is shown, the import suggestion and
// the first module run outside that block: their errors are reported and the
// program goes on.
//
// A step that belongs to a module not registered yet (shell/StartupModules.h,
// shell/DietWindowHook.h) is skipped with a line in the program log.
//
// The closing: the query (the diet window's unsaved work refuses it once,
// the window position, the synchronisation at close), the close (the
// activity record of the end) and the destruction (`Temp` emptied, the
// access log and the data file closed, the lock released), in that order.

#include "core/DateTimeTypes.h"
#include "shell/ProgramLock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ProgramContext;
class TFrmMDI;
class TFrmSplash;
#ifdef Q11_DEVELOPER_TOOLS
class TFrmPreStart;
#endif
namespace os {
class SingleInstanceLock;
}


struct StartupOptions
{
    QString dataRoot;
    // The option "Debug": developer tools (the pre-start window, debug log
    // lines). Honoured only in a build with developer tools (Q11_DEVELOPER_TOOLS).
    bool debug = false;
    // The option "Video": the window at (0, 0), 1280 x 720.
    bool video = false;
    // Opens the quick help instead of the program, as Shift held without
    // Ctrl at start does ("--quick-help").
    bool quickHelp = false;
    // An unattended login ("--login-user" with the password read from
    // standard input by "--password-stdin"): checked as if typed.
    QString loginUser;
    QString loginPassword;
    // Called right after the context's services are installed, before any
    // module step (the program's own modules register in InstallServices;
    // tests register fakes here).
    std::function<void(ProgramContext&)> registerModules;
    // The clock of the data file's creation date (UTC).
    std::function<TDateTime()> nowUtc;
    // Asks a password (title, question; true with the text on OK); the
    // one-line text dialog with hidden typing when empty.
    std::function<bool(const QString& title, const QString& question, QString& password)> askPassword;
    // Called once the main window's closing was accepted and every window
    // of the run is closed (the program ends its event loop here).
    std::function<void()> ended;
};

class ProgramStartup
{
public:
    enum class Outcome { Running, Failed, Refused };

    explicit ProgramStartup(StartupOptions options);
    ~ProgramStartup();
    ProgramStartup(const ProgramStartup&) = delete;
    ProgramStartup& operator=(const ProgramStartup&) = delete;

    // The start-up sequence. Running: the main window is shown. Failed: a
    // fatal error was reported. Refused: the login refused the user, or the
    // options window ended the program.
    Outcome Arranque();

    // The closing sequence (also wired to the main window's close).
    bool FormCloseQuery();
    void FormClose();
    // Ends the run: empties Temp, saves the window position, closes the
    // access log and the data file, releases the lock. Runs once.
    void FormDestroy();

    ProgramContext* context() const { return m_context.get(); }
    TFrmMDI* window() const { return m_window.get(); }
    TFrmSplash* splash() const { return m_splash.get(); }
    bool debug() const { return m_options.debug; }

    // The steps as they ran: the splash texts, the debug lines, the skipped
    // steps and the closing steps, in order.
    const QStringList& Trace() const { return m_trace; }
    // The start-up's milliseconds from the first step to the shown window.
    qint64 ElapsedMs() const { return m_elapsedMs; }

private:
    void status(const QString& text);
    void debugLine(const QString& text);
    void skipped(const QString& step);
    // Creates a registered module's window when missing; skips the step otherwise.
    template <class Hook>
    void createWhenMissing(Hook* hook, const QString& step);
    void protectedSteps();
    void afterShowSteps();
    void sugerirImportar();
    // After a backup was restored on this computer: the SMTP and proxy
    // passwords, which do not travel in backups, are asked for again (once).
    void pedirContrasenasNoLegibles();
    // A manual synchronisation pass (at start and at close), waited for.
    void synchroniseAndWait(const QString& what);
    void applyWindowPosition();
    void saveWindowPosition();

    StartupOptions m_options;
    std::unique_ptr<os::SingleInstanceLock> m_lock;
    std::unique_ptr<TFrmSplash> m_splash;
#ifdef Q11_DEVELOPER_TOOLS
    std::unique_ptr<TFrmPreStart> m_preStart;
#endif
    std::unique_ptr<ProgramContext> m_context;
    std::unique_ptr<TFrmMDI> m_window;
    QStringList m_trace;
    qint64 m_elapsedMs = 0;
    bool m_started = false;
    bool m_ended = false;
    bool m_closed = false;
    bool m_destroyed = false;
};

// Whether this build carries the developer tools (CMake option Q11_DEVELOPER_TOOLS).
bool DeveloperToolsBuilt();
