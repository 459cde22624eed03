#pragma once
// The consistency check of a food bank: references of situations to unknown
// rows, link rows to missing rows and retired nutrients are removed, each
// finding reported on a line of its own.

#include <QString>

class TVM_Q11;

// Repairs the open bank and returns the report, one line ending in CR LF per
// finding; empty when the bank was consistent. Every change sets the module's
// `Modificado`.
QString Revisar(TVM_Q11& vm);
