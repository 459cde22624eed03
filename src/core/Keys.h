#pragma once
// The one home of the program's own alphabets, key phrases and built-in keys.
// Each is a fixed value, the same in every installation, because scrambled
// texts written by one installation are read by another and by the web portal.
// The keys that protect stored passwords are installation settings: the
// built-in value applies until the installation sets its own. No key is ever
// written to a log or shown.

#include <QByteArray>
#include <QStringView>

namespace Keys {

// Alphabets of the chained-substitution scramblers, in the program's order.
QStringView DicAlphabet();      // 69 symbols: letters, "Ñ", "ñ", digits, blank, ".", ":", ";", "="
QStringView StoredAlphabet();   // 64 symbols: letters, "Ñ", "ñ", digits
QStringView AlnumAlphabet();    // 36 symbols: digits and capital letters
QStringView LinkV2Alphabet();   // 36 symbols in natural order: digits, then A to Z
QStringView LinkTextAlphabet(); // 114 symbols: letters, digits, accented vowels, punctuation
QStringView IdTextAlphabet();   // 62 letters and digits

// Default key phrases.
QStringView DicKeyPhrase();     // 33 characters, shared by the dictionary and stored-text scramblers
QStringView AlnumKey();         // 12 characters, all in the alphanumeric alphabet
QStringView LinkV2KeyPhrase();  // 41 characters, only its capitals in the link v2 alphabet
QStringView LinkTextKeyPhrase();// 41 characters
QStringView IdTextKeyPhrase();  // 37 characters
QStringView DownloadTokenTag(); // 8 characters, checked by the downloads page

// The start values of the patient default-password settings: a table of 34
// distinct letters (17 capital, 17 small) and an addend. Each installation
// sets its own.
QStringView PatientKeyTableDefault();
int PatientKeyAddendDefault();

// Built-in 32-byte keys of the byte scrambler and of the AES text cipher.
QByteArray ScrambleStrKey();
QByteArray AesDefaultKey();

// Keys of the stored passwords.
enum class PasswordKeyId { EmailPassword, ProxyPassword, CloudAccountSecret, PdfOwnerPassword };

// The key the installation uses for that password: its own when set, else
// the built-in 16-character key.
QByteArray PasswordKey(PasswordKeyId id);

// The built-in 16-character key of that password, under which older
// installations stored it; read only to take such a value over.
QByteArray BuiltInPasswordKey(PasswordKeyId id);

// Sets the installation's key for that password; an empty key restores the
// built-in one. Safe to call from any thread.
void SetPasswordKey(PasswordKeyId id, const QByteArray& key);

} // namespace Keys
