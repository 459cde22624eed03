#include "uikit/ui/UnitDlgMenu.h"

#include "core/ui/ScreenPlacement.h"

#include "core/DateText.h"
#include "core/ui/DialogSupport.h"
#include "platform/canvas/ImageCanvas.h"
#include "core/ColourGeometry.h"
#include "uikit/UnitDlgVectorRenders.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

std::function<bool(const QString&)> TDlgMenu::AlertaEnIcono;

namespace {

constexpr int kFondoMargin = 2;
constexpr int kFilterHeight = 26;
constexpr int kStepMs = 20;
constexpr int kFadeMs = 30;
constexpr int kFadeStep = 15;
constexpr int kArrowStep = 40;
constexpr int kTallMenuMargin = 60;

QRect workArea()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}

// The magnifier of the filter row, drawn on the button colour.
class TLupa : public QWidget
{
public:
    explicit TLupa(QWidget* parent) : QWidget(parent) { setFixedSize(kFilterHeight - 4, kFilterHeight - 4); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        PainterCanvas c(p, size());
        c.fillRect(rect(), DlgPalette().ColorBoton);
        TDlgVectorRenders* icons = DlgVectorRenders();
        if (icons && icons->HasIcon(QStringLiteral("Lupa"))) {
            icons->RenderIcon(c, QStringLiteral("Lupa"), width(), height(), 0, 0, false, false);
            return;
        }
        const QPen pen(DlgPalette().ColorTextoBoton, 2);
        const double s = width();
        c.strokeEllipse(QRectF(s * 0.2, s * 0.2, s * 0.4, s * 0.4), pen);
        c.drawLine(QPointF(s * 0.55, s * 0.55), QPointF(s * 0.8, s * 0.8), pen);
    }
};

// Tells when a window is closed or hidden.
class CloseWatcher : public QObject
{
public:
    CloseWatcher(QWidget* window, std::function<void()> onClose) : QObject(window), m_onClose(std::move(onClose))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Close || event->type() == QEvent::Hide) && watched == parent())
            m_onClose();
        return false;
    }

private:
    std::function<void()> m_onClose;
};

} // namespace

TDlgMenu::TDlgMenu(QWidget* parent) : TPatronDlg2(parent)
{
    setObjectName(QStringLiteral("DlgMenu"));
    SetBorderStyle(TBorderStyle::bsNone);
    ImaBottom->hide();
    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(0, 0, 0, 0);
    PnlFondo = new QWidget(Client);
    PnlFondo->setObjectName(QStringLiteral("PnlFondo"));
    PnlFondo->setAutoFillBackground(true);
    column->addWidget(PnlFondo);
    auto* inner = new QVBoxLayout(PnlFondo);
    inner->setContentsMargins(kFondoMargin, kFondoMargin, kFondoMargin, kFondoMargin);
    inner->setSpacing(0);

    PnlFiltro = new QWidget(PnlFondo);
    PnlFiltro->setObjectName(QStringLiteral("PnlFiltro"));
    PnlFiltro->setFixedHeight(kFilterHeight);
    auto* row = new QHBoxLayout(PnlFiltro);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    ImaLupa = new TLupa(PnlFiltro);
    ImaLupa->setObjectName(QStringLiteral("ImaLupa"));
    TxtFiltro = new QLineEdit(PnlFiltro);
    TxtFiltro->setObjectName(QStringLiteral("TxtFiltro"));
    TxtFiltro->setFrame(false);
    row->addWidget(ImaLupa);
    row->addWidget(TxtFiltro, 1);
    inner->addWidget(PnlFiltro);
    PnlFiltro->hide();

    Pnl = new TDlgMenuItems(this);
    Pnl->setParent(PnlFondo);
    Pnl->setObjectName(QStringLiteral("Pnl"));
    inner->addWidget(Pnl, 1);

    connect(TxtFiltro, &QLineEdit::textChanged, this, [this] {
        Offset = 0;
        Desplaza(0);
    });

    m_opening = new QTimer(this);
    m_opening->setInterval(kStepMs);
    connect(m_opening, &QTimer::timeout, this, &TDlgMenu::openingStep);
    FormCreate();
}

