/*
 * Builds and drives the panel below the diet's grid, where one view shows at a time: groups,
 * recipes, the active cell's recipe, the distribution chart or the diet files. BtnListaClick takes
 * a number from its menu or the ini, hides the views and hands over to the chosen one; the three
 * lists pass through mostrarLista. The active cell, the recipe filter and RecetaActualId belong to
 * the window, so the selection must be up to date before a view is filled. Children are placed by
 * hand in PnlAbajoResize, which has to run before a view is painted.
 */
#include "diet/ui/LowerPanelFrame.h"

#include "diet/LowerPanelRules.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietFilesPanel.h"
#include "diet/ui/PanelResizeBar.h"
#include "diet/ui/UnitFrameGraficoRepartoABS.h"
#include "diet/ui/UnitFrameGridDietaABS.h"
#include "diet/ui/UnitFrameLista.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QApplication>
#include <QLabel>

#include <algorithm>

namespace {
constexpr int Margen = 4;
// The drag bar's height, and so also the y at which the row of buttons starts.
constexpr int AltoBarra = 8;
} // namespace

LowerPanelFrame::LowerPanelFrame(TFrmMainABS& window, QWidget* parent) : QWidget(parent), m_window(window)
{
    setObjectName(QStringLiteral("PnlAbajo"));
    // The stored height is held to the same limits as a dragged one, so an odd stored value cannot
    // make the panel vanish or fill the window.
    setFixedHeight(std::clamp(window.layout.PnlAbajoHeight, TFrmMainABS::PnlAbajoMin, TFrmMainABS::PnlAbajoMax));
    setVisible(window.layout.PnlAbajoVisible);
    setAutoFillBackground(true);
    setPalette(QPalette(QColor(0xE8, 0xEC, 0xF0)));
    auto* barraAbajo = new PanelResizeBar(Qt::Vertical, this);
    m_barra = barraAbajo;
    m_barra->setObjectName(QStringLiteral("BarraResizePnlAbajo"));
    // Dragging up heightens the panel.
    barraAbajo->onDrag = [this](int dy) { SetAlto(height() - dy); };
    // While the bar is dragged just the height changes; the window's layout and margins follow
    // once, on release.
    barraAbajo->onRelease = [this] {
        m_window.SetLayout(true);
        m_window.RepintarMargenes();
    };
    auto boton = [&](const QString& name, const QString& hint, const QString& icon, int ancho) {
        auto* b = new PaintedImageButton(name, this);
        // Keeps the untranslated text beside the translated hint, which by itself could not be
        // translated again into another language.
        b->setProperty("hintSource", hint);
        b->SetHint(window.Tra(hint));
        b->IconName = icon;
        b->setFixedSize(ancho, 28);
        // Registered by name with the window, whose boton() is how other code reaches a button.
        window.botones.insert(name, b);
        return b;
    };
    m_lista = boton(QStringLiteral("BtnLista"), QStringLiteral("Ver..."), QStringLiteral("Ojo"), 130);
    connect(m_lista, &PaintedImageButton::clicked, this, [this] { BtnListaClick(true); });
    // The filter's hint; a click does nothing.
    m_opts = boton(QStringLiteral("BtnRecetasOpts"), QStringLiteral("del Grupo Actual"), QStringLiteral("Filtro"), 300);
    m_opts->hide();
    // Marks the two buttons whose hints are rewritten at run time with the view or the filter,
    // unlike m_orden's.
    m_lista->setProperty("hintDinamico", true);
    m_opts->setProperty("hintDinamico", true);
    m_orden = boton(QStringLiteral("BtnRecetasOrden"), QStringLiteral("Ordenado por:"), QString(), 110);
    m_orden->hide();
    m_lblReceta = new QLabel(this);
    m_lblReceta->setObjectName(QStringLiteral("LblReceta"));
    m_lblReceta->setFixedHeight(24);
    QPalette navy = m_lblReceta->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    m_lblReceta->setPalette(navy);
    QFont negrita = m_lblReceta->font();
    negrita.setBold(true);
    m_lblReceta->setFont(negrita);
    m_lblReceta->hide();
    m_grupos = new TFrameLista(window, LowerPanel::tTipo::tlGrupos, this);
    m_grupos->setObjectName(QStringLiteral("FlaGrupos"));
    m_recetas = new TFrameLista(window, LowerPanel::tTipo::tlRecetas, this);
    m_recetas->setObjectName(QStringLiteral("FlaRecetas"));
    m_recetaActual = new TFrameLista(window, LowerPanel::tTipo::tlRecetaActual, this);
    m_recetaActual->setObjectName(QStringLiteral("FlaRecetaActual"));
    m_repartos = new TFrameGraficoRepartoABS(window, this);
    m_dietas = new DietFilesPanel(window, this);
    for (QWidget* w : std::initializer_list<QWidget*>{m_grupos, m_recetas, m_recetaActual, m_repartos, m_dietas})
        w->hide();
}

