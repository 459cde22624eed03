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
    // Whole groups of five bytes at once (weights 0, 10, 20, 30, 40): the
    // checksum runs over every block and every whole transfer.
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    int weight = int(position % 5);
    for (; i < size && weight != 0; ++i, weight = (weight + 1) % 5)
        r ^= qint32(p[i]) * weight * 10;
    for (; i + 5 <= size; i += 5)
        r ^= (qint32(p[i + 1]) * 10) ^ (qint32(p[i + 2]) * 20) ^ (qint32(p[i + 3]) * 30) ^ (qint32(p[i + 4]) * 40);
    for (weight = 0; i < size; ++i, ++weight)
        r ^= qint32(p[i]) * weight * 10;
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
