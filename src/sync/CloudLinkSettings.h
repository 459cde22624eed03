#pragma once
// What the installation keeps for its link to the data server beyond the
// account number: the account's secret (enciphered in the INI file under the
// installation's key, never in the clear) and the pinned fingerprint of the
// server's certificate. Section "Nube" of the application INI file.

#include <QByteArray>
#include <QString>

namespace ini {
class IniFile;
}
class TxData;

struct CloudLinkSettings
{
    QString accountSecret;
    QByteArray serverFingerprint; // hexadecimal SHA-256 of the server certificate

    static CloudLinkSettings Read(const ini::IniFile& ini);
    void Write(ini::IniFile& ini) const;
    // Gives a client the secret and the pinned certificate.
    void ApplyTo(TxData& client) const;
};
