#pragma once
// The main window's hint panel (`PnlHintMenu` with its button
// `BtnHintMenu`), which the diet window and the file page use for their
// painted tab buttons (`ShowHint_Q11`).

#include <QWidget>

#include <functional>

class PaintedImageButton;

class THintPanel : public QWidget
{
public:
    // `parent` is the main window's client area, where the panel floats.
    explicit THintPanel(QWidget* parent);

    PaintedImageButton* BtnHintMenu = nullptr;
    // The height of `BtnMenuPacientes`: tab buttons' panels are half as high.
    int PacientesHeight = 43;
    // Hides the general pop-up menu before the hint shows.
    std::function<void()> HidePopupMenu;

    // Shows the text at the point (x, y) of the image; no image hides the panel.
    void ShowHint_Q11(PaintedImageButton* vImage, int x, int y, const QString& vTexto);
};
