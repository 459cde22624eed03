#pragma once
// The lower panel (`PnlAbajo`) of the diet window: the resize bar on its top
// edge, the view button (`BtnLista`) at the top left and the view it chose
// below (today the diet files, `FlaDietas`; the lists of groups and recipes
// and the distribution chart show disabled in the view menu). The window
// keeps its layout (height, visibility) and opens the view menu.

#include "diet/DietWindowRules.h"

#include <QWidget>

class DietFilesPanel;
class PaintedImageButton;
class SeparatorBar;
class TFrmMainABS;

class LowerPanelFrame : public QWidget
{
    Q_OBJECT
public:
    // Registers its view button among the window's buttons and shows the
    // view saved in the INI file.
    explicit LowerPanelFrame(TFrmMainABS& window, QWidget* parent = nullptr);

    SeparatorBar* BarraResize() const { return m_barra; }
    DietFilesPanel* FlaDietas() const { return m_dietas; }

    // The panel's height within the window's limits, kept in its layout.
    void SetAlto(int height);
    // The view menu's entries (1-based: groups, recipes, distribution chart,
    // diet files) and whether the panel can show each.
    QList<DietWindow::LowerView> VistasInferiores() const;
    // `BtnListaClick`: the view menu (bySender) or, without a sender, the
    // view saved in the INI file again.
    void BtnListaClick(bool bySender);
    // The view shown (1..4).
    int VistaInferior() const { return m_vistaInferior; }

private:
    TFrmMainABS& m_window;
    SeparatorBar* m_barra = nullptr;
    PaintedImageButton* m_lista = nullptr;
    DietFilesPanel* m_dietas = nullptr;
    int m_vistaInferior = 4;
};
