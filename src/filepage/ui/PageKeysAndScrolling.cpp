/*
 * Moves the page and the history panel, by easing towards a target and by keyboard. Callers set a
 * target position and start a timer; each tick covers part of the distance and starts the timer
 * again until the target is near. Offsets are zero at the top and negative further down. While a
 * tick moves things EstaHaciendoScroll is true, which keeps hover zones out of the repaints. The
 * page's tick also works out the current section and marks its tab.
 */
#include "filepage/ui/PageParts.h"

using namespace ChdScrollParts;

// The offset is kept between -SbxOfsetYMax and 0. With a maximum of 500, -700 becomes -500 and 40
// becomes 0; a negative maximum counts as 0 and pins the page to the top.
void TChdScroll::SetOffset(int offset)
{
    m_page.SbxOfsetY = std::min(0, std::max(offset, -std::max(0, m_page.SbxOfsetYMax)));
    RecolocaBandejas(true, false);
}

// Calling this during a scroll just changes the target; the page goes on from where it is.
void TChdScroll::ScrollTo(int target)
{
    NewPosImaScroll = LimitaObjetivoDeScroll(target, std::max(0, m_page.SbxOfsetYMax));
    TimImaScroll.start();
}

void TChdScroll::ScrollHistoricoTo(int target)
{
    const int lowest = -std::max(0, FrameHistorico1->MaxOffsetVertical);
    NewPosHisScroll = std::clamp(target, lowest, 0);
    TimHisScroll.start();
}

void TChdScroll::TimHisScrollTimer()
{
    TimHisScroll.stop();
    EstaHaciendoScroll = true;
    // Each tick goes a third of the way: from 0 towards -90 the offsets are -30, -50, -63. The cut
    // to a whole number would stall two pixels short, since (2 * -88 - 90) / 3 gives -88 again;
    // the last two pixels are therefore set directly below.
    FrameHistorico1->SetOffsetVertical(int((2 * FrameHistorico1->OffsetVertical + NewPosHisScroll) / 3));
    if (std::abs(NewPosHisScroll - FrameHistorico1->OffsetVertical) > 2)
        TimHisScroll.start();
    else if (FrameHistorico1->OffsetVertical != NewPosHisScroll)
        FrameHistorico1->SetOffsetVertical(NewPosHisScroll);
    EstaHaciendoScroll = TimHisScroll.isActive() || TimImaScroll.isActive();
}

void TChdScroll::TimImaScrollTimer()
{
    TimImaScroll.stop();
    EstaHaciendoScroll = true;
    SetOffset(PasoDeScroll(m_page.SbxOfsetY, NewPosImaScroll));
    if (std::abs(NewPosImaScroll - m_page.SbxOfsetY) > 1)
        TimImaScroll.start();
    EstaHaciendoScroll = TimImaScroll.isActive();

    // The current section: the topmost header in the upper half of the view,
    // or the lowest one above the view.
    const int half = Sbx->height() / 2;
    // The search starts from the patient header. If the page has no such element the loop changes
    // nothing and no tab counts as active.
    const PageElement* current = m_page.find(QStringLiteral("TiFichaPaciente"));
    for (const PageElement& e : m_page.elements()) {
        if (!e.isHeader() || !e.visible || !current || &e == current)
            continue;
        // Tops are relative to the view. With a half height of 300 and headers at -400, -50 and
        // 250, the choice moves from the first to the second and ends at 250; were the third at
        // 350, it would stay at -50.
        if (e.top < half && ((e.top > 0 && e.top < current->top) || (current->top < 0 && current->top < e.top)))
            current = &e;
    }
    for (const Tab& t : Tabs) {
        PaintedImageButton* b = tab(S(t.name));
        if (!b)
            continue;
        const bool active = current && current->name == S(t.header);
        // A tab with a negative state is left as it is, and one already pressed is not repainted
        // at every tick.
        if (active && b->BtnState >= 0 && b->BtnState != PaintedButtonState::Pressed) {
            b->BtnState = PaintedButtonState::Pressed;
            b->RepaintButton();
            TimButtons().Start();
        } else if (!active && b->BtnState == PaintedButtonState::Pressed) {
            // Fades back to normal under the shared button timer.
            b->BtnState = PaintedButtonState::Released;
            b->RepaintButton();
            TimButtons().Start();
        }
    }
}

// Returns true when the key was used, which makes keyPressEvent accept the event. Control
// combinations are tried first, then plain and Shift keys are offered to the navigation rules.
bool TChdScroll::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is removed so that keypad keys compare equal to the ordinary ones.
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_9:
            m_page.ModoCompacto = !m_page.ModoCompacto;
            if (!m_page.ModoCompacto) {
                // Tiles and capped charts get their design sizes back, the tiles their buttons.
                for (PageElement& e : m_page.elements()) {
                    if (!e.iconTile)
                        continue;
                    m_page.restoreDesignSize(e);
                    untile(e);
                }
                m_page.restoreDesignSizes();
            }
            Rellenar(false);
            FormShow();
            Rellenar(false);
            NewPosHisScroll = 0;
            RecolocaBandejas(true, true);
            SetOffset(0);
            return false;
        case Qt::Key_E: TogglePanel(PnlEvolutivo); return true;
        case Qt::Key_H: TogglePanel(PnlHistorico); return true;
        case Qt::Key_D: TogglePanel(PnlScroll); return true;
        default: break;
        }
    }
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    // Only tabs that are shown take part, in table order, so key navigation cannot land on a
    // hidden section.
    std::vector<PageTabState> tabs;
    for (const Tab& t : Tabs) {
        PaintedImageButton* b = tab(S(t.name));
        if (b && b->isVisibleTo(this))
            tabs.push_back({b->objectName(), b->BtnState});
    }
    // The navigation function only decides; it answers with either a tab to show or an offset to
    // scroll to, and half the page's height is given to it as the step.
    const PageKeyMove move = MovimientoDeTecla(key, m_page.SbxOfsetY, height() / 2, tabs);
    if (!move.handled)
        return false;
    if (!move.tab.isEmpty()) {
        for (const Tab& t : Tabs)
            if (S(t.name) == move.tab)
                ShowTitle(S(t.header));
        return true;
    }
    // A short wait lets pending paints through before the scroll starts.
    m_objetivoTeclado = move.target;
    m_esperaTeclado.start();
    return true;
}

void TChdScroll::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Converts a height on the miniature strip into a page offset. During a drag this is called for
// every move, so the page eases towards the latest point.
void TChdScroll::ImaScrollMouse(int y, int stripWidth)
{
    NewPosImaScroll = ObjetivoDeTira(y, stripWidth, Sbx->width(), Sbx->height(), std::max(0, m_page.SbxOfsetYMax));
    TimImaScroll.start();
}
