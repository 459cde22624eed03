/*
 * Shows, hides, sizes and saves the history, evolution and scroll panels around the page. A toggle
 * or the end of a drag changes a panel, lays the page out again and writes the result to the ini
 * file; during a drag only sizes and margins follow. m_alturaEvolutivo holds the wanted height of
 * the evolution panel, and LimitaPanelEvolutivo() turns it into the height that fits the window.
 * The clinical panels, history and evolution, depend on an access right.
 */
#include "filepage/ui/PageParts.h"

using namespace ChdScrollParts;

void TChdScroll::GuardaPaneles()
{
    // The panels a restricted user does not see keep the state other users left.
    if (!MayDo(m_context.session(), GuardedAction::ClinicalPanels))
        return;
    ini::IniFile& ini = m_context.appIni();
    // isVisibleTo gives the panel's own shown state even while the page itself is hidden, where
    // isVisible would report false and store the wrong value.
    ini.WriteBool(Section, QStringLiteral("PnlHistorico.Visible"), PnlHistorico->isVisibleTo(this));
    ini.WriteInteger(Section, QStringLiteral("PnlHistorico.Width"), PnlHistorico->width());
    ini.WriteBool(Section, QStringLiteral("PnlScroll.Visible"), PnlScroll->isVisibleTo(this));
    ini.WriteInteger(Section, QStringLiteral("PnlScroll.Width"), PnlScroll->width());
    ini.WriteBool(Section, QStringLiteral("PnlEvolutivo.Visible"), PnlEvolutivo->isVisibleTo(this));
    // A page that was never given its size keeps the height it read.
    ini.WriteInteger(Section, QStringLiteral("PnlEvolutivo.Height"),
                     testAttribute(Qt::WA_Resized) ? PnlEvolutivo->height() : std::max(185, m_alturaEvolutivo));
}

// A failed write is logged and not passed on, so toggling or dragging still works when the ini
// file cannot be written.
void TChdScroll::savePanelsOrLog()
{
    try {
        GuardaPaneles();
    } catch (const std::exception& e) {
        AppendToLog(QStringLiteral("File page: the panels were not saved: ") + QString::fromUtf8(e.what()));
    }
}

// Widgets other than the three panels are ignored.
void TChdScroll::TogglePanel(QWidget* panel)
{
    if (panel != PnlHistorico && panel != PnlEvolutivo && panel != PnlScroll)
        return;
    // The right is asked for only when a clinical panel is about to appear; hiding one and
    // toggling the scroll strip are open to everyone.
    if (panel != PnlScroll && !panel->isVisibleTo(this) && RefuseAction(m_context, GuardedAction::ClinicalPanels))
        return;
    panel->setVisible(!panel->isVisibleTo(this));
    LimitaPanelEvolutivo();
    RepintarMargenes();
    RecolocaBandejas(true, true);
    savePanelsOrLog();
}

// Hides without saving. GuardaPaneles also writes nothing for such a user, so the stored
// visibility survives for the next one.
void TChdScroll::HidePanelsWithoutTheRight()
{
    if (MayDo(m_context.session(), GuardedAction::ClinicalPanels))
        return;
    PnlEvolutivo->hide();
    PnlHistorico->hide();
}

// The properties are filled in before Execute, which builds the chart from them.
void TChdScroll::showEvolutionChart(const QString& idPaciente, const QString& nombreEstilo,
                                         const QString& estilo)
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    g.IdPaciente = idPaciente;
    g.NombreEstilo = nombreEstilo;
    g.EstiloEnString = estilo;
    g.SelectedDay = m_state.FechaRegistroSel;
    g.Execute(true, true, true, true);
}

void TChdScroll::followSelectedDayInEvolutionChart()
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    // The whole part of the value is the day and the fraction the time, so 45000.25 and 45000.75
    // are the same day and cause no repaint.
    if (std::floor(g.SelectedDay) == std::floor(m_state.FechaRegistroSel))
        return;
    g.SelectedDay = m_state.FechaRegistroSel;
    g.Repintar();
}

