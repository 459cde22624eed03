#pragma once
// The server's folders and files are for the account that runs it only:
// folders 0700 and files 0600, whatever the umask of the process.

#include <QString>

namespace server {

// Creates `folder` and its missing parents below `root` (root itself too
// when missing), each 0700; the folder is set to 0700 when it existed.
bool MakeOwnerFolder(const QString& root, const QString& folder);
// Sets a file to 0600; false when it does not exist.
bool MakeOwnerFile(const QString& path);

} // namespace server
