#pragma once
// What the data-server client and our own server share of the command
// language: reply fields, the "|" escape of record texts, the size limits of
// lines and blocks, the file-age value and the streaming checksums of a
// transfer's final check.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace wire {

// Limits. A line or a block beyond them is refused; the server closes a
// connection that sends a longer line, since it cannot find the next one.
constexpr qint64 MaxServerLine = 8 * 1024 * 1024;     // one command line
constexpr qint64 MaxBytesPayload = 64 * 1024 * 1024;  // bytes of one bytes-framed command
constexpr qint64 MaxPayloadBeforeLogin = 64 * 1024;   // the same before the account logged in
constexpr qint64 MaxFileSize = qint64(2) * 1024 * 1024 * 1024; // one transferred file
constexpr qint64 MaxTransferBlock = 8 * 1024 * 1024;  // one transfer block, either way
constexpr qint64 MaxClientBlock = 4 * 1024 * 1024;    // the adaptive block size's ceiling
constexpr qint64 MaxClientLine = 256 * 1024 * 1024;   // one reply line read by the client

// Field n (from 1) of a "|" list; a leading "|" opens no empty field.
QString Field(const QString& list, int n);

// Record texts travel with "|" written "<124>", and a "<" that would read as
// an escape ("<124>" or "<60>" in the text) written "<60>", so that every
// text comes back as it went.
QString EscapeBars(const QString& text);
QString UnescapeBars(const QString& text);

// The words of the commands that travel in the bytes framing; the server tells
// a bytes header from a scrambled text line by them.
bool IsBytesCommandWord(const QString& word);

// File age: the packed date and time of the file's last change in UTC
// (bits 25-31 years since 1980, 21-24 month, 16-20 day, 11-15 hour, 5-10
// minute, 0-4 seconds / 2); -1 for a missing file.
qint32 FileAgeFromUtc(const QDateTime& utc);
QDateTime UtcFromFileAge(qint32 age);
qint32 FileAgeOf(const QString& path);
bool SetFileAgeOf(const QString& path, qint32 age);

// The two final checks of a transfer, taken over pieces in order.
class WholeCheck
{
public:
    WholeCheck();
    ~WholeCheck();
    WholeCheck(const WholeCheck&) = delete;
    WholeCheck& operator=(const WholeCheck&) = delete;
    void add(const char* data, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    qint32 checksum() const { return m_checksum; }
    QByteArray sha256Hex() const;
    qint64 size() const { return m_size; }

private:
    qint32 m_checksum = 13;
    qint64 m_size = 0;
    void* m_sha = nullptr; // the digest context of the crypto library
};

} // namespace wire
