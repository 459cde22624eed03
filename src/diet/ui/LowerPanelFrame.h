#pragma once
// The lower panel (`PnlAbajo`) of the diet window: the resize bar on its top
// edge, the view button (`BtnLista`) at the top left with the recipe
// filter's hint (`BtnRecetasOpts`) beside it, and the view chosen below: the
// groups (`FlaGrupos`), the recipes of the filter (`FlaRecetas`), the card
// of the current recipe (`FlaRecetaActual` under `LblReceta`), the
// distribution chart (`FlaRepartos`) or the diet files (`FlaDietas`). The
// window keeps the filter and the pending placement; this frame shows.

#include "diet/DietWindowRules.h"

#include <QWidget>

class DietFilesPanel;
class PaintedImageButton;
class QLabel;
class SeparatorBar;
class TFrameGraficoRepartoABS;
class TFrameLista;
class TFrmMainABS;

class LowerPanelFrame : public QWidget
{
    Q_OBJECT
public:
    // Registers its buttons among the window's buttons and shows the view
    // saved in the INI file.
    explicit LowerPanelFrame(TFrmMainABS& window, QWidget* parent = nullptr);

    SeparatorBar* BarraResize() const { return m_barra; }
    DietFilesPanel* FlaDietas() const { return m_dietas; }
    TFrameLista* FlaGrupos() const { return m_grupos; }
    TFrameLista* FlaRecetas() const { return m_recetas; }
    TFrameLista* FlaRecetaActual() const { return m_recetaActual; }
    TFrameGraficoRepartoABS* FlaRepartos() const { return m_repartos; }
    QLabel* LblReceta() const { return m_lblReceta; }
    PaintedImageButton* BtnLista() const { return m_lista; }
    PaintedImageButton* BtnRecetasOpts() const { return m_opts; }

    // The panel's height within the window's limits, kept in its layout.
    void SetAlto(int height);
    // The view menu's entries (1-based: groups, recipes, distribution chart,
    // diet files).
    QList<DietWindow::LowerView> VistasInferiores() const;
    // `BtnListaClick`: the view menu (bySender) or, without a sender, the
    // view saved in the INI file again.
    void BtnListaClick(bool bySender);
    // The view shown (1..4; 5 the recipe card).
    int VistaInferior() const { return m_vistaInferior; }

    // Showing one list: filled and painted, the view button's hint set.
    void BtnGruposClick();
    void BtnRecetasClick();
    void BtnRecetaActualClick();
    // The recipe filter's hint from the window's filter (brought up to date).
    void BtnRecetasOptsClick();
    // `LblReceta` and the card from the active cell's recipe.
    void MostrarRecetaActual();
    // `PnlAbajoResize`.
    void PnlAbajoResize();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ocultarVistas();
    void mostrarLista(TFrameLista* lista, const QString& hint);

    TFrmMainABS& m_window;
    SeparatorBar* m_barra = nullptr;
    PaintedImageButton* m_lista = nullptr;
    PaintedImageButton* m_opts = nullptr;
    PaintedImageButton* m_orden = nullptr;
    QLabel* m_lblReceta = nullptr;
    DietFilesPanel* m_dietas = nullptr;
    TFrameLista* m_grupos = nullptr;
    TFrameLista* m_recetas = nullptr;
    TFrameLista* m_recetaActual = nullptr;
    TFrameGraficoRepartoABS* m_repartos = nullptr;
    int m_vistaInferior = 1;
};
