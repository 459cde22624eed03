#include "sync/server/ServerStore.h"

#include "shell/UnitData_Q11.h"

#include <QUuid>

namespace server {

namespace {

// A hash of a secret nobody knows, made as an account's secret is.
const QString& StandInHash()
{
    static const QString hash = TData_Q11::HashPassword(QUuid::createUuid().toString() + QUuid::createUuid().toString());
    return hash;
}

} // namespace

bool ServerStore::secretMatches(const QString& storedHash, const QString& secret)
{
    const bool known = !storedHash.isEmpty() && !secret.isEmpty();
    const bool matches = runSlowHash(known ? storedHash : StandInHash(), secret);
    return known && matches;
}

bool ServerStore::runSlowHash(const QString& hash, const QString& secret)
{
    return TData_Q11::PasswordMatches(hash, secret);
}

} // namespace server