void TDlgMenu::ResetMenu()
{
    MenuPendingLists::ResetMenu();
    ListaDeHints.clear();
    BarraMaster = nullptr;
    AutoClose = true;
}

bool TDlgMenu::prepare(const QString& Titulo, const QString& Menus, const QString& Enables)
{
    setEnabled(true);
    m_finalWidth = 0;
    AnchoIconoMasMargenX2 = ListaDeIconos.isEmpty() ? 0 : kItemHeight + 6;
    Respuesta = 0;
    Offset = 0;
    ClientHeightVirtual = 0;
    LastBtnClick = 0;
    m_entries = MenuEntries(Menus, Enables, ListaDeIconos, ListaDeAtajos);
    if (m_entries.isEmpty())
        return false;

    {
        const QSignalBlocker block(TxtFiltro);
        TxtFiltro->clear();
    }
    QPalette pal = PnlFondo->palette();
    pal.setColor(QPalette::Window, DlgPalette().ColorFondoSombra);
    PnlFondo->setPalette(pal);

    const QFontMetrics fm(font());
    m_columnWidth = MenuColumnWidth(m_entries, AnchoIconoMasMargenX2,
                                    [&fm](const QString& t) { return fm.horizontalAdvance(t); });
    ClientHeightVirtual = MenuColumnHeight(m_entries, kItemHeight);
    Pnl->Rebuild();

    const int width = m_columnWidth + 2 * kFondoMargin;
    int height = ClientHeightVirtual + 2 * kFondoMargin;
    const int limit = workArea().height() - kTallMenuMargin;
    const bool tooTall = height > limit;
    if (tooTall)
        height = limit;
    PnlFiltro->setVisible(tooTall);
    setFixedSize(width, height);
    setWindowTitle(Titulo);
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    flags |= AutoClose ? Qt::Popup : Qt::Tool;
    if (windowFlags() != flags)
        setWindowFlags(flags);
    PlaceBesideAnchor();
    Desplaza(0);
    return true;
}

void TDlgMenu::PlaceBesideAnchor()
{
    QWidget* anchor = PlacementAnchor();
    if (!anchor) {
        AsegurateQueNoEsteFuera();
        return;
    }
    // The size is known only now: the point beside the control again, then
    // the whole menu kept inside the work area of the control's screen.
    // While the opening animation runs the menu is narrower than it will be.
    const QSize final(std::max(width(), m_finalWidth), height());
    const QPoint at = anchor->mapToGlobal(PlacementPointInControl(anchor->size(), final, PlacementAlign()));
    QScreen* screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : workArea();
    move(KeepRectOnScreen(QRect(at, final), area, true).topLeft());
}

void TDlgMenu::Popup(const QString& Titulo, const QString& Menus, const QString& Enables, Result done)
{
    if (isVisible())
        close();
    if (!prepare(Titulo, Menus, Enables)) {
        ResetMenu();
        if (done)
            done(0);
        return;
    }
    m_done = std::move(done);
    startOpening();
}

void TDlgMenu::PopupListas(Result done)
{
    if (SinIconos())
        ListaDeIconos.clear();
    Popup(QString(), ListaDeMenus, ListaDeEnables, std::move(done));
}

