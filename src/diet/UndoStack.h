#pragma once
// The diet window's undo stack: the last ten states of the diet, each a full
// copy taken just before a change and labelled with the change's caption.
// Undo puts the most recent copy back; there is no redo. Slots and the live
// diet share nothing: a copy is a deep value copy of the whole diet record,
// closing date included, with the premise rows as the panel showed them.

#include "diet/DietModel.h"

#include <QString>

#include <array>

struct tUndo
{
    QString Texto;     // caption of the change that followed the copy
    TDieta_Q11 Dieta;  // the diet as it was before it
};

class UndoStack
{
public:
    static constexpr int Slots = 10;

    // DownUndo: slots 1..9 move down to 0..8 (slot 0 is dropped), the
    // working premise rows are copied into the diet record, and slot 9 gets a
    // copy of it with the caption. The pointer goes back to 10.
    void DownUndo(const QString& s, TDieta_Q11& dieta, const tArrayCCa& cca);

    // Empties every slot: a diet loaded or created starts without steps, so
    // that no undo brings back another diet's state.
    void clear();

    // EditUndoUpdate: a usable step lies below the pointer.
    bool canUndo() const;

    struct Restored
    {
        bool done = false;
        bool dimensionsChanged = false; // days or meal rows differ: the grid must be rebuilt
        QString caption;
    };
    // EditUndoExecute's restore: the pointer moves down one slot and the diet
    // and premise rows become a copy of it; slots holding the diet as it is
    // now are passed over. Nothing is restored without a usable step.
    Restored undo(TDieta_Q11& dieta, tArrayCCa& cca);

    int LastUndo() const { return m_lastUndo; }
    const tUndo& slot(int i) const { return m_slots[size_t(i)]; }

private:
    // The eleventh slot of the window's array is never used.
    std::array<tUndo, Slots + 1> m_slots;
    int m_lastUndo = Slots;
};
