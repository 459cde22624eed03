// The program block: creates the application and runs the start-up from the
// message loop (app/ProgramStartup.h); the main window's closing ends the
// loop, and the start-up object closes the data file and releases the
// single-instance lock.
#include "app/JoinCloud.h"
#include "app/ProgramOptions.h"
#include "app/ProgramStartup.h"
#include "app/UnattendedRun.h"
#include "core/CommandLine.h"
#include "core/ProcessHooks.h"
#include "core/ui/ApplicationQ11.h"
#include "core/ui/FrmTraslate.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Every file and folder the program makes (the data root's records, notes,
    // photos, synchronised files, backups and exports of patients' data) is
    // its owner's only, whatever the umask of the session that started it.
    ::umask(077);
    // The set-up command runs instead of the program, from a plain terminal
    // or over SSH as well: no display, no widgets.
    if (IsJoinCloudCommand(argc, argv)) {
        QCoreApplication console(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Q11"));
        const QStringList arguments = QCoreApplication::arguments();
        return RunJoinCloud(arguments, DataRootFromArguments(arguments, QCoreApplication::applicationDirPath()),
                            stdin);
    }
    TApplicationQ11 app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q11"));
    const QStringList arguments = QApplication::arguments();

    StartupOptions options;
    options.dataRoot = DataRootFromArguments(arguments, QApplication::applicationDirPath());
    // Raw switches: the options' INI overrides would mean reading the
    // application INI file before the single-instance lock is taken.
    options.debug = FindCmdLineSwitch(arguments, QStringLiteral("Debug"));
    options.video = FindCmdLineSwitch(arguments, QStringLiteral("Video"));
    options.quickHelp = arguments.contains(QStringLiteral("--quick-help"));
    const int closeAfterMs = CloseAfterFromArguments(arguments);
    const int dictionaryEditorMs = DictionaryEditorForFromArguments(arguments);
    // An automated run: no dialog waits for a user.
    if (closeAfterMs >= 0)
        StartUnattendedRun(app);
    options.loginUser = LoginUserFromArguments(arguments);
    if (!options.loginUser.isEmpty() && arguments.contains(QStringLiteral("--password-stdin"))) {
        QTextStream input(stdin);
        options.loginPassword = input.readLine();
    }

    // The run ends with its main window, whatever other window is left:
    // the loop is left once the closing is over.
    options.ended = [] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    ProgramStartup startup(options);
    QTimer::singleShot(1, [&startup, closeAfterMs, dictionaryEditorMs] {
        switch (startup.Arranque()) {
        case ProgramStartup::Outcome::Failed:
            QApplication::exit(1);
            return;
        case ProgramStartup::Outcome::Refused:
            // Unattended, a start that ends at the login has failed.
            if (closeAfterMs >= 0)
                std::fprintf(stderr, "The start-up ended without a login.\n");
            QApplication::exit(closeAfterMs >= 0 ? 2 : 0);
            return;
        case ProgramStartup::Outcome::Running:
            break;
        }
        if (dictionaryEditorMs >= 0 && Hooks().showDictionaryEditor) {
            Hooks().showDictionaryEditor();
            QTimer::singleShot(dictionaryEditorMs, startup.window(), [] {
                if (TFrmTraslate* editor = FrmTraslate())
                    editor->close();
            });
        }
        if (closeAfterMs >= 0)
            QTimer::singleShot(closeAfterMs, startup.window(), [&startup] { startup.window()->close(); });
    });
    const int code = QApplication::exec();
    startup.FormDestroy();
    return code;
}