void LowerPanelFrame::SetAlto(int height)
{
    // Dragging 30 up gives dy -30, so a panel of 200 asks for 230. The layout then keeps the
    // height after the limits, not the one asked for.
    setFixedHeight(std::clamp(height, TFrmMainABS::PnlAbajoMin, TFrmMainABS::PnlAbajoMax));
    m_window.layout.PnlAbajoHeight = this->height();
}

QList<DietWindow::LowerView> LowerPanelFrame::VistasInferiores() const
{
    using V = DietWindow::LowerView;
    // The order is a contract: position 1 to 4 is the number that BtnListaClick switches on and
    // stores in the ini. Moving an entry would change what a stored number opens.
    return {V{m_window.Tra(QStringLiteral("Grupos")), true},
            V{m_window.Tra(QStringLiteral("Recetas del Grupo Actual")), true},
            V{m_window.Tra(QStringLiteral("Gráfico Reparto Dieta")), true},
            V{m_window.Tra(QStringLiteral("Dietas")), true}};
}

void LowerPanelFrame::ocultarVistas()
{
    // The recipe's label is not in the list: the chart and files branches hide it themselves, and
    // mostrarLista does so for lists other than the card.
    for (QWidget* w : std::initializer_list<QWidget*>{m_opts, m_grupos, m_recetas, m_recetaActual, m_repartos, m_dietas})
        w->hide();
}

void LowerPanelFrame::BtnListaClick(bool bySender)
{
    const QList<DietWindow::LowerView> vistas = VistasInferiores();
    ShellContext* context = m_window.context();
    int eleccion = 0;
    if (bySender) {
        if (m_lista->BtnState == PaintedButtonState::Disabled)
            return;
        QStringList items;
        QList<bool> enabled;
        for (const auto& v : vistas) {
            items << v.name;
            enabled << v.available;
        }
        m_lista->BtnState = PaintedButtonState::Pressed;
        m_lista->RepaintButton();
        eleccion = m_window.ElegirEnMenu(m_window.Tra(QStringLiteral("Ver")) + QStringLiteral("..."), items, enabled,
                                         m_lista);
        m_lista->BtnState = PaintedButtonState::Released;
        m_lista->RepaintButton();
        // Leaves before anything is hidden or stored, so closing the menu without a choice keeps
        // the present view.
        if (eleccion < 1 || eleccion > vistas.size() || !vistas[eleccion - 1].available)
            return;
        if (context)
            context->appIni().WriteInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), eleccion);
    } else {
        eleccion = context ? context->appIni().ReadInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), 5) : 5;
    }
    // The number may come from an old ini or be the fallback 5, which is no position in the menu,
    // so it is checked against the views. A result outside 1 to 4 would leave the panel empty.
    eleccion = DietWindow::VistaInferiorMostrable(eleccion, vistas);
    ocultarVistas();
    switch (eleccion) {
    case 1: BtnGruposClick(); break;
    case 2:
        // Choosing the recipes from the menu returns the filter to the active cell's group,
        // whatever it was before.
        m_window.VerRecetas.GrupoActual = true;
        m_window.VerRecetas.IdPalabra = 0;
        BtnRecetasOptsClick();
        BtnRecetasClick();
        break;
    case 3:
        m_vistaInferior = 3;
        m_lblReceta->hide();
        m_lista->SetHint(m_window.Tra(QStringLiteral("Rep. Dieta")));
        m_repartos->Tipo = 2;
        // Filled, shown and placed before Pintar, which needs the final size to draw the chart.
        m_repartos->Llenar();
        m_repartos->show();
        PnlAbajoResize();
        m_repartos->Pintar();
        break;
    case 4:
        m_vistaInferior = 4;
        m_lblReceta->hide();
        m_lista->SetHint(m_window.Tra(QStringLiteral("Dietas")));
        m_dietas->show();
        PnlAbajoResize();
        // PnlAbajoResize skips this call while the view is not visible, as when the whole panel is
        // hidden.
        m_dietas->ImaBitmapResize();
        break;
    default: break;
    }
    m_lista->RepaintButton();
}

