#pragma once
// File facts that need the operating system's own calls.

#include <QString>

namespace os {

// True when the file can be opened for reading and writing with an exclusive
// lock that no other open descriptor holds (neither a whole-file lock nor a
// record lock); false when it does not exist. Only programs that lock their
// files are seen: the system has no mandatory locks.
bool CanOpenExclusively(const QString& path);

} // namespace os
