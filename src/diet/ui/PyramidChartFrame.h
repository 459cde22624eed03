#pragma once
// The food pyramid (`ChPiramide`) over the diet window's grid: painted from
// the diet module's shares; the share labels are click zones (hover
// underline `PnlLinea`, a click lists the ingredients of the level).

#include "uikit/FrameZones.h"

#include <QImage>
#include <QWidget>

class TFrmMainABS;

class PyramidChartFrame : public QWidget
{
    Q_OBJECT
public:
    explicit PyramidChartFrame(TFrmMainABS& window, QWidget* parent = nullptr);

    tFocos Zonas;
    QWidget* PnlLinea = nullptr;
    const QImage& Imagen() const { return m_imagen; }
    // Paints again from the module's shares (`ChPiramideAfterDraw`).
    void Repintar();
    // Pointer: the underline, and the click's list (through the window).
    void Mueve(const QPoint& p);
    void Pulsa(const QPoint& p);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TFrmMainABS& m_window;
    QImage m_imagen;
};
