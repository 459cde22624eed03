#include "sync/CloudJoin.h"

#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "platform/net/BlockingSocket.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsModel.h"
#include "sync/CloudLinkSettings.h"
#include "sync/LinkProtocol.h"
#include "sync/SyncRules.h"
#include "sync/TxData.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSslCertificate>

QByteArray CloudFingerprintFrom(const QString& certificateFileOrText, QString* error)
{
    const QString given = certificateFileOrText.trimmed();
    if (QFileInfo(given).isFile()) {
        QFile file(given);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("The certificate file cannot be read: ") + given;
            return {};
        }
        const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (certificates.isEmpty() || certificates.first().isNull()) {
            if (error)
                *error = QStringLiteral("The file holds no PEM certificate: ") + given;
            return {};
        }
        return net::CertificateFingerprint(certificates.first());
    }
    QString hex = given;
    hex.remove(u':');
    if (hex.startsWith(QLatin1String("sha256 fingerprint="), Qt::CaseInsensitive))
        hex = hex.mid(hex.indexOf(u'=') + 1);
    static const QRegularExpression sha256(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (!sha256.match(hex).hasMatch()) {
        if (error)
            *error = QStringLiteral("Neither a certificate file nor a SHA-256 fingerprint: ") + given;
        return {};
    }
    return hex.toLower().toLatin1();
}

namespace {

// The account's user records, read while the link is checked.
QList<QPair<qint64, QString>> AccountUsers(TxData& client)
{
    QList<QPair<qint64, QString>> users;
    const QString reply = client.Enviar(QStringLiteral("|GetList|11000000|11999999|||||||"));
    if (!reply.startsWith(QLatin1String("Ok")))
        return users;
    for (const QString& id : wire::Field(reply, 3).split(u'.', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (!ok)
            continue;
        const QString text = client.xGetLine(QString::number(n));
        if (!text.isEmpty() && !syncrules::IsDeletion(text))
            users << qMakePair(n, text);
    }
    return users;
}

} // namespace

CloudJoinOutcome CheckCloudAccount(const CloudJoinRequest& request)
{
    CloudJoinOutcome outcome;
    if (request.account.trimmed().isEmpty() || request.host.trimmed().isEmpty() || request.port <= 0
        || request.port > 65535 || request.fingerprint.isEmpty() || request.secret.isEmpty()) {
        outcome.error = QStringLiteral("The account, the host, the port, the fingerprint and the secret are all needed.");
        return outcome;
    }
    TxData client;
    client.SinVentanas = true;
    client.ReadTimeoutMs = request.readTimeoutMs;
    client.AccountSecret = request.secret;
    client.Security.plain = false;
    client.Security.pinnedSha256 = request.fingerprint;
    if (!client.Conectar(request.host, request.port)) {
        outcome.error = QStringLiteral("No connection to ") + request.host + u':' + QString::number(request.port)
                        + QStringLiteral(" with that certificate")
                        + (client.LastErrorMessage.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + client.LastErrorMessage);
        return outcome;
    }
    if (!client.xAccedeANube(request.account, QStringLiteral("UsarFormato2+UsarNubeABS"))) {
        outcome.error = QStringLiteral("The server refused account \"") + request.account + QStringLiteral("\": ")
                        + client.LastErrorMessage;
        return outcome;
    }
    outcome.accountUsers = AccountUsers(client);
    client.Desconectar();
    outcome.ok = true;
    return outcome;
}

void ApplyCloudJoin(const CloudJoinRequest& request, CloudJoinOutcome& checked, ini::IniFile& appIni,
                    RecordFacade& facade)
{
    const QString inst = QString::fromUtf16(settings::SectionInstalacion);
    const QString nube = QStringLiteral("Nube");
    appIni.WriteString(inst, QStringLiteral("Numero"), request.account.trimmed());
    appIni.WriteBool(inst, QStringLiteral("SincroEnVivo"), true);
    appIni.WriteString(nube, QStringLiteral("Servidor"), request.host.trimmed());
    appIni.WriteInteger(nube, QStringLiteral("Puerto"), request.port);
    CloudLinkSettings link;
    link.accountSecret = request.secret;
    link.serverFingerprint = request.fingerprint;
    link.Write(appIni);

    // A computer that already has users keeps them; they meet the
    // account's users in its first synchronisation.
    if (facade.GetList(11, 0, QString(), QStringLiteral("Id"), QString()).isEmpty()) {
        facade.InOneTransaction([&] {
            for (const auto& [id, text] : checked.accountUsers)
                facade.PostReg(QString::number(id), text, true);
        });
        checked.usersTaken = int(checked.accountUsers.size());
    }
}
