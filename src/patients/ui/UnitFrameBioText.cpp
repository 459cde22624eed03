#include "patients/ui/UnitFrameBioText.h"

#include "platform/canvas/ImageCanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The shared highlight colour: white blended half-way to navy.
const QColor kFocusColour(127, 127, 191);

} // namespace

TFrameBioText::TFrameBioText(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAutoFillBackground(true);
    for (QWidget*& line : m_lines) {
        line = new QWidget(this);
        line->setAutoFillBackground(true);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, kFocusColour);
        line->setPalette(palette);
        line->hide();
    }
}

void TFrameBioText::DrawFocus(const QRect& r)
{
    const QRect f = FocusFrame(r, width());
    const int right = f.left() + f.width(), bottom = f.top() + f.height();
    m_lines[0]->setGeometry(f.left(), bottom, f.width() + 1, 1);
    m_lines[1]->setGeometry(f.left(), f.top(), f.width() + 1, 1);
    m_lines[2]->setGeometry(f.left(), f.top(), 1, f.height() + 1);
    m_lines[3]->setGeometry(right, f.top(), 1, f.height() + 1);
    for (QWidget* line : m_lines) {
        line->show();
        line->raise();
    }
}

void TFrameBioText::HideFocus()
{
    LastRect = -1;
    for (QWidget* line : m_lines)
        line->hide();
}

void TFrameBioText::SetPageNumber(int Pn)
{
    FrameBioText::SetPageNumber(Pn);
    update();
}

void TFrameBioText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    PainterCanvas canvas(painter, size());
    canvas.setFont(font());
    HideFocus();
    BeginPaint(size());
    SetCanvas(&canvas);
    bool painted = false;
    emit RepaintAsked(&painted);
    if (!painted)
        PaintPlaceholder();
    SetCanvas(nullptr);
}

void TFrameBioText::mouseMoveEvent(QMouseEvent* event)
{
    if (!isEnabled() || Zones.empty())
        return;
    const QPoint p = event->position().toPoint();
    const BioTextMouseMove move = MouseMove(p.x(), p.y());
    if (move.hideFocus)
        for (QWidget* line : m_lines)
            line->hide();
    if (move.hint)
        emit Hint(*move.hint);
    if (move.showFocus)
        DrawFocus(*move.showFocus);
    setCursor(move.hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TFrameBioText::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (const int id = ClickedId(p.x(), p.y()))
        emit Click(id);
}

void TFrameBioText::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (const int id = ClickedId(p.x(), p.y()))
        emit DblClick(id);
}

void TFrameBioText::leaveEvent(QEvent*)
{
    HideFocus();
}
