#include "sync/LinkProtocol.h"

#include "core/NumberText.h"
#include "core/TextChecksums.h"

#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>

namespace wire {

QString Field(const QString& list, int n)
{
    if (n < 1)
        return {};
    const QStringView view = list.startsWith(u'|') ? QStringView(list).mid(1) : QStringView(list);
    qsizetype from = 0;
    for (int index = 1;; ++index) {
        const qsizetype bar = view.indexOf(u'|', from);
        if (index == n)
            return view.mid(from, (bar < 0 ? view.size() : bar) - from).toString();
        if (bar < 0)
            return {};
        from = bar + 1;
    }
}


QString EscapeBars(const QString& text)
{
    // A "<" that would read as one of the two escapes is escaped itself, so
    // a text holding "<124>" (a bar inside a value) comes back unchanged.
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'|')
            out += QStringLiteral("<124>");
        else if (c == u'<' && (QStringView(text).mid(i + 1).startsWith(u"124>") || QStringView(text).mid(i + 1).startsWith(u"60>")))
            out += QStringLiteral("<60>");
        else
            out += c;
    }
    return out;
}

QString UnescapeBars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(u"<124>")) {
            out += u'|';
            i += 4;
        } else if (rest.startsWith(u"<60>")) {
            out += u'<';
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool IsBytesCommandWord(const QString& word)
{
    static const QStringList words = {
        QStringLiteral("FindChangesByTime"), QStringLiteral("FindChangesRT"),  QStringLiteral("ReadingRegs"),
        QStringLiteral("SendingChanges"),    QStringLiteral("LlenarCache"),    QStringLiteral("FileBlockBytes"),
        QStringLiteral("GetBlockBytes"),     QStringLiteral("FileCreate"),     QStringLiteral("FileSaveRaw"),
        QStringLiteral("OpenFileRaw"),       QStringLiteral("CloseFile"),
    };
    for (const QString& w : words)
        if (word.compare(w, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint32 FileAgeFromUtc(const QDateTime& when)
{
    const QDateTime utc = when.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    if (!d.isValid() || d.year() < 1980 || d.year() > 2107)
        return -1;
    const quint32 packed = (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) | (quint32(d.day()) << 16)
                           | (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) | quint32(t.second() / 2);
    return qint32(packed);
}

QDateTime UtcFromFileAge(qint32 age)
{
    const quint32 p = quint32(age);
    const QDate d(int(p >> 25) + 1980, int((p >> 21) & 15), int((p >> 16) & 31));
    const QTime t(int((p >> 11) & 31), int((p >> 5) & 63), int(p & 31) * 2);
    if (age <= 0 || !d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t, Qt::UTC);
}

qint32 FileAgeOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return -1;
    return FileAgeFromUtc(info.lastModified());
}

bool SetFileAgeOf(const QString& path, qint32 age)
{
    const QDateTime when = UtcFromFileAge(age);
    if (!when.isValid())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(when, QFileDevice::FileModificationTime);
}

// SHA-256 through libcrypto: several times faster than Qt's own on the
// 50 MB files the transfers carry.
WholeCheck::WholeCheck() : m_sha(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_sha), EVP_sha256(), nullptr);
}

WholeCheck::~WholeCheck()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_sha));
}

void WholeCheck::add(const char* data, qsizetype size)
{
    m_checksum = BytesChecksumUpdate(m_checksum, data, size, m_size);
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_sha), data, size_t(size));
    m_size += size;
}

QByteArray WholeCheck::sha256Hex() const
{
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    EVP_MD_CTX_copy_ex(copy, static_cast<EVP_MD_CTX*>(m_sha));
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(copy, digest, &length);
    EVP_MD_CTX_free(copy);
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

} // namespace wire
