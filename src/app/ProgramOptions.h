#pragma once
// Where the program finds its data root: the folder given with --data-root,
// else the executable's own folder, as the practice installs it.

#include <QString>
#include <QStringList>

QString DataRootFromArguments(const QStringList& arguments, const QString& executableFolder);

// For automated runs: "--close-after-ms N" closes the main window N
// milliseconds after the start-up has shown it, through the ordinary
// closing. -1 when not given.
int CloseAfterFromArguments(const QStringList& arguments);

// For automated runs: "--dictionary-editor-for-ms N" opens the dictionary
// editor as Ctrl+A does once the main window shows, and closes it as its
// Escape does N milliseconds later. -1 when not given.
int DictionaryEditorForFromArguments(const QStringList& arguments);

// For unattended runs: "--login-user NAME" logs in as NAME with the password
// that "--password-stdin" reads from the first line of standard input (never
// from the command line, where other users could read it). Empty when not
// given.
QString LoginUserFromArguments(const QStringList& arguments);