void LowerPanelFrame::mostrarLista(TFrameLista* lista, const QString& hint)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Hides the other views itself, because the window also calls the Btn...Click methods
    // directly, without passing through ocultarVistas.
    for (TFrameLista* l : {m_grupos, m_recetas, m_recetaActual})
        if (l != lista)
            l->hide();
    m_repartos->hide();
    m_dietas->hide();
    if (lista != m_recetaActual)
        m_lblReceta->hide();
    m_orden->hide();
    if (lista != m_recetas)
        m_opts->hide();
    lista->setAutoFillBackground(false);
    lista->setPalette(palette());
    // Order matters: the list gets its geometry before Llenar and Pintar work with it.
    lista->show();
    PnlAbajoResize();
    lista->Llenar();
    lista->Pintar();
    m_lista->SetHint(m_window.Tra(QStringLiteral("Ver")) + QStringLiteral(": ") + hint);
    m_lista->RepaintButton();
    QApplication::restoreOverrideCursor();
}

void LowerPanelFrame::BtnGruposClick()
{
    m_vistaInferior = 1;
    mostrarLista(m_grupos, m_window.Tra(QStringLiteral("Grupos")));
}

void LowerPanelFrame::BtnRecetasClick()
{
    m_vistaInferior = 2;
    m_opts->show();
    mostrarLista(m_recetas, m_window.Tra(QStringLiteral("Recetas")));
}

void LowerPanelFrame::BtnRecetaActualClick()
{
    // 5 is the card, which the menu does not list; it is reached through the window's
    // BtnRecetaActualClick.
    m_vistaInferior = 5;
    m_lblReceta->show();
    mostrarLista(m_recetaActual, m_window.Tra(QStringLiteral("Receta")));
    // Comes after mostrarLista because it sets the label and RecetaActualId for the active cell
    // and then fills the card again, or hides it if the cell has no recipe.
    MostrarRecetaActual();
}

void LowerPanelFrame::BtnRecetasOptsClick()
{
    TVM_Q11& vm = *m_window.VM_Q11;
    const TDieta_Q11& d = vm.Dieta;
    const int dia = m_window.DiaActivo(), comida = m_window.ComidaActiva();
    const bool activa = dia >= 0 && dia < d.GetNumDias() && comida >= 0 && comida < d.GetNumPlatos();
    // 0 stands for no group when no valid cell is active.
    const int grupo = activa ? d.Platos[size_t(dia)][size_t(comida)].Grupo : 0;
    auto nombre = [&vm](const QString& tabla, int id) {
        if (!vm.estaAbierta())
            return QString();
        // A table's name cannot be bound as a parameter, so it is put into the text from the fixed
        // names below; the id is bound. A closed bank or a missing row gives an empty name.
        db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\" FROM \"%1\" WHERE \"Id\" = ?").arg(tabla), {id});
        return q.next() ? q.text(0) : QString();
    };
    const QString hint = LowerPanel::RecetasOptsHint(
        m_window.VerRecetas, d.GetNumDias() > 0, grupo, [&](int id) { return nombre(QStringLiteral("Gru"), id); },
        [&](int id) { return nombre(QStringLiteral("Pal"), id); }, [this](const QString& s) { return m_window.Tra(s); });
    m_opts->SetHint(hint);
    m_opts->show();
    m_opts->RepaintButton();
}

