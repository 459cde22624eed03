#include "core/TextChecksums.h"

#include <cstdlib>

qint32 StrChecksum6(const QString& text)
{
    qint32 r = Checksum6::Seed;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const qint32 c = text[i].unicode();
        r ^= qint32(quint32(c) * quint32(c));
        r = qint32(quint32(quint64(qint64(r) * qint64(r))));
        // In 64 bits, so that the absolute value of the most negative 32-bit
        // value stays positive.
        r = qint32(std::llabs(qint64(r)) % Checksum6::Modulus);
    }
    return r;
}

QString ChecksumText6(const QString& text)
{
    return QStringLiteral("%1").arg(StrChecksum6(text), 6, 10, QLatin1Char('0'));
}

qint32 StrChecksum(const QString& text)
{
    qint32 r = 13;
    for (qsizetype i = 0; i < text.size(); ++i)
        r ^= qint32(text[i].unicode()) * qint32((i + 1) % 5) * 10;
    return r;
}

qint32 BytesChecksum(const QByteArray& bytes)
{
    return BytesChecksumUpdate(13, bytes.constData(), bytes.size(), 0);
}

qint32 BytesChecksumUpdate(qint32 r, const char* data, qsizetype size, qint64 position)
{
    for (qsizetype i = 0; i < size; ++i)
        r ^= qint32(static_cast<unsigned char>(data[i])) * qint32((position + i) % 5) * 10;
    return r;
}

qint32 TextHash(const QString& text)
{
    quint32 h = 0;
    const qsizetype n = text.size();
    if (n < 16) {
        for (const QChar c : text)
            h = h * 37 + c.unicode();
    } else {
        const qsizetype step = n / 8;
        for (qsizetype offset = 0, left = n - 1; left >= 0; offset += step, left -= step)
            h = h * 39 + text[offset].unicode();
    }
    return qint32(h);
}
