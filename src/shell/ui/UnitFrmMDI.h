#pragma once
// The program's main window: its painted chrome (the menu bar on the left
// edge, the hint panel, the redraw lock of the module area, the diet opener),
// the background window, and the timers of the cloud-status cycle and the
// chat count. The program's start-up (app/ProgramStartup) fills it in and
// gives it its closing sequence.

#include "shell/RedrawLock.h"

#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class ChatCounter;
class DietOpener;
class MainMenuDispatch;
class SharedChoiceMenus;
class QLabel;
class TFrmFondo;
class TNubeRTCycle;
class PatientBarHost;
class ShellContext;
class TBarraMenu;
class TBtnNubeRT;
class THintPanel;

class TFrmMDI : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMDI(ShellContext& context, QWidget* parent = nullptr);
    ~TFrmMDI() override;

    ShellContext& context() const { return m_context; }

    // The top bar with the logo, the practice and the patient's name.
    QWidget* BarraTitulo = nullptr;
    // Shown only for an installation that works through a server copy of
    // the program with live synchronisation.
    TBtnNubeRT* BtnNubeRT = nullptr;
    TBarraMenu* BarraMenu = nullptr;
    THintPanel* PnlHintMenu = nullptr;
    // The side bar that slides in over the module windows with the patient
    // list frame (registered by the patient-records module).
    QWidget* BarraPacientes = nullptr;
    // The area of the module windows.
    QWidget* ClientArea = nullptr;
    // The background window in the module area (created by the start-up).
    TFrmFondo* FrmFondo = nullptr;
    // The count of unread support-chat messages.
    QLabel* LblChats = nullptr;

    // The timers of the main window (each handler first stops its own
    // timer): the cloud-status cycle, the chat count and the developer's
    // post-start command.
    QTimer TimerNubeRT;
    QTimer TimerChat;
    QTimer TimerAfterShow;
    // The cloud-status cycle (`NubeRT`), run by TimerNubeRT.
    TNubeRTCycle& NubeRT();
    void TimerNubeRTTimer();
    void TimerChatTimer();
    ChatCounter& Chat();
    // Run once by TimerAfterShow (the developer's post-start command).
    std::function<void()> AfterShow;

    // Creates the background window when missing and brings it to the front.
    void CreaFrmFondo();

    // The closing sequence, filled by the program's start-up: CloseQuery may
    // refuse the closing (false); Close runs once it is allowed.
    std::function<bool()> CloseQuery;
    std::function<void()> OnClose;

    // Refreshes the menu-bar buttons after a change of context.
    void ActualizaBotones();
    void LockClientWindowUpdate() { m_redrawLock.LockClientWindowUpdate(); }
    void UnLockClientWindowUpdate() { m_redrawLock.UnLockClientWindowUpdate(); }
    ClientRedrawLock& RedrawLock() { return m_redrawLock; }

    // Hides the patient bar; a patients button showing pressed fades back.
    void OcultaBarraPacientes();
    // The click and key handling of the patient list in the bar.
    PatientBarHost& PatientBar();

    void CargarFrmMainTRV();
    void AbrirVelmora(const QString& fn, bool Crear, bool BorrarFechaCierre);
    QString ObtenerBancoActual_o_Preguntar();
    // The bank chooser (`SeleccionaUnBDA`), registered by the window that
    // offers it; without one nothing can be chosen.
    std::function<QString()> SeleccionaUnBDA;

    // The menu bar's dispatch: its pop-up menus, module windows and keys.
    MainMenuDispatch* MenuDispatch = nullptr;
    // The choice menus and services that other windows share (bank
    // choosers, picture and template menus, CSV export, DAT import).
    SharedChoiceMenus* Choices = nullptr;
    // The save-before-leaving question; true when the user cancelled.
    bool GuardarDietaActualTRV_SeCancela(bool CerrarVentanaDieta);
    // Closes the module windows and shows the settings dialog modally.
    void ShowSettingsDialog();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    DietOpener& dietOpener();
    class CycleWorld;
    class Timer;

    ShellContext& m_context;
    ClientRedrawLock m_redrawLock;
    std::unique_ptr<DietOpener> m_dietOpener;
    std::unique_ptr<PatientBarHost> m_patientBar;
    std::unique_ptr<Timer> m_nubeTimer;
    std::unique_ptr<Timer> m_chatTimer;
    std::unique_ptr<CycleWorld> m_cycleWorld;
    std::unique_ptr<TNubeRTCycle> m_nubeRT;
    std::unique_ptr<ChatCounter> m_chat;
    bool m_closing = false;
};
