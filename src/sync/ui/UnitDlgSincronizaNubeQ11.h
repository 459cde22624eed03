#pragma once
// The manual synchronisation dialog: one pass on demand with its status
// line, transfer rate, coloured progress bar, log and summary table, the
// operations list, the commands menu (full synchronisation, the two wipes,
// synchronising at start and close) and the stop question. The pass itself
// runs on the synchronisation module's manual worker; its progress comes
// back as queued events, so the window never waits on the network.

#include "shell/CloudSyncService.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TSettingsStore;

class TDlgSincronizaNubeQ11 : public TPatronDlg2
{
    Q_OBJECT
public:
    struct Environment
    {
        CloudSyncService* sync = nullptr;
        TSettingsStore* settings = nullptr;   // start-and-close switch, proxy
        bool debug = false;                   // command-line option "Debug": the full layout
        std::function<bool()> serverCopy;     // works through the server copy on the network
        std::function<QString()> userName;    // for the server log
        // The developer command "[Debug] RegistrarFicheros...": the data
        // root and the registration of one file for synchronisation.
        QString dataRoot;
        std::function<void(const QString& file)> registrarFichero;
    };
    explicit TDlgSincronizaNubeQ11(Environment env, QWidget* parent = nullptr);
    ~TDlgSincronizaNubeQ11() override;

    static constexpr int CompactHeight = 131;
    static constexpr int FullHeight = 567;

    QLabel* LblEstado = nullptr;
    QLabel* LblEstado2 = nullptr;
    QLabel* LbVelocidad = nullptr;
    QProgressBar* Pbr = nullptr;
    QPlainTextEdit* Mem = nullptr;
    QPlainTextEdit* MemResumen = nullptr;
    QListWidget* ClbOperaciones = nullptr;
    QPushButton* BtnIniciar = nullptr;
    QPushButton* BtnPumComandos = nullptr;
    PaintedImageButton* BtnDetalles = nullptr;
    QLabel* LblPulseEscParaDetener = nullptr;
    QTimer TimerSincro;
    QMenu* PumComandos = nullptr;
    QAction* MnuResetUTCLastSincro = nullptr;
    QAction* MnuDeleteDataInRemote = nullptr;
    QAction* MnuDeleteFullRemoteData = nullptr;
    QAction* MnuHacerSincroAlIniciarYCerrarElPrograma = nullptr;
    QAction* MnuDebugRegistrarFicheros = nullptr; // developer build, option "Debug"

    bool AutoStartAfterShow = false;
    bool CerrarAlTerminar = true;
    bool BorrarNube = false;
    bool BorrarNubeSoloDatos = false;
    bool EstaCancelando = false;
    bool running() const { return m_running; }

    // The first operation whose caption contains the text (any case);
    // raises "E84dsn: Operation not found = ..." when none does.
    QListWidgetItem* OperacionMarcada(const QString& text) const;
    // Prepares and shows the dialog modally (`TFrmMDI.SincronizaNube`).
    void OpenFor(bool startAndClose, bool full);
    // One pass with the operations as checked.
    void Sincronizar();
    // The stop question; true when the user chose to stop.
    bool Cancelando();
    // Stops the running pass without asking; a dialog opened to start and
    // close closes once the pass has ended.
    void Detener();
    void BtnDetallesClick();
    void PumComandosPopup();
    void ToggleStartAndClose();
    // The commands' wipes, after the question; false when cancelled.
    bool RunWipe(bool recordsAndFiles);
#ifdef Q11_DEVELOPER_TOOLS
    // Registers for synchronisation the files of the program's own masks
    // under the data root; Escape in the wait panel stops it. How many.
    int MnuDebugRegistrarFicherosClick();
#endif

    // After each pass, on the user-interface thread.
    std::function<void(bool done, bool tookWebTexts)> onPassEnded;

public slots:
    void BtnOKClick() override;
    void BtnCancelarClick() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    // The commands menu's icons, drawn from the program's vector icons.
    void PonIconosDeComandos();
    void PonIconoDeInicioYCierre();
    void MostrarEstado(const QString& text, bool append, bool toLog);
    void MostrarResumen(const ManualPassSummary& summary);
    void ColorProgreso(ManualPassEvent::Colour colour);
    void onEvent(const ManualPassEvent& e);
    void ClbOperacionesClick(QListWidgetItem* item);
    bool ConfirmWipe();
    void SwitchOffStartAndClose();
    void setStartAndClose(bool on);
    void endOfPass(const ManualPassEvent& e);

    Environment m_env;
    bool m_running = false;
    bool m_closeWhenEnded = false;
    bool m_listGuard = false;
    QString m_wipeCaption;      // the menu item whose wipe is running
};
