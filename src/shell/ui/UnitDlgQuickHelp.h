#pragma once
// The quick help: a support window for a technician at the practice's
// computer, opened instead of the program when Shift (without Ctrl) is held
// at start. It shows where the program runs, opens the data root and the
// application INI file, summarises and compacts the data file with a data
// module of its own, and checks the network path to the servers.

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class UnderlineLabel;

class TDlgQuickHelp : public QDialog
{
    Q_OBJECT
public:
    explicit TDlgQuickHelp(QWidget* parent = nullptr);

    QLabel* LblExe = nullptr;
    UnderlineLabel* LblDirData = nullptr;
    UnderlineLabel* LblIniFile = nullptr;
    UnderlineLabel* LbPingCheck = nullptr;
    UnderlineLabel* LblResumenBD = nullptr;
    UnderlineLabel* LblCompactarBD = nullptr;
    QPushButton* BtnClose = nullptr;

    // The servers the "Firewall Check" probes: installation settings.
    QString ServerHost;
    QString ServerAddress;

    // Seams: opening a document with its program, and the connectivity
    // report (run on a worker; the system's probes by default).
    std::function<bool(const QString& document)> Abrir;
    std::function<QString(const QString& caption, const QString& host, const QString& address,
                          const std::function<void(const QString&)>& progress)>
        InformeConexion;

    // The label commands.
    void LblDirDataClick(UnderlineLabel* label);
    void LblResumenBDClick();
    void LblCompactarBDClick();
    void LbPingCheckClick();

    // The data root the database commands work on (LblDirData's caption).
    QString DataRoot() const;

private:
    void tell(const QString& title, const QString& text);
};

// The program's quick help for a data root: builds the window, fills its
// folder, INI and server labels from the installation, shows it modally.
void ShowQuickHelp(const QString& dataRoot);