int TDlgMenu::Execute(const QString& Titulo, const QString& Menus, const QString& Enables, QWidget* guard)
{
    QPointer<TDlgMenu> self(this);
    QPointer<QWidget> caller(guard);
    int result = 0;
    bool finished = false;
    QEventLoop loop;
    Popup(Titulo, Menus, Enables, [&](int r) {
        result = r;
        finished = true;
        loop.quit();
    });
    if (finished)
        return result;
    // The caller's window closing (or going away) ends the wait with no choice.
    bool callerClosed = false;
    QPointer<CloseWatcher> watcher;
    if (guard) {
        const auto endWait = [&] {
            callerClosed = true;
            finished = true;
            loop.quit();
        };
        watcher = new CloseWatcher(guard, endWait);
        connect(guard, &QObject::destroyed, &loop, endWait);
    }
    // A menu destroyed meanwhile ends the wait with no choice.
    connect(this, &QObject::destroyed, &loop, [&] {
        result = 0;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    delete watcher.data();
    if (self && self->isVisible()) {
        self->m_done = nullptr;
        self->close();
    }
    return callerClosed ? 0 : result;
}

int TDlgMenu::ExecuteListas(QWidget* guard)
{
    if (SinIconos())
        ListaDeIconos.clear();
    return Execute(QString(), ListaDeMenus, ListaDeEnables, guard);
}

void TDlgMenu::EsperaHastaQueEsteCerrado()
{
    QPointer<TDlgMenu> self(this);
    while (self && self->isVisible())
        DlgWaitMs(10);
}

void TDlgMenu::startOpening()
{
    const int finalWidth = width();
    m_finalWidth = finalWidth;
    m_openingWidths = MenuOpeningWidths(finalWidth);
    m_showing = true;
    setFixedWidth(m_openingWidths.takeFirst());
    show();
    raise();
    activateWindow();
    if (!m_openingWidths.isEmpty())
        m_opening->start();
}

void TDlgMenu::openingStep()
{
    if (m_openingWidths.isEmpty() || !isVisible()) {
        m_opening->stop();
        return;
    }
    setFixedWidth(m_openingWidths.takeFirst());
    if (m_openingWidths.isEmpty())
        m_opening->stop();
}

void TDlgMenu::Desplaza(int d)
{
    const int visible = Pnl->height() > 0 ? Pnl->height() : ClientHeightVirtual;
    Offset = MenuScrollOffset(Offset, d, ClientHeightVirtual, visible);
    Pnl->Relayout();
    ImaLupa->update();
}

QWidget* TDlgMenu::EntryAnchor(int number)
{
    if (number < 1 || number > Pnl->Placements.size() || !Pnl->Placements.at(number - 1).shown)
        return nullptr;
    if (!m_entryAnchor) {
        m_entryAnchor = new QWidget(this);
        m_entryAnchor->setObjectName(QStringLiteral("EntryAnchor"));
        m_entryAnchor->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The item's row across the whole menu (at its final width while the
    // opening animation runs), so that its right edge is the menu's.
    const MenuPlacement& at = Pnl->Placements.at(number - 1);
    const int top = Pnl->mapTo(this, QPoint(0, at.top)).y();
    m_entryAnchor->setGeometry(0, top, std::max(width(), m_finalWidth), at.height);
    m_entryAnchor->show();
    return m_entryAnchor;
}

void TDlgMenu::ClickItem(int number)
{
    if (Respuesta != 0 || number < 1 || number > m_entries.size())
        return;
    const MenuEntry& e = m_entries.at(number - 1);
    if (e.separator || !e.enabled)
        return;
    LastBtnClick = number;
    Respuesta = number;
    emit itemChosen(number);
    if (AutoClose)
        close();
}

bool TDlgMenu::ControlKeyDown(QObject*, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Down) {
        Desplaza(-kArrowStep);
        return true;
    }
    if (key->key() == Qt::Key_Up) {
        Desplaza(kArrowStep);
        return true;
    }
    return false;
}

void TDlgMenu::showEvent(QShowEvent* event)
{
    Respuesta = 0;
    TPatronDlg2::showEvent(event);
    // The dialog base keeps windows on the primary screen; a menu stays
    // beside its control, on that control's screen.
    if (PlacementAnchor())
        PlaceBesideAnchor();
    Desplaza(0);
}

void TDlgMenu::hideEvent(QHideEvent* event)
{
    TPatronDlg2::hideEvent(event);
    m_opening->stop();
    if (!m_showing)
        return;
    m_showing = false;
    // The next showing is placed by its own caller.
    ClearPlacementAnchor();
    if (Respuesta == 0)
        DeactivateTime = NowLocal();
    ResetMenu();
    const int respuesta = Respuesta;
    Result done = std::move(m_done);
    m_done = nullptr;
    emit closed(respuesta);
    // The caller goes on after the hiding has finished, so that it may open
    // other windows (a question, a name dialog) from its callback. A menu
    // hidden because the window that owns it is being destroyed answers no
    // one: whoever asked went with that window.
    if (done) {
        const QPointer<QObject> owner = parent();
        const bool owned = owner != nullptr;
        QTimer::singleShot(0, qApp, [done = std::move(done), respuesta, owner, owned] {
            if (owned && !owner)
                return;
            done(respuesta);
        });
    }
}

void TDlgMenu::mousePressEvent(QMouseEvent* event)
{
    if (isVisible() && windowType() == Qt::Popup && !rect().contains(event->position().toPoint())) {
        m_closingPress = true;
        QTimer::singleShot(0, this, [this] { m_closingPress = false; });
    }
    TPatronDlg2::mousePressEvent(event);
}

// ---- Item column ----

TDlgMenuItems::TDlgMenuItems(TDlgMenu* menu) : QWidget(menu), m_menu(menu)
{
    setMouseTracking(true);
    m_fade = new QTimer(this);
    m_fade->setInterval(kFadeMs);
    connect(m_fade, &QTimer::timeout, this, &TDlgMenuItems::fadeStep);
}

void TDlgMenuItems::Rebuild()
{
    Tags.clear();
    for (const MenuEntry& e : m_menu->m_entries)
        Tags.append(e.enabled ? 0 : -1);
    m_hovered = -1;
}

void TDlgMenuItems::Relayout()
{
    const int visible = height() > 0 ? height() : m_menu->ClientHeightVirtual;
    Placements = MenuPlaceEntries(m_menu->m_entries, TDlgMenu::kItemHeight, m_menu->Offset, m_menu->TxtFiltro->text(),
                                  visible);
    update();
}

QString TDlgMenu::HintOf(int number) const
{
    return number > 0 ? ListaDeHints.split(u'|').value(number - 1) : QString();
}

// An item with a hint shows it while the mouse rests on it (a disabled one
// too: there the hint says what it lacks).
bool TDlgMenuItems::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const int i = EntryAt(help->pos());
        const QString hint = i >= 0 ? m_menu->HintOf(m_menu->m_entries.at(i).number) : QString();
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, this);
        return true;
    }
    return QWidget::event(e);
}

