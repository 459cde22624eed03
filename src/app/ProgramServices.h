#pragma once
// The services the program wires together before its first window opens:
// the data root, the regional number text of datasets, the dialog hooks that
// core calls, and the key tracker.

#include <QString>

void PrepareProgramServices(const QString& dataRoot);
