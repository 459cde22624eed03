#pragma once
// The settings store: the live settings model of the run (SettingsModel.h),
// loaded from and saved to the application INI file, "PROXY.INI", the
// installation's keys file and record 14000006 of the record store.
//
// Sections and keys: section "DlgConfigurar" of the application file, the
// diet engine's switches in "DlgConfigurarVM2", the proxy in section
// "DlgConfigurar" of "PROXY.INI"; each key is the name of the control that
// shows it. Painted checks are written "1"/"0", value buttons as decimal
// integers, memos on one line with "<13><10>", date-times as the regional
// fixed-format text. Every key is written on its own and reaches the disk
// at once.
//
// Threads: the live model belongs to the user-interface thread. Worker
// threads take Snapshot(), an immutable copy replaced on every load and save.

#include "shell/SettingsModel.h"
#include "shell/SettingsPasswords.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class RecordFacade;
class TSES;
struct TSESInstalacion;
namespace ini {
class IniFile;
}

class TSettingsStore
{
public:
    // proxyIniFileName is "PROXY.INI" beside the application file;
    // keysFileName the installation's keys file (InstallationKeys::FileNameFor).
    TSettingsStore(ini::IniFile& appIni, const QString& proxyIniFileName, const QString& keysFileName);
    ~TSettingsStore();
    TSettingsStore(const TSettingsStore&) = delete;
    TSettingsStore& operator=(const TSettingsStore&) = delete;

    // Translation of the defaults that are texts of the interface.
    void setTranslator(std::function<QString(const QString&)> tra) { m_tra = std::move(tra); }
    // The record store and session whose record 14000006 holds the web-page
    // texts; none until the data file opens.
    void setRecordStore(RecordFacade* facade, TSES* session);

    // The installation's practice details, support contact and design font
    // from the section "Instalacion" of the application file.
    static settings::TInstalacion ReadInstalacion(const ini::IniFile& appIni);
    static TSESInstalacion SessionInstalacion(const settings::TInstalacion& instalacion);
    // Puts the keys file's keys, the support contact and the design font in force.
    void ApplyInstallation();

    // The live model (user-interface thread only).
    settings::TSettings& Live() { return m_live; }
    const settings::TSettings& Live() const { return m_live; }
    int GetCriterioObesidad() const { return m_live.Ajustes.GetCriterioObesidad(); }
    // An immutable copy for worker threads; any thread may call it.
    std::shared_ptr<const settings::TSettings> Snapshot() const;

    // Loads every setting from the files into the live model; a missing
    // file, key or unreadable value gives the default. A password found in
    // an older form is stored again at once in the installation's form.
    void Cargar();
    // Writes every setting of the live model; then, when the web-page texts
    // were loaded and differ from the record, posts record 14000006.
    void Grabar();
    // Writes the SMTP option menu's keys (the menu saves them when applied).
    void GrabarOpcionesSmtp();
    // Writes the settings without a control (TOtros but BackUpAvisar, which
    // Grabar writes): their owners (backup reminder, cash export, import,
    // charts) save them when they change them, and Grabar leaves them alone.
    void GrabarOtros();

    // Reads record 14000006 into the live model (creating it with the
    // practice's name when missing); called once the record store is open.
    void CargarTextosWeb();
    bool TextosWebCargados() const { return m_webLoaded; }

    // Whether a stored password could not be deciphered (it is kept as
    // stored until the user types a new one).
    bool EmailPasswordUnreadable() const { return m_email.Form == settings::StoredPasswordForm::Unreadable; }
    bool ProxyPasswordUnreadable() const { return m_proxy.Form == settings::StoredPasswordForm::Unreadable; }
    // A mark of the stored passwords this installation cannot read (the keys
    // they were stored under stayed on another computer: a restored backup
    // never holds the keys file); empty when every password reads. The
    // start-up asks for them again once per mark.
    QString UnreadablePasswordsMark() const;

    // The default of "txtCabeceraFactura": "<" + translation of "vacio" + ">".
    QString DefaultCabeceraFactura() const;
    const QString& proxyIniFileName() const;
    const QString& keysFileName() const { return m_keys.fileName(); }

private:
    struct PasswordState
    {
        QString stored;   // the value as in the file
        QString loaded;   // what the model received
        settings::StoredPasswordForm Form = settings::StoredPasswordForm::Empty;
    };

    void cargarPassword(ini::IniFile& file, const QString& key, Keys::PasswordKeyId id, PasswordState& state,
                        QString& plain);
    void grabarPassword(ini::IniFile& file, const QString& key, Keys::PasswordKeyId id, PasswordState& state,
                        const QString& plain);
    void publish();

    ini::IniFile& m_appIni;
    std::unique_ptr<ini::IniFile> m_proxyIni;
    settings::InstallationKeys m_keys;
    bool m_ownKeys = false;
    std::function<QString(const QString&)> m_tra;
    RecordFacade* m_facade = nullptr;
    TSES* m_session = nullptr;

    settings::TSettings m_live;
    PasswordState m_email;
    PasswordState m_proxy;
    bool m_webLoaded = false;
    QString m_webTexto;
    QString m_webLink;

    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const settings::TSettings> m_snapshot;
};
