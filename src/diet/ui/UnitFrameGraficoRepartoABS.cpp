#include "diet/ui/UnitFrameGraficoRepartoABS.h"

#include "diet/ModuleEvaluation.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "platform/canvas/ImageCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

TFrameGraficoRepartoABS::TFrameGraficoRepartoABS(TFrmMainABS& window, QWidget* parent)
    : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("FlaRepartos"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFrameGraficoRepartoABS::Llenar()
{
    Focos.Empty();
    ZonaBajoElRaton = -1;
    TVM_Q11& vm = *m_window.VM_Q11;
    if (!vm.estaAbierta()) {
        Datos = {};
        return;
    }
    ++m_llenados;
    Datos = DistributionChart::Llenar(vm.Dieta, vm.CCA, vm.matrizNutrientes(), opcionesDeEvaluacion(vm),
                                      vm.Dieta.GetNumDias());
}

void TFrameGraficoRepartoABS::Pintar()
{
    if (width() <= 0 || height() <= 0)
        return;
    m_imagen = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas canvas(m_imagen);
        canvas.setFont(font());
        DistributionChart::Pintar(canvas, Datos, m_window.VM_Q11->CCA, m_window.VM_Q11->Dieta.FechaInicio,
                                  ZonaBajoElRaton, Focos, palette().color(QPalette::Window),
                                  [this](const QString& s) { return m_window.Tra(s); });
    }
    update();
}

void TFrameGraficoRepartoABS::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_imagen.size() != size())
        p.fillRect(rect(), palette().color(QPalette::Window));
    p.drawImage(0, 0, m_imagen);
}

void TFrameGraficoRepartoABS::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ZonaBajoElRaton = -1;
    Pintar();
}

void TFrameGraficoRepartoABS::Mueve(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    if (buttons != Qt::NoButton || mods != Qt::NoModifier || m_window.PremisasEnScroll())
        return;
    const int z = Focos.Buscar(p.x(), p.y());
    if (z != ZonaBajoElRaton) {
        const int antes = ZonaBajoElRaton;
        ZonaBajoElRaton = z;
        if (antes >= 0 || z >= 0)
            Pintar();
    }
    if (z < 0) {
        setToolTip(QString());
        QToolTip::hideText();
    } else if (toolTip() != Focos.Zonas[z].Tx) {
        setToolTip(Focos.Zonas[z].Tx);
        QToolTip::showText(mapToGlobal(p), Focos.Zonas[z].Tx, this);
    }
}

void TFrameGraficoRepartoABS::mouseMoveEvent(QMouseEvent* event)
{
    Mueve(event->position().toPoint(), event->buttons(), event->modifiers());
}
