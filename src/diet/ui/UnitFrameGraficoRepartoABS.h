#pragma once
// TFrameGraficoRepartoABS (`FlaRepartos`): the distribution chart of the
// diet window's lower panel. Filled from the window's diet when the view is
// chosen and on every recalculation that repaints the charts while it is
// visible; painting and hover work from the filled values alone.

#include "diet/DistributionChart.h"
#include "uikit/FrameZones.h"

#include <QImage>
#include <QWidget>

class TFrmMainABS;

class TFrameGraficoRepartoABS : public QWidget
{
    Q_OBJECT
public:
    explicit TFrameGraficoRepartoABS(TFrmMainABS& window, QWidget* parent = nullptr);

    // The window always shows kind 2 (shares per day).
    int Tipo = 2;
    DistributionChart::Datos Datos;
    int ZonaBajoElRaton = -1;
    tFocos Focos;

    void Llenar();
    void Pintar();
    bool ZonaBajoElRatonDentroDelRango() const { return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < Focos.Count(); }
    const QImage& Imagen() const { return m_imagen; }
    int Llenados() const { return m_llenados; }
    // Pointer over the chart: hover and hint.
    void Mueve(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    TFrmMainABS& m_window;
    QImage m_imagen;
    int m_llenados = 0;
};
