// User records and the login's decision: the privilege string, the editor's
// exclusivity and web-agenda rule, the period of use, the record the editor
// stores, and the login table over a fake store and clock.
#include "shell/UserAccounts.h"
#include "shell/UserLogin.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"

#include <gtest/gtest.h>

#include <map>

using namespace users;

TEST(UserPrivileges, StringRoundTripInTheFixedOrder)
{
    struct Case { const char* in; const char* out; int room; };
    const Case cases[] = {
        {"AEC03", "AEC03", 3},
        {"FDWPSEGA", "AGESPWDF", 0},
        {"C07ea", "AEC07", 7},  // letters after the room, any case
        {"CxxA", "A", 0},       // a room that is not a number: any room
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const Privileges p = ParsePrivileges(QString::fromLatin1(c.in));
        EXPECT_EQ(p.room, c.room) << c.in;
        EXPECT_EQ(BuildPrivileges(p), QString::fromLatin1(c.out)) << c.in;
    }
    Privileges p = ParsePrivileges(QStringLiteral("AC07"));
    p.room = 0; // "Cualquiera"
    EXPECT_EQ(BuildPrivileges(p), QStringLiteral("A"));
}

TEST(UserPrivileges, TickingKeepsTheBoxesExclusive)
{
    Privileges p = ParsePrivileges(QStringLiteral("AGEPWD"));
    ApplyTick(p, u'S', true);
    EXPECT_EQ(BuildPrivileges(p), QStringLiteral("SWD"));
    ApplyTick(p, u'P', true); // P does not untick S
    EXPECT_EQ(BuildPrivileges(p), QStringLiteral("SPWD"));
    for (QChar c : {u'A', u'G', u'E'}) {
        Privileges q = ParsePrivileges(QStringLiteral("S"));
        ApplyTick(q, c, true);
        EXPECT_FALSE(q.has(u'S')) << c.toLatin1();
    }
    ApplyTick(p, u'S', false);
    EXPECT_EQ(BuildPrivileges(p), QStringLiteral("PWD"));
}

TEST(UserPrivileges, WebAgendaComplexity)
{
    struct Case { const char* name; const char* password; bool nameOk; bool passwordOk; };
    const Case cases[] = {
        {"AnaLopez", "Clave123", true, true},
        {"analopez", "clave123", false, false}, // 8 characters, no capital
        {"AnaLope", "Clave12", false, false},   // 7 characters is not enough
        {"ANALOPEZ", "CLAVE123", false, false}, // no small letter
        {"AnaLopez", "ClaveAbc", true, false},  // no digit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebAgendaNameOk(QString::fromLatin1(c.name)), c.nameOk) << c.name;
        EXPECT_EQ(WebAgendaPasswordOk(QString::fromLatin1(c.password)), c.passwordOk) << c.password;
    }
}

TEST(UserPeriod, FirstDayInsideLastDayOutside)
{
    const TDateTime day = EncodeDate(2026, 5, 14);
    const TDateTime morning = day + 8.0 / 24;
    EXPECT_EQ(PeriodAt(day, 0, morning), PeriodState::Inside);           // starts today
    EXPECT_EQ(PeriodAt(day + 1, 0, morning), PeriodState::NotStarted);   // starts tomorrow
    EXPECT_EQ(PeriodAt(0, day, morning), PeriodState::Expired);          // ends today: refused
    EXPECT_EQ(PeriodAt(0, day, day - 1 + 23.9 / 24), PeriodState::Inside); // the day before
    EXPECT_EQ(PeriodAt(0, 0, morning), PeriodState::Inside);
    // The activity window's rule is the same.
    QString reg = QStringLiteral("|Nombre:Ana|");
    SetRegDate(reg, QStringLiteral("FechaFinal"), day);
    EXPECT_FALSE(IsActiveAt(reg, morning));
    EXPECT_TRUE(IsActiveAt(reg, day - 0.5));
    SetRegBool(reg, QStringLiteral("Bloqueado"), true);
    EXPECT_FALSE(IsActiveAt(reg, day - 0.5));
}

TEST(UserPeriod, DateProposals)
{
    EXPECT_EQ(ProposeStartDate(EncodeDate(2026, 12, 17)), EncodeDate(2027, 1, 1));
    EXPECT_EQ(ProposeEndDate(0, EncodeDate(2026, 3, 31)), EncodeDate(2026, 4, 1));
    EXPECT_EQ(ProposeEndDate(EncodeDate(2026, 6, 10), EncodeDate(2026, 3, 31)), EncodeDate(2026, 7, 1));
}

