#include "sync/CloudSync.h"

#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "sync/CloudLinkSettings.h"
#include "sync/RecordStoreSide.h"
#include "sync/SyncRules.h"

CloudSync::CloudSync(TData_Q11& data, RecordFacade& facade, QString dataRoot, SyncSettingsSnapshot settings,
                     UiPoster poster)
    : m_data(data), m_facade(facade), m_dataRoot(std::move(dataRoot)),
      m_settings(std::make_shared<const SyncSettingsSnapshot>(std::move(settings)))
{
    SettingsSource source = [this] { return this->settings(); };
    auto local = [this] { return std::make_unique<RecordStoreSide>(m_data, m_facade, m_dataRoot); };
    m_probe = std::make_unique<CloudProbe>(source, poster);
    m_background = std::make_unique<SyncWorker>(false, local, source, poster, m_paused);
    m_manual = std::make_unique<SyncWorker>(true, local, source, poster, m_paused);
    m_probe->onDone = [this](const CloudProbeOutcome& outcome) {
        if (onProbeDone)
            onProbeDone(outcome);
    };
    for (SyncWorker* worker : {m_background.get(), m_manual.get()}) {
        worker->onLine = [this](const QString& line, bool deleteAll) {
            if (onStatusLine)
                onStatusLine(line, deleteAll);
        };
    }
    m_background->onDone = [this] {
        if (onPassDone)
            onPassDone(false);
    };
    m_manual->onManualEvent = [this](const ManualPassEvent& e) {
        if (onManualEvent)
            onManualEvent(e);
    };
    m_manual->onDone = [this] {
        if (onPassDone)
            onPassDone(true);
    };
}

CloudSync::~CloudSync()
{
    // Closing never waits on the server: every worker's connection is
    // cancelled at once, then the workers end before the store they use.
    m_manual->cancelForClosing();
    m_background->cancelForClosing();
    m_probe->cancelForClosing();
    m_manual.reset();
    m_background.reset();
    m_probe.reset();
}

SyncSettingsSnapshot CloudSync::ReadSettings(const ini::IniFile& appIni, const TSES& session, const QString& dataRoot)
{
    const QString section = QStringLiteral("Nube");
    const CloudLinkSettings link = CloudLinkSettings::Read(appIni);
    SyncSettingsSnapshot s;
    s.account = session.Numero();
    s.accountSecret = link.accountSecret;
    s.serverFingerprint = link.serverFingerprint;
    s.serverHost = appIni.ReadString(section, QStringLiteral("Servidor"), QString());
    s.serverPort = appIni.ReadInteger(section, QStringLiteral("Puerto"), 9002);
    s.useServerCopy = session.ConServidorLocal();
    s.sendOnly = appIni.ReadBool(section, QStringLiteral("SoloSalida"), false);
    s.installationNumber = appIni.ReadString(section, QStringLiteral("Instalacion"), QString());
    s.pcid = syncrules::ThisPcId(dataRoot);
    return s;
}

void CloudSync::setSettings(SyncSettingsSnapshot settings)
{
    auto fresh = std::make_shared<const SyncSettingsSnapshot>(std::move(settings));
    std::lock_guard lock(m_settingsLock);
    m_settings = std::move(fresh);
}

std::shared_ptr<const SyncSettingsSnapshot> CloudSync::settings() const
{
    std::lock_guard lock(m_settingsLock);
    return m_settings;
}

bool CloudSync::requestProbe(TDateTime lastSyncUtc)
{
    return m_probe->request(lastSyncUtc);
}

bool CloudSync::probeRunning() const
{
    return m_probe->busy();
}

int CloudSync::aBajar() const
{
    return m_probe->aBajar.load();
}

bool CloudSync::ultimoFueOk() const
{
    return m_probe->UltimoFueOk.load();
}

bool CloudSync::requestBackgroundPass(qint64 idRegistroActual)
{
    if (m_manual->busy())
        return false;
    return m_background->request(idRegistroActual);
}

bool CloudSync::backgroundRunning() const
{
    return m_background->busy();
}

qint64 CloudSync::takeIdRegistroConCambios(qint64 idPaciente)
{
    return m_background->takeIdRegistroConCambios(idPaciente);
}

bool CloudSync::requestManualPass(bool fullSincro)
{
    // The pause is set now, so a background pass gives up at its next test.
    if (m_manual->busy())
        return false;
    ++m_paused;
    if (!m_manual->request(0, fullSincro)) {
        --m_paused;
        return false;
    }
    return true;
}

bool CloudSync::requestDialogPass(const ManualPassRequest& request)
{
    if (m_manual->busy())
        return false;
    ++m_paused;
    if (!m_manual->requestDialog(request)) {
        --m_paused;
        return false;
    }
    return true;
}

void CloudSync::stopDialogPass()
{
    m_manual->stopDialog();
}

bool CloudSync::manualRunning() const
{
    return m_manual->busy();
}

void CloudSync::setBackgroundPaused(bool paused)
{
    if (paused) {
        ++m_paused;
        return;
    }
    // Lowered no further than nobody holding it.
    int held = m_paused.load();
    while (held > 0 && !m_paused.compare_exchange_weak(held, held - 1)) {
    }
}

bool CloudSync::backgroundPaused() const
{
    return m_paused.load() > 0;
}

bool CloudSync::syncInProgress() const
{
    return m_background->busy() || m_manual->busy();
}

TDateTime CloudSync::lastSyncTime()
{
    const QString pcid = settings()->pcid;
    TDateTime latest = 0;
    for (qint64 id : {syncrules::IdLastManualSync, syncrules::IdLastBackgroundSync}) {
        const QString text = m_facade.GetReg(id);
        if (GetRegStr(text, QStringLiteral("PCID")) == pcid)
            latest = std::max(latest, GetRegFloat(text, QStringLiteral("LastSincro")));
    }
    return latest;
}

int CloudSync::localChangesSince(TDateTime utc)
{
    auto lock = m_data.LockStore();
    int count = 0;
    for (const char* table : {"Main", "Borrados"})
        count += m_data.Db()
                     .scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)
                                 + QStringLiteral(" WHERE FechaRecUtc > ?"),
                             {utc})
                     .toInt();
    return count;
}
