#pragma once
// The synchronisation module's implementation of the shell's cloud-sync
// service: the probe, the background worker and the manual worker over one
// record store, with the settings kept as an immutable snapshot that a new
// one replaces whole.

#include "shell/CloudSyncService.h"
#include "sync/SyncWorkers.h"

#include <mutex>

class RecordFacade;
class TData_Q11;
namespace ini {
class IniFile;
}
class TSES;

class CloudSync : public CloudSyncService
{
public:
    CloudSync(TData_Q11& data, RecordFacade& facade, QString dataRoot, SyncSettingsSnapshot settings,
              UiPoster poster = QueuedOnApplication());
    ~CloudSync() override;

    // The snapshot of the installation's settings (INI section "Nube" and
    // the session's installation details).
    static SyncSettingsSnapshot ReadSettings(const ini::IniFile& appIni, const TSES& session, const QString& dataRoot);
    void setSettings(SyncSettingsSnapshot settings);
    std::shared_ptr<const SyncSettingsSnapshot> settings() const;

    bool requestProbe(TDateTime lastSyncUtc) override;
    bool probeRunning() const override;
    int aBajar() const override;
    bool ultimoFueOk() const override;
    bool requestBackgroundPass(qint64 idRegistroActual) override;
    bool backgroundRunning() const override;
    qint64 takeIdRegistroConCambios(qint64 idPaciente) override;
    bool requestManualPass(bool fullSincro) override;
    bool manualRunning() const override;
    bool requestDialogPass(const ManualPassRequest& request) override;
    void stopDialogPass() override;
    void setBackgroundPaused(bool paused) override;
    bool backgroundPaused() const override;
    bool syncInProgress() const override;
    TDateTime lastSyncTime() override;
    int localChangesSince(TDateTime utc) override;

    CloudProbe& probe() { return *m_probe; }
    SyncWorker& background() { return *m_background; }
    SyncWorker& manual() { return *m_manual; }

private:
    TData_Q11& m_data;
    RecordFacade& m_facade;
    QString m_dataRoot;
    mutable std::mutex m_settingsLock;
    std::shared_ptr<const SyncSettingsSnapshot> m_settings;
    // Holders of the background pause: the import dialog while shown and
    // each manual pass from its request to its end.
    std::atomic<int> m_paused{0};
    std::unique_ptr<CloudProbe> m_probe;
    std::unique_ptr<SyncWorker> m_background;
    std::unique_ptr<SyncWorker> m_manual;
};
