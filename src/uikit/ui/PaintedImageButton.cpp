#include "uikit/ui/PaintedImageButton.h"

#include "core/AppEvents.h"
#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/ui/ButtonAnimation.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

PaintedImageButton::PaintedImageButton(PaintedButtonKind kind, QWidget* parent) : QWidget(parent), Kind(kind)
{
    init();
}

PaintedImageButton::PaintedImageButton(const QString& name, QWidget* parent)
    : QWidget(parent), Kind(KindForName(name))
{
    setObjectName(name);
    init();
}

void PaintedImageButton::init()
{
    setAttribute(Qt::WA_Hover, true);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    TimButtons().Add(this);
}

PaintedImageButton::~PaintedImageButton()
{
    TimButtons().Remove(this);
}

void PaintedImageButton::DeclareByName(const QString& name)
{
    setObjectName(name);
    Kind = KindForName(name);
    update();
}

void PaintedImageButton::SetHint(const QString& hint)
{
    m_hint = hint;
    const int bar = hint.indexOf(QLatin1Char('|'));
    setToolTip(bar < 0 ? QString() : hint.mid(bar + 1));
    updateGeometry();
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

ButtonModel PaintedImageButton::Model() const
{
    ButtonModel m;
    m.name = objectName();
    m.kind = Kind;
    m.tag = BtnState;
    m.check = CheckState;
    m.hint = m_hint;
    m.iconName = IconName;
    if (auto* label = findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        m.labelText = label->text();
    m.size = size();
    m.parentColour = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::white);
    m.ownColourNone = OwnColourNone;
    m.setting = Setting;
    m.hintPanelWhite = HintPanelWhite;
    m.alertMark = AlertMark;
    m.swatchColour = SwatchColour;
    m.customPainter = CustomPainter;
    m.iconWhiteSubstitute = IconWhiteSubstitute;
    return m;
}

void PaintedImageButton::Click()
{
    if (!BtnImaEnabled(*this))
        return;
    QPointer<PaintedImageButton> self(this);
    ButtonAnimation().GenericBtnClick(this);
    emit clicked();
    if (self)
        ButtonAnimation().GenericBtnUnClick(self);
}

QSize PaintedImageButton::sizeHint() const
{
    // The design size, widened to the room the caption takes where the
    // button paints one, so that a layout gives it its whole caption.
    QSize hint(54, 33);
    if (Caption().isEmpty() || CustomPainter)
        return hint;
    const int h = minimumHeight() > 0 && minimumHeight() == maximumHeight() ? minimumHeight() : hint.height();
    QFont font(DesignFontFamily());
    font.setPointSize(10);
    const QFontMetrics metrics(font);
    const auto textWidth = [&metrics](const QString& s) { return metrics.horizontalAdvance(s); };
    const QString caption = NameCaption(objectName(), m_hint);
    int needed = 0;
    switch (Kind) {
    case PaintedButtonKind::Generic:
        needed = textWidth(TextOnlyCaption(objectName(), m_hint, Model().labelText)) + 18;
        break;
    case PaintedButtonKind::Ok:
    case PaintedButtonKind::Cancel:
    case PaintedButtonKind::Help:
        needed = IconName.isEmpty() ? textWidth(TextOnlyCaption(objectName(), m_hint, Model().labelText)) + 18
                                    : h + textWidth(caption) + 8;
        break;
    case PaintedButtonKind::IconBar:
        needed = h + textWidth(caption) + 8;
        break;
    case PaintedButtonKind::Check:
        needed = 33 + textWidth(caption) + 8;
        break;
    case PaintedButtonKind::Menu:
        needed = h + 10 + textWidth(caption) + 6;
        break;
    default:
        break;
    }
    hint.setWidth(std::max(hint.width(), needed));
    return hint;
}

void PaintedImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p, size());
    GenericBtnBitmapResize(canvas, Model(), ButtonLookFromPalette());
}

void PaintedImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !BtnImaEnabled(*this))
        return;
    m_down = true;
    // The pressed look shows while the mouse button is held.
    if (Kind != PaintedButtonKind::Check) {
        BtnState = Pressed;
        update();
    }
}

void PaintedImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    if (rect().contains(event->position().toPoint())) {
        // What the click's handler lets escape goes to the error report here,
        // before it could unwind through the toolkit's event delivery.
        AppEvents::DeliverGuarded([this] {
            Click();
            return true;
        });
    } else if (BtnState == Pressed && !StaysPressed) {
        BtnState = Released;
        TimButtons().Start();
        update();
    }
}

void PaintedImageButton::mouseMoveEvent(QMouseEvent* event)
{
    ButtonAnimation().GenericBtnMouseMove(this);
    QWidget::mouseMoveEvent(event);
}

void PaintedImageButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    ButtonAnimation().GenericBtnMouseMove(this);
}

void PaintedImageButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    if (IsFading(BtnState))
        TimButtons().Start();
}
