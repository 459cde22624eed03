#include "charts/ui/UnitFrameGraficoEvolutivo.h"

#include "platform/canvas/ImageCanvas.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QShowEvent>
#include <QPainter>
#include <QToolTip>

EvolutionChartImage::EvolutionChartImage(TFrameGraficoEvolutivo& frame) : QWidget(&frame), m_frame(frame)
{
    setObjectName(QStringLiteral("Ima"));
    setProperty("Tag", 101);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EvolutionChartImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_frame.ImageColour);
    if (!Bitmap.isNull())
        p.drawImage(QPoint(0, 0), Bitmap);
}

void EvolutionChartImage::mousePressEvent(QMouseEvent* event)
{
    const int x = int(event->position().x());
    const int y = int(event->position().y());
    m_frame.ImaMouseDown(event->button(), x, y);
    QWidget::mousePressEvent(event);
    emit m_frame.imaPressed(event->button(), x, y);
}

void EvolutionChartImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit m_frame.imaDoubleClicked(int(event->position().x()), int(event->position().y()));
}

void EvolutionChartImage::mouseMoveEvent(QMouseEvent* event)
{
    m_frame.ImaMouseMove(event->buttons(), event->modifiers(), int(event->position().x()),
                         int(event->position().y()));
    QWidget::mouseMoveEvent(event);
}

void EvolutionChartImage::mouseReleaseEvent(QMouseEvent* event)
{
    m_frame.ImaMouseUp();
    QWidget::mouseReleaseEvent(event);
}

void EvolutionChartImage::leaveEvent(QEvent* event)
{
    QToolTip::hideText();
    QWidget::leaveEvent(event);
}

TFrameGraficoEvolutivo::TFrameGraficoEvolutivo(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameGraficoEvolutivo"));
    resize(616, 218);
    Ima = new EvolutionChartImage(*this);
    Ima->setGeometry(rect());
    ImageColour = palette().color(QPalette::Window);
    ChartFont.setFamily(font().family());
}

void TFrameGraficoEvolutivo::Execute(bool bCargarEstilo, bool bLlenar, bool bEscalar, bool bRepintar)
{
    ImageSize = size();
    if (bCargarEstilo)
        CargarEstilo();
    if (bLlenar) {
        if (m_source) {
            Llenar(*m_source);
        } else {
            TD.clear();
            ListaRegistros.clear();
        }
    }
    if (bEscalar) {
        Escalar(-1);
        m_rescalePending = !isVisible();
    }
    if (bRepintar)
        Repintar();
}

void TFrameGraficoEvolutivo::Repintar()
{
    if (Ima->geometry() != rect())
        Ima->setGeometry(rect());
    const QSize bitmapSize = size().expandedTo(QSize(1, 1));
    if (Ima->Bitmap.size() != bitmapSize)
        Ima->Bitmap = QImage(bitmapSize, QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas canvas(Ima->Bitmap);
        EvolutionChart::Repintar(canvas);
    }
    Ima->update();
    emit repainted();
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
        showHint(i >= 0 ? Zonas[size_t(i)].Texto : QString(), x, y);
        return;
    }
    if (!(buttons & Qt::LeftButton))
        return;
    if (!EnScroll) {
        if (!IsDrag(IniX, x))
            return;
        IniX = x;
        EnScroll = true;
        ZonaBajoElRaton = -1;
        showHint(QString(), x, y);
        m_cursor = DragCursorAt(TipoDeGrafico, y, height(), MargenInferiorEnPixels);
        Ima->setCursor(m_cursor == DragCursor::Split ? Qt::SplitHCursor : Qt::SizeHorCursor);
    }
    SetView(ApplyDrag(View(), m_cursor, TipoDeGrafico, int(Campos.size()), IniX, x, Ima->width()));
    IniX = x;
    Execute(false, false, false, true);
    Ima->repaint();
}

void TFrameGraficoEvolutivo::ImaMouseUp()
{
    EnScroll = false;
    m_cursor = DragCursor::None;
    Ima->unsetCursor();
}

void TFrameGraficoEvolutivo::showHint(const QString& hint, int x, int y)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    QString shown = hint;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Ima->setToolTip(shown);
    // Shown at once at the mouse, not after the usual delay.
    if (shown.isEmpty())
        QToolTip::hideText();
    else if (Ima->isVisible())
        QToolTip::showText(Ima->mapToGlobal(QPoint(x, y)), shown, Ima);
}

void TFrameGraficoEvolutivo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ImageSize = size();
    if (m_rescalePending && isVisible()) {
        m_rescalePending = false;
        Escalar(-1);
    }
    Repintar();
}

void TFrameGraficoEvolutivo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_rescalePending) {
        m_rescalePending = false;
        ImageSize = size();
        Escalar(-1);
        Repintar();
    }
}

void TFrameGraficoEvolutivo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        ImageColour = palette().color(QPalette::Window);
    QWidget::changeEvent(event);
}
