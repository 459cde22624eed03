// The program block: creates the application and its main window, then runs
// the message loop.
#include "app/MainWindow.h"
#include "app/ProgramOptions.h"
#include "core/AppEvents.h"
#include "core/ChoiceDialogHook.h"
#include "core/MessagingLinks.h"
#include "core/dialogs/MessageDlgChoice.h"
#include "core/dialogs/RunTimeWindows.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "platform/dataset/FieldNumberText.h"

#include <QApplication>
#include <QDir>

int main(int argc, char** argv)
{
    TApplicationQ11 app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q11"));
    const QString root = DataRootFromArguments(QApplication::arguments(), QApplication::applicationDirPath());
    QDir().mkpath(root);
    SetDataRootFolder(root);
    // Dataset fields show and read numbers with the program's own routines.
    setFieldNumberText({[](double v) { return FloatToGeneralText(v); },
                        [](const QString& t, double& v) { return TryTextToFloat(t, v); }});
    // Core asks the user through the dialog kit's windows.
    SetMessageDlgChoiceHook(&MessageDlgChoice);
    SetShowTextHook([](const QString&, const QString& text) { ShowTextWindow(text); });
    MainWindow window(root);
    window.show();
    return QApplication::exec();
}
