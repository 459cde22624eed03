#pragma once
// TDlgNutrientesABS, "Mostrar/Editar Valores Bromatológicos": the composition
// of 100 g of an ingredient, recipe or supplement as a list of nutrient,
// value and unit, with an in-place editor for the values of ingredients and
// supplements and a search box. Every committed value goes through the bank
// editor's write path at once (BankEditor::GuardaValorNutriente), whatever
// the dialog's result.

#include "foodbank/BankEditorTables.h"
#include "foodbank/NutrientValues.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class InPlaceEditor;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace BankEditor {
class Motor;
}

class TDlgNutrientesABS : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgNutrientesABS(BankEditor::Motor& motor, QWidget* parent = nullptr);

    QLabel* LblSI = nullptr;
    QLabel* LblNombre = nullptr;
    QTableWidget* Grd = nullptr;
    QLineEdit* Txt = nullptr;
    QLineEdit* TxtFiltro = nullptr;

    // Fills the grid for the element of the table.
    void Prepara(BankEditor::Tabla t, int id);
    bool soloLectura() const { return m_soloLectura; }
    // Hides OK and makes Cancel a "Cerrar" (the computed values of a recipe).
    void SoloMostrar();
    // Puts the dialog's framed top-left corner at `at` (screen coordinates),
    // kept inside the work area of that screen with a window frame of
    // `marco`: the frame of a window is known only once it is shown, so the
    // caller passes the frame of a shown window of the same kind.
    void ColocaEn(const QPoint& at, const QMargins& marco);

    // Starts editing the current cell with a typed text (a digit), or with
    // its own text selected (empty).
    void EmpiezaEdicion(const QString& tecleado);
    // Enter in the editor: commits and moves on; false when the text is no number.
    bool ConfirmaEdicion();
    void CancelaEdicion();

    void BtnOKClick() override;

    // The public food-composition aid, set while that table is open: whether
    // it holds a value for a food and nutrient code. A selected nutrient of
    // an ingredient whose pair it lacks shows both codes for a second.
    std::function<bool(int idUsaAlimento, int idUsaNutriente)> tablaPublicaTiene;
    void AvisoTablaPublica(int fila);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void llena();
    // Writes the typed text into the value of grid row `row`; false, with the
    // reason shown, when it is no number.
    bool GuardaCelda(int row, const QString& tecleado);
    void buscar(bool siguiente);

    BankEditor::Motor& m_motor;
    BankEditor::Tabla m_tabla = BankEditor::Tabla::Ing;
    int m_id = 0;
    bool m_soloLectura = false;
    QList<BankEditor::FilaNutriente> m_filas;
    InPlaceEditor* m_editor = nullptr;
};
