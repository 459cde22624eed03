#include "diet/UndoStack.h"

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
    --m_lastUndo;
    const tUndo& step = m_slots[size_t(m_lastUndo)];
    const TDieta_Q11& copia = step.Dieta;
    r.dimensionsChanged = dieta.GetNumDias() != copia.GetNumDias() || dieta.GetNumPlatos() != copia.GetNumPlatos();
    dieta = copia;
    cca = copia.CCA;
    r.done = true;
    r.caption = step.Texto;
    return r;
}