void LowerPanelFrame::MostrarRecetaActual()
{
    TVM_Q11& vm = *m_window.VM_Q11;
    const TDieta_Q11& d = vm.Dieta;
    const int dia = m_window.DiaActivo(), comida = m_window.ComidaActiva();
    const bool activa = dia >= 0 && dia < d.GetNumDias() && comida >= 0 && comida < d.GetNumPlatos();
    const int id = activa ? d.Platos[size_t(dia)][size_t(comida)].Receta : 0;
    // The card is hidden but the label stays with its notice, which is how the window knows that
    // the view still follows the selection.
    if (id == 0) {
        m_lblReceta->setText(u'<' + m_window.Tra(QStringLiteral("no hay receta selecionada")) + u'>');
        m_recetaActual->hide();
        m_window.RecetaActualId = 0;
        return;
    }
    QString nombre;
    if (vm.estaAbierta()) {
        db::Query q(vm.database(), QStringLiteral("SELECT \"Nombre\" FROM \"Rec\" WHERE \"Id\" = ?"), {id});
        if (q.next())
            nombre = q.text(0);
    }
    // A recipe that the bank lacks is named by its number, such as "<no se encuentra la receta
    // 812>", and the card is still shown.
    if (nombre.isEmpty())
        nombre = u'<' + m_window.Tra(QStringLiteral("no se encuentra la receta")) + u' ' + QString::number(id) + u'>';
    m_lblReceta->setText(nombre);
    m_lblReceta->show();
    // Set before Llenar, so the card is filled with the window already on the new recipe.
    m_window.RecetaActualId = id;
    m_recetaActual->show();
    PnlAbajoResize();
    m_recetaActual->Llenar();
    m_recetaActual->Pintar();
}

void LowerPanelFrame::PnlAbajoResize()
{
    m_barra->setGeometry(0, 0, width(), AltoBarra);
    const int top = AltoBarra;
    m_lista->move(Margen, top);
    m_opts->move(m_lista->geometry().right() + 1 + Margen, top);
    m_orden->move(m_opts->geometry().right() + 1 + Margen, top);
    const int bajoBoton = top + m_lista->height();
    const int w = width() - 2 * Margen;
    // With a height of 200 and a button of 28, bajoBoton is 36 and h is 156: the lists run from 40
    // to 196 and leave a margin of 4.
    const int h = height() - (bajoBoton + 2 * Margen);
    // Shares its place with the filter button, since the two belong to different views. In a panel
    // 600 wide it runs from 138 to 596.
    m_lblReceta->setGeometry(m_lista->geometry().right() + 1 + Margen, top, std::max(0, width() - m_lista->width() - 3 * Margen), 24);
    for (QWidget* v : std::initializer_list<QWidget*>{m_grupos, m_recetas, m_recetaActual, m_dietas})
        v->setGeometry(Margen, bajoBoton + Margen, std::max(0, w), std::max(0, h));
    // Starts right under the buttons and takes the margin the lists leave there, ending at the
    // same bottom edge.
    m_repartos->setGeometry(Margen, bajoBoton, std::max(0, w), std::max(0, h + Margen));
    if (m_dietas->isVisible())
        m_dietas->ImaBitmapResize();
    update();
}

void LowerPanelFrame::resizeEvent(QResizeEvent* event)
{
    // Covers changes of the panel's size; showing a view does not resize the panel, so the methods
    // that show one call PnlAbajoResize themselves.
    QWidget::resizeEvent(event);
    PnlAbajoResize();
}
