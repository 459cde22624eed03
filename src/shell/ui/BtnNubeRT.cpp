#include "shell/ui/BtnNubeRT.h"

#include <QMouseEvent>

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/ButtonPainter.h"

#include <QPainter>

TBtnNubeRT::TBtnNubeRT(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BtnNubeRT"));
    setFixedSize(49, 35);
    setCursor(Qt::PointingHandCursor);
    m_look = CloudButtonLookFor(eNubeRt::enDesconocido, 0, 0, {});
}

void TBtnNubeRT::SetEstado(eNubeRt estado, qint64 aSubir, qint64 aBajar,
                           const std::function<QString(const QString&)>& tra, const QString& message484)
{
    m_look = CloudButtonLookFor(estado, aSubir, aBajar, message484);
    // The counts message comes translated; the other hints are Spanish sources.
    const bool counts = m_look.countBadge;
    setToolTip(counts || !tra ? m_look.hint : tra(m_look.hint));
    update();
}

void TBtnNubeRT::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p, size());
    const QColor background = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    PaintCloudButton(canvas, m_look, GetButtonIconSource(), background, Palette().ColorContorno,
                     QFont(DesignFontFamily()));
}

void TBtnNubeRT::mousePressEvent(QMouseEvent* event)
{
    if ((event->button() == Qt::LeftButton || event->button() == Qt::RightButton) && clicked) {
        event->accept();
        clicked();
        return;
    }
    QWidget::mousePressEvent(event);
}
