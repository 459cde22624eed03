#pragma once
// The installation's set-up command for joining a practice's cloud account:
//
//   q11 [--data-root R] --join-cloud --account N --host H [--port P]
//       --fingerprint-from server.pem   (or the fingerprint's hexadecimal)
//
// with the account's secret on the first line of standard input (never on the
// command line, where other users could read it). The link is checked with
// a login to the server before anything is written. Exit code 0 when
// joined, 1 when refused (the reason on standard error), 2 for wrong options.

#include <QStringList>

#include <cstdio>

bool IsJoinCloudCommand(const QStringList& arguments);
int RunJoinCloud(const QStringList& arguments, const QString& dataRoot, std::FILE* secretInput);
