#pragma once
// The program's own reversible scramblers. They keep stored texts and link
// tokens out of plain sight; they are not access control. Alphabets and keys
// live in core/Keys.h.
//
// The chained-substitution family (dictionary, stored text, alphanumeric,
// link v2, link text, id text) shifts every character found in its alphabet by
// the alphabet position of a key character and of the previous scrambled
// character; characters outside the alphabet pass unchanged, and the length
// is kept. ScrambleStr is a salted running-key scrambler over bytes.

#include <QByteArray>
#include <QString>

// Directions: 0 encodes, 1 decodes, any other value returns the text unchanged.
// An empty key selects the built-in key phrase.
QString ScrambleDicText(const QString& text, const QString& key, int direction);
QString ScrambleStoredText(const QString& text, const QString& key, int direction);

// Direction 0 encodes, any other value decodes. A key that is blank after
// trimming selects the built-in key.
QString ScrambleAlnum(const QString& text, int direction, const QString& key = QString());

// Link tokens: direction 1 decodes, any other value encodes. Encoding accepts
// digits, capital letters and "|" only, puts three random letters from "A" to
// "X" in front and raises AppError on any other character; decoding never fails.
QString LinkV2Code(const QString& text, int direction);

// Payloads of patient web links, portal uploads and data-server lines, and the
// default patient web password. Decode flag 0 encodes, 1 decodes.
QString ScrambleLinkText(const QString& text, int decodeFlag);
QString ScrambleIdText(const QString& text, int decodeFlag);

// The token of the downloads-page link: "AE=" and the hexadecimal Windows-1252
// bytes of three random capital letters followed by the link-text scrambling
// of: account + "|" + the reversed account scrambled as stored text and
// upper-cased + "|" + the fixed tag + "|".
QString DownloadLinkToken(const QString& accountNumber);

// Salted byte scrambler over bytes 32 to 255 (Windows-1252 text: convert with
// UnicodeToAnsi and AnsiToUnicode). Direction 0 encodes and puts
// three random capital letters in front; any other value decodes and drops
// them. Bytes below 32 pass unchanged and do not advance the key. An empty key
// selects the built-in key. Every byte comes back as it was given.
QByteArray ScrambleStr(const QByteArray& text, int direction, const QByteArray& key = QByteArray());

// ScrambleStr encoding followed by standard Base64 without line breaks, and
// the reverse. Text that is not valid Base64 decodes to empty bytes.
QByteArray ScrambleToBase64(const QByteArray& text, const QByteArray& key = QByteArray());
QByteArray ScrambleFromBase64(const QByteArray& base64, const QByteArray& key = QByteArray());

// The chained substitution itself, over a caller's alphabet and key (the key
// term of position p is the key character before it, none at multiples of the
// key length): for the older generations' line scramblers, whose alphabet and
// key come from their keys file.
QString ChainScrambleText(const QString& text, QStringView alphabet, QStringView key, bool decode);
