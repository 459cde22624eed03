#pragma once
// The machine's identity and local address.

#include <QString>

// The operating system's machine id; empty when the system has none.
QString GetMachineGuid();

// The identifier the synchronisation sends to the data server: the machine
// id upper-cased, without dashes, scrambled with ScrambleAlnum's default key.
// Computed once; every call of a run gives the same text.
QString GetMachineId();

// The first IPv4 address of the local host name, dotted; empty when the name
// cannot be resolved.
QString GetLocalIp();

// True when the first four "."-separated fields are integers and joining them
// with "." gives the text exactly (no range check: 300 passes).
bool IsDottedQuad(const QString& text);
