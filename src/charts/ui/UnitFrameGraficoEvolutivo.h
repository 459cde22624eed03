#pragma once
// The evolution chart frame: the chart engine (charts/GraficoEvolutivo.h)
// shown in one painted image `Ima` that follows the frame's size, with the
// hover hints, the glow around the hovered point or bar and the mouse drags
// that scroll or zoom the chart. The file page keeps one in its bottom
// panel; the chart customiser holds a preview.
//
// Hosts set IdPaciente, NombreEstilo and EstiloEnString, give the record
// source (setFuenteRegistros) and call Execute(true, true, true, true). The
// fields of the engine (DiaEnUltimoPixel, OffsetEnPixels, Zonas,
// ZonaBajoElRaton ...) are the frame's own.

#include "charts/GraficoEvolutivo.h"

#include <QImage>
#include <QWidget>

class TFrameGraficoEvolutivo;

// The image of the frame: shows the chart's bitmap and hands its mouse
// events to the frame. Hosts may watch its events (clicks on zones).
class TImagenGraficoEvolutivo : public QWidget
{
    Q_OBJECT

public:
    explicit TImagenGraficoEvolutivo(TFrameGraficoEvolutivo& frame);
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

class TFrameGraficoEvolutivo : public QWidget, public GraficoEvolutivo
{
    Q_OBJECT

public:
    explicit TFrameGraficoEvolutivo(QWidget* parent = nullptr);

    TImagenGraficoEvolutivo* Ima = nullptr;

    // Where Llenar reads the records; none: the fill leaves no day.
    void setFuenteRegistros(FuenteRegistrosEvolutivo* fuente) { m_fuente = fuente; }
    // The drawing scale s: the image's minimum-width constraint plus one.
    void setEscalaDibujo(int s) { Escala = std::max(1, s); }

    using GraficoEvolutivo::Execute;
    using GraficoEvolutivo::Repintar;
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
    QString HintActual() const { return m_hint; }
    // The cursor of the drag under way.
    CursorArrastre CursorActual() const { return m_cursor; }

signals:
    // After every paint, so that hosts can show or copy the picture.
    void repintado();
    // The image's button press (after the frame took it) and double click,
    // for hosts that act on the hovered zone (ZonaBajoElRatonDentroDelRango).
    void imaPulsada(Qt::MouseButton button, int x, int y);
    void imaDobleClic(int x, int y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void MostrarHint(const QString& texto, int x, int y);

    FuenteRegistrosEvolutivo* m_fuente = nullptr;
    QString m_hint;
    CursorArrastre m_cursor = CursorArrastre::Ninguno;
    // A rescale done while the frame was hidden (its size not final yet) is
    // done again once it shows at its size.
    bool m_escalaPendiente = false;
};
