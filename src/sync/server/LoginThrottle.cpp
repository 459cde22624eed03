/*
 * Counts failed logins per account and per address in a sliding time window and turns the counts
 * into waiting times. A caller asks for the address's wait before checking a secret and, when the
 * check fails, records the failure, which returns the account's wait. Both tables share one mutex,
 * which the private helpers expect to be held already.
 */
#include "sync/server/LoginThrottle.h"

#include <QElapsedTimer>
#include <QMutexLocker>

#include <algorithm>

namespace server {

qint64 SteadyMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

LoginThrottle::LoginThrottle(LoginThrottleLimits limits, Clock clock)
    : m_limits(limits), m_clock(clock ? std::move(clock) : Clock(SteadyMs))
{
}

int LoginThrottle::DelayFor(int failures, const LoginThrottleLimits& limits)
{
    if (failures < limits.freeFailures)
        return 0;
    // With the default limits 5 failures give 1000 ms and 8 give 8000; 10 would give 32000 and are
    // cut to 30000. Capping the shift of a 64-bit value avoids overflow.
    const int doublings = std::min(failures - limits.freeFailures, 20);
    return int(std::min<qint64>(qint64(limits.baseDelayMs) << doublings, limits.maxDelayMs));
}

int LoginThrottle::recent(Failures& f, qint64 now) const
{
    // Times are appended in order, so expired ones are at the front.
    while (!f.at.empty() && now - f.at.front() >= m_limits.windowMs)
        f.at.pop_front();
    if (f.at.empty())
        f.reported = false;
    return int(f.at.size());
}

void LoginThrottle::forgetOld(qint64 now)
{
    // Keeps the tables from growing with every name an attacker tries.
    if (now - m_lastCleanup < m_limits.windowMs)
        return;
    m_lastCleanup = now;
    for (QHash<QString, Failures>* table : {&m_byAccount, &m_byAddress})
        for (auto it = table->begin(); it != table->end();)
            it = recent(it.value(), now) == 0 ? table->erase(it) : std::next(it);
}

int LoginThrottle::delayBeforeCheck(const QString& address)
{
    QMutexLocker lock(&m_lock);
    const auto found = m_byAddress.find(address);
    if (found == m_byAddress.end())
        return 0;
    return DelayFor(recent(found.value(), m_clock()), m_limits);
}

int LoginThrottle::record(QHash<QString, Failures>& table, const QString& key, const QString& what, qint64 now)
{
    Failures& f = table[key];
    // A burst of failures at one moment cannot hold more than the window allows.
    if (f.at.size() < 64)
        f.at.push_back(now);
    const int n = recent(f, now);
    // The flag stays set until the window empties, so one run of failures is reported once. The
    // callback runs under the mutex and must not call back into the throttle.
    if (n >= m_limits.freeFailures && !f.reported) {
        f.reported = true;
        if (onThrottled)
            onThrottled(what);
    }
    // The failures before this one decide its delay.
    return DelayFor(n - 1, m_limits);
}

int LoginThrottle::delayAfterFailure(const QString& account, const QString& address)
{
    QMutexLocker lock(&m_lock);
    const qint64 now = m_clock();
    forgetOld(now);
    const int byAccount = record(m_byAccount, account, QStringLiteral("account \"") + account + u'"', now);
    // The address's own delay was served before its check.
    record(m_byAddress, address, QStringLiteral("address ") + address, now);
    return byAccount;
}

} // namespace server
