// The program block: creates the application, the program's context with its
// services and the main window, then runs the message loop.
#include "app/ProgramContext.h"
#include "app/ProgramOptions.h"
#include "core/ui/ApplicationQ11.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TApplicationQ11 app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q11"));
    ProgramContext context(DataRootFromArguments(QApplication::arguments(), QApplication::applicationDirPath()));
    InstallServices(context);
    TFrmMDI window(context);
    window.show();
    return QApplication::exec();
}