TEST(UserRecord, StoresOnlyTheHashAndKeepsOtherItems)
{
    UserEdit edit;
    edit.nombre = QStringLiteral("Ana");
    edit.nuevaClave = QStringLiteral("Secreto9");
    edit.privilegios = ParsePrivileges(QStringLiteral("EA"));
    edit.fechaFinal = EncodeDate(2026, 5, 14) + 0.5;
    const QString old = QStringLiteral("|FechaInicial:46000|Extra:1|Clave:viejo|");
    const QString reg = BuildUserRecord(old, edit);
    EXPECT_FALSE(reg.contains(QStringLiteral("Secreto9"), Qt::CaseInsensitive));
    EXPECT_FALSE(reg.contains(QStringLiteral("viejo")));
    EXPECT_TRUE(TData_Q11::PasswordMatches(GetRegStr(reg, QStringLiteral("Clave")), QStringLiteral("secreto9")));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Privilegios")), QStringLiteral("AE"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Bloqueado")), QStringLiteral("False"));
    EXPECT_EQ(GetRegStr(reg, QStringLiteral("Extra")), QStringLiteral("1"));
    EXPECT_FALSE(reg.contains(QStringLiteral("FechaInicial"))); // empty box: item removed
    EXPECT_EQ(RecordDay(reg, QStringLiteral("FechaFinal")), EncodeDate(2026, 5, 14));

    // An unchanged password keeps the stored hash; a legacy clear one is hashed.
    edit.nuevaClave.clear();
    EXPECT_EQ(GetRegStr(BuildUserRecord(reg, edit), QStringLiteral("Clave")), GetRegStr(reg, QStringLiteral("Clave")));
    const QString legacy = BuildUserRecord(QStringLiteral("|Clave:Viejo1|"), edit);
    EXPECT_TRUE(TData_Q11::PasswordMatches(GetRegStr(legacy, QStringLiteral("Clave")), QStringLiteral("VIEJO1")));
}

namespace {

// A store of user records (id -> text) and what the login left behind.
struct FakeLogin
{
    std::map<QString, QString> store;
    QStringList log;
    QList<bool> activity;
    QString remembered = QStringLiteral("previo");
    TDateTime now = EncodeDate(2026, 5, 14) + 10.0 / 24;
    LoginEnvironment env;
    TSES session;

    FakeLogin()
    {
        env.findUser = [this](const QString& name, const QString& password) -> QString {
            for (auto& [id, reg] : store)
                if (GetRegStr(reg, QStringLiteral("Nombre")).toUpper() == name.toUpper()
                    && TData_Q11::PasswordMatches(GetRegStr(reg, QStringLiteral("Clave")), password)) {
                    QString r = reg;
                    SetRegStr(r, QStringLiteral("Id"), id);
                    return r;
                }
            return {};
        };
        env.clearTextUsers = [this](const QString& name) {
            QStringList out;
            for (auto& [id, reg] : store) {
                const QString clave = GetRegStr(reg, QStringLiteral("Clave"));
                if (GetRegStr(reg, QStringLiteral("Nombre")).toUpper() == name.toUpper() && !clave.isEmpty()
                    && !TData_Q11::IsPasswordHash(clave)) {
                    QString r = reg;
                    SetRegStr(r, QStringLiteral("Id"), id);
                    out << r;
                }
            }
            return out;
        };
        env.postUser = [this](const QString& id, const QString& reg) { store[id] = reg; };
        env.logAccess = [this](const QString& a, const QString& t) { log << a + u' ' + t; };
        env.activity = [this](bool ok) { activity << ok; };
        env.rememberUser = [this](const QString& name) { remembered = name; };
        env.now = [this] { return now; };
    }

    void addUser(const QString& id, const QString& name, const QString& password, const QString& extra = {})
    {
        store[id] = QStringLiteral("|Nombre:") + name + QStringLiteral("|Clave:") + TData_Q11::HashPassword(password)
            + QStringLiteral("|Privilegios:AEC03") + extra + u'|';
    }
};

} // namespace

