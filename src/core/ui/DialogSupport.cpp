#include "core/ui/DialogSupport.h"

#include "core/CommandLine.h"
#include "core/Stopwatch.h"
#include "core/UnitModDic.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace {

QPointer<QWidget> g_mainWindow;

} // namespace

QString DlgTra(const QString& key, const QString& def, bool anadirTRV)
{
    return ModDic().Tra(key, def, anadirTRV);
}

QString DlgIdioma()
{
    return ModDic().Idioma;
}

const TPalette& DlgPalette()
{
    return Palette();
}

bool DlgEscapeHeld()
{
    return KeyIsDown(Qt::Key_Escape);
}

bool DlgEscapeHeldNow()
{
    // KeyIsDown also reports a press made since it was last asked; asking
    // twice leaves only a key that is really held at this moment.
    KeyIsDown(Qt::Key_Escape);
    return KeyIsDown(Qt::Key_Escape);
}

void DlgWaitMs(int ms)
{
    WaitMs(ms, 5);
}

QWidget* DlgMainWindow()
{
    if (g_mainWindow)
        return g_mainWindow;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("FrmMDI"))
            return w;
    return nullptr;
}

void DlgSetMainWindow(QWidget* window)
{
    g_mainWindow = window;
}

QRect DlgMainWindowRect()
{
    if (QWidget* main = DlgMainWindow())
        return main->frameGeometry();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return QRect(0, 0, 1280, 720);
}

QString DlgApplicationTitle()
{
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

void DlgBeep()
{
    QApplication::beep();
}

bool DlgOptionVideo()
{
    return MyCommandLine().FindCmd(QStringLiteral("Video"));
}

void SetUpRunTimeDialog(QDialog* dialog, bool mainColours)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setWindowTitle(DlgApplicationTitle());
    QWidget* main = DlgMainWindow();
    if (main)
        dialog->setFont(main->font());
    QPalette pal = dialog->palette();
    if (mainColours && main) {
        pal.setColor(QPalette::Window, main->palette().color(QPalette::Window));
        pal.setColor(QPalette::WindowText, main->palette().color(QPalette::WindowText));
    } else {
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    }
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
}

QLabel* NewWrappedLabel(QWidget* parent, const QString& name, bool bold)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = parent->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}
