/*
 * Supplies the program's fixed alphabets, key phrases and byte keys, and the password keys that
 * can be replaced at run time. The fixed values are constants and need no lock. A password key is
 * looked up first in a process-wide table guarded by a mutex, then among the built-in ones, so a
 * replacement affects only calls made after it is set.
 */
#include "core/Keys.h"

#include <QMutex>
#include <QMutexLocker>
#include <array>

namespace Keys {

QStringView DicAlphabet() { return u"8zOgciwaCP.vGu2bTnlxdX4;Bph js=Y5MNE7fLDtFVHK1emr9ySqI:ZkQW630AJÑUoñR"; }
QStringView StoredAlphabet() { return u"tLGFb417mR3csD2AKM80UhNPfÑgñoOQXHzCviJEk5IrlydWqY9xaSnZVewu6jpBT"; }
QStringView AlnumAlphabet() { return u"4TBSYM2KIEC0GJD7XNOVQRAL1FZH8U36W5P9"; }
// Digits come before letters, so a character's position is its base-36 value: "A" is 10 and "Z" is
// 35.
QStringView LinkV2Alphabet() { return u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"; }
// The accented letters make the result depend on the compiler reading this source in the encoding
// it is saved in.
QStringView LinkTextAlphabet()
{
    return u"m(8ì2uñrtbAÄeÉS4ïëÓ%ÍDWè-Gy0+/KjòUÖxó Ëvüa;ZOk1*F3,o5nQq!B?ÚÜÏPXÑ6)C&íúEpIÒY9s.R$È7_c@lgiHLäùá#ÀVNàÁT=édh:fMÙJÌwzö";
}
QStringView IdTextAlphabet() { return u"KVJRI9QWh3sl61njCo8BM42F0HDtpSfzGxZv7wiYyXELTNkcAqgubrPOUma5de"; }

QStringView DicKeyPhrase() { return u"Tres Limones y Siete Hojas de Sal"; }
QStringView AlnumKey() { return u"K7Q2ZP9MX4RB"; }
QStringView LinkV2KeyPhrase() { return u"Cada Enlace Lleva Su Propia Llave Secreta"; }
QStringView LinkTextKeyPhrase() { return u"Cada Mensaje Viaja Cifrado al Portal Web."; }
QStringView IdTextKeyPhrase() { return u"Una Receta Sencilla Pide Tiempo Lento"; }
QStringView DownloadTokenTag() { return u"DESCARGA"; }

QStringView PatientKeyTableDefault() { return u"KmRtAbWnYcPeDqHsJfLgMuNvQxSwTzUaVy"; }
int PatientKeyAddendDefault() { return 417; }

QByteArray ScrambleStrKey() { return QByteArrayLiteral("Rk7#Lm2!Qz9@Vw4%Tx8*Hn3+Pb6=Jc5?"); }
QByteArray AesDefaultKey() { return QByteArrayLiteral("m4T!vQ8#zR2@kW6%yB9^nC3&hF7*pL1?"); }

// Each built-in key is 16 bytes long; an id outside the four cases gives an empty array.
QByteArray BuiltInPasswordKey(PasswordKeyId id)
{
    switch (id) {
    case PasswordKeyId::EmailPassword: return QByteArrayLiteral("Correo#Clave-16!");
    case PasswordKeyId::ProxyPassword: return QByteArrayLiteral("ProxyClave#2016!");
    case PasswordKeyId::CloudAccountSecret: return QByteArrayLiteral("NubeSecreto#26!x");
    case PasswordKeyId::PdfOwnerPassword: return QByteArrayLiteral("PdfPropietario#7");
    }
    return {};
}

namespace {

struct InstalledKeys
{
    QMutex mutex;
    // Indexed by the numeric value of PasswordKeyId, so those values must stay within 0 to 3; a
    // further id needs a larger array.
    std::array<QByteArray, 4> keys;
};

InstalledKeys& Installed()
{
    static InstalledKeys installed;
    return installed;
}

} // namespace

QByteArray PasswordKey(PasswordKeyId id)
{
    InstalledKeys& installed = Installed();
    QMutexLocker lock(&installed.mutex);
    // The reference points into the shared table, so the lock must last until the returned copy is
    // made.
    const QByteArray& own = installed.keys[static_cast<size_t>(id)];
    return own.isEmpty() ? BuiltInPasswordKey(id) : own;
}

// Replaces the key for the rest of the process. An empty key brings the built-in one back, since
// PasswordKey treats an empty entry as not set.
void SetPasswordKey(PasswordKeyId id, const QByteArray& key)
{
    InstalledKeys& installed = Installed();
    QMutexLocker lock(&installed.mutex);
    installed.keys[static_cast<size_t>(id)] = key;
}

} // namespace Keys
