#pragma once
// The program's main window. The start-up sequence fills it in; so far it
// holds its painted chrome: the menu bar on the left edge, the hint panel,
// the redraw lock of the child-window area and the diet opener.

#include "shell/RedrawLock.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class DietOpener;
class ShellContext;
class TBarraMenu;
class THintPanel;

class TFrmMDI : public QMainWindow
{
    Q_OBJECT
public:
    explicit TFrmMDI(ShellContext& context, QWidget* parent = nullptr);
    ~TFrmMDI() override;

    ShellContext& context() const { return m_context; }

    TBarraMenu* BarraMenu = nullptr;
    THintPanel* PnlHintMenu = nullptr;
    // The area of the module windows.
    QWidget* ClientArea = nullptr;

    // Refreshes the menu-bar buttons after a change of context.
    void ActualizaBotones();
    void LockClientWindowUpdate() { m_redrawLock.LockClientWindowUpdate(); }
    void UnLockClientWindowUpdate() { m_redrawLock.UnLockClientWindowUpdate(); }
    ClientRedrawLock& RedrawLock() { return m_redrawLock; }

    void CargarFrmMainTRV();
    void AbrirVelmora(const QString& fn, bool Crear, bool BorrarFechaCierre);
    QString ObtenerBancoActual_o_Preguntar();
    // The bank chooser (`SeleccionaUnBDA`), registered by the window that
    // offers it; without one nothing can be chosen.
    std::function<QString()> SeleccionaUnBDA;

private:
    DietOpener& dietOpener();

    ShellContext& m_context;
    ClientRedrawLock m_redrawLock;
    std::unique_ptr<DietOpener> m_dietOpener;
};
