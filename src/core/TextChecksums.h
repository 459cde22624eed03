#pragma once
// The keyless checksums and the text hash. They guard against damage, not
// against anyone: dictionary files, web-link tokens, file transfers and the
// blocks of data-server transfers carry them.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Checksum6 {
// Chosen once for the whole program: every place that writes or compares a
// six-digit check value uses these two.
constexpr qint32 Seed = 104729;
constexpr qint32 Modulus = 999983; // the largest prime below 10^6
} // namespace Checksum6

// From the last character to the first: r = r xor c*c, r = the low 32 bits of
// r*r, r = |r| mod Modulus. Always in 0 .. Modulus - 1.
qint32 StrChecksum6(const QString& text);
// StrChecksum6 as six digits with leading zeros.
QString ChecksumText6(const QString& text);
// r = 13, then r xor (c * (i mod 5) * 10) for each character at 1-based i.
qint32 StrChecksum(const QString& text);
// r = 13, then r xor (b * (i mod 5) * 10) for each byte at 0-based i.
qint32 BytesChecksum(const QByteArray& bytes);
// BytesChecksum carried on over the next piece of a longer whole whose first
// byte is at 0-based `position`; start from 13.
qint32 BytesChecksumUpdate(qint32 r, const char* data, qsizetype size, qint64 position);
// 32-bit wrapping hash: h*37 + c over texts up to 15 characters; over longer
// ones h*39 + c over every (length div 8)-th character.
qint32 TextHash(const QString& text);
