#pragma once
// The desktop's shell services: opening a file or link with its default
// program, showing a file selected in the file manager, starting a program,
// and moving files to the trash. Names and arguments always travel as
// separate values, never through a shell command line.

#include <QString>
#include <QStringList>
#include <QUrl>

namespace os {

// Opens a local file, folder or an address (http:, https:, mailto: ...) with
// the desktop's default program. False when the desktop refused.
bool OpenWithDefaultProgram(const QString& fileOrLink);
// The address OpenWithDefaultProgram opens: an existing path as a local file;
// a text with a scheme of two letters or more as that address (characters an
// address cannot hold, such as blanks, percent-encoded); anything else as a
// local file name.
QUrl UrlToOpen(const QString& fileOrLink);

// Shows the file selected in the file manager (freedesktop FileManager1 over
// D-Bus); where no such service answers, opens the file's folder instead.
bool ShowInFileManager(const QString& filePath);

// Starts a program detached, with its arguments as a list.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder);

// Moves a file or folder to the desktop's trash; where there is no trash, it
// is deleted. True when the path is gone afterwards.
bool MoveToTrash(const QString& path);

} // namespace os
