#include "diet/UndoStack.h"

namespace {

// What a step holds of the diet as the user edits it: without the grid's
// paint bookkeeping of its cells (where each was painted last, whether it is
// painted yet) and without the premise rows' results (achieved value, error,
// grams), which a repaint or a recalculation for another totals day changes.
TDieta_Q11 contenido(TDieta_Q11 d, const tArrayCCa& cca)
{
    for (auto& dia : d.Platos)
        for (tPlato& p : dia) {
            p.Rect = QRect();
            p.YaEstaPintada = false;
        }
    d.CCA = cca;
    for (tCcaRegQ11& r : d.CCA) {
        r.Real = 0;
        r.Error = 0;
        r.EnGramos = 0;
    }
    return d;
}

} // namespace

void UndoStack::DownUndo(const QString& s, TDieta_Q11& dieta, const tArrayCCa& cca)
{
    for (int i = 1; i < Slots; ++i)
        m_slots[size_t(i - 1)] = std::move(m_slots[size_t(i)]);
    dieta.CCA = cca;
    m_slots[Slots - 1] = tUndo{s, dieta};
    m_lastUndo = Slots;
}

void UndoStack::clear()
{
    m_slots = {};
    m_lastUndo = Slots;
}

bool UndoStack::canUndo() const
{
    return m_lastUndo > 0 && m_lastUndo <= Slots && !m_slots[size_t(m_lastUndo - 1)].Texto.isEmpty();
}

UndoStack::Restored UndoStack::undo(TDieta_Q11& dieta, tArrayCCa& cca)
{
    Restored r;
    if (!canUndo())
        return r;
    // A copy equal to the diet on screen would make the press change
    // nothing (a step taken by a command that then changed nothing, or the
    // step of a change made right after an undo, which repeats the state the
    // undo restored): such copies are passed over, so that each press brings
    // back a different diet when one is held.
    const TDieta_Q11 actual = contenido(dieta, cca);
    --m_lastUndo;
    while (contenido(m_slots[size_t(m_lastUndo)].Dieta, m_slots[size_t(m_lastUndo)].Dieta.CCA) == actual) {
        if (!canUndo())
            return r;
        --m_lastUndo;
    }
    const tUndo& step = m_slots[size_t(m_lastUndo)];
    const TDieta_Q11& copia = step.Dieta;
    r.dimensionsChanged = dieta.GetNumDias() != copia.GetNumDias() || dieta.GetNumPlatos() != copia.GetNumPlatos();
    dieta = copia;
    cca = copia.CCA;
    r.done = true;
    r.caption = step.Texto;
    return r;
}
