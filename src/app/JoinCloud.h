#pragma once
// The installation's set-up command for joining a practice's cloud account:
//
//   q11 [--data-root R] --join-cloud --account N --host H [--port P]
//       --fingerprint-from server.pem   (or the fingerprint's hexadecimal)
//
// with the account's secret on the first line of standard input (never on the
// command line, where other users could read it), at most MaxJoinSecretBytes
// long. It needs no display: main runs it without widgets. Whether all it
// writes in the data root can be written is checked first, then the link with
// a login to the server; only then is anything made or written. Exit code 0
// when joined, 1 when refused (the reason on standard error), 2 for wrong
// options.

#include <QStringList>

#include <cstdio>

inline constexpr int MaxJoinSecretBytes = 4096;

bool IsJoinCloudCommand(const QStringList& arguments);
// The same on the raw arguments, before any application object is made.
bool IsJoinCloudCommand(int argc, char** argv);
int RunJoinCloud(const QStringList& arguments, const QString& dataRoot, std::FILE* secretInput);
