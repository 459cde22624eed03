#pragma once
// TDlgGestionDeActividadDeUsuarios ("Gestión de Actividad De Usuarios"):
// left the users with their blocked and active state, a view and a name
// filter, adding one user or a group, editing, blocking; right the listed
// user-activity records filtered by period, user and column values, sorted,
// with totals. Its filter, sort and views are its unnamed style ("QBU").

#include "shell/UserActivity.h"
#include "uikit/ui/UnitPatronDlgConEstilos.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTableWidget;
class ShellContext;
class TDlgEditUsuario;

class TDlgGestionDeActividadDeUsuarios : public TPatronDlgConEstilos
{
    Q_OBJECT
public:
    explicit TDlgGestionDeActividadDeUsuarios(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgGestionDeActividadDeUsuarios() override;

    QTableWidget* DbgUsuarios = nullptr; // B., A., Nombre, Fecha Inicial, Fecha Final
    QTableWidget* Dbg = nullptr;         // Fecha, Sesión, Nombre, Acción
    QTableWidget* DbgTotales = nullptr;  // Login Ok, Compo, Dieta
    QLabel* Lbl = nullptr;
    QLineEdit* TxtFiltro = nullptr;
    PaintedImageButton* BtnVrActualizar = nullptr;
    PaintedImageButton* BtnVrExportar = nullptr;
    PaintedImageButton* BtnVrPeriodoMenos = nullptr;
    PaintedImageButton* BtnPeriodo = nullptr;
    PaintedImageButton* BtnVrPeriodoMas = nullptr;
    PaintedImageButton* BtnUsuariosVer = nullptr;
    PaintedImageButton* BtnVrUsuariosAnyadir = nullptr;

    activity::ViewState Estado;
    TDateTime FechaReferencia = 0;
    // The listed rows after the filter, in the table's order.
    QList<activity::Row> Filas;

    // First load: users, saved state, activity.
    void Init();
    void CargarUsuarios();
    void CargarActividad();
    void AplicarFiltro();
    void FiltrarPorUsuarioActual();
    void BtnPeriodoClick(QWidget* sender);
    void MoverPeriodo(int direction);
    void BtnUsuariosVerClick(QWidget* sender);
    void BtnVrUsuariosAnyadirClick(QWidget* sender);
    void AnyadirGrupo();
    void DbgUsuariosMenu();
    // Sorting by a column of the activity grid: alone, or moved to the end
    // of the sort fields with Ctrl.
    void OrdenarPorColumna(int column, bool ctrl);
    // The column filter menu of the activity grid's current cell.
    void DbgFiltroColumna();
    // The field of an activity grid column.
    static QString CampoDeColumna(int column);
    // The export of the activity grid (the exchange module's export window).
    void BtnVrExportarClick();
    void BtnOKClick() override;
    QString IdUsuarioActual() const;

    // Seams: menus (1-based choice, 0 none), the user editor's showing, the
    // number of users of a group (false = cancelled) and the clock.
    std::function<int(const QString& items, QWidget* at)> ElegirDeMenu;
    std::function<bool(TDlgEditUsuario&)> MostrarEditor;
    std::function<bool(int& n)> PedirNumero;
    std::function<TDateTime()> Ahora;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refreshButtons();
    void storeUser(const QString& id, const QString& reg);
    ShellContext& m_context;
    std::unique_ptr<TDlgEditUsuario> m_editor;
    QList<activity::Row> m_todas;
    bool m_anchosLeidos = false;
};
