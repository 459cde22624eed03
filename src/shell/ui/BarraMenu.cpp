#include "shell/ui/BarraMenu.h"

#include "core/ColourScheme.h"
#include "platform/canvas/ImageCanvas.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QPainter>

namespace {

constexpr int ButtonWidth = 53;
constexpr int ButtonHeight = 43;
constexpr int ToggleSide = 33;
constexpr int ToggleLeft = 20;

void apply(PaintedImageButton* button, const MenuButtonChange& change,
           const std::function<QString(const QString&)>& tra)
{
    button->setVisible(change.visible);
    if (change.tag)
        button->BtnState = *change.tag;
    if (change.iconName)
        button->IconName = *change.iconName;
    if (change.hintSource) {
        const QString caption = (tra ? tra(*change.hintSource) : *change.hintSource) + change.hintSuffix;
        const QString refusal = change.refusal.isEmpty() || !tra ? change.refusal : tra(change.refusal);
        button->SetHint(caption + u'|' + (refusal.isEmpty() ? change.longHint : refusal));
    }
    button->RepaintButton();
}

} // namespace

TBarraMenu::TBarraMenu(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BarraMenu"));
    setFixedWidth(ButtonWidth);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Colour());
    setPalette(pal);
    BtnMenuPacientes = addButton(QStringLiteral("BtnMenuPacientes"), QStringLiteral("Pacientes|F2"), QStringLiteral("Pacientes"), 0);
    BtnMenuAnadir = addButton(QStringLiteral("BtnMenuAñadir"), QStringLiteral("Añadir|"), QStringLiteral("Añadir"), 0);
    BtnMenuAgenda = addButton(QStringLiteral("BtnMenuAgenda"), QStringLiteral("Agenda|F3"), QStringLiteral("Agenda2"), -1);
    BtnMenuInformes = addButton(QStringLiteral("BtnMenuInformes"), QStringLiteral("Informes|F4"), QStringLiteral("Informes2"), -1);
    BtnMenuVelmora = addButton(QStringLiteral("BtnMenuVelmora"), QStringLiteral("Velmora|"), QStringLiteral("Velmora"), 0);
    BtnMenuUtilidades = addButton(QStringLiteral("BtnMenuUtilidades"), QStringLiteral("Utilidades|"), QStringLiteral("Utilidades"), -1);
    BtnMenuSoporte = addButton(QStringLiteral("BtnMenuSoporte"), QStringLiteral("Soporte|"), QStringLiteral("Soporte2"), 0);
    BtnVrBarraHistorico = addToggle(QStringLiteral("BtnVrBarraHistorico"), QStringLiteral("Ver Histórico|"), QStringLiteral("BarraIzquierda"));
    BtnVrBarraDerecha = addToggle(QStringLiteral("BtnVrBarraDerecha"), QStringLiteral("Ver Mapa|"), QStringLiteral("BarraDerecha"));
    BtnVrBarraInferior = addToggle(QStringLiteral("BtnVrBarraInferior"), QStringLiteral("Ver Evolutivo|"), QStringLiteral("BarraAbajo"));
    BarraMenuResize();
}

QColor TBarraMenu::Colour() const
{
    return MainWindowScheme::BarraMenu();
}

PaintedImageButton* TBarraMenu::newButton(const QString& name, const QString& hint, const QString& icon, QSize size)
{
    auto* button = new PaintedImageButton(name, this);
    button->SetHint(hint);
    button->IconName = icon;
    button->IconWhiteSubstitute = Colour();
    // A bar on the window's left edge: its buttons take the bar's colour.
    button->Setting.parentLeftAligned = true;
    button->Setting.ownColour = Colour();
    button->resize(size);
    return button;
}

PaintedImageButton* TBarraMenu::addButton(const QString& name, const QString& hint, const QString& icon, int tag)
{
    PaintedImageButton* button = newButton(name, hint, icon, QSize(ButtonWidth, ButtonHeight));
    button->BtnState = tag;
    m_modules << button;
    return button;
}

PaintedImageButton* TBarraMenu::addToggle(const QString& name, const QString& hint, const QString& icon)
{
    PaintedImageButton* button = newButton(name, hint, icon, QSize(ToggleSide, ToggleSide));
    m_toggles << button;
    return button;
}

void TBarraMenu::BarraMenuResize()
{
    const int step = BtnMenuPacientes->height();
    int top = 0;
    for (PaintedImageButton* button : std::as_const(m_modules)) {
        if (button->isHidden())
            continue;
        button->setGeometry(0, top, width(), step);
        top += step;
    }
    int bottom = height();
    for (PaintedImageButton* toggle : std::as_const(m_toggles)) {
        if (toggle->isHidden())
            continue;
        bottom -= ToggleSide;
        toggle->setGeometry(ToggleLeft, bottom, ToggleSide, ToggleSide);
    }
}

void TBarraMenu::ActualizaBotones(const MenuBarContext& context, const std::function<QString(const QString&)>& tra)
{
    const MenuBarState s = ActualizaBotonesState(context, BtnMenuAgenda->BtnState, BtnMenuVelmora->BtnState);
    apply(BtnMenuPacientes, s.pacientes, tra);
    apply(BtnMenuAnadir, s.anadir, tra);
    apply(BtnMenuAgenda, s.agenda, tra);
    apply(BtnMenuInformes, s.informes, tra);
    apply(BtnMenuUtilidades, s.utilidades, tra);
    apply(BtnVrBarraInferior, s.barraInferior, tra);
    apply(BtnVrBarraDerecha, s.barraDerecha, tra);
    apply(BtnVrBarraHistorico, s.barraHistorico, tra);
    apply(BtnMenuVelmora, s.velmora, tra);
    apply(BtnMenuSoporte, s.soporte, tra);
    BarraMenuResize();
}

void TBarraMenu::SetAlertaUtilidades(bool on)
{
    BtnMenuUtilidades->AlertMark = on;
    BtnMenuUtilidades->RepaintButton();
}

void TBarraMenu::resizeEvent(QResizeEvent*)
{
    BarraMenuResize();
}

void TBarraMenu::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p, size());
    canvas.clear(Colour());
}
