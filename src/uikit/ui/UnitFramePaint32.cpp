#include "uikit/ui/UnitFramePaint32.h"

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

namespace {
constexpr int kStepMs = 20;
constexpr int kWheelSteps = 5;
} // namespace

TFramePaint32::TFramePaint32(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FramePaint32"));
    setMouseTracking(true);
    QFont f(DesignFontFamily());
    f.setPointSize(8);
    FrameFont = f;
    RequestRepaint = [this] { ImaBitmapResize(); };
    m_arrowTimer = new QTimer(this);
    m_arrowTimer->setInterval(kStepMs);
    connect(m_arrowTimer, &QTimer::timeout, this, &TFramePaint32::arrowStep);
    m_wheelTimer = new QTimer(this);
    m_wheelTimer->setInterval(kStepMs);
    connect(m_wheelTimer, &QTimer::timeout, this, &TFramePaint32::wheelStep);
}

QColor TFramePaint32::background() const
{
    return palette().color(QPalette::Window);
}

void TFramePaint32::ImaBitmapResize()
{
    if (width() <= 0 || height() <= 0)
        return;
    if (m_image.size() != size())
        m_image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    {
        ImageCanvas canvas(m_image);
        PaintPage(canvas, background());
    }
    update();
}

void TFramePaint32::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_image.size() != size())
        ImaBitmapResize();
    p.drawImage(0, 0, m_image);
    if (ModoFocoEnOtroLayer && !m_focus.isEmpty()) {
        QRect r = m_focus;
        r.setLeft(std::max(0, r.left()));
        r.setRight(std::min(width() - 1, r.right()));
        p.setPen(QPen(Palette().ColorFoco, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void TFramePaint32::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ImaBitmapResize();
}

void TFramePaint32::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_firstResize) {
        // The frame writes in its parent's font from its first layout on.
        m_firstResize = false;
        EnScroll = false;
        ZonaBajoElRaton = -1;
        if (parentWidget())
            FrameFont = parentWidget()->font();
    }
    // A resized frame shows its page from the top.
    Offset = 0;
    ImaBitmapResize();
}

void TFramePaint32::PintaFoco(const QRect& r)
{
    m_focus = r.left() == 0 && r.top() == 0 && r.width() == 0 ? QRect() : r;
    update();
}

void TFramePaint32::QuitaFoco()
{
    m_focus = QRect();
    ZonaBajoElRaton = -1;
    update();
}

void TFramePaint32::PintaFocoTrasArrastre()
{
    m_focus = QRect();
    const int i = ZonaBajoElRatonEnElUltimoMouseDown;
    if (i >= 0 && i < Focos.Count())
        m_focus = Focos.Zonas.at(i).r;
    update();
}

void TFramePaint32::hover(const QPoint& pos)
{
    if (!isEnabled())
        return;
    const int before = ZonaBajoElRaton;
    const bool changed = ImaMouseMove(pos.x(), pos.y());
    if (changed || before != ZonaBajoElRaton) {
        const QString hint = HoverHint();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(mapToGlobal(pos), hint, this);
        setToolTip(hint);
        if (ModoFocoEnOtroLayer)
            PintaFoco(HoverOutlined() ? HoveredZone()->r : QRect());
    }
    if (MoviendoBarraScroll)
        return;
    setCursor(ZonaBajoElRatonDentroDelRango() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFramePaint32::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    m_lastMouse = pos;
    hover(pos);
    const MouseDown result = ImaMouseDown(pos.y());
    switch (result) {
    case MouseDown::Handled:
        return;
    case MouseDown::ArrowDown:
    case MouseDown::ArrowUp:
        EnScroll = true;
        m_arrowDelta = (result == MouseDown::ArrowDown ? -1 : 1) * (height() / 4);
        arrowStep();
        m_arrowTimer->start();
        return;
    case MouseDown::Continue:
        break;
    }
    if (MoviendoBarraScroll)
        setCursor(Qt::SplitVCursor);
    if (OnMouseDown)
        OnMouseDown(*this, event);
}

void TFramePaint32::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TFramePaint32::arrowStep()
{
    // Steps until the button is released.
    ScrollStep(m_arrowDelta);
}

void TFramePaint32::endTimedScroll()
{
    EnScroll = false;
    hover(m_lastMouse);
}

void TFramePaint32::mouseMoveEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    hover(m_lastMouse);
}

void TFramePaint32::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastMouse = event->position().toPoint();
    if (m_arrowTimer->isActive()) {
        m_arrowTimer->stop();
        endTimedScroll();
    }
    ImaMouseUp();
    setCursor(Qt::ArrowCursor);
    if (ModoFocoEnOtroLayer && Focos.Buscar(m_lastMouse.x(), m_lastMouse.y()) < 0)
        QuitaFoco();
}

void TFramePaint32::leaveEvent(QEvent*)
{
    if (ImaMouseLeave() && ModoFocoEnOtroLayer)
        PintaFoco(QRect());
}

void TFramePaint32::wheelEvent(QWheelEvent* event)
{
    event->accept();
    ImaMouseWheel(event->angleDelta().y(), event->modifiers() & Qt::ShiftModifier || event->buttons() != Qt::NoButton);
}

void TFramePaint32::ImaMouseWheel(int delta, bool shiftOrButtonHeld)
{
    if (EnScroll)
        return;
    ZonaBajoElRaton = -1;
    if (PageLength() < height()) {
        Offset = 0;
        if (ModoFocoEnOtroLayer)
            PintaFoco(QRect());
        else
            ImaBitmapResize();
        return;
    }
    if (ModoFocoEnOtroLayer)
        PintaFoco(QRect());
    if (shiftOrButtonHeld)
        return;
    EnScroll = true;
    m_wheelDelta = (delta < 0 ? -1 : 1) * (height() / 8);
    m_wheelStepsLeft = kWheelSteps;
    wheelStep();
    m_wheelTimer->start();
}

void TFramePaint32::wheelStep()
{
    if (m_wheelStepsLeft <= 0) {
        m_wheelTimer->stop();
        endTimedScroll();
        return;
    }
    --m_wheelStepsLeft;
    ScrollStep(m_wheelDelta);
}
