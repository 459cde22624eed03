#include "uikit/ui/PaintedImageButton.h"

#include "core/ui/DialogSupport.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

PaintedImageButton::Painter& painterSlot()
{
    static PaintedImageButton::Painter painter;
    return painter;
}

// A simple mark for the kinds that have one, until the vector icons draw them.
void paintKindMark(QPainter& p, const QRectF& box, PaintedButtonKind kind, const QColor& colour)
{
    QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const QRectF r = box.adjusted(box.width() * 0.28, box.height() * 0.28, -box.width() * 0.28, -box.height() * 0.28);
    switch (kind) {
    case PaintedButtonKind::Ok: {
        QPainterPath tick;
        tick.moveTo(r.left(), r.center().y());
        tick.lineTo(r.left() + r.width() * 0.4, r.bottom());
        tick.lineTo(r.right(), r.top());
        p.drawPath(tick);
        break;
    }
    case PaintedButtonKind::Cancel:
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        break;
    case PaintedButtonKind::Help: {
        QFont f = p.font();
        f.setBold(true);
        p.setFont(f);
        p.drawText(box, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case PaintedButtonKind::Generic:
        p.drawEllipse(r);
        break;
    }
}

} // namespace

PaintedImageButton::PaintedImageButton(PaintedButtonKind kind, QWidget* parent)
    : QWidget(parent), Kind(kind)
{
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void PaintedImageButton::SetHint(const QString& hint)
{
    m_hint = hint;
    const int bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? QString() : hint.mid(bar + 1));
    update();
}

void PaintedImageButton::RepaintButton()
{
    update();
}

QString PaintedImageButton::Caption() const
{
    return ShortHint(m_hint);
}

void PaintedImageButton::Click()
{
    if (!BtnImaEnabled(*this))
        return;
    emit clicked();
}

void PaintedImageButton::SetPainter(Painter painter)
{
    painterSlot() = std::move(painter);
}

QSize PaintedImageButton::sizeHint() const
{
    return QSize(54, 33);
}

void PaintedImageButton::PaintDefault(QPainter& p, const PaintedImageButton& b)
{
    const TPalette& pal = DlgPalette();
    const bool enabled = BtnImaEnabled(b);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF frame = QRectF(b.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = pal.ColorBoton;
    if (!enabled)
        fill = QColor(236, 236, 236);
    else if (b.IsPressed())
        fill = pal.ColorLinea;
    else if (b.IsHovered())
        fill = pal.ColorRelleno;
    p.setPen(QPen(enabled ? pal.ColorLinea.darker(115) : QColor(192, 192, 192), 1.0));
    p.setBrush(fill);
    p.drawRoundedRect(frame, 4, 4);

    const QColor textColour = enabled ? pal.ColorTextoBoton : pal.ColorTextoBotonInactivo;
    QRectF textBox = frame;
    const bool hasMark = !b.IconName.isEmpty() || b.Caption().isEmpty();
    if (hasMark) {
        const qreal side = frame.height();
        const QRectF markBox(frame.left() + (b.Caption().isEmpty() ? (frame.width() - side) / 2 : 0), frame.top(), side, side);
        paintKindMark(p, markBox, b.Kind, textColour);
        textBox.setLeft(markBox.right());
    }
    if (!b.Caption().isEmpty()) {
        QFont f = b.font();
        f.setPointSize(10);
        p.setFont(f);
        p.setPen(textColour);
        p.drawText(textBox, Qt::AlignCenter, b.Caption());
    }
}

void PaintedImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (painterSlot())
        painterSlot()(p, *this);
    else
        PaintDefault(p, *this);
}

void PaintedImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !BtnImaEnabled(*this))
        return;
    m_pressed = true;
    BtnState = Pressed;
    update();
}

void PaintedImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    if (BtnImaEnabled(*this))
        BtnState = m_hovered ? Released : AtRest;
    update();
    if (rect().contains(event->position().toPoint()))
        Click();
}

void PaintedImageButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    if (BtnImaEnabled(*this) && !m_pressed)
        BtnState = Released;
    update();
}

void PaintedImageButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    if (BtnImaEnabled(*this) && !m_pressed)
        BtnState = AtRest;
    update();
}
