#include "charts/ui/UnitFrameGraficoEvolutivo.h"

#include "platform/canvas/ImageCanvas.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPainter>
#include <QToolTip>

TImagenGraficoEvolutivo::TImagenGraficoEvolutivo(TFrameGraficoEvolutivo& frame) : QWidget(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("Ima"));
    setProperty("Tag", 101);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TImagenGraficoEvolutivo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_frame.ColorImagen);
    if (!Bitmap.isNull())
        p.drawImage(QPoint(0, 0), Bitmap);
}

void TImagenGraficoEvolutivo::mousePressEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    m_frame.ImaMouseDown(event->button(), x, y);
    QWidget::mousePressEvent(event);
    emit m_frame.imaPulsada(event->button(), x, y);
}

void TImagenGraficoEvolutivo::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit m_frame.imaDobleClic(int(event->position().x()), int(event->position().y()));
}

void TImagenGraficoEvolutivo::mouseMoveEvent(QMouseEvent* event)
{
    m_frame.ImaMouseMove(event->buttons(), event->modifiers(), int(event->position().x()),
                         int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void TImagenGraficoEvolutivo::mouseReleaseEvent(QMouseEvent* event)
{
    m_frame.ImaMouseUp();
    QWidget::mouseReleaseEvent(event);
}

void TImagenGraficoEvolutivo::leaveEvent(QEvent* event)
{
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

TFrameGraficoEvolutivo::TFrameGraficoEvolutivo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameGraficoEvolutivo"));
    resize(616, 218);
    Ima = new TImagenGraficoEvolutivo(*this);
    Ima->setGeometry(rect());
    ColorImagen = palette().color(QPalette::Window);
    Fuente.setFamily(font().family());
}

void TFrameGraficoEvolutivo::Execute(bool bCargarEstilo, bool bLlenar, bool bEscalar, bool bRepintar)
{
    Tamano = size();
    if (bCargarEstilo)
        CargarEstilo();
    if (bLlenar) {
        if (m_fuente) {
            Llenar(*m_fuente);
        } else {
            TD.clear();
            ListaRegistros.clear();
        }
    }
    if (bEscalar) {
        Escalar(-1);
        m_escalaPendiente = !isVisible();
    }
    if (bRepintar)
        Repintar();
}

void TFrameGraficoEvolutivo::Repintar()
{
    if (Ima->geometry() != rect())
        Ima->setGeometry(rect());
    const QSize tamano = size().expandedTo(QSize(1, 1));
    if (Ima->Bitmap.size() != tamano)
        Ima->Bitmap = QImage(tamano, QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas lienzo(Ima->Bitmap);
        GraficoEvolutivo::Repintar(lienzo);
    }
    Ima->update();
    emit repintado();
}

void TFrameGraficoEvolutivo::ImaMouseDown(Qt::MouseButton, int x, int y)
{
    IniX = x;
    IniY = y;
    EnScroll = false;
}

void TFrameGraficoEvolutivo::ImaMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y)
{
    if (buttons == Qt::NoButton && modifiers == Qt::NoModifier && !EnScroll) {
        const int i = Zonas_FindByXY(x, y);
        if (i != ZonaBajoElRaton) {
            ZonaBajoElRaton = i;
            Repintar();
        }
        MostrarHint(i >= 0 ? Zonas[size_t(i)].Texto : QString(), x, y);
        return;
    }
    if (!(buttons & Qt::LeftButton))
        return;
    if (!EnScroll) {
        if (!EsArrastre(IniX, x))
            return;
        IniX = x;
        EnScroll = true;
        ZonaBajoElRaton = -1;
        MostrarHint(QString(), x, y);
        m_cursor = CursorDeArrastre(TipoDeGrafico, y, height(), MargenInferiorEnPixels);
        Ima->setCursor(m_cursor == CursorArrastre::Dividir ? Qt::SplitHCursor : Qt::SizeHorCursor);
    }
    SetVista(AplicarArrastre(Vista(), m_cursor, TipoDeGrafico, int(Campos.size()), IniX, x, Ima->width()));
    IniX = x;
    Execute(false, false, false, true);
    Ima->repaint();
}

void TFrameGraficoEvolutivo::ImaMouseUp()
{
    EnScroll = false;
    m_cursor = CursorArrastre::Ninguno;
    Ima->unsetCursor();
}

void TFrameGraficoEvolutivo::MostrarHint(const QString& texto, int x, int y)
{
    if (texto == m_hint)
        return;
    m_hint = texto;
    QString lineas = texto;
    lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Ima->setToolTip(lineas);
    // Shown at once at the mouse, not after the usual delay.
    if (lineas.isEmpty())
        QToolTip::hideText();
    else if (Ima->isVisible())
        QToolTip::showText(Ima->mapToGlobal(QPoint(x, y)), lineas, Ima);
}

void TFrameGraficoEvolutivo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Tamano = size();
    if (m_escalaPendiente && isVisible()) {
        m_escalaPendiente = false;
        Escalar(-1);
    }
    Repintar();
}

void TFrameGraficoEvolutivo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_escalaPendiente) {
        m_escalaPendiente = false;
        Tamano = size();
        Escalar(-1);
        Repintar();
    }
}

void TFrameGraficoEvolutivo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        ColorImagen = palette().color(QPalette::Window);
    QWidget::changeEvent(event);
}
