#include "core/AesText.h"

#include "core/Errors.h"
#include "core/Keys.h"
#include "platform/text/AnsiCodec.h"

#include <QtEndian>

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int AesKeyBytes = 32;
constexpr int AesBlockBytes = 16;
constexpr int LengthFieldBytes = 4;

QByteArray CipherKey(const QByteArray& key)
{
    QByteArray buffer(AesKeyBytes, '\0');
    const QByteArray source = key.isEmpty() ? Keys::AesDefaultKey() : key;
    std::copy_n(source.constData(), std::min<qsizetype>(source.size(), AesKeyBytes), buffer.data());
    for (int group = 0; group < AesKeyBytes; group += 4)
        std::reverse(buffer.begin() + group, buffer.begin() + group + 4);
    return buffer;
}

[[noreturn]] void ThrowReadError(const char* detail)
{
    throw AppError(QStringLiteral("Stream read error. DecryptStrAES: %1").arg(QLatin1String(detail)));
}

// Runs AES-256 in ECB mode without padding over whole blocks.
QByteArray RunEcb(const QByteArray& blocks, const QByteArray& key, bool encrypt)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const QByteArray k = CipherKey(key);
    QByteArray out(blocks.size() + AesBlockBytes, '\0');
    int written = 0;
    int tail = 0;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(k.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, keyBytes, nullptr, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                            reinterpret_cast<const unsigned char*>(blocks.constData()),
                            static_cast<int>(blocks.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &tail) != 1)
        throw AppError(QStringLiteral("AES cipher failed in the crypto library."));
    out.truncate(written + tail);
    return out;
}

} // namespace

QString EncryptStrAES(const QByteArray& text, const QByteArray& key)
{
    QByteArray padded = text;
    const qsizetype rest = padded.size() % AesBlockBytes;
    if (rest != 0)
        padded.append(AesBlockBytes - rest, '\0');
    QByteArray stream(LengthFieldBytes, '\0');
    qToLittleEndian<qint32>(static_cast<qint32>(text.size()), stream.data());
    if (!padded.isEmpty())
        stream += RunEcb(padded, key, true);
    return QString::fromLatin1(stream.toBase64());
}

QByteArray DecryptStrAES(const QString& text, const QByteArray& key)
{
    QByteArray compact = text.toLatin1();
    compact.replace('\r', "").replace('\n', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        ThrowReadError("the text is not valid Base64.");
    const QByteArray& stream = *decoded;
    if (stream.size() < LengthFieldBytes)
        ThrowReadError("the text is shorter than its length field.");
    const qint32 length = qFromLittleEndian<qint32>(stream.constData());
    QByteArray body = stream.mid(LengthFieldBytes);
    body.truncate(body.size() - body.size() % AesBlockBytes);
    if (length < 0 || length > body.size())
        ThrowReadError("the stored length does not match the enciphered data.");
    if (body.isEmpty())
        return {};
    return RunEcb(body, key, false).left(length);
}

QString EncryptStoredPassword(const QString& password, Keys::PasswordKeyId id)
{
    return EncryptStrAES(UnicodeToAnsi(password), Keys::PasswordKey(id));
}

QString DecryptStoredPassword(const QString& stored, Keys::PasswordKeyId id)
{
    try {
        return AnsiToUnicode(DecryptStrAES(stored, Keys::PasswordKey(id)));
    } catch (const AppError&) {
        return {};
    }
}