TEST(UserLogin, DecisionTable)
{
    const TDateTime today = EncodeDate(2026, 5, 14);
    const QString day = FloatToGeneralText(today);
    const QString tomorrow = FloatToGeneralText(today + 1);
    struct Case
    {
        const char* what;
        QString extra;       // items of the stored user "Ana" / "Clave1"
        QString keyHash;     // the administrator key's hash
        QString name, password;
        LoginOutcome outcome;
    };
    const QString key = HashMasterKey(QStringLiteral("Llave-Maestra7"));
    const Case cases[] = {
        {"exact", {}, {}, "Ana", "Clave1", LoginOutcome::Ok},
        {"other case", {}, {}, "ANA", "clave1", LoginOutcome::Ok},
        {"wrong password", {}, {}, "Ana", "Clave2", LoginOutcome::Wrong},
        {"empty fields, no key", {}, {}, "", "", LoginOutcome::Wrong},
        {"empty fields with a key", {}, key, "", "", LoginOutcome::Wrong},
        {"key in the password field", {}, key, "cualquiera", "Llave-Maestra7", LoginOutcome::MasterKey},
        {"key in another case", {}, key, "x", "LLAVE-MAESTRA7", LoginOutcome::Wrong},
        {"key in the name field", {}, key, "Llave-Maestra7", "", LoginOutcome::Wrong},
        {"blocked", "|Bloqueado:True", {}, "Ana", "Clave1", LoginOutcome::Blocked},
        {"starts today", "|FechaInicial:" + day, {}, "Ana", "Clave1", LoginOutcome::Ok},
        {"starts tomorrow", "|FechaInicial:" + tomorrow, {}, "Ana", "Clave1", LoginOutcome::NotStarted},
        {"ends today", "|FechaFinal:" + day, {}, "Ana", "Clave1", LoginOutcome::Expired},
        {"ends tomorrow", "|FechaFinal:" + tomorrow, {}, "Ana", "Clave1", LoginOutcome::Ok},
    };
    for (const Case& c : cases) {
        FakeLogin f;
        f.addUser(QStringLiteral("11000001"), QStringLiteral("Ana"), QStringLiteral("Clave1"), c.extra);
        f.env.masterKeyHash = c.keyHash;
        const LoginResult r = DecideLogin(f.env, f.session, c.name, c.password);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        ASSERT_EQ(f.activity.size(), 1) << c.what;
        const bool ok = c.outcome == LoginOutcome::Ok || c.outcome == LoginOutcome::MasterKey;
        EXPECT_EQ(f.activity[0], ok) << c.what;
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(f.log.join(u'\n').contains(c.password, Qt::CaseInsensitive)) << c.what;
        }
        switch (c.outcome) {
        case LoginOutcome::Ok:
            EXPECT_EQ(f.session.NombreUsuario, QStringLiteral("Ana")) << c.what;
            EXPECT_EQ(f.session.IdUsuario, 11000001);
            EXPECT_EQ(f.session.Privilegios, QStringLiteral("AEC03"));
            EXPECT_EQ(f.remembered, QStringLiteral("Ana"));
            EXPECT_EQ(f.log, QStringList{QStringLiteral("ValidaUserOk User:Ana")}) << c.what;
            break;
        case LoginOutcome::MasterKey:
            EXPECT_EQ(f.session.NombreUsuario, QStringLiteral("MasterKey"));
            EXPECT_EQ(f.session.IdUsuario, 0);
            EXPECT_EQ(f.session.Privilegios, QStringLiteral("AGEPD"));
            EXPECT_EQ(f.remembered, QStringLiteral("previo")); // not changed by the key
            EXPECT_EQ(f.log, QStringList{QStringLiteral("ValidaUserOk User:MasterKey")});
            break;
        case LoginOutcome::Wrong:
            EXPECT_EQ(f.log, QStringList{QStringLiteral("ValidaUserError User:") + c.name}) << c.what;
            EXPECT_EQ(r.message, QStringLiteral("ERROR. Nombre de Usuario o password incorrectos."));
            break;
        default:
            EXPECT_TRUE(f.log.isEmpty()) << c.what;
            EXPECT_TRUE(r.message.startsWith(c.outcome == LoginOutcome::Blocked      ? QStringLiteral("E4918UMD")
                                             : c.outcome == LoginOutcome::NotStarted ? QStringLiteral("E4925UMD")
                                                                                     : QStringLiteral("E4932UFM")))
                << c.what;
            EXPECT_EQ(f.remembered, QStringLiteral("previo"));
        }
    }
}

TEST(UserLogin, ClearTextPasswordLogsInOnceAndIsHashedAtOnce)
{
    FakeLogin f;
    f.store[QStringLiteral("11000004")] = QStringLiteral("|Nombre:Luis|Clave:Viejo77|Privilegios:G|");
    EXPECT_EQ(DecideLogin(f.env, f.session, QStringLiteral("luis"), QStringLiteral("wrong")).outcome, LoginOutcome::Wrong);
    EXPECT_EQ(f.store[QStringLiteral("11000004")], QStringLiteral("|Nombre:Luis|Clave:Viejo77|Privilegios:G|"));

    EXPECT_EQ(DecideLogin(f.env, f.session, QStringLiteral("luis"), QStringLiteral("viejo77")).outcome, LoginOutcome::Ok);
    const QString stored = f.store[QStringLiteral("11000004")];
    EXPECT_FALSE(stored.contains(QStringLiteral("Viejo77"), Qt::CaseInsensitive));
    EXPECT_FALSE(stored.contains(QStringLiteral("|Id:")));
    EXPECT_TRUE(TData_Q11::PasswordMatches(GetRegStr(stored, QStringLiteral("Clave")), QStringLiteral("Viejo77")));
    EXPECT_TRUE(f.log.contains(QStringLiteral("ClaveProtegida User:Luis")));
    EXPECT_FALSE(f.log.join(u' ').contains(QStringLiteral("iejo77")));
}

TEST(UserLogin, AttemptsAndDelaysAndExactKey)
{
    EXPECT_EQ(DelayBeforeAttemptMs(1), 0);
    EXPECT_EQ(DelayBeforeAttemptMs(2), 1000);
    EXPECT_EQ(DelayBeforeAttemptMs(3), 2000);
    EXPECT_EQ(MaxLoginAttempts, 3);
    EXPECT_TRUE(HashMasterKey({}).isEmpty());
    EXPECT_FALSE(MasterKeyMatches({}, {}));
    const QString hash = HashMasterKey(QStringLiteral("aB3"));
    EXPECT_TRUE(TData_Q11::IsPasswordHash(hash));
    EXPECT_TRUE(MasterKeyMatches(hash, QStringLiteral("aB3")));
    EXPECT_FALSE(MasterKeyMatches(hash, QStringLiteral("AB3")));
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abcd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
}
