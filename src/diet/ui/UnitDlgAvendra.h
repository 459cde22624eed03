#pragma once
// TDlgAvendra: "Avendra - Ajuste de Dietas Inteligente". For the recipe of the
// diet's active cell it offers to exclude the recipe, its ingredients, their
// families and its word types, and it lists the exclusions and fixed
// conditions stored for the diet, the patient and "always". Each row is moved
// to one level or switched off through its level menu; "Guardar" gives the
// five texts rebuilt (`Resultado`). The caller fills the data hooks, shows the
// dialog modally and writes the texts on Accepted (`AvendraDeLaVentana`).

#include "diet/AvendraRules.h"

#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>
#include <optional>
#include <vector>

class QTimer;
class TFramePaint32;
class TFrmMainABS;

class TDlgAvendra : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgAvendra(QWidget* parent = nullptr);

    TFramePaint32* Fpt = nullptr;
    // Fills the list once after the dialog shows (100 ms).
    QTimer* Timer1 = nullptr;
    bool HayPacienteDisponible = false;
    // Set: the active cell's recipe is not offered. Cleared on every close.
    bool NoAdquirirDeLaCelda = false;
    // Collapsed sections by origin (1..4).
    bool Contraidas[5] = {false, false, true, true, true};
    // The rows (`Cds`), in the order of filling.
    std::vector<Avendra::Fila> Cds;
    // The texts "Guardar" rebuilt.
    Avendra::Niveles Resultado;

    // What the dialog reads, set by the caller before showing.
    std::function<Avendra::RecetaActiva()> recetaActiva;
    std::function<Avendra::Niveles()> niveles;
    std::function<bool()> hayPaciente;
    Avendra::Textos textos;
    // The level menu (entries "Desactivar", "En Dieta", "En Paciente",
    // "Siempre"): the entry chosen, 0 for none; the menu dialog at the mouse
    // by default.
    std::function<int(const QStringList& items, const QList<bool>& enabled)> elegirNivel;

    void LlenarAjustes();
    // A left click on a zone: a row's level menu or a section's fold.
    void ClickZona(int zona);
    void BtnOKClick() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void TraducirSiCambioIdioma() override;

private:
    void paintPage();
};

// The window's `dlgAvendra`: the dialog (created on first use) on the
// window's module, active cell and the records of the patient and the
// practice; on "Guardar" the records whose texts changed are posted and the
// diet's new exclusions returned for `AplicarAvendra`.
std::function<std::optional<QString>(bool noAdquirirDeLaCelda)> AvendraDeLaVentana(TFrmMainABS& window);
// The window's dialog, once created (tests drive it).
TDlgAvendra* DlgAvendra();
