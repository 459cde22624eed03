#include "sync/CloudLinkSettings.h"

#include "core/AesText.h"
#include "platform/ini/IniFile.h"
#include "sync/TxData.h"

namespace {
const QString Section = QStringLiteral("Nube");
const QString SecretKey = QStringLiteral("Secreto");
const QString FingerprintKey = QStringLiteral("HuellaServidor");
} // namespace

CloudLinkSettings CloudLinkSettings::Read(const ini::IniFile& ini)
{
    CloudLinkSettings settings;
    const QString stored = ini.ReadString(Section, SecretKey, QString());
    if (!stored.isEmpty())
        settings.accountSecret = DecryptStoredPassword(stored, Keys::PasswordKeyId::CloudAccountSecret);
    settings.serverFingerprint = ini.ReadString(Section, FingerprintKey, QString()).trimmed().toLower().toLatin1();
    return settings;
}

void CloudLinkSettings::Write(ini::IniFile& ini) const
{
    ini.WriteString(Section, SecretKey,
                    accountSecret.isEmpty()
                        ? QString()
                        : EncryptStoredPassword(accountSecret, Keys::PasswordKeyId::CloudAccountSecret));
    ini.WriteString(Section, FingerprintKey, QString::fromLatin1(serverFingerprint));
}

void CloudLinkSettings::ApplyTo(TxData& client) const
{
    client.AccountSecret = accountSecret;
    client.Security.plain = false;
    client.Security.pinnedSha256 = serverFingerprint;
}
