#pragma once
// Joining a practice's cloud account from this installation: the account,
// the data server's address, the pinned fingerprint of its certificate and
// the account's secret. The link is tried first with a login to the server;
// only when the server takes it are the settings written (the secret
// enciphered, sync/CloudLinkSettings.h) and, on a data root that has no
// users yet, the account's users taken, so the practice's users log in here
// as they do on its other computers.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace ini {
class IniFile;
}
class RecordFacade;

struct CloudJoinRequest
{
    QString account;
    QString host;
    int port = 9002;
    QByteArray fingerprint; // hexadecimal SHA-256, lower case, no colons
    QString secret;
    int readTimeoutMs = 10000;
};

struct CloudJoinOutcome
{
    bool ok = false;
    QString error;
    // The account's user records, read during the check.
    QList<QPair<qint64, QString>> accountUsers;
    int usersTaken = 0;
};

// The fingerprint of a PEM certificate file, or the text given when it is a
// hexadecimal SHA-256 fingerprint (with or without colons). Empty with the
// reason in `error` otherwise.
QByteArray CloudFingerprintFrom(const QString& certificateFileOrText, QString* error);

// Checks the link with a login to the server and reads the account's users;
// touches nothing here.
CloudJoinOutcome CheckCloudAccount(const CloudJoinRequest& request);
// After a good check: writes the INI keys (section "Instalacion": Numero,
// SincroEnVivo; section "Nube": Servidor, Puerto, HuellaServidor, Secreto)
// and takes the account's users when the record store holds none.
void ApplyCloudJoin(const CloudJoinRequest& request, CloudJoinOutcome& checked, ini::IniFile& appIni,
                    RecordFacade& facade);
