#pragma once
// The server program as a real process for the tests that kill it or run two
// of it: its accounts made with --add-account, its port read from its
// "LISTENING" line, and clients of the program's own client library.

#include "SyncFixture.h"

#include <QProcess>

#include <memory>

#ifdef Q11_SERVER_EXE

namespace synctest {

struct ServerProcess
{
    QProcess process;
    quint16 port = 0;

    bool start(const QString& dataFolder, const QStringList& extra)
    {
        process.setProgram(QStringLiteral(Q11_SERVER_EXE));
        process.setArguments(QStringList{QStringLiteral("--data"), dataFolder, QStringLiteral("--cert"), Tls().certFile,
                                         QStringLiteral("--key"), Tls().keyFile, QStringLiteral("--data-port"),
                                         QStringLiteral("0"), QStringLiteral("--link-port"), QStringLiteral("-1")}
                             + extra);
        process.start();
        if (!process.waitForStarted(5000))
            return false;
        port = synctest::ListeningPort(process);
        return port != 0;
    }
    void stop()
    {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    // SIGKILL: no chance to finish, roll back or answer.
    void kill()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Makes the account (its secret on standard input); the server's error
// output when it fails, empty when it worked.
inline QString AddAccount(const QString& dataFolder, const QStringList& storeArgs, const QString& account = Account,
                          const QString& secret = Secret)
{
    QProcess add;
    add.start(QStringLiteral(Q11_SERVER_EXE),
              QStringList{QStringLiteral("--data"), dataFolder, QStringLiteral("--add-account"), account} + storeArgs);
    if (!add.waitForStarted(5000))
        return QStringLiteral("the server program did not start");
    add.write(secret.toUtf8() + '\n');
    add.closeWriteChannel();
    if (!add.waitForFinished(30000))
        return QStringLiteral("--add-account did not finish");
    if (add.exitStatus() != QProcess::NormalExit || add.exitCode() != 0)
        return QStringLiteral("--add-account failed: ") + QString::fromLocal8Bit(add.readAllStandardError());
    return {};
}

// A logged-in client of the tests' account. With `expectLogin` false a
// failed connection or login adds no failure and gives null (a server
// killed meanwhile).
inline std::unique_ptr<TxData> ProcessClient(quint16 port, bool expectLogin = true)
{
    auto c = std::make_unique<TxData>();
    c->Security.pinnedSha256 = Tls().fingerprint;
    c->AccountSecret = Secret;
    c->SinVentanas = true;
    c->ReadTimeoutMs = 30000;
    const bool connected = c->Conectar(QStringLiteral("127.0.0.1"), port);
    const bool logged = connected && c->xAccedeANube(Account, QStringLiteral("UsarFormato2+UsarNubeABS"));
    if (expectLogin) {
        EXPECT_TRUE(connected);
        EXPECT_TRUE(logged) << c->LastErrorMessage.toStdString();
    }
    return logged || expectLogin ? std::move(c) : nullptr;
}

} // namespace synctest

#endif
