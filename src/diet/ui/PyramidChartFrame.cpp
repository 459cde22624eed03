/*
 * Renders the pyramid into an off-screen image, which paint events then copy to the screen. The
 * same rendering call receives `Zonas`, which the pointer handlers search for hits. A resize
 * renders again by itself; after a change in the module's shares, `Repintar` has to be called.
 */
#include "diet/ui/PyramidChartFrame.h"

#include "diet/PyramidChart.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"

#include <QMouseEvent>
#include <QPainter>

PyramidChartFrame::PyramidChartFrame(TFrmMainABS& window, QWidget* parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("ChPiramide"));
    // Without tracking, Qt sends moves only while a button is held, and hovering would show no
    // underline.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    PnlLinea = new QWidget(this);
    PnlLinea->setObjectName(QStringLiteral("PnlLinea"));
    PnlLinea->setAutoFillBackground(true);
    PnlLinea->setPalette(QPalette(Qt::black));
    PnlLinea->hide();
}

void PyramidChartFrame::Repintar()
{
    // An empty size would give a null image; the previous image and zones stay.
    if (width() <= 0 || height() <= 0)
        return;
    m_imagen = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas canvas(m_imagen);
        canvas.setFont(font());
        PyramidChart::Pintar(canvas, m_window.VM_Q11->Piramide, Zonas, Palette().ColorFondo, font(),
                             [this](const QString& k, const QString& d) { return m_window.Tra(k, d); });
    }
    update();
}

void PyramidChartFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Qt erases nothing under `WA_OpaquePaintEvent`, so whatever the image may not cover is filled
    // here.
    if (m_imagen.size() != size())
        p.fillRect(rect(), Palette().ColorFondo);
    p.drawImage(0, 0, m_imagen);
}

void PyramidChartFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Repintar();
}

void PyramidChartFrame::Mueve(const QPoint& p)
{
    const int z = Zonas.Buscar(p.x(), p.y());
    if (z < 0) {
        PnlLinea->hide();
        return;
    }
    if (PnlLinea->isVisible())
        return; // straight from one zone to another the bar stays
    const QRect r = Zonas.Zonas[z].r;
    // `bottom()` is inclusive: a zone at left 10, bottom 29, width 40 gets a bar at x 8, y 30, 42
    // wide.
    PnlLinea->setGeometry(r.left() - 2, r.bottom() + 1, r.width() + 2, 2);
    PnlLinea->show();
    PnlLinea->raise();
}

void PyramidChartFrame::Pulsa(const QPoint& p)
{
    const int z = Zonas.Buscar(p.x(), p.y());
    if (z < 0)
        return;
    const QString texto = PyramidChart::TextoNivel(m_window.VM_Q11->PirDes, Zonas.Zonas[z].Id,
                                                   [this](const QString& k, const QString& d) { return m_window.Tra(k, d); });
    if (!texto.isEmpty() && m_window.mostrarTexto)
        m_window.mostrarTexto(texto);
}

void PyramidChartFrame::mouseMoveEvent(QMouseEvent* event)
{
    Mueve(event->position().toPoint());
}

void PyramidChartFrame::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Pulsa(event->position().toPoint());
}
