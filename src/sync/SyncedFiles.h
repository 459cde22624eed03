#pragma once
// Where a file named by a synchronised record may live on this computer.
// A record from the account names the file it travels with (a patient's
// notes and photo, a patient record's attachment, a registered data file);
// such a name is outside input, so it is held to the places those files
// have: plain files of the data folder "Datos" (never the data file, its
// journals and dated copies, logs, settings, keys, backups or programs),
// and the folders and extensions of the registration masks (banks, diets,
// premises, menus, styles and logos). Anything else is refused with the
// reason, and the record travels without its file.

#include <QString>

namespace syncfiles {

// True when the path (relative to the data root, "\" or "/" between
// folders) may be written or read by the synchronisation; otherwise false
// with the reason in why.
bool Allowed(const QString& relativePath, QString* why);

// A window's working layout: a name with an empty base ("Recursos\.QBK"),
// which each computer keeps for itself and which never travels.
bool IsWorkingLayout(const QString& relativePath);

} // namespace syncfiles