int TDlgMenuItems::EntryAt(const QPoint& p) const
{
    for (int i = 0; i < Placements.size(); ++i) {
        const MenuPlacement& pl = Placements.at(i);
        if (pl.shown && !m_menu->m_entries.at(i).separator && p.y() >= pl.top && p.y() < pl.top + pl.height)
            return i;
    }
    return -1;
}

void TDlgMenuItems::PaintItem(Canvas& c, int i) const
{
    const MenuEntry& e = m_menu->m_entries.at(i);
    const TPalette& pal = DlgPalette();
    const int w = c.size().width();
    const int h = c.size().height();
    const int tag = i < Tags.size() ? Tags.at(i) : 0;
    QColor fill = pal.ColorFondoSombra;
    if (tag == 100)
        fill = pal.ColorRelleno;
    else if (tag > 0)
        fill = MixColor(pal.ColorFondoSombra, tag, pal.ColorRelleno);
    c.clear(fill);
    const QFont f = m_menu->font();
    c.setFont(f);
    const QColor textColour = e.enabled ? pal.ColorTextoBoton : pal.ColorTextoBotonInactivo;
    const auto width = [&c](const QString& t) { return int(std::ceil(c.textWidth(t))); };
    int textLeft = 8;
    int room = w - 16;
    if (m_menu->AnchoIconoMasMargenX2 > 0) {
        TDlgVectorRenders* icons = DlgVectorRenders();
        if (icons && !e.icon.isEmpty())
            icons->RenderIcon(c, e.icon, h - 6, h - 6, 3, 3, !e.enabled, false);
        textLeft = m_menu->AnchoIconoMasMargenX2;
        room = w - textLeft - 8;
    }
    const QString caption = MenuItemCaption(e.hint().trimmed(), room, width);
    c.drawTextInRect(QRectF(textLeft, 0, w - textLeft, h), Qt::AlignVCenter | Qt::AlignLeft, caption, textColour);
    if (!e.atajo.isEmpty()) {
        QFont small = f;
        small.setPointSize(8);
        c.setFont(small);
        c.drawTextInRect(QRectF(0, 2, w - 3, h), Qt::AlignTop | Qt::AlignRight, e.atajo, pal.ColorTextoBotonInactivo);
        c.setFont(f);
    }
    if (TDlgMenu::AlertaEnIcono && !e.icon.isEmpty() && TDlgMenu::AlertaEnIcono(e.icon))
        c.fillEllipse(QRectF(w - 12, h - 12, 8, 8), QColor(220, 0, 0));
}

