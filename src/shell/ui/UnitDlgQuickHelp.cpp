#include "shell/ui/UnitDlgQuickHelp.h"

#include "core/DateText.h"
#include "core/ErrorReport.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/ini/IniFile.h"
#include "shell/QuickHelpTools.h"
#include "shell/ui/UnderlineLabel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <atomic>
#include <thread>

namespace {

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

UnderlineLabel* link(const QString& text, QWidget* parent)
{
    auto* label = new UnderlineLabel(text, parent);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(QStringLiteral("color: #1F3F8F;"));
    label->setWordWrap(true);
    return label;
}

// The executable's facts: its path, the application's title, the version
// and the file's date.
QString ExecutableFacts()
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QDateTime date = QFileInfo(exe).lastModified();
    return QStringLiteral("File: ") + QDir::toNativeSeparators(exe) + QStringLiteral("\nApplicationTitle: Orvane 11")
           + QStringLiteral("\nVersion: ") + FileVersionStr() + QStringLiteral("\nDate: ")
           + date.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + date.toString(Regional::LongTimeFormat);
}

} // namespace

TDlgQuickHelp::TDlgQuickHelp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("DlgQuickHelp"));
    setWindowTitle(QStringLiteral("Quick Help"));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    int row = 0;
    LblExe = new QLabel(ExecutableFacts(), this);
    LblExe->setObjectName(QStringLiteral("LblExe"));
    LblExe->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(LblExe, row++, 0, 1, 2);

    grid->addWidget(caption(QStringLiteral("Dir App :"), this), row, 0);
    LblDirData = link(QString(), this);
    LblDirData->setObjectName(QStringLiteral("LblDirData"));
    grid->addWidget(LblDirData, row++, 1);
    grid->addWidget(caption(QStringLiteral("INI File :"), this), row, 0);
    LblIniFile = link(QString(), this);
    LblIniFile->setObjectName(QStringLiteral("LblIniFile"));
    grid->addWidget(LblIniFile, row++, 1);

    // The desktop tools of the original system (control panel applets,
    // device manager, task manager...) have no counterpart here: only the
    // database and network commands are offered.
    grid->addWidget(caption(QStringLiteral("Comandos :"), this), row, 0, Qt::AlignTop);
    auto* commands = new QVBoxLayout;
    LbPingCheck = link(QStringLiteral("Firewall Check"), this);
    LbPingCheck->setObjectName(QStringLiteral("LbPingCheck"));
    LblResumenBD = link(QStringLiteral("Resumen BD"), this);
    LblResumenBD->setObjectName(QStringLiteral("LblResumenBD"));
    LblCompactarBD = link(QStringLiteral("Compactar BD"), this);
    LblCompactarBD->setObjectName(QStringLiteral("LblCompactarBD"));
    for (QLabel* l : {static_cast<QLabel*>(LbPingCheck), static_cast<QLabel*>(LblResumenBD),
                      static_cast<QLabel*>(LblCompactarBD)})
        commands->addWidget(l);
    grid->addLayout(commands, row++, 1);

    BtnClose = new QPushButton(QStringLiteral("Close"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);

    Abrir = [](const QString& document) { return os::OpenWithDefaultProgram(document); };
    InformeConexion = [](const QString& text, const QString& host, const QString& address,
                         const std::function<void(const QString&)>& progress) {
        return quickhelp::ConnectivityReport(text, host, address, quickhelp::SystemProbes(progress));
    };
    LblDirData->clicked = [this] { LblDirDataClick(LblDirData); };
    LblIniFile->clicked = [this] { LblDirDataClick(LblIniFile); };
    LbPingCheck->clicked = [this] { LbPingCheckClick(); };
    LblResumenBD->clicked = [this] { LblResumenBDClick(); };
    LblCompactarBD->clicked = [this] { LblCompactarBDClick(); };
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

    // A plain window of fixed size.
    resize(640, 320);
    setFixedSize(size());
}

QString TDlgQuickHelp::DataRoot() const
{
    return LblDirData->text();
}

void TDlgQuickHelp::LblDirDataClick(UnderlineLabel* label)
{
    // The whole caption is the document (a folder or file path, blanks
    // included); it goes to the desktop as one value, never through a shell.
    if (label && !label->text().isEmpty())
        Abrir(label->text());
}

void TDlgQuickHelp::tell(const QString& title, const QString& text)
{
    CallMessageDlgChoice(title, text, QStringLiteral("Aceptar"), 1, false);
}

void TDlgQuickHelp::LblResumenBDClick()
{
    try {
        const QString summary = quickhelp::DataFileSummary(DataRoot());
        if (Hooks().showText)
            Hooks().showText(QStringLiteral("Resumen BD"), summary);
        else
            ShowTextWindow(summary);
    } catch (const std::exception& e) {
        ShowExceptionReport(e);
    }
}

void TDlgQuickHelp::LblCompactarBDClick()
{
    const QString title = QStringLiteral("Compactar BD");
    if (CallMessageDlgChoice(title,
                             QStringLiteral("El proceso de compactación de la Base Datos mejora el rendimiento y puede "
                                            "tardar en completarse. ¿Desea continuar?"),
                             QStringLiteral("Sí|No"), 2, false)
        != 1)
        return;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString copy = quickhelp::CompactDataFile(DataRoot(), QDateTime::currentDateTime(), [&](const QString& path) {
            QApplication::restoreOverrideCursor();
            tell(title, QStringLiteral("Se realizó una copia del fichero de datos en \"") + QDir::toNativeSeparators(path)
                            + u'"');
            QApplication::setOverrideCursor(Qt::WaitCursor);
        });
        QApplication::restoreOverrideCursor();
        tell(title, QStringLiteral("El proceso de compactación finalizó. Previamente se realizó una copia del fichero "
                                   "original en \"")
                        + QDir::toNativeSeparators(copy) + u'"');
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        ShowExceptionReport(e);
    }
}

void TDlgQuickHelp::LbPingCheckClick()
{
    // The probes wait on the network for up to three seconds each: they run
    // on a worker while the progress panel shows the step under way.
    QPointer<TDlgQuickHelp> self(this);
    const auto progress = [self](const QString& text) {
        QMetaObject::invokeMethod(
            qApp, [self, text] { if (self) ShowProgress(text, ProgressShowText); }, Qt::QueuedConnection);
    };
    const QString title = LbPingCheck->text();
    QString report;
    std::atomic<bool> done{false};
    QEventLoop loop;
    std::thread worker([&] {
        report = InformeConexion(title, ServerHost, ServerAddress, progress);
        done = true;
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    setEnabled(false);
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    QCoreApplication::sendPostedEvents();
    setEnabled(true);
    ShowProgress(QString(), ProgressShowText);
    if (Hooks().showText)
        Hooks().showText(title, report);
    else
        ShowTextWindow(report);
}

void ShowQuickHelp(const QString& dataRoot)
{
    TDlgQuickHelp dlg;
    const QString root = QDir::toNativeSeparators(QDir(dataRoot).absolutePath());
    dlg.LblDirData->setText(root);
    const QString iniFile = QDir(dataRoot).filePath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                                                    + QStringLiteral(".INI"));
    dlg.LblIniFile->setText(QDir::toNativeSeparators(iniFile));
    const ini::IniFile ini(iniFile);
    dlg.ServerHost = ini.ReadString(QStringLiteral("Nube"), QStringLiteral("Servidor"), QString()).trimmed();
    dlg.ServerAddress = ini.ReadString(QStringLiteral("Nube"), QStringLiteral("ServidorIP"), QString()).trimmed();
    dlg.exec();
}
