#include "shell/UserAccounts.h"

#include "core/DateText.h"
#include "core/RecordText.h"
#include "shell/UnitData_Q11.h"

#include <cmath>

namespace users {

namespace {

int indexOf(QChar c)
{
    for (int i = 0; i < PrivilegeCount; ++i)
        if (QChar(PrivilegeLetters[i]) == c.toUpper())
            return i;
    return -1;
}

bool hasRange(const QString& s, char16_t from, char16_t to)
{
    for (QChar c : s)
        if (c.unicode() >= from && c.unicode() <= to)
            return true;
    return false;
}

TDateTime firstOfMonthAfter(TDateTime day)
{
    int y = 0, m = 0, d = 0;
    DecodeDate(day, y, m, d);
    if (++m > 12) {
        m = 1;
        ++y;
    }
    return EncodeDate(y, m, 1);
}

} // namespace

bool Privileges::has(QChar c) const
{
    const int i = indexOf(c);
    return i >= 0 && letter[i];
}

void Privileges::set(QChar c, bool on)
{
    const int i = indexOf(c);
    if (i >= 0)
        letter[i] = on;
}

Privileges ParsePrivileges(const QString& text)
{
    Privileges p;
    const QString upper = text.toUpper();
    for (int i = 0; i < PrivilegeCount; ++i)
        p.letter[i] = upper.contains(QChar(PrivilegeLetters[i]));
    const int c = upper.indexOf(u'C');
    if (c >= 0) {
        bool ok = false;
        const int room = upper.mid(c + 1, 2).toInt(&ok);
        p.room = ok && room > 0 && room <= 99 ? room : 0;
    }
    return p;
}

QString BuildPrivileges(const Privileges& p)
{
    QString s;
    for (int i = 0; i < PrivilegeCount; ++i)
        if (p.letter[i])
            s += QChar(PrivilegeLetters[i]);
    if (p.room > 0)
        s += u'C' + QStringLiteral("%1").arg(p.room, 2, 10, QLatin1Char('0'));
    return s;
}

void ApplyTick(Privileges& p, QChar letter, bool ticked)
{
    p.set(letter, ticked);
    if (!ticked)
        return;
    const QChar c = letter.toUpper();
    if (c == u'S') {
        for (QChar x : {u'A', u'G', u'E', u'P'})
            p.set(x, false);
    } else if (c == u'A' || c == u'G' || c == u'E') {
        p.set(u'S', false);
    }
}

bool WebAgendaNameOk(const QString& name)
{
    return name.size() > 7 && hasRange(name, u'a', u'z') && hasRange(name, u'A', u'Z');
}

bool WebAgendaPasswordOk(const QString& password)
{
    return password.size() > 7 && hasRange(password, u'a', u'z') && hasRange(password, u'A', u'Z')
        && hasRange(password, u'0', u'9');
}

PeriodState PeriodAt(TDateTime fechaInicial, TDateTime fechaFinal, TDateTime now)
{
    const double s = std::trunc(fechaInicial);
    const double f = std::trunc(fechaFinal);
    if (s > 0 && now < s)
        return PeriodState::NotStarted;
    if (f > 0 && now >= f)
        return PeriodState::Expired;
    return PeriodState::Inside;
}

TDateTime RecordDay(const QString& userRecord, const QString& item)
{
    bool ok = false;
    const double v = GetRegStr(userRecord, item).replace(u',', u'.').toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

bool IsActiveAt(const QString& userRecord, TDateTime now)
{
    return !GetRegBool(userRecord, QStringLiteral("Bloqueado"), false)
        && PeriodAt(RecordDay(userRecord, QStringLiteral("FechaInicial")), RecordDay(userRecord, QStringLiteral("FechaFinal")),
                    now)
        == PeriodState::Inside;
}

TDateTime ProposeStartDate(TDateTime today)
{
    return firstOfMonthAfter(today);
}

TDateTime ProposeEndDate(TDateTime start, TDateTime today)
{
    return firstOfMonthAfter(start > 0 ? start : today);
}

QString BuildUserRecord(const QString& reg, const UserEdit& edit)
{
    QString s = reg;
    SetRegStr(s, QStringLiteral("Nombre"), edit.nombre);
    const QString stored = GetRegStr(s, QStringLiteral("Clave"));
    if (!edit.nuevaClave.isEmpty())
        SetRegStr(s, QStringLiteral("Clave"), TData_Q11::HashPassword(edit.nuevaClave));
    else if (!stored.isEmpty() && !TData_Q11::IsPasswordHash(stored))
        // A password in the clear is never kept: it is hashed as it stands.
        SetRegStr(s, QStringLiteral("Clave"), TData_Q11::HashPassword(stored));
    SetRegStr(s, QStringLiteral("Privilegios"), BuildPrivileges(edit.privilegios));
    SetRegBool(s, QStringLiteral("Bloqueado"), edit.bloqueado);
    const auto setDate = [&s](const QString& item, TDateTime v) {
        if (v > 0)
            SetRegDate(s, item, std::trunc(v));
        else
            for (int i = 0; i < 8 && s.contains(u'|' + item + u':', Qt::CaseInsensitive); ++i)
                DelRegKeyNorm(s, item);
    };
    setDate(QStringLiteral("FechaInicial"), edit.fechaInicial);
    setDate(QStringLiteral("FechaFinal"), edit.fechaFinal);
    return s;
}

} // namespace users
