/*
 * Turns passwords into the text kept in the INI files and back, and manages the file with the
 * installation's own keys. Reading tries the tagged own form first, then the older forms, and
 * reports which one it met so that the caller can store an old value again. Writing produces the
 * tagged form alone. Both directions use the keys held in Keys, so Apply or EnsureCreated must
 * have put the file's keys in force before an own-form value is read or written.
 */
#include "shell/SettingsPasswords.h"

#include "core/AesText.h"
#include "core/Errors.h"
#include "core/MessagingLinks.h"
#include "platform/error/Q11Error.h"
#include "platform/text/AnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <array>

namespace settings {

namespace {

const QString OwnTag = QStringLiteral("Q11$");
// What the own key's cipher holds: the check, then the password. Passwords
// are kept as UTF-8 behind "Q11U:"; "Q11:" marks the older form, in the
// 8-bit code page, which is still read.
const QByteArray PlainCheck = QByteArrayLiteral("Q11:");
// Neither check is a prefix of the other, since their fourth characters are 'U' and ':', so a
// deciphered text matches at most one.
const QByteArray PlainCheckUtf8 = QByteArrayLiteral("Q11U:");
const QString ProxyMarker = QStringLiteral("\u00C6");

QString MarkerOf(Keys::PasswordKeyId id)
{
    return id == Keys::PasswordKeyId::ProxyPassword ? ProxyMarker : QString();
}

// Deciphers a cipher text; false when it is not one.
bool TryDecipher(const QString& cipher, const QByteArray& key, QByteArray& plain)
{
    try {
        plain = DecryptStrAES(cipher, key);
        return true;
    } catch (const AppError&) {
        return false;
    }
}

// These names are the left side of the lines in the keys file. Changing one would leave the key in
// an existing file unmatched by Apply.
const char* KeyName(Keys::PasswordKeyId id)
{
    switch (id) {
    case Keys::PasswordKeyId::ProxyPassword: return "ProxyPassword";
    case Keys::PasswordKeyId::PdfOwnerPassword: return "PdfOwnerPassword";
    default: return "EmailPassword";
    }
}

// The passwords whose keys the installation keeps in its keys file.
constexpr Keys::PasswordKeyId InstalledKeyIds[] = {Keys::PasswordKeyId::EmailPassword,
                                                   Keys::PasswordKeyId::ProxyPassword,
                                                   Keys::PasswordKeyId::PdfOwnerPassword};

} // namespace

// For a proxy value "ÆQ11$abc" the marker is cut off, "Q11$" is recognised and "abc" is
// deciphered. A text that deciphers but begins with neither check counts as unreadable, and the
// built-in key is not tried for it. The e-mail and PDF passwords have an empty marker and so
// always count as marked; a proxy value without "Æ" is taken as clear text, even if it begins with
// "Q11$".
StoredPassword ReadStoredPassword(const QString& stored, Keys::PasswordKeyId id, bool haveOwnKey)
{
    if (stored.isEmpty())
        return {};
    const QString marker = MarkerOf(id);
    const bool marked = marker.isEmpty() || stored.startsWith(marker);
    const QString body = marked ? stored.mid(marker.size()) : stored;
    if (marked && body.startsWith(OwnTag)) {
        QByteArray plain;
        if (haveOwnKey && TryDecipher(body.mid(OwnTag.size()), Keys::PasswordKey(id), plain)) {
            if (plain.startsWith(PlainCheckUtf8))
                return {QString::fromUtf8(plain.mid(PlainCheckUtf8.size())), StoredPasswordForm::Own};
            if (plain.startsWith(PlainCheck))
                return {AnsiToUnicode(plain.mid(PlainCheck.size())), StoredPasswordForm::Own};
        }
        return {QString(), StoredPasswordForm::Unreadable};
    }
    if (!marked) // an older proxy password stored as typed
        return {stored, StoredPasswordForm::Legacy};
    QByteArray plain;
    if (TryDecipher(body, Keys::BuiltInPasswordKey(id), plain))
        return {AnsiToUnicode(plain), StoredPasswordForm::Legacy};
    return {QString(), StoredPasswordForm::Unreadable};
}

QString WriteStoredPassword(const QString& plain, Keys::PasswordKeyId id)
{
    if (plain.isEmpty())
        return {};
    return MarkerOf(id) + OwnTag + EncryptStrAES(PlainCheckUtf8 + plain.toUtf8(), Keys::PasswordKey(id));
}

InstallationKeys::InstallationKeys(QString fileName)
    : m_fileName(std::move(fileName))
{
}

// Only the last extension is replaced: "/data/app.v2.ini" gives "/data/app.v2.KEYS".
QString InstallationKeys::FileNameFor(const QString& appIniFileName)
{
    const QFileInfo info(appIniFileName);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".KEYS"));
}

bool InstallationKeys::exists() const
{
    return QFileInfo::exists(m_fileName);
}

bool InstallationKeys::Apply()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The keys are for the owner only, whatever made the file.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser;
    // The user bits are tolerated in this test because Qt may report them beside the owner bits
    // for the same account.
    if ((file.permissions() & ~ownerOnly) != 0)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Starting from the settings in force lets a file that names only one of the two patient
    // values keep the other.
    PatientKeySettings patient = GetPatientKeySettings();
    bool ownPatientKey = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        // The split is at the first '=', because Base64 values may end in '=' themselves: a
        // 32-byte key takes 44 characters, the last one being padding.
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray name = line.left(eq).trimmed();
        const QByteArray value = line.mid(eq + 1).trimmed();
        for (Keys::PasswordKeyId id : InstalledKeyIds)
            if (name == KeyName(id))
                Keys::SetPasswordKey(id, QByteArray::fromBase64(value));
        if (name == "ClavePacienteTabla") {
            patient.Tabla = QString::fromLatin1(value);
            ownPatientKey = true;
        } else if (name == "ClavePacienteSumando") {
            patient.Sumando = value.toInt();
            ownPatientKey = true;
        }
    }
    if (ownPatientKey) {
        try {
            SetPatientKeySettings(patient);
        } catch (const AppError&) {
            // the built-in table stays in force
        }
    }
    return true;
}

void InstallationKeys::EnsureCreated()
{
    if (!exists()) {
        QByteArray text;
        for (Keys::PasswordKeyId id : InstalledKeyIds) {
            // Eight 32-bit words from the system generator make one 32-byte key.
            std::array<quint32, 8> words{};
            QRandomGenerator::system()->fillRange(words.data(), words.size());
            const QByteArray key(reinterpret_cast<const char*>(words.data()), sizeof(words));
            text += QByteArray(KeyName(id)) + '=' + key.toBase64() + '\n';
        }
        QSaveFile file(m_fileName);
        // Permissions are narrowed before the keys are written. QSaveFile puts the file under its
        // final name only at commit, so a failure at any step leaves no partial keys file behind.
        const bool written = file.open(QIODevice::WriteOnly)
                             && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
                             && file.write(text) == text.size() && file.commit();
        if (!written)
            throw Q11Error(QStringLiteral("Unable to write to %1").arg(m_fileName));
        QFile::setPermissions(m_fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Runs for a new file and for an existing one, so a normal return means that the keys are in
    // force.
    if (!Apply())
        throw Q11Error(QStringLiteral("Unable to read %1").arg(m_fileName));
}

} // namespace settings
