#pragma once
// The evolution chart frame: the chart engine (charts/EvolutionChart.h)
// shown in one painted image `Ima` that follows the frame's size, with the
// hover hints, the glow around the hovered point or bar and the mouse drags
// that scroll or zoom the chart. The file page keeps one in its bottom
// panel; the chart customiser holds a preview.
//
// Hosts set IdPaciente, NombreEstilo and EstiloEnString, give the record
// source (setRecordSource) and call Execute(true, true, true, true). The
// fields of the engine (DiaEnUltimoPixel, OffsetEnPixels, Zonas,
// ZonaBajoElRaton ...) are the frame's own.

#include "charts/EvolutionChart.h"

#include <QImage>
#include <QWidget>

class TFrameGraficoEvolutivo;

// The image of the frame: shows the chart's bitmap and hands its mouse
// events to the frame. Hosts may watch its events (clicks on zones).
class EvolutionChartImage : public QWidget
{
    Q_OBJECT

public:
    explicit EvolutionChartImage(TFrameGraficoEvolutivo& frame);
    QImage Bitmap;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TFrameGraficoEvolutivo& m_frame;
};

class TFrameGraficoEvolutivo : public QWidget, public EvolutionChart
{
    Q_OBJECT

public:
    explicit TFrameGraficoEvolutivo(QWidget* parent = nullptr);

    EvolutionChartImage* Ima = nullptr;

    // Where Llenar reads the records; none: the fill leaves no day.
    void setRecordSource(EvolutionRecordSource* source) { m_source = source; }
    // The drawing scale s: the image's minimum-width constraint plus one.
    void setDrawingScale(int s) { Scale = std::max(1, s); }

    using EvolutionChart::Execute;
    using EvolutionChart::Repintar;
    // Load the style, fill, rescale and paint, each when asked.
    void Execute(bool bCargarEstilo, bool bLlenar, bool bEscalar, bool bRepintar);
    // Paints the chart on the image's bitmap, at the frame's size.
    void Repintar();

    // Drag state.
    int IniX = 0;
    int IniY = 0;
    bool EnScroll = false;

    // The image's mouse events (x, y in the image).
    void ImaMouseDown(Qt::MouseButton button, int x, int y);
    void ImaMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    void ImaMouseUp();
    // The hint the image shows now (empty: none).
    QString currentHint() const { return m_hint; }
    // The cursor of the drag under way.
    DragCursor currentDragCursor() const { return m_cursor; }

signals:
    // After every paint, so that hosts can show or copy the picture.
    void repainted();
    // The image's button press (after the frame took it) and double click,
    // for hosts that act on the hovered zone (ZonaBajoElRatonDentroDelRango).
    void imaPressed(Qt::MouseButton button, int x, int y);
    void imaDoubleClicked(int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showHint(const QString& hint, int x, int y);

    EvolutionRecordSource* m_source = nullptr;
    QString m_hint;
    DragCursor m_cursor = DragCursor::None;
    // A rescale done while the frame was hidden (its size not final yet) is
    // done again once it shows at its size.
    bool m_rescalePending = false;
};
