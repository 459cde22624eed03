#include "uikit/ui/PaintedImageButton.h"

#include "core/ui/DialogSupport.h"

#include "platform/canvas/ImageCanvas.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

PaintedImageButton::Painter& painterSlot()
{
    static PaintedImageButton::Painter painter;
    return painter;
}

// A simple mark for the kinds that have one, when no vector icon is drawn.
void paintKindMark(Canvas& canvas, const QRectF& box, PaintedButtonKind kind, const QColor& colour)
{
    const QPen pen(colour, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QRectF r = box.adjusted(box.width() * 0.28, box.height() * 0.28, -box.width() * 0.28, -box.height() * 0.28);
    switch (kind) {
    case PaintedButtonKind::Ok:
        canvas.strokePolyline(QPolygonF({QPointF(r.left(), r.center().y()), QPointF(r.left() + r.width() * 0.4, r.bottom()),
                                         r.topRight()}),
                              pen, false);
        break;
    case PaintedButtonKind::Cancel:
        canvas.drawLine(r.topLeft(), r.bottomRight(), pen);
        canvas.drawLine(r.topRight(), r.bottomLeft(), pen);
        break;
    case PaintedButtonKind::Help: {
        CanvasStateSaver keep(canvas);
        QFont f = canvas.font();
        f.setBold(true);
        canvas.setFont(f);
        canvas.drawTextInRect(box, Qt::AlignCenter, QStringLiteral("?"), colour);
        break;
    }
    case PaintedButtonKind::Generic:
        canvas.strokeEllipse(r, pen);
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

void PaintedImageButton::PaintDefault(Canvas& canvas, const PaintedImageButton& b)
{
    const TPalette& pal = DlgPalette();
    const bool enabled = BtnImaEnabled(b);
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(canvas.size())).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = pal.ColorBoton;
    if (!enabled)
        fill = QColor(236, 236, 236);
    else if (b.IsPressed())
        fill = pal.ColorLinea;
    else if (b.IsHovered())
        fill = pal.ColorRelleno;
    canvas.fillRoundedRect(frame, 4, fill);
    canvas.strokeRoundedRect(frame, 4, QPen(enabled ? pal.ColorLinea.darker(115) : QColor(192, 192, 192), 1.0));

    const QColor textColour = enabled ? pal.ColorTextoBoton : pal.ColorTextoBotonInactivo;
    QRectF textBox = frame;
    const bool hasMark = !b.IconName.isEmpty() || b.Caption().isEmpty();
    if (hasMark) {
        const int side = int(frame.height());
        const QRectF markBox(frame.left() + (b.Caption().isEmpty() ? (frame.width() - side) / 2 : 0), frame.top(), side,
                             side);
        if (TDlgVectorRenders* renders = DlgVectorRenders(); renders && !b.IconName.isEmpty())
            renders->RenderIcon(canvas, b.IconName, side, side, int(markBox.left()), int(markBox.top()), !enabled,
                                false);
        else
            paintKindMark(canvas, markBox, b.Kind, textColour);
        textBox.setLeft(markBox.right());
    }
    if (!b.Caption().isEmpty()) {
        QFont f = b.font();
        f.setPointSize(10);
        canvas.setFont(f);
        canvas.drawTextInRect(textBox, Qt::AlignCenter, b.Caption(), textColour);
    }
}

void PaintedImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p, size());
    canvas.setFont(font());
    if (painterSlot())
        painterSlot()(canvas, *this);
    else
        PaintDefault(canvas, *this);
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
