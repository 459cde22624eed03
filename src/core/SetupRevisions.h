#pragma once
// Setup-file names and the revision query of the update check. A setup-file
// name is a base name, four dot-separated revision numbers and ".exe"
// ("Q11Setup.11.2.10.3.exe"); the link server answers with the newest one
// matching a pattern (the base name followed by ".11.*"). The names are only
// compared and shown: nothing is ever downloaded or run from them.

#include <QString>
#include <QStringList>

// `RevisionCompacta`: every ".EXE" removed (any case), dot fields 2 to 5 as
// four-digit numbers (0 where a field is no number) joined. Compared as texts
// it is the numeric order only below 10000: comparisons use CompareRevisions.
QString RevisionCompacta(const QString& setupName);
// The order of two setup-file names by their revisions: dot fields 2 to 5
// ("." EXE removed as above, 0 where a field is no number) compared one by
// one as numbers, so 11.2.10000.0 is newer than 11.2.9999.0. Below 0 when a
// is older, 0 when equal, above 0 when a is newer.
int CompareRevisions(const QString& a, const QString& b);
// Dot fields 2 to 5 joined with "." (the revision as shown to the user).
QString RevisionMostrada(const QString& setupName);
// A name of the setup form: no folder, a base name of letters, digits, "_"
// and "-", four numbers and ".exe" (any case).
bool IsSetupFileName(const QString& name);
// The pattern's form: a base name as above followed by ".11.*".
bool IsSetupPattern(const QString& pattern);
// Whether a setup-file name is of the pattern's kind.
bool MatchesSetupPattern(const QString& name, const QString& pattern);
// The newest name of the pattern's kind among `names`; empty when none.
QString NewestSetupName(const QStringList& names, const QString& pattern);

// The request line before scrambling: "Q11_" + the four capitals + "|GetLastSetupRevision|" + pattern.
QString SetupRevisionRequest(const QString& fourCapitals, const QString& pattern);
// The setup-file name of an unscrambled reply line ("<prefix>|Ok|GetLastSetupRevision|<name>"),
// or empty with the reason ("Error in GetLastSetupRevision: " + the reply) when
// the reply is not such a line or the name is not of the pattern's kind.
QString SetupNameFromReply(const QString& replyLine, const QString& pattern, QString* error);

// The update check's period gate (`LastUpdateTest` is a day number): due when
// the period is 0 (asked by the user) or today minus the period is not below
// the last day.
bool UpdateCheckDue(int lastDay, int today, int periodDays);
