#include "core/AesText.h"
#include "core/Errors.h"
#include "core/Keys.h"

#include <QtEndian>
#include <gtest/gtest.h>

// Known answers computed independently with the openssl command line:
// AES-256-ECB without padding, each 4-byte group of the key reversed, the
// plain length as a little-endian 32-bit prefix, all in Base64.
TEST(AesTextTest, MatchesIndependentlyComputedAnswers)
{
    struct Case { QByteArray text; QByteArray key; QString cipher; };
    const Case cases[] = {
        {"Hola mundo", "0123456789abcdefghijklmnopqrstuv", QStringLiteral("CgAAADIisLg/Ja2yAZzmBva72N8=")},
        {"Contrase\xf1" "a-17byte", "clave corta",
         QStringLiteral("EQAAABRAoGVmFImEuXMunV7iu/wq3jfoQgUxmai3ethxCcPt")},
        {"0123456789ABCDEF", "0123456789abcdefghijklmnopqrstuvWXYZ", QStringLiteral("EAAAAA3OwgyA0H0zP6S+lXZwvIw=")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncryptStrAES(c.text, c.key), c.cipher);
        EXPECT_EQ(DecryptStrAES(c.cipher, c.key), c.text);
    }
}

TEST(AesTextTest, LengthEdges)
{
    EXPECT_EQ(EncryptStrAES("", "cualquiera"), QStringLiteral("AAAAAA=="));
    EXPECT_EQ(EncryptStrAES(""), QStringLiteral("AAAAAA=="));
    EXPECT_EQ(DecryptStrAES(QStringLiteral("AAAAAA==")), QByteArray());
    EXPECT_EQ(QByteArray::fromBase64(EncryptStrAES(QByteArray(16, 'x')).toLatin1()).size(), 4 + 16);
    EXPECT_EQ(QByteArray::fromBase64(EncryptStrAES(QByteArray(17, 'x')).toLatin1()).size(), 4 + 32);
    // Zero bytes inside the text survive; the stored length cuts the padding.
    const QByteArray withZeros("a\0b\0\0", 5);
    EXPECT_EQ(DecryptStrAES(EncryptStrAES(withZeros, "k"), "k"), withZeros);
}

TEST(AesTextTest, KeyIsCutPaddedOrDefaulted)
{
    const QByteArray text = "password del correo";
    const QByteArray longKey = "0123456789abcdefghijklmnopqrstuvEXTRA";
    EXPECT_EQ(EncryptStrAES(text, longKey), EncryptStrAES(text, longKey.left(32)));
    EXPECT_EQ(EncryptStrAES(text, "abc"), EncryptStrAES(text, QByteArray("abc\0\0\0", 6)));
    EXPECT_EQ(EncryptStrAES(text, QByteArray()), EncryptStrAES(text, Keys::AesDefaultKey()));
    EXPECT_NE(EncryptStrAES(text, "abc"), EncryptStrAES(text, "abd"));
    // Line breaks of a wrapped Base64 text are accepted.
    QString wrapped = EncryptStrAES(text.repeated(4), "k");
    wrapped.insert(64, QStringLiteral("\r\n"));
    EXPECT_EQ(DecryptStrAES(wrapped, "k"), text.repeated(4));
}

TEST(AesTextTest, DamagedValuesRaiseAnErrorTheCallerCanHandle)
{
    const QByteArray good = QByteArray::fromBase64(EncryptStrAES("dieciseis bytes!", "k").toLatin1());
    auto withLength = [&](qint32 length) {
        QByteArray copy = good;
        qToLittleEndian<qint32>(length, copy.data());
        return QString::fromLatin1(copy.toBase64());
    };
    const QString damaged[] = {
        QStringLiteral("esto no es Base64 ***"),
        QStringLiteral("AAA="),             // two bytes: shorter than the length field
        withLength(-1),                     // negative length
        withLength(17),                     // more than the 16 deciphered bytes
        QString::fromLatin1(good.left(4 + 8).toBase64()), // half a block
        QStringLiteral("Contraseña"),       // a plain value stored by hand
    };
    for (const QString& value : damaged) {
        try {
            const QByteArray plain = DecryptStrAES(value, "k");
            ADD_FAILURE() << "accepted " << value.toStdString() << " as " << plain.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Stream read error"))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(DecryptStrAES(withLength(16), "k"), QByteArray("dieciseis bytes!"));
}

TEST(AesTextTest, StoredPasswordsUseTheInstallationKey)
{
    using Keys::PasswordKeyId;
    const QString password = QStringLiteral("Contraseña€1");
    const QString stored = EncryptStoredPassword(password, PasswordKeyId::EmailPassword);
    EXPECT_FALSE(stored.contains(QStringLiteral("Contrase")));
    EXPECT_EQ(DecryptStoredPassword(stored, PasswordKeyId::EmailPassword), password);
    EXPECT_EQ(stored, EncryptStrAES("Contrase\xf1" "a\x80" "1", Keys::PasswordKey(PasswordKeyId::EmailPassword)));
    EXPECT_EQ(Keys::PasswordKey(PasswordKeyId::EmailPassword).size(), 16);
    EXPECT_NE(Keys::PasswordKey(PasswordKeyId::EmailPassword), Keys::PasswordKey(PasswordKeyId::ProxyPassword));
    EXPECT_NE(DecryptStoredPassword(stored, PasswordKeyId::ProxyPassword), password);

    // An installation with its own key reads its own values; the default comes back when it is cleared.
    Keys::SetPasswordKey(PasswordKeyId::EmailPassword, "clave-de-la-instalacion");
    EXPECT_NE(DecryptStoredPassword(stored, PasswordKeyId::EmailPassword), password);
    const QString own = EncryptStoredPassword(password, PasswordKeyId::EmailPassword);
    EXPECT_EQ(DecryptStoredPassword(own, PasswordKeyId::EmailPassword), password);
    Keys::SetPasswordKey(PasswordKeyId::EmailPassword, QByteArray());
    EXPECT_EQ(DecryptStoredPassword(stored, PasswordKeyId::EmailPassword), password);

    // A damaged value gives an empty password, never an error at start-up.
    EXPECT_EQ(DecryptStoredPassword(QStringLiteral("dañado%%"), PasswordKeyId::ProxyPassword), QString());
    EXPECT_EQ(DecryptStoredPassword(QString(), PasswordKeyId::ProxyPassword), QString());
}
