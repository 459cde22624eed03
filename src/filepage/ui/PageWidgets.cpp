/*
 * Implements the two widgets of the file page, both of which paint a stored bitmap. A button keeps
 * its whole state in Tag: negative is inactive, 0 at rest, 1 to 99 a hover level and 100 pressed.
 * Mouse events and the fade timer change Tag and then call render, which draws the bitmap again
 * that paintEvent copies to the screen. A picture doesn't draw itself: it asks the page to render
 * the element that has its object name, and passes the mouse on to the page. The data table's
 * picture has mouse handlers of its own there.
 */
#include "filepage/ui/PageParts.h"

using namespace ChdScrollParts;

// ---- PageButton ----------------------------------------------------------

// The text of a button without an icon: its name without the first three
// characters, or the short part of its hint, "_" shown as blanks; an edit
// text becomes "=", an add text "+", a menu text "..".
QString PageButtonText(const QString& name, const QString& hint)
{
    // Without a hint, "BtnEditNotas" gives "EditNotas", which the test below turns into "=". With
    // the hint "Add_row|more" the text is "Add row".
    QString text = hint.isEmpty() ? name.mid(3) : hint.section(u'|', 0, 0);
    text.replace(u'_', u' ');
    const QString lower = text.toLower();
    // The tests run in this order, so a text with both "edit" and "menu" becomes "=".
    if (lower.contains(QStringLiteral("edit")))
        return QStringLiteral("=");
    if (lower.contains(QString::fromUtf8("añadir")) || lower.contains(QStringLiteral("insert")))
        return QStringLiteral("+");
    if (lower.contains(QStringLiteral("menu")))
        return QStringLiteral("..");
    return text;
}

// The hover fade's next level: up by 15 while the mouse is over the button
// (at most 99), down by 15 once it left (at least 0).
int PageButtonFadeStep(int tag, bool over)
{
    // Levels outside 1 to 99 are states and not part of the fade, so they come back unchanged;
    // this also means that 0 never starts rising by itself.
    if (tag < 1 || tag > 99)
        return tag;
    return over ? std::min(tag + 15, 99) : std::max(tag - 15, 0);
}

PageButton::PageButton(const QString& name, const QString& icon, QWidget* parent) : QWidget(parent), HelpKeyword(icon)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    m_fade.setInterval(30);
    // Asks at every tick whether the mouse is over the button, so coming back halfway turns the
    // fade round from its present level. Rising from 1 it passes 16, 31, 46, 61, 76 and 91 and
    // ends at 99; falling from 99 it passes 84, 69, 54, 39, 24 and 9 and ends at 0.
    connect(&m_fade, &QTimer::timeout, this, [this] {
        const int next = PageButtonFadeStep(Tag, underMouse());
        // Stops when the level has settled at 99, or when a press or deactivation has taken Tag
        // out of the fade range.
        if (next == Tag || Tag < 1 || Tag > 99) {
            m_fade.stop();
            return;
        }
        Tag = next;
        render(0);
        if (Tag == 0)
            m_fade.stop();
    });
}

void PageButton::render(int)
{
    ++m_renders;
    const TPalette& palette = Palette();
    QColor background = MixColor(palette.ColorCabecera.isValid() ? palette.ColorCabecera : QColor(165, 198, 234), 50,
                                 QColor(Qt::white));
    if (Tag < 0)
        background = palette.ColorBotonInactivo.isValid() ? palette.ColorBotonInactivo : QColor(192, 192, 192);
    else if (Tag == 100)
        background = MixColor(palette.ColorFondo.isValid() ? palette.ColorFondo : QColor(Qt::white), 10, QColor(Qt::black));
    else if (Tag >= 1 && Tag <= 99)
        background = MixColor(background, Tag, palette.ColorRelleno.isValid() ? palette.ColorRelleno : QColor(255, 200, 120));
    const QString name = objectName();
    const bool edit = name.startsWith(QStringLiteral("BtnEdit"));
    const bool expand = name.startsWith(QStringLiteral("BtnIcoExp"));
    // At least one pixel each way, so that a button without a size still gets a valid canvas.
    ImageCanvas canvas(size().expandedTo(QSize(1, 1)));
    canvas.clear(edit && !HelpKeyword.isEmpty() ? QColor(Qt::white) : background);
    TDlgVectorRenders* icons = DlgVectorRenders();
    if (icons && !HelpKeyword.isEmpty()) {
        const int h = std::max(1, height());
        if (edit && !Tile) {
            // Larger than the button by a quarter of its height on every side.
            const int d = int(RoundHalfEvenInt(h * 0.25));
            icons->RenderIcon(canvas, HelpKeyword, h + 2 * d, h + 2 * d, 1 - d, -d, Tag < 0, false);
        } else {
            icons->RenderIcon(canvas, HelpKeyword, h, h, 0, 0, Tag < 0, false);
        }
    } else if (name.startsWith(QStringLiteral("BtnIco"))) {
        // The drawing of the hint's long part (an expand button's by its state).
        QString hint = Hint;
        // The state of an expand button is its HelpKeyword, yet this branch needs an empty one
        // when icons are available. The fixed drawing replaces whatever long part the hint had.
        if (expand)
            hint = hint.section(u'|', 0, 0) + u'|'
                   + (HelpKeyword == QStringLiteral("Compress")
                          ? QStringLiteral("p,navy(20),black(0),-8,-2,8,-2,8,2,-8,2,-8,-2")
                          : QStringLiteral("p,navy(40),black(0),-8,1,0,12,8,1"));
        if (!hint.section(u'|', 1).isEmpty()) {
            HintDrawingContext context;
            context.Disabled = Tag < 0;
            ProcesaVectores(canvas, hint, TRect{0, 0, 0, 0}, 0, context);
        }
    } else {
        QString text = PageButtonText(name, Hint);
        // A label placed on the button takes precedence over the name and the hint; with several
        // labels the last one counts.
        for (const QObject* child : children())
            if (const auto* label = qobject_cast<const QLabel*>(child))
                text = label->text();
        QFont f = font();
        canvas.setFont(f);
        const int tw = QFontMetrics(f).horizontalAdvance(text);
        // Centres the text: with a width of 24 and a text 8 wide, x is 1 - 4 + 11 = 8.
        const int x = (width() - 22) / 2 - tw / 2 + 11;
        canvas.drawText(QPointF(x, -1), text,
                        Tag < 0 ? QColor(128, 128, 128) : (palette.ColorTexto.isValid() ? palette.ColorTexto : QColor(Qt::black)));
    }
    m_bitmap = canvas.takeImage();
    setToolTip(Hint.section(u'|', 0, 0));
    update();
}

void PageButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (Tag == 0 || (Tag >= 1 && Tag <= 99)) {
        // Lifts 0 to 1, because the fade step leaves 0 alone; a button still fading out goes on
        // from the level it has.
        Tag = std::max(Tag, 1);
        render(0);
        m_fade.start();
    }
}

void PageButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Only restarts the timer; the tick finds the mouse gone and lowers the level. A pressed or
    // inactive button keeps its Tag.
    if (Tag >= 1 && Tag <= 99)
        m_fade.start();
}

void PageButton::mousePressEvent(QMouseEvent* event)
{
    if (Tag >= 0 && rect().contains(event->position().toPoint())) {
        // The timer is stopped so that no tick comes between the press and the release.
        m_fade.stop();
        Tag = 100;
        render(0);
    }
    QWidget::mousePressEvent(event);
}

void PageButton::paintEvent(QPaintEvent*)
{
    // Covers a first paint without a bitmap as well as a changed size; when the sizes match the
    // bitmap is reused.
    if (m_bitmap.size() != size())
        render(0);
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void PageButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bitmap.size() != size())
        render(0);
}

void PageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Runs before the callbacks, so the button already looks released while a click action,
    // perhaps one with a menu, is running. If the mouse is still over it the level stays at 99.
    if (Tag == 100) {
        // Released: the hover level fades out from the top.
        Tag = 99;
        render(0);
        m_fade.start();
    }
    // The release must fall inside the button, so dragging off it before letting go cancels the
    // click. An inactive button ignores both mouse buttons.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Tag >= 0 && onClick)
        onClick(event->modifiers());
    else if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()) && Tag >= 0 && onRightClick)
        onRightClick();
}

// ---- PageImage -----------------------------------------------------------

PageImage::PageImage(TChdScroll& page, const QString& name, QWidget* parent) : QWidget(parent), m_page(page)
{
    setObjectName(name);
}

void PageImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Draws what the last render left; the size is checked in resizeEvent and not here.
    p.drawImage(0, 0, m_bitmap);
}

void PageImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size paints the bitmap again (`ImaBitmapResize`).
    if (m_bitmap.size() != size())
        if (PageElement* e = m_page.page().find(objectName()))
            m_page.render(*e, 0);
}

void PageImage::mouseMoveEvent(QMouseEvent* event)
{
    // The table's moves need their own handler because they can belong to a drag that began in
    // mousePressEvent.
    if (objectName() == QStringLiteral("PtTablaDeDatos"))
        m_page.PtTablaDeDatosMouseMove(*this, event);
    else
        m_page.GenMouseMove(*this, event);
    QWidget::mouseMoveEvent(event);
}

void PageImage::mousePressEvent(QMouseEvent* event)
{
    if (objectName() != QStringLiteral("PtTablaDeDatos")) {
        // The base class ignores the press, so for the other pictures it goes on to the parent
        // widget.
        QWidget::mousePressEvent(event);
        return;
    }
    // Taken here, so that the drag's moves and the release come here too.
    event->accept();
    m_page.PtTablaDeDatosMouseDown(*this, event->button(), event->modifiers(), event->position().toPoint());
}

void PageImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (objectName() != QStringLiteral("PtTablaDeDatos")) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_page.PtTablaDeDatosMouseUp(*this);
}

void PageImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The page gets just the object name and decides from it what to open.
    if (event->button() == Qt::LeftButton)
        m_page.PtGenDblClick(objectName());
    QWidget::mouseDoubleClickEvent(event);
}
