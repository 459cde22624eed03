#pragma once
// The keys, alphabets and key sentences of the older generations' files.
// They are not the program's own: the older data files, banks and diets were
// written with them, and they are read only to bring those files over. They
// live in one keys file of the installation, named in the settings
// ("Instalacion", "FicheroClavesAntiguas") and readable by its owner only.
// Without that file, or without the key a file needs, the file is refused
// with a message naming what is missing; it is never read with keys of our
// own.
//
// The keys file holds one "Name=Value" line per key (the names are those of
// LegacyKeyName); the value is the text after the first "=", kept exactly
// (only a line's CR is dropped), in UTF-8. Keys used as bytes are the
// Windows-1252 bytes of that text. Keys are never logged or shown.

#include "core/Errors.h"

#include <QByteArray>
#include <QString>

// Raised when a key of the older generations cannot be had: the file that
// needs it is refused as a whole.
class LegacyKeyMissing : public AppError
{
public:
    using AppError::AppError;
};

enum class LegacyKeyId {
    OlderAesKey,          // AES key of the "StrAesB64:" lines of the older data files
    LineAlphabet,         // 114-character alphabet of the line scramblers
    EncriptaLocalKey,     // 41-character key sentence of EncriptaLocal
    EncriptaAsciiSDSKey,  // 55-character key sentence of EncriptaAsciiSDS
    DnaKeyText,           // 52-character key text of the "DNA=" line
    StoredTextKey,        // default key of the older stored-text scrambler
    ScrambleStrKey,       // default key of the older byte scrambler
    BankPassphrase,       // pass phrase of the older bank files
    RapidoVmKey,          // key of the older fast bank scrambler
    Vm8dKey,              // key of the older diet text files
};

// The name of the key in the keys file.
QString LegacyKeyName(LegacyKeyId id);

// The keys file in force (empty: none named). Set from the settings.
void SetLegacyKeysFile(const QString& fileName);
QString LegacyKeysFile();

// The key as text, or as Windows-1252 bytes. Raise LegacyKeyMissing naming the key
// when no keys file is named, the file is missing, cannot be made owner-only,
// or lacks the key.
QString RequireLegacyKeyText(LegacyKeyId id);
QByteArray RequireLegacyKeyBytes(LegacyKeyId id);

// Whether the key can be had (no message).
bool HasLegacyKey(LegacyKeyId id);
