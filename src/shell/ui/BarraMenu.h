#pragma once
// The main window's menu bar (`BarraMenu`): the seven module buttons stacked
// from the top, each as wide as the bar and as high as `BtnMenuPacientes`,
// and the three view toggles at its foot. Its buttons are painted with the
// menu bar's colour standing in for the icons' white (`BtnMenuBitmapResize`).
// `ActualizaBotones` applies the menu-bar states.

#include "shell/MenuBarStates.h"

#include <QWidget>

#include <functional>

class PaintedImageButton;

class TBarraMenu : public QWidget
{
public:
    explicit TBarraMenu(QWidget* parent = nullptr);

    PaintedImageButton* BtnMenuPacientes = nullptr;
    PaintedImageButton* BtnMenuAnadir = nullptr;
    PaintedImageButton* BtnMenuAgenda = nullptr;
    PaintedImageButton* BtnMenuInformes = nullptr;
    PaintedImageButton* BtnMenuVelmora = nullptr;
    PaintedImageButton* BtnMenuUtilidades = nullptr;
    PaintedImageButton* BtnMenuSoporte = nullptr;
    PaintedImageButton* BtnVrBarraHistorico = nullptr;
    PaintedImageButton* BtnVrBarraDerecha = nullptr;
    PaintedImageButton* BtnVrBarraInferior = nullptr;

    QColor Colour() const;
    // Stacks the visible module buttons from the top (`BarraMenuResize`) and
    // puts the toggles at the foot.
    void BarraMenuResize();

    // Applies the states of `ActualizaBotones`; `tra` translates the hints.
    void ActualizaBotones(const MenuBarContext& context, const std::function<QString(const QString&)>& tra);

    // The utilities button shows the alert mark (a user with privilege "D"
    // and home measurements waiting).
    void SetAlertaUtilidades(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    PaintedImageButton* newButton(const QString& name, const QString& hint, const QString& icon, QSize size);
    PaintedImageButton* addButton(const QString& name, const QString& hint, const QString& icon, int tag);
    PaintedImageButton* addToggle(const QString& name, const QString& hint, const QString& icon);
    QList<PaintedImageButton*> m_modules;
    QList<PaintedImageButton*> m_toggles;
};
