#pragma once
// The name of the single-instance lock in the data root: the program holds it
// for its whole run, and the quick help's database commands for theirs.
inline constexpr char ProgramLockName[] = "Orvane11";
