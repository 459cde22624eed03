#pragma once
// File facts that need the operating system's own calls.

#include <QString>

namespace os {

// True when the file can be opened for reading and writing with an exclusive
// lock that no other open descriptor holds; false when it does not exist.
bool CanOpenExclusively(const QString& path);

} // namespace os
