#pragma once
// TDlgCondicion4ABS: "Editor de Condiciones y Repartos". Edits one premise row
// on a private copy (LocalCCA): a nutrient range, a per-meal or a per-day
// distribution. The caller fills LocalCCA and the data hooks, shows the
// dialog modally and takes the copy back on Accepted; ModalQuitar asks to
// delete the premise.

#include "diet/DietModel.h"

#include "uikit/ui/UnitPatronDlg2.h"

#include <array>
#include <functional>
#include <optional>

class TFramePaint32;

class TDlgCondicion4ABS : public TPatronDlg2
{
    Q_OBJECT
public:
    static constexpr int ModalQuitar = 3;

    explicit TDlgCondicion4ABS(QWidget* parent = nullptr);

    TFramePaint32* Fpt = nullptr;
    PaintedImageButton* BtnQuitar = nullptr;
    bool BuscarIrn = false;
    tCcaRegQ11 LocalCCA;

    // What the dialog reads of the diet module.
    std::function<void(tRegNut&)> cargaNutriente;
    std::function<QString(int)> nombreComida;
    std::function<QString(int)> nombreDia;
    std::array<bool, MealSlotCount> comidasEnUso{};
    int dias = 0;
    // The nutrient selector (id chosen) and the number entry.
    std::function<std::optional<int>()> elegirNutriente;
    std::function<bool(double vMin, double vMax, double& v, const QString& caption)> ajustaValor;

    // Prepares the copy for showing (the form's show step): nutrient reloaded
    // and its scale and mask for the kind.
    void Preparar();
    // A left click on a body zone.
    void ClickZona(int zone);
    void BtnOKClick() override;
    void BtnQuitarClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void paintBody();
    bool m_fitted = false;
};
