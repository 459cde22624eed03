#pragma once
// The AES-256 text cipher of stored passwords and of older data and diet files.
// Form of the cipher text: Base64 (standard alphabet, "=" padding, no line
// breaks) of the plain length as a 32-bit little-endian integer followed by
// the text enciphered block by block without chaining, the last block padded
// with zero bytes. The key is cut or zero-padded to 32 bytes, and every 4-byte
// group of it is reversed before the standard key expansion, which is how the
// stored files were written. An empty key selects the built-in key.

#include "core/Keys.h"

#include <QByteArray>
#include <QString>

QString EncryptStrAES(const QByteArray& text, const QByteArray& key = QByteArray());

// Raises AppError when the text is not valid Base64, is shorter than the
// length field, or holds a stored length that is negative or larger than the
// deciphered data; never gives bytes that were not deciphered.
QByteArray DecryptStrAES(const QString& text, const QByteArray& key = QByteArray());

// A password as stored in an INI file: its Windows-1252 bytes enciphered
// under the installation's key for that password.
QString EncryptStoredPassword(const QString& password, Keys::PasswordKeyId id);
// The stored password deciphered; empty when the value cannot be deciphered.
QString DecryptStoredPassword(const QString& stored, Keys::PasswordKeyId id);