void TChdScroll::LimitaPanelEvolutivo()
{
    const int minimum = 185;
    // Before the window is given its size its height means nothing: the
    // panel keeps its least height (so that it asks no larger window of the
    // layout) and the stored height waits for the first resize.
    int height = minimum;
    // At most half the page, at least 185. In a page 800 high a wanted 500 becomes 400; in one 300
    // high half is 150, and the inner max lifts the bound to 185 because std::clamp needs its
    // upper bound not below the lower. The wanted height is not changed, so the panel can grow
    // back with the window.
    if (testAttribute(Qt::WA_Resized))
        height = std::clamp(m_alturaEvolutivo, minimum, std::max(minimum, this->height() / 2));
    // The minimum is compared too: a panel may have the right height by chance without being fixed
    // to it.
    if (PnlEvolutivo->height() != height || PnlEvolutivo->minimumHeight() != height)
        PnlEvolutivo->setFixedHeight(height);
}

MarginPanels TChdScroll::margenes() const
{
    MarginPanels p;
    p.evolutivo = PnlEvolutivo->isVisibleTo(this);
    p.historico = PnlHistorico->isVisibleTo(this);
    p.historicoWidth = PnlHistorico->width();
    p.scroll = PnlScroll->isVisibleTo(this);
    p.scrollLeft = PnlScroll->geometry().left();
    p.pestanas = PnlPestanas->isVisibleTo(this);
    p.pestanasHeight = PnlPestanas->height();
    p.evolutivoColour = p.historicoColour = p.scrollColour = p.pestanasColour = PanelColour();
    return p;
}

void TChdScroll::RepintarMargenes()
{
    // The casts are unchecked, so both members must really hold MarginStrip widgets.
    static_cast<MarginStrip*>(MargenW11_Inf)->repaintStrip();
    static_cast<MarginStrip*>(MargenW11_Der)->repaintStrip();
}

void TChdScroll::placeResizeBars()
{
    const int bar = 5;
    // The bars lie along the inner edges of the panels: right for history, left for the scroll
    // strip, top for evolution. They are raised so that panel contents do not cover them and take
    // the mouse.
    BtnResizeHistorico->setGeometry(PnlHistorico->width() - bar, 0, bar, PnlHistorico->height());
    BtnResize->setGeometry(0, 0, bar, PnlScroll->height());
    BtnResizeEvo->setGeometry(0, 0, PnlEvolutivo->width(), bar);
    for (QWidget* b : {BtnResizeHistorico, BtnResize, BtnResizeEvo})
        b->raise();
}

// Notes the sizes at the press. Moves report the distance from the press point, so each new size
// is worked out from these values and errors do not add up.
void TChdScroll::BtnResizeMouseDown(const QString&)
{
    m_anchoHistoricoInicial = PnlHistorico->width();
    m_anchoScrollInicial = PnlScroll->width();
    m_alturaEvolutivoInicial = PnlEvolutivo->height();
}

void TChdScroll::BtnResizeMouseMove(const QString& bar, const QPoint& moved)
{
    if (bar == QStringLiteral("BtnResize")) {
        // Dragging left widens the strip.
        PnlScroll->setFixedWidth(std::clamp(m_anchoScrollInicial - moved.x(), 50, 200));
    } else if (bar == QStringLiteral("BtnResizeHistorico")) {
        PnlHistorico->setFixedWidth(std::clamp(m_anchoHistoricoInicial + moved.x(), 100, 300));
    } else if (bar == QStringLiteral("BtnResizeEvo")) {
        // Dragging up heightens the evolution panel.
        m_alturaEvolutivo = std::max(185, m_alturaEvolutivoInicial - moved.y());
        LimitaPanelEvolutivo();
    }
    RepintarMargenes();
}

void TChdScroll::BtnResizeMouseUp(const QString&)
{
    // Pending geometry is applied first, so the height read next is the real one. After a drag
    // beyond half the page this drops the excess: a wanted 500 limited to 400 is kept as 400.
    if (layout())
        layout()->activate();
    m_alturaEvolutivo = PnlEvolutivo->height();
    RecolocaBandejas(true, true);
    RepintarMargenes();
    savePanelsOrLog();
}
