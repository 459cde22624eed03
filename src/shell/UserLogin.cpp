#include "shell/UserLogin.h"

#include "core/RecordText.h"
#include "core/DateText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/UserAccounts.h"

namespace users {

namespace {

const QString BlockedText = QStringLiteral(
    "E4918UMD: This user is blocked. contact your account manager. Este usuario esta bloqueado. Contacte con su "
    "administrador de cuentas.");
const QString NotStartedText = QStringLiteral(
    "E4925UMD: The period of use of the program for this user has not yet started. El periodo de uso del programa "
    "para este usuario aun no a empezado. Contacte con su administrador de cuentas.");
const QString ExpiredText = QStringLiteral(
    "E4932UFM: The period of use of the program for this user has expired. El periodo de uso del programa para este "
    "usuario a terminado. Contacte con su administrador de cuentas.");

// The record of an older installation whose `Clave` is still the typed
// password in the clear (any case), or empty text.
QString findClearTextUser(const LoginEnvironment& env, const QString& name, const QString& password)
{
    if (!env.clearTextUsers)
        return {};
    const QByteArray typed = password.toUpper().toUtf8();
    QString found;
    for (const QString& reg : env.clearTextUsers(name)) {
        const QString stored = GetRegStr(reg, QStringLiteral("Clave"));
        // Every candidate is compared, so the time does not tell which one matched.
        if (!stored.isEmpty() && ConstantTimeEquals(stored.toUpper().toUtf8(), typed) && found.isEmpty())
            found = reg;
    }
    return found;
}

} // namespace

bool ConstantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    unsigned diff = unsigned(a.size() ^ b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? uchar(a[i]) : 0;
        const unsigned char y = i < b.size() ? uchar(b[i]) : 0;
        diff |= unsigned(x ^ y);
    }
    return diff == 0;
}

QString HashMasterKey(const QString& key)
{
    return key.isEmpty() ? QString() : TData_Q11::HashSecret(key);
}

bool MasterKeyMatches(const QString& hash, const QString& typed)
{
    return !hash.isEmpty() && !typed.isEmpty() && TData_Q11::SecretMatches(hash, typed);
}

int DelayBeforeAttemptMs(int attempt)
{
    return attempt <= 1 ? 0 : 1000 << (attempt - 2);
}

LoginResult DecideLogin(const LoginEnvironment& env, TSES& session, const QString& name, const QString& password)
{
    if (MasterKeyMatches(env.masterKeyHash, password)) {
        session.EntrarComoMasterKey();
        env.logAccess(QStringLiteral("ValidaUserOk"), QStringLiteral("User:") + session.NombreUsuario);
        env.activity(true);
        return {LoginOutcome::MasterKey, {}};
    }

    QString reg = env.findUser(name, password);
    if (reg.isEmpty()) {
        reg = findClearTextUser(env, name, password);
        if (!reg.isEmpty()) {
            // Replaced at once by its hash: the store never keeps it otherwise.
            QString stored = reg;
            const QString id = GetRegStr(stored, QStringLiteral("Id"));
            DelRegKeyNorm(stored, QStringLiteral("Id"));
            SetRegStr(stored, QStringLiteral("Clave"), TData_Q11::HashPassword(password));
            env.postUser(id, stored);
            env.logAccess(QStringLiteral("ClaveProtegida"),
                          QStringLiteral("User:") + GetRegStr(reg, QStringLiteral("Nombre")));
        }
    }
    if (reg.isEmpty()) {
        env.logAccess(QStringLiteral("ValidaUserError"), QStringLiteral("User:") + name);
        env.activity(false);
        return {LoginOutcome::Wrong, QStringLiteral("ERROR. Nombre de Usuario o password incorrectos.")};
    }

    session.EntrarComoUsuario(GetRegStr(reg, QStringLiteral("Nombre")), GetRegStr(reg, QStringLiteral("Id")).toInt(),
                              GetRegStr(reg, QStringLiteral("Privilegios")));
    const auto refuse = [&](LoginOutcome outcome, const QString& text) {
        env.activity(false);
        return LoginResult{outcome, text};
    };
    if (GetRegBool(reg, QStringLiteral("Bloqueado"), false))
        return refuse(LoginOutcome::Blocked, BlockedText);
    switch (PeriodAt(RecordDay(reg, QStringLiteral("FechaInicial")), RecordDay(reg, QStringLiteral("FechaFinal")),
                     env.now())) {
    case PeriodState::NotStarted:
        return refuse(LoginOutcome::NotStarted, NotStartedText);
    case PeriodState::Expired:
        return refuse(LoginOutcome::Expired, ExpiredText);
    case PeriodState::Inside:
        break;
    }
    env.logAccess(QStringLiteral("ValidaUserOk"), QStringLiteral("User:") + session.NombreUsuario);
    env.rememberUser(session.NombreUsuario);
    env.activity(true);
    return {LoginOutcome::Ok, {}};
}

QStringList UserIdsByName(ShellContext& context)
{
    return context.facade()
        .GetList(RecordKinds::FirstIdOfKind(RecordKinds::Usuarios), RecordKinds::LastIdOfKind(RecordKinds::Usuarios), {},
                 QStringLiteral("Nombre"), {})
        .split(u'|', Qt::SkipEmptyParts);
}

LoginEnvironment ProgramLoginEnvironment(ShellContext& context)
{
    LoginEnvironment env;
    env.findUser = [&context](const QString& name, const QString& password) {
        return context.data().ValidaUsuario(name, password);
    };
    env.clearTextUsers = [&context](const QString& name) {
        QStringList found;
        for (const QString& id : UserIdsByName(context)) {
            QString reg = context.facade().GetReg(id);
            const QString clave = GetRegStr(reg, QStringLiteral("Clave"));
            if (GetRegStr(reg, QStringLiteral("Nombre")).toUpper() == name.toUpper() && !clave.isEmpty()
                && !TData_Q11::IsPasswordHash(clave)) {
                SetRegStr(reg, QStringLiteral("Id"), id);
                found << reg;
            }
        }
        return found;
    };
    env.postUser = [&context](const QString& id, const QString& reg) { context.facade().PostReg(id, reg); };
    env.logAccess = [&context](const QString& accion, const QString& texto) { context.facade().LogAccess(accion, texto); };
    env.activity = [&context](bool ok) { context.facade().Registra_Actividad_Usuario_TRV(ok ? taLoginOk : taLoginError); };
    env.rememberUser = [&context](const QString& name) {
        context.appIni().WriteString(QStringLiteral("FrmMDI"), QStringLiteral("LastUserName"), name);
    };
    env.now = [] { return NowLocal(); };
    env.masterKeyHash = context.appIni().ReadString(QString::fromUtf16(MasterKeySection),
                                                    QString::fromUtf16(MasterKeyItem), {});
    return env;
}

} // namespace users
