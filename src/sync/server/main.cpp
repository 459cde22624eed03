// q11-server: the data server and link server of the program.
//
//   q11-server --data FOLDER --cert FILE --key FILE [--address IP]
//              [--data-port N] [--link-port N]
//   q11-server --data FOLDER --add-account NUMBER [--customer CODE]
//              (the secret is read from standard input; with --customer a link
//              login sees only that customer's record and its chat messages)
//   --support-account NAME: a link login that sees every customer (repeatable)
//   --payload-budget-mb N: payloads in flight at once, server-wide (256 MB)
//   --store postgresql://USER@HOST[:PORT]/DATABASE: keep the accounts and
//              records in PostgreSQL (several server processes may share it);
//              the password comes from ~/.pgpass, PGPASSFILE or PGPASSWORD.
//              Without it they are kept in FOLDER/server.db.
//
// Test options: --insecure-plain-loopback (plain TCP, loopback address only),
// --test-hold-batch (a batch of SendingChanges stops after its first record
// and waits, so that a test can kill the process in the middle) and
// --test-max-per-address N (connections from one address, 128; on a loopback
// address only, for load benchmarks whose clients all come from 127.0.0.1).
// Once listening it prints "LISTENING data=N link=M" on standard output.

#include "sync/server/DataServer.h"
#include "sync/server/PgServerStore.h"
#include "sync/server/SqliteServerStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <pthread.h>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // The stop signals are taken by sigwait below, in no other thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("q11-server"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dataOption(QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("folder"));
    const QCommandLineOption certOption(QStringLiteral("cert"), QStringLiteral("Certificate (PEM)."), QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Private key (PEM)."), QStringLiteral("file"));
    const QCommandLineOption addressOption(QStringLiteral("address"), QStringLiteral("Address to listen on."),
                                           QStringLiteral("ip"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption dataPortOption(QStringLiteral("data-port"), QStringLiteral("Data server port (0: any, -1: none)."),
                                            QStringLiteral("port"), QStringLiteral("9002"));
    const QCommandLineOption linkPortOption(QStringLiteral("link-port"), QStringLiteral("Link server port (0: any, -1: none)."),
                                            QStringLiteral("port"), QStringLiteral("8092"));
    const QCommandLineOption addAccountOption(QStringLiteral("add-account"),
                                              QStringLiteral("Create an account (or set its secret) from standard input."),
                                              QStringLiteral("number"));
    const QCommandLineOption customerOption(QStringLiteral("customer"),
                                            QStringLiteral("With --add-account: the customer code it is bound to."),
                                            QStringLiteral("code"));
    const QCommandLineOption supportOption(QStringLiteral("support-account"),
                                           QStringLiteral("A link login that sees every customer (repeatable)."),
                                           QStringLiteral("name"));
    const QCommandLineOption plainOption(QStringLiteral("insecure-plain-loopback"),
                                         QStringLiteral("Tests only: plain TCP on a loopback address."));
    const QCommandLineOption budgetOption(QStringLiteral("payload-budget-mb"),
                                          QStringLiteral("Megabytes of payloads in flight at once, server-wide (256)."),
                                          QStringLiteral("mb"), QStringLiteral("256"));
    const QCommandLineOption holdOption(QStringLiteral("test-hold-batch"),
                                        QStringLiteral("Tests only: stop inside every batch after its first record."));
    const QCommandLineOption perAddressOption(
        QStringLiteral("test-max-per-address"),
        QStringLiteral("Tests only: connections from one address (128), on a loopback address only."),
        QStringLiteral("n"));
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QStringLiteral("Keep the records in PostgreSQL: a postgresql:// connection string without a password"
                       " (default: server.db in the data folder)."),
        QStringLiteral("connection"));
    parser.addOptions({dataOption, certOption, keyOption, addressOption, dataPortOption, linkPortOption,
                       addAccountOption, customerOption, supportOption, plainOption, holdOption, budgetOption,
                       storeOption, perAddressOption});
    parser.process(app);

    const QString dataFolder = parser.value(dataOption);
    if (dataFolder.isEmpty()) {
        std::cerr << "q11-server: --data is required\n";
        return 2;
    }
    // Whatever the server makes is its own account's only.
    ::umask(077);
    QDir().mkpath(dataFolder);
    QFile::setPermissions(dataFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    try {
        std::shared_ptr<server::ServerStore> store;
        if (parser.isSet(storeOption)) {
            const QString connection = parser.value(storeOption);
            if (!server::PgServerStore::IsConnectionString(connection)) {
                std::cerr << "q11-server: --store must be a postgresql:// connection string\n";
                return 2;
            }
            store = std::make_shared<server::PgServerStore>(connection);
        } else {
            store = std::make_shared<server::SqliteServerStore>(QDir(dataFolder).filePath(QStringLiteral("server.db")));
        }
        if (parser.isSet(addAccountOption)) {
            const QString account = parser.value(addAccountOption);
            std::string secret;
            std::getline(std::cin, secret);
            if (!secret.empty() && secret.back() == '\r')
                secret.pop_back();
            // The secret travels inside a "|"-separated command line.
            if (!server::Dispatcher::ValidAccountName(account) || secret.size() < 16
                || secret.find_first_of("|\r\n") != std::string::npos) {
                std::cerr << "q11-server: the account must be letters and digits, and the secret at least 16"
                             " characters without \"|\"\n";
                return 2;
            }
            store->createAccount(account, QString::fromStdString(secret));
            if (parser.isSet(customerOption))
                store->bindCustomer(account, parser.value(customerOption));
            return 0;
        }
        if (parser.isSet(holdOption)) {
            store->afterBatchRecord = [](int stored, int total) {
                if (stored == 1 && total > 1) {
                    std::fprintf(stderr, "HOLDING BATCH\n");
                    std::fflush(stderr);
                    std::this_thread::sleep_for(std::chrono::minutes(10));
                }
            };
        }
        server::ServerConfig config;
        config.dataFolder = dataFolder;
        config.supportAccounts = parser.values(supportOption);
        config.address = QHostAddress(parser.value(addressOption));
        config.dataPort = parser.value(dataPortOption).toInt();
        config.linkPort = parser.value(linkPortOption).toInt();
        config.allowPlainLoopback = parser.isSet(plainOption);
        bool budgetOk = false;
        const qint64 budgetMb = parser.value(budgetOption).toLongLong(&budgetOk);
        if (!budgetOk || budgetMb < 1 || budgetMb > 1 << 20) {
            std::cerr << "q11-server: --payload-budget-mb must be a number of megabytes\n";
            return 2;
        }
        config.payloadBudgetBytes = budgetMb * 1024 * 1024;
        if (parser.isSet(perAddressOption)) {
            bool perAddressOk = false;
            const int perAddress = parser.value(perAddressOption).toInt(&perAddressOk);
            if (!perAddressOk || perAddress < 1 || perAddress > config.maxConnections || !config.address.isLoopback()) {
                std::cerr << "q11-server: --test-max-per-address takes 1 to " << config.maxConnections
                          << " connections, on a loopback address only\n";
                return 2;
            }
            config.maxPerAddress = perAddress;
        }
        if (!config.allowPlainLoopback) {
            QFile cert(parser.value(certOption));
            QFile key(parser.value(keyOption));
            if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
                std::cerr << "q11-server: --cert and --key must name readable PEM files\n";
                return 2;
            }
            const QByteArray keyPem = key.readAll();
            config.security.certificate = QSslCertificate(cert.readAll(), QSsl::Pem);
            config.security.privateKey = QSslKey(keyPem, QSsl::Rsa, QSsl::Pem);
            if (config.security.privateKey.isNull())
                config.security.privateKey = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
        }
        server::DataServer dataServer(config, store);
        QString error;
        if (!dataServer.start(&error)) {
            std::cerr << "q11-server: " << error.toStdString() << "\n";
            return 1;
        }
        std::cout << "LISTENING data=" << dataServer.dataPort() << " link=" << dataServer.linkPort() << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        dataServer.stop();
    } catch (const std::exception& e) {
        std::cerr << "q11-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