QImage TDlgMenuItems::ItemImage(int i) const
{
    ImageCanvas canvas(QSize(m_menu->m_columnWidth, TDlgMenu::kItemHeight));
    PaintItem(canvas, i);
    return canvas.takeImage();
}

void TDlgMenuItems::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas c(p, size());
    c.fillRect(rect(), DlgPalette().ColorFondoSombra);
    const QList<MenuEntry>& entries = m_menu->m_entries;
    for (int i = 0; i < Placements.size() && i < entries.size(); ++i) {
        const MenuPlacement& pl = Placements.at(i);
        if (!pl.shown)
            continue;
        if (entries.at(i).separator)
            c.fillRect(QRectF(5, pl.top, m_menu->m_columnWidth - 10, pl.height), DlgPalette().ColorRelleno);
        else
            c.drawImage(QPointF(0, pl.top), ItemImage(i));
    }
}

void TDlgMenuItems::setHovered(int i)
{
    if (i == m_hovered)
        return;
    if (m_hovered >= 0 && Tags.at(m_hovered) == 100)
        Tags[m_hovered] = 99;
    m_hovered = i;
    if (i >= 0 && Tags.at(i) != -1)
        Tags[i] = 100;
    m_fade->start();
    update();
}

void TDlgMenuItems::fadeStep()
{
    bool fading = false;
    for (int i = 0; i < Tags.size(); ++i) {
        int& tag = Tags[i];
        if (tag <= 0 || tag == 100)
            continue;
        tag = std::clamp(i == m_hovered ? tag + kFadeStep : tag - kFadeStep, 0, 99);
        fading = fading || tag > 0;
    }
    if (!fading)
        m_fade->stop();
    update();
}

void TDlgMenuItems::mouseMoveEvent(QMouseEvent* event)
{
    if (m_menu->Respuesta == 0)
        setHovered(EntryAt(event->position().toPoint()));
}

void TDlgMenuItems::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int i = EntryAt(event->position().toPoint());
    if (i >= 0)
        m_menu->ClickItem(m_menu->m_entries.at(i).number);
}

void TDlgMenuItems::leaveEvent(QEvent*)
{
    setHovered(-1);
}

void TDlgMenuItems::wheelEvent(QWheelEvent* event)
{
    m_menu->Desplaza(event->angleDelta().y());
    event->accept();
}

TDlgMenu* DlgMenu()
{
    return DialogOfTheRun<TDlgMenu>();
}

int ElegirDeDlgMenu(const QString& items, QWidget* at)
{
    TDlgMenu* menu = DlgMenu();
    menu->ResetMenu();
    if (at)
        menu->ColocaSegunControl(at, TAlign::alRight);
    else
        menu->ColocaSegunRaton();
    return menu->Execute(QString(), items, QString(), at ? at->window() : nullptr);
}
