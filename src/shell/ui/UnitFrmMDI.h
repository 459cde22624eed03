#pragma once
// The program's main window. The start-up sequence fills it in; so far it
// holds its painted chrome: the menu bar on the left edge, the hint panel,
// the redraw lock of the child-window area and the diet opener.

#include "shell/RedrawLock.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class DietOpener;
class MainMenuDispatch;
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
    // The save-before-leaving question; true when the user cancelled.
    bool GuardarDietaActualTRV_SeCancela(bool CerrarVentanaDieta);
    // Closes the module windows and shows the settings dialog modally.
    void ShowSettingsDialog();

private:
    DietOpener& dietOpener();

    ShellContext& m_context;
    ClientRedrawLock m_redrawLock;
    std::unique_ptr<DietOpener> m_dietOpener;
    std::unique_ptr<PatientBarHost> m_patientBar;
};
