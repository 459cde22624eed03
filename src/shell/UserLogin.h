#pragma once
// The login's decision: who may open the program with the name and password
// typed, and what every attempt leaves behind (the access-log line, the
// activity record, the remembered user name).
//
// - The administrator key is an installation setting held as an Argon2id
//   hash (unset by default: then it opens nothing). Typed into the password
//   field it opens the program as "MasterKey" (id 0, "AGEPD"); it is
//   compared exactly.
// - A user is looked up by name (any case) and password (the store's rule,
//   TData_Q11::ValidaUsuario). A record whose `Clave` is still in the clear
//   (older data) logs in once, compared in constant time, and its `Clave` is
//   at once replaced by its Argon2id hash.
// - Blocked users and users outside their period of use are refused with the
//   start-up's fatal errors.
// - Wrong credentials allow a few attempts with a growing delay; every
//   failure leaves its log line with the typed name only.

#include "core/DateTimeTypes.h"

#include <QString>

#include <functional>

class ShellContext;
class TSES;

namespace users {

enum class LoginOutcome {
    Ok,         // a user record
    MasterKey,  // the administrator key
    Wrong,      // no such name and password: try again or end
    Blocked,    // E4918UMD
    NotStarted, // E4925UMD
    Expired,    // E4932UFM
};

// What the login reads and writes; the program fills it from its services,
// tests from fakes.
struct LoginEnvironment
{
    // The user record (with its id in item `Id`) whose name and hashed
    // password match, or empty text.
    std::function<QString(const QString& name, const QString& password)> findUser;
    // The records of that name whose `Clave` is not a hash (with `Id`).
    std::function<QStringList(const QString& name)> clearTextUsers;
    // Stores a record text under its id.
    std::function<void(const QString& id, const QString& reg)> postUser;
    std::function<void(const QString& accion, const QString& texto)> logAccess;
    // Writes an activity record: true for taLoginOk, false for taLoginError.
    std::function<void(bool ok)> activity;
    std::function<void(const QString& name)> rememberUser;
    std::function<TDateTime()> now;
    // The administrator key's Argon2id hash; empty: no key.
    QString masterKeyHash;
};

struct LoginResult
{
    LoginOutcome outcome = LoginOutcome::Wrong;
    QString message; // the error text of a refusal
};

// Decides one attempt and fills the session on success or on a refusal of
// a known user (as the start-up's error report expects).
LoginResult DecideLogin(const LoginEnvironment& env, TSES& session, const QString& name, const QString& password);

// The delay before attempt n (1-based) after a failure: 0 for the first,
// then 1, 2, 4 ... seconds. After MaxLoginAttempts failures the program ends.
inline constexpr int MaxLoginAttempts = 3;
int DelayBeforeAttemptMs(int attempt);

// Compares two texts in time that depends only on their lengths.
bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b);

// The administrator key's stored form and its exact check.
QString HashMasterKey(const QString& key);
bool MasterKeyMatches(const QString& hash, const QString& typed);

// The environment over the program's services: the store, the facade's
// access log and activity records, "LastUserName" in the application INI
// file (section "FrmMDI") and the administrator key's hash there.
LoginEnvironment ProgramLoginEnvironment(ShellContext& context);
// The ids of the user records in the order of their names.
QStringList UserIdsByName(ShellContext& context);

// Where the administrator key's hash is kept: the application INI file.
inline constexpr char16_t MasterKeySection[] = u"Seguridad";
inline constexpr char16_t MasterKeyItem[] = u"MasterKeyHash";

} // namespace users
