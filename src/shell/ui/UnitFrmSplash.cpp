#include "shell/ui/UnitFrmSplash.h"

#include "core/ColourScheme.h"

#include <QApplication>
#include <QDate>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace {

QLabel* splashLabel(QWidget* parent, const QString& name, const QRect& bounds, int points)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    QFont font(DesignFontFamily());
    font.setPointSize(points);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(58, 58, 58));
    label->setPalette(palette);
    return label;
}

} // namespace

TFrmSplash::TFrmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmSplash"));
    setFixedSize(433, 273);
    LblStatus = splashLabel(this, QStringLiteral("LblStatus"), QRect(16, 243, 361, 25), 10);
    LblCopyRight = splashLabel(this, QStringLiteral("LblCopyRight"), QRect(16, 54, 401, 16), 8);
    LblRevision = splashLabel(this, QStringLiteral("LblRevision"), QRect(16, 70, 401, 16), 8);
    LblCopyRight->setText(QStringLiteral("© %1 %2").arg(QDate::currentDate().year()).arg(QApplication::applicationName()));
    LblRevision->setText(QStringLiteral("Revision ") + QApplication::applicationVersion());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFrmSplash::Status(const QString& s)
{
    // The text is cut with an ellipsis at its end when it does not fit.
    LblStatus->setText(LblStatus->fontMetrics().elidedText(s, Qt::ElideRight, LblStatus->width()));
    LblStatus->repaint();
    show();
    raise();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFrmSplash::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The splash bar: the title bar's colour across the top, a thin frame around.
    p.fillRect(QRect(0, 0, width(), 41), MainWindowScheme::BarraTitulo());
    QFont font(DesignFontFamily());
    font.setPointSize(14);
    p.setFont(font);
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawText(QRect(16, 0, width() - 32, 41), Qt::AlignVCenter | Qt::AlignLeft, QApplication::applicationName());
    p.setPen(QColor(200, 200, 200));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmSplash::mousePressEvent(QMouseEvent* event)
{
    m_inix = event->position().toPoint().x();
    m_iniy = event->position().toPoint().y();
}

void TFrmSplash::mouseMoveEvent(QMouseEvent* event)
{
    // A press at the very corner (0, 0) starts no drag.
    if (event->buttons() != Qt::LeftButton || m_inix + m_iniy == 0)
        return;
    const QPoint at = event->position().toPoint();
    move(pos() + QPoint(at.x() - m_inix, at.y() - m_iniy));
}
