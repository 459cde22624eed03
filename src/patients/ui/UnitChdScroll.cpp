#include "patients/ui/UnitChdScroll.h"

#include "patients/PagePainter.h"
#include "platform/canvas/ImageCanvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

TChdScroll::TChdScroll(RecordFacade& facade, ini::IniFile* appIni, QWidget* parent)
    : QWidget(parent)
    , m_facade(facade)
    , m_appIni(appIni)
{
    setAutoFillBackground(false);
    if (m_appIni)
        m_page.LeeEstadoSecciones(*m_appIni);
}

void TChdScroll::Rellenar(const RellenarOptions& options)
{
    m_decisions = ::Rellenar(m_facade, m_state, options);
    m_page.applyDecisions(m_decisions);
    m_page.SbxOfsetY = 0;
    relayout();
}

void TChdScroll::relayout()
{
    m_page.SbxWidth = width();
    m_page.SbxHeight = height();
    m_page.RecolocaBandejas(true, false);
    update();
}

void TChdScroll::setOffset(int offset)
{
    m_page.SbxOfsetY = std::min(0, std::max(offset, -std::max(0, m_page.SbxOfsetYMax)));
    relayout();
}

void TChdScroll::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void TChdScroll::wheelEvent(QWheelEvent* event)
{
    setOffset(m_page.SbxOfsetY + event->angleDelta().y() / 2);
}

void TChdScroll::mousePressEvent(QMouseEvent* event)
{
    for (const PageElement& e : m_page.elements()) {
        if (e.visible && e.isHeader() && QRect(e.left, e.top, e.width, e.height).contains(event->pos())) {
            if (m_appIni)
                m_page.BtnExpandClick(e.name, event->modifiers().testFlag(Qt::ShiftModifier), *m_appIni);
            relayout();
            return;
        }
    }
}

void TChdScroll::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    for (const PageElement& e : m_page.elements()) {
        if (!e.visible || e.width <= 0 || e.height <= 0)
            continue;
        const QRect place(e.left, e.top, e.width, e.height);
        if (!place.intersects(rect()))
            continue;
        if (e.isHeader()) {
            ImageCanvas canvas(place.size());
            canvas.setFont(font());
            PintaCabecera(canvas, e, e.caption, FechaDeCabecera(e.name, m_state, QStringLiteral("del")));
            painter.drawImage(place.topLeft(), canvas.image());
        } else if (e.isBand()) {
            painter.setPen(QColor(0x2A, 0x4A, 0x7A));
            QFont f = font();
            f.setPointSize(12);
            painter.setFont(f);
            painter.drawText(place.adjusted(0, 0, 0, -6), Qt::AlignLeft | Qt::AlignBottom, e.caption);
            painter.drawLine(place.left(), place.bottom() - 5, place.right(), place.bottom() - 5);
        } else {
            painter.fillRect(place, QColor(242, 242, 242));
            painter.setPen(QColor(0xC8, 0xC8, 0xC8));
            painter.drawRect(place.adjusted(0, 0, -1, -1));
            painter.setPen(QColor(0x50, 0x50, 0x50));
            painter.setFont(font());
            painter.drawText(place.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop, e.value(QStringLiteral("Título")));
        }
    }
}
