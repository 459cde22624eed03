#pragma once
// The coded diet conditions of a patient: codes separated by "." whose first
// letter is the kind (S, F, A, I, G, P, R, N, J). The file page's sheet and
// the record editor's conditions section show them in one canonical order.

#include <QString>

// The codes ordered by kind in the order "SFAIGPRNJ" (the list's own order
// kept within a kind), each followed by ".", after a leading "." ("N3.F12.S1.
// F7" gives ".S1.F12.F7.N3."). Codes of another kind are dropped; an empty
// list gives ".".
QString OrdenarListaDeCondicionesDieta(const QString& lista);
