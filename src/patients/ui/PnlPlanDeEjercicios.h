#pragma once
// The exercise-plan section of the record editor (`PnlPlanDeEjercicios`): the
// patient's weekly plan of exercises from the practice's catalogue, each with
// its minutes and week days, the weight the energy is computed for and the
// average kcal spent per day. Rows are added and edited through the plan-line
// dialog and deleted at once; every change of the rows writes the plan's
// "Consumo" into the record text. The rules are in patients/ExercisePlan.

#include "patients/ExercisePlan.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QTableWidget;
class TDlgEditEjercicio;

class TPnlPlanDeEjercicios : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlPlanDeEjercicios(TDlgEditComun& editor);
    ~TPnlPlanDeEjercicios() override;

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;

    const std::vector<ExercisePlanRow>& Rows() const { return m_rows; }
    // The row under the grid's cursor, -1 for none.
    int CurrentRow() const;

    void BtnEjeAgregarClick();
    void BtnEjeEditarClick();
    void BtnEjeBorrarClick();

    // The plan-line dialog on a row; true when the user accepted it (the row
    // then holds the line). The real dialog unless a test sets its own.
    std::function<bool(ExercisePlanRow& row)> EditRow;

    QLineEdit* Edit15 = nullptr; // "Fecha"
    QLineEdit* Edit20 = nullptr; // "Peso"
    QLabel* LblFecha = nullptr;
    QLabel* LblPeso = nullptr;
    QLabel* LblConsumoTitulo = nullptr;
    QLabel* LblConsumo = nullptr;
    QTableWidget* DbgPlanEjercicios = nullptr;
    PaintedImageButton* BtnEjeAgregar = nullptr;
    PaintedImageButton* BtnEjeEditar = nullptr;
    PaintedImageButton* BtnEjeBorrar = nullptr;

private:
    // A row posted or deleted: consumptions, the plan's "Consumo", the grid.
    void rowsChanged(int current);
    void fillGrid(int current);
    TDlgEditEjercicio& dialog();

    TDlgEditComun& m_editor;
    ExerciseCatalogue m_catalogue;
    std::vector<ExercisePlanRow> m_rows;
    std::unique_ptr<TDlgEditEjercicio> m_dialog;
};
