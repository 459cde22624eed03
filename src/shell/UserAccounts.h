#pragma once
// The rules of user records (kind 11): the privilege string and its letters,
// the consulting room in it, the exclusivity of the editor's check boxes, the
// web-agenda credential rule, the period of use and the date proposals of
// the user editor.
//
// Passwords are kept only as Argon2id hashes (TData_Q11::HashPassword); a
// user record never carries a password in the clear once it was saved or
// used to log in.

#include "core/DateTimeTypes.h"

#include <QString>

namespace users {

// The privilege letters, in the order the privilege string writes them.
inline constexpr char16_t PrivilegeLetters[] = u"AGESPWDF";
inline constexpr int PrivilegeCount = 8;

struct Privileges
{
    bool letter[PrivilegeCount] = {};
    int room = 0; // 0: any room; 1 to 99: the consulting room

    bool has(QChar c) const;
    void set(QChar c, bool on);
    bool operator==(const Privileges&) const = default;
};

// Reads a privilege string: each letter ticked when it occurs anywhere; the
// room from the two characters after the first "C" (0 when not a number).
Privileges ParsePrivileges(const QString& text);
// The letters in the order A G E S P W D F, then "C" and the room in two
// digits when the room is above 0.
QString BuildPrivileges(const Privileges& p);

// Ticking a box: "S" unticks A, G, E and P; A, G or E untick "S". P does not
// untick S. Unticking changes nothing else.
void ApplyTick(Privileges& p, QChar letter, bool ticked);

// The web-agenda rule: the name has more than 7 characters with a small and
// a capital letter; the password more than 7 with a small letter, a capital
// and a digit.
bool WebAgendaNameOk(const QString& name);
bool WebAgendaPasswordOk(const QString& password);

// The period of use, the one rule of the login and of the activity window:
// the user may work from the first moment of the day FechaInicial and until
// the day FechaFinal begins (that day is already outside). 0 = no limit.
enum class PeriodState { Inside, NotStarted, Expired };
PeriodState PeriodAt(TDateTime fechaInicial, TDateTime fechaFinal, TDateTime now);
// The same over a user record: not blocked and inside the period.
bool IsActiveAt(const QString& userRecord, TDateTime now);
// The record's date item, 0 when absent or not a number.
TDateTime RecordDay(const QString& userRecord, const QString& item);

// The date dialog's proposal for an empty box: the first day of next month
// for the start; for the end the first day of the month after the start's
// month (after today's month without a start).
TDateTime ProposeStartDate(TDateTime today);
TDateTime ProposeEndDate(TDateTime start, TDateTime today);

// The record text the user editor stores: the items of `reg` kept, the
// name, privileges, blocked flag and dates set (a date of 0 removes its item)
// and the password: a new one (not empty) replaces `Clave` by its Argon2id
// hash; an empty one keeps the stored hash. Any legacy `Clave` in the clear
// left in the record is replaced by the hash of the new password.
struct UserEdit
{
    QString nombre;
    QString nuevaClave; // empty: unchanged
    Privileges privilegios;
    bool bloqueado = false;
    TDateTime fechaInicial = 0;
    TDateTime fechaFinal = 0;
};
QString BuildUserRecord(const QString& reg, const UserEdit& edit);

// The web-agenda sign-in of a user with privilege W is checked against the
// same Argon2id hash in `Clave`: the hash is what travels with the record.

} // namespace users
