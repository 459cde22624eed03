#include "shell/UpdateCheck.h"

#include "core/Files.h"
#include "core/LocalServers.h"
#include "core/ProcessHooks.h"
#include "core/Scramblers.h"
#include "core/SetupRevisions.h"
#include "core/UnitModDic.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/ini/IniFile.h"
#include "shell/PatientLinks.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"

#include <QUrl>

namespace {

const QString MainSection = QStringLiteral("FrmMDI");
const QString LastTestKey = QStringLiteral("LastUpdateTest");

// The text with each "%s" replaced by the next value, in order.
QString FormatS(QString text, const QStringList& values)
{
    qsizetype at = 0;
    for (const QString& v : values) {
        at = text.indexOf(QStringLiteral("%s"), at);
        if (at < 0)
            break;
        text.replace(at, 2, v);
        at += v.size();
    }
    return text;
}

int DayNumber(const QDate& date)
{
    return int(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

UpdateCheckLinks& UpdateCheckLinksOf(ShellContext& context)
{
    return context.moduleTable<UpdateCheckLinks>();
}

QString SetupPatternSetting(ShellContext& context)
{
    return context.appIni()
        .ReadString(QString::fromUtf16(settings::SectionInstalacion), QStringLiteral("PatronSetup"), QStringLiteral("Q11Setup.11.*"))
        .trimmed();
}

QString DownloadsPageUrl(const QString& portalHost, const QString& accountNumber)
{
    const QString host = PortalHost(portalHost, false);
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(9005);
    url.setPath(QStringLiteral("/"));
    url.setQuery(DownloadLinkToken(accountNumber));
    return url.isValid() ? url.toString(QUrl::FullyEncoded) : QString();
}

UpdateAnswer DecideUpdateAnswer(const QString& latest, const QString& current, bool askedByUser)
{
    if (latest.isEmpty())
        return askedByUser ? UpdateAnswer::AskAnyway : UpdateAnswer::Nothing;
    if (CompareRevisions(latest, current) > 0)
        return UpdateAnswer::OfferNewer;
    return askedByUser ? UpdateAnswer::AlreadyNewest : UpdateAnswer::Nothing;
}

QString CurrentSetupName(const QString& latest, const QString& fileVersion)
{
    return latest.section(u'.', 0, 0) + u'.' + fileVersion + QStringLiteral(".exe");
}

UpdateCheck::UpdateCheck(ShellContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    openPage = [](const QString& url) { return os::OpenWithDefaultProgram(url); };
    programVersion = [] { return FileVersionStr(); };
}

QString UpdateCheck::tra(const QString& key, const QString& def) const
{
    return m_context.dictionary().Tra(key, def);
}

void UpdateCheck::CompruebaActualizaciones(int periodDays)
{
    if (m_busy)
        return;
    const bool askedByUser = periodDays <= 0;
    if (!askedByUser) {
        const int last = m_context.appIni().ReadInteger(MainSection, LastTestKey, 0);
        const int day = DayNumber(today());
        if (!UpdateCheckDue(last, day, periodDays))
            return;
        // Written before asking, so that a failed query also counts as a check.
        m_context.appIni().WriteInteger(MainSection, LastTestKey, day);
    }
    SetupRevisionSource* source = UpdateCheckLinksOf(m_context).revisions;
    const QString pattern = SetupPatternSetting(m_context);
    if (!source || !IsSetupPattern(pattern)) {
        answer(QString(), askedByUser);
        return;
    }
    m_busy = true;
    source->ask(pattern, this, [this, askedByUser](const QString& latest) {
        m_busy = false;
        answer(latest, askedByUser);
    });
}

void UpdateCheck::answer(const QString& latest, bool askedByUser)
{
    const QString current = CurrentSetupName(latest, programVersion());
    const UpdateAnswer what = DecideUpdateAnswer(latest, current, askedByUser);
    const QString title = tra(QStringLiteral("Buscar Actualizaciones"), {});
    const QString yesNo = tra(QStringLiteral("Sí"), {}) + u'|' + tra(QStringLiteral("No"), {});
    bool go = false;
    switch (what) {
    case UpdateAnswer::Nothing:
        break;
    case UpdateAnswer::AskAnyway: {
        const QString text = tra(QStringLiteral("435"),
                                 QStringLiteral("No se pudo determinar la revisión disponible. ¿Desea de todos modos "
                                                "acceder ahora a la web de descargas para ver si necesita actualizar "
                                                "su programa?"));
        go = CallMessageDlgChoice(title, text, yesNo, 2, false) == 1;
        break;
    }
    case UpdateAnswer::OfferNewer: {
        const QString text = FormatS(tra(QStringLiteral("436"),
                                         QStringLiteral("Su revisión de programa actual es \"%s\" y esta disponible "
                                                        "la revisión \"%s\". ¿Desea acceder ahora a la web de "
                                                        "descargas para actualizar su programa?")),
                                     {RevisionMostrada(current), RevisionMostrada(latest)});
        go = CallMessageDlgChoice(title, text, yesNo, 2, false) == 1;
        break;
    }
    case UpdateAnswer::AlreadyNewest: {
        const QString text = FormatS(tra(QStringLiteral("437"),
                                         QStringLiteral("Su revisión de programa actual es \"%s\" y es la mas "
                                                        "actual. No necesita actualizar su programa en este "
                                                        "momento.")),
                                     {RevisionMostrada(current)});
        CallMessageDlgChoice(title, text, tra(QStringLiteral("Cerrar"), {}), 2, false);
        break;
    }
    }
    bool opened = false;
    if (go) {
        const QString url = DownloadsPageUrl(
            LocalServers() ? QStringLiteral("127.0.0.1") : m_context.settings().Live().Instalacion.PortalWeb,
            m_context.session().Numero());
        opened = !url.isEmpty() && openPage && openPage(url);
        if (url.isEmpty())
            CallMessageDlgChoice(title, tra(QStringLiteral("No hay un portal web configurado."), {}), QString(), 1,
                                 false);
    }
    if (finished)
        finished(what, go);
    if (opened && closeProgram)
        closeProgram();
}
