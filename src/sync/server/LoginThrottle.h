#pragma once
// Failed logins slow down whoever keeps failing. After `freeFailures`
// failures within a minute for one account, or from one address, the next
// answers come later: the delay doubles with each further failure, from
// `baseDelayMs` up to `maxDelayMs`. An address that keeps failing waits
// before its check; an account that keeps failing delays only its failed
// answers, so its owner logging in from elsewhere is never held up.

#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <functional>

namespace server {

struct LoginThrottleLimits
{
    int freeFailures = 5;
    int windowMs = 60000;
    int baseDelayMs = 1000;
    int maxDelayMs = 30000;
};

// Milliseconds on a steady clock that starts at the first call: the
// throttle's clock when none is given, and the server's deadlines.
qint64 SteadyMs();

class LoginThrottle
{
public:
    using Clock = std::function<qint64()>; // milliseconds, steadily increasing
    explicit LoginThrottle(LoginThrottleLimits limits = {}, Clock clock = {});

    // The delay that `failures` recent failures earn: 0 up to the free ones.
    static int DelayFor(int failures, const LoginThrottleLimits& limits);

    // The wait before checking a login from this address.
    int delayBeforeCheck(const QString& address);
    // The wait before answering a failed login (recorded here).
    int delayAfterFailure(const QString& account, const QString& address);

    // Called once when an account or an address starts being delayed.
    std::function<void(const QString& what)> onThrottled;

private:
    struct Failures
    {
        std::deque<qint64> at;
        bool reported = false;
    };
    int recent(Failures& f, qint64 now) const;
    int record(QHash<QString, Failures>& table, const QString& key, const QString& what, qint64 now);
    void forgetOld(qint64 now);

    LoginThrottleLimits m_limits;
    Clock m_clock;
    QMutex m_lock;
    QHash<QString, Failures> m_byAccount;
    QHash<QString, Failures> m_byAddress;
    qint64 m_lastCleanup = 0;
};

} // namespace server
