#pragma once
// How the SMTP, proxy and PDF owner passwords are kept in the INI files, and the
// installation's own keys file that protects them.
//
// A password is stored enciphered with the AES text cipher under the
// installation's own key for that password: the tag "Q11$" and the cipher
// text of "Q11:" followed by the password's Windows-1252 bytes, so that a
// value enciphered under another key is recognised instead of read as
// garbage. The proxy value keeps its leading "Æ" marker before the tag.
// Older files hold the e-mail password enciphered under the built-in key, and
// the proxy password either as "Æ" plus such a cipher text or in the clear:
// those values are read once and must then be stored again in the new form.

#include "core/Keys.h"

#include <QByteArray>
#include <QString>

namespace settings {

enum class StoredPasswordForm
{
    Empty,       // nothing stored
    Own,         // enciphered under the installation's key
    Legacy,      // an older form (built-in key, or the proxy's clear text): store again
    Unreadable,  // cannot be deciphered: keep the stored value as it is
};

struct StoredPassword
{
    QString Plain;
    StoredPasswordForm Form = StoredPasswordForm::Empty;
};

// Reads a stored value; haveOwnKey tells whether the installation's keys
// file is in force (without it an own-form value is unreadable).
StoredPassword ReadStoredPassword(const QString& stored, Keys::PasswordKeyId id, bool haveOwnKey);
// The stored form of a password under the key in force; empty for empty.
QString WriteStoredPassword(const QString& plain, Keys::PasswordKeyId id);

// The installation's keys file: one "name=value" line per key, owner-only
// (0600), beside the application INI file. It is created on first use with
// fresh random keys for the passwords; it may also hold the installation's
// own patient-password table ("ClavePacienteTabla", "ClavePacienteSumando").
class InstallationKeys
{
public:
    explicit InstallationKeys(QString fileName);

    // The application INI file's name with the extension ".KEYS".
    static QString FileNameFor(const QString& appIniFileName);
    const QString& fileName() const { return m_fileName; }
    bool exists() const;

    // Puts the file's keys in force (Keys::SetPasswordKey and the patient
    // password settings) when the file exists; true when it did. A patient
    // table the settings refuse leaves the built-in one in force.
    bool Apply();
    // Creates the file with new random keys when it does not exist, then
    // puts its keys in force. Raises Q11Error when it cannot be written.
    void EnsureCreated();

private:
    QString m_fileName;
};

} // namespace settings
