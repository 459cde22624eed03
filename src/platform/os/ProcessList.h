#pragma once
// The executable file names of the running processes, from /proc.

#include <QStringList>

namespace os {
// One entry per process: the file name of its executable (without folder),
// or its short command name when the executable cannot be read.
QStringList RunningProcessNames();
}
