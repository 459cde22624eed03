#include "shell/AccessRights.h"

#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

namespace {

struct Rule
{
    GuardedAction action;
    const char* needsOneOf; // empty: no letter needed; the first one names the privilege
    const char* barredBy;   // any of these letters refuses
};

// The table every entry point asks.
constexpr Rule Rules[] = {
    {GuardedAction::ClinicalRecord, "", "S"},
    {GuardedAction::Diet, "", "S"},
    {GuardedAction::Report, "", "S"},
    {GuardedAction::PatientPhotos, "", "S"},
    {GuardedAction::ClinicalPanels, "", "S"},
    {GuardedAction::CashEntry, "", "SF"},
    {GuardedAction::CashBook, "G", "F"},
    {GuardedAction::Contacts, "G", ""},
    {GuardedAction::UserActivity, "A", ""},
    {GuardedAction::Statistics, "E", ""},
    {GuardedAction::UpdateCheck, "A", ""},
    {GuardedAction::BankEditor, "PA", ""},
    {GuardedAction::HomeMeasurements, "D", "S"},
    {GuardedAction::Administration, "A", ""},
};

const Rule& RuleOf(GuardedAction action)
{
    for (const Rule& r : Rules)
        if (r.action == action)
            return r;
    return Rules[0];
}

} // namespace

QString PrivilegeCaption(QChar letter)
{
    switch (letter.toUpper().unicode()) {
    case u'A': return QStringLiteral("Administrador");
    case u'G': return QStringLiteral("Gestión de Contactos");
    case u'E': return QStringLiteral("Estadísticas");
    case u'S': return QStringLiteral("Solo Agenda y Pacientes");
    case u'P': return QStringLiteral("Permite Personalizar BDA");
    case u'W': return QStringLiteral("Acceso a la Agenda Web");
    case u'D': return QStringLiteral("Permite Sincronizar Datos");
    case u'F': return QStringLiteral("Ocultar Facturación");
    default: return {};
    }
}

QString RefusalReason(const PrivilegeTest& hasPrivilege, GuardedAction action)
{
    const auto has = [&hasPrivilege](QChar letter) { return hasPrivilege && hasPrivilege(QString(letter)); };
    const Rule& rule = RuleOf(action);
    const QString needs = QString::fromLatin1(rule.needsOneOf);
    if (!needs.isEmpty()) {
        bool granted = false;
        for (QChar letter : needs)
            granted = granted || has(letter);
        if (!granted) {
            QString reason = QStringLiteral("Su usuario no tiene el privilegio \"") + PrivilegeCaption(needs.at(0)) + u'"';
            if (needs.contains(u'A') && needs.at(0) != u'A')
                reason += QStringLiteral(" ni el de administrador");
            return reason + u'.';
        }
    }
    for (QChar letter : QString::fromLatin1(rule.barredBy))
        if (has(letter))
            return QStringLiteral("Su usuario tiene el privilegio \"") + PrivilegeCaption(letter) + QStringLiteral("\".");
    return {};
}

QString RefusalReason(const TSES& session, GuardedAction action)
{
    return RefusalReason([&session](const QString& letters) { return session.TienePrivilegios(letters); }, action);
}

bool MayDo(const PrivilegeTest& hasPrivilege, GuardedAction action)
{
    return RefusalReason(hasPrivilege, action).isEmpty();
}

bool MayDo(const TSES& session, GuardedAction action)
{
    return RefusalReason(session, action).isEmpty();
}

std::optional<GuardedAction> TextCommandAction(const QString& command)
{
    for (const char* backup : {"HacerBackUpDia", "HacerBackUp"})
        if (command.compare(QLatin1String(backup), Qt::CaseInsensitive) == 0)
            return GuardedAction::Administration;
    return std::nullopt;
}

QString TextCommandRefusal(const TSES& session, const QString& command)
{
    const std::optional<GuardedAction> action = TextCommandAction(command);
    return action ? RefusalReason(session, *action) : QString();
}

bool RefuseAction(ShellContext& context, GuardedAction action)
{
    const QString reason = RefusalReason(context.session(), action);
    if (reason.isEmpty())
        return false;
    TModDic& dic = context.dictionary();
    CallMessageDlgChoice(dic.Tra(QStringLiteral("Atención")), dic.Tra(reason), QString(), 1, false);
    return true;
}
