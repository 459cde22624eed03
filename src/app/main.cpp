// The program block: creates the application and its main window, then runs
// the message loop.
#include "app/MainWindow.h"
#include "app/ProgramOptions.h"
#include "app/ProgramServices.h"
#include "core/AppEvents.h"

#include <QApplication>

int main(int argc, char** argv)
{
    TApplicationQ11 app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Q11"));
    const QString root = DataRootFromArguments(QApplication::arguments(), QApplication::applicationDirPath());
    PrepareProgramServices(root);
    MainWindow window(root);
    window.show();
    return QApplication::exec();
}
