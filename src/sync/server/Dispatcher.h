#pragma once
// The server's command interpreter: one command text (and the bytes that came
// with it) in, one reply text (and bytes) out. The framing around it is the
// connection's business. Every command but the login, the presence probe,
// the clock and the link role's setup revision acts on the account that
// logged in on the connection; every path from the wire stays inside that
// account's folder.

#include "sync/server/LoginThrottle.h"
#include "sync/server/ServerStore.h"
#include "sync/server/TransferHandles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace server {

enum class Role { Data, Link };

// What one connection keeps between commands.
struct Session
{
    Role role = Role::Data;
    QString account;            // set by a successful login
    QString peer;
    // The connection showed the account's secret (a login or a presence
    // probe): it is no longer one of those that must log in soon or go.
    bool proven = false;
    // The snapshot of the current change listing, so that its pages neither
    // skip nor repeat an id while others write.
    QString listingKey;
    QList<ChangeItem> listing;
};

struct DispatcherOptions
{
    QString dataFolder;
    int transferExpirySeconds = 600;
    int maxTransfersPerAccount = 16;
    LoginThrottleLimits loginThrottle;
    QString version = QStringLiteral("1.0");
    // Set while the server stops: a login delay ends early.
    const std::atomic<bool>* stopping = nullptr;
    // Link logins that see every customer and chat record (support staff).
    QStringList supportAccounts;
    // Secret checks (each an Argon2id hash of about 19 MiB) running at once;
    // further logins wait in line for one to end.
    int maxSecretChecks = 4;
    // Tests: serves the delay of a throttled login (its milliseconds)
    // instead of sleeping it.
    std::function<void(int ms)> loginPause;
};

class Dispatcher
{
public:
    Dispatcher(const DispatcherOptions& options, std::shared_ptr<ServerStore> store);

    QString execute(Session& session, const QString& command, const QByteArray& bytesIn, QByteArray& bytesOut);

    ServerStore& store() { return *m_store; }
    TransferHandles& handles() { return m_handles; }
    int handlesRefused() const { return m_handles.refusedForLimit(); }
    QString filesFolder(const Session& session) const;
    void log(const QString& text) const;

    // Tests: refuse (upload) or spoil (download) this many transfer blocks.
    std::atomic<int> injectBlockFaults{0};

    static bool ValidAccountName(const QString& account);
    // The absolute path of a wire path inside `root`, or empty when it would
    // leave it (absolute paths, drive letters, "..", links pointing outside).
    static QString ConfinedPath(const QString& root, const QString& wirePath);

    // Logins waiting in line for their secret check or running it now.
    int secretChecksInLine();

private:
    QString run(Session& session, const QString& word, const QStringList& args, const QByteArray& bytesIn,
                QByteArray& bytesOut);
    QString space(const Session& session) const;
    bool takeInjectedFault();
    QString lastSetupRevision(const QString& word, const QString& pattern) const;
    // What a link login may see: 0 every record (support, or a login bound
    // to no customer), else its customer record's id (-1 when the code has
    // no record yet).
    qint64 linkScope(const Session& session);
    static bool InLinkScope(qint64 scope, qint64 id, const QString& campos);
    bool login(const Session& session, const QString& account, const QString& secret);
    void pause(int ms) const;

    DispatcherOptions m_options;
    std::mutex m_checksLock;
    std::condition_variable m_checkEnded;
    int m_checksRunning = 0; // under m_checksLock
    int m_checksWaiting = 0; // under m_checksLock
    std::shared_ptr<ServerStore> m_store;
    TransferHandles m_handles;
    LoginThrottle m_throttle;
};

} // namespace server
