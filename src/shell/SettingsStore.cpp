/*
 * Loads the program's settings from the application and proxy INI files into m_live, saves them
 * back, and hands out read-only snapshots of them. Tables pair each INI key with a member, so the
 * same list drives both Cargar and Grabar. ApplyInstallation has to run before Cargar, because it
 * puts the installation's keys in force and sets m_ownKeys, on which reading the passwords
 * depends. Two texts come from a database record instead, through CargarTextosWeb once
 * setRecordStore has supplied a facade. Edits to m_live reach Snapshot callers only when one of
 * the loading or saving methods calls publish.
 */
#include "shell/SettingsStore.h"

#include "core/ColourScheme.h"
#include "core/ErrorReport.h"
#include "core/Files.h"
#include "core/LegacyKeys.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "platform/error/Q11Error.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/UnitGlobal_SES.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>

using namespace settings;

namespace {

const QString Configurar = QString::fromUtf16(SectionConfigurar);
const QString ConfigurarVM2 = QString::fromUtf16(SectionConfigurarVM2);
const QString Instalacion = QString::fromUtf16(SectionInstalacion);

// Ties an INI key to a bool member of a settings page, so that one loop can read or write a whole
// page through "page.*field". A new switch needs only a new table row, and its default is the
// value in a default-constructed page.
template <class Page>
struct CheckKey
{
    const char16_t* key;
    bool Page::*field;
};

// The painted check buttons of section "DlgConfigurar" written with the
// start-up and display buttons, in the order of the file.
const CheckKey<TAjustes> AjustesChecks[] = {
    {u"BtnChkSincroNubeAlIniciarYCerrar", &TAjustes::BtnChkSincroNubeAlIniciarYCerrar},
    {u"BtnChkAlIniciarAbrirAgenda", &TAjustes::BtnChkAlIniciarAbrirAgenda},
    {u"BtnChkAlIniciarBuscarActualizaciones", &TAjustes::BtnChkAlIniciarBuscarActualizaciones},
    {u"BtnChkAlIniciarMostrarNovedades", &TAjustes::BtnChkAlIniciarMostrarNovedades},
    {u"BtnChkUsarMasaMuscularTotal", &TAjustes::BtnChkUsarMasaMuscularTotal},
    {u"BtnChkGraficoIMCenKG", &TAjustes::BtnChkGraficoIMCenKG},
    {u"BtnChkOcultarImpedanciasYaf", &TAjustes::BtnChkOcultarImpedanciasYaf},
    {u"BtnChkAniversariosEnLaAgenda", &TAjustes::BtnChkAniversariosEnLaAgenda},
};

// The diet engine's switches of section DlgConfigurarVM2.
const CheckKey<TVelmora> VelmoraChecks[] = {
    {u"BtnChkExcluyeIngPrin", &TVelmora::BtnChkExcluyeIngPrin},
    {u"BtnChkExcPorFaltaNutriente", &TVelmora::BtnChkExcPorFaltaNutriente},
    {u"BtnChkExcPorEstacionalidad", &TVelmora::BtnChkExcPorEstacionalidad},
    {u"BtnChkAvisoRecetasExcluidas", &TVelmora::BtnChkAvisoRecetasExcluidas},
    {u"BtnChkMostrarRepeticiones", &TVelmora::BtnChkMostrarRepeticiones},
    {u"BtnChkRepeticionesPorNombre", &TVelmora::BtnChkRepeticionesPorNombre},
    {u"BtnChkRepeticionesPorTipologia", &TVelmora::BtnChkRepeticionesPorTipologia},
    {u"BtnChkVerificaPorcentajesTotales", &TVelmora::BtnChkVerificaPorcentajesTotales},
    {u"BtnChkGrasasPMSxKcal", &TVelmora::BtnChkGrasasPMSxKcal},
    {u"BtnChkAutomataRedondeo10", &TVelmora::BtnChkAutomataRedondeo10},
    {u"BtnChkModoAbreviado", &TVelmora::BtnChkModoAbreviado},
    {u"BtnChkSoloNutrientes", &TVelmora::BtnChkSoloNutrientes},
    {u"BtnChkExcluirBloqueadas", &TVelmora::BtnChkExcluirBloqueadas},
    {u"BtnChkGramosBase", &TVelmora::BtnChkGramosBase},
    {u"BtnChkColoresVivos", &TVelmora::BtnChkColoresVivos},
};

// The integer counterpart of CheckKey, for TAjustes only; Cargar again takes the defaults from a
// default-constructed object.
struct ValueKey
{
    const char16_t* key;
    int TAjustes::*field;
};

const ValueKey AjustesValues[] = {
    {u"BtnDiferenciaInicial", &TAjustes::BtnDiferenciaInicial},
    {u"BtnNumeroDeSemanas", &TAjustes::BtnNumeroDeSemanas},
    {u"BtnHoraInicio", &TAjustes::BtnHoraInicio},
    {u"BtnHoraFinal", &TAjustes::BtnHoraFinal},
    {u"BtnRedondeoMinutos", &TAjustes::BtnRedondeoMinutos},
    {u"BtnMinutosPorVisita", &TAjustes::BtnMinutosPorVisita},
    {u"BtnNumeroDiasAlImprimir", &TAjustes::BtnNumeroDiasAlImprimir},
};

// The default is a function and not a string, so it is called at each Cargar and gives the text
// that applies at that moment.
struct TextKey
{
    const char16_t* key;
    QString TMensajes::*field;
    QString (*defaultText)();
};

const TextKey MensajesTexts[] = {
    {u"TxtTextoWhatsAppPassword", &TMensajes::TxtTextoWhatsAppPassword, &TMensajes::DefaultPassword},
    {u"TxtTextoWhatsAppCitas", &TMensajes::TxtTextoWhatsAppCitas, &TMensajes::DefaultCitas},
    {u"TxtTextoWhatsAppInformes", &TMensajes::TxtTextoWhatsAppInformes, &TMensajes::DefaultInformes},
    {u"TxtTextoWhatsAppFerlune", &TMensajes::TxtTextoWhatsAppFerlune, &TMensajes::DefaultFerlune},
    {u"TxtTextoWhatsAppMenzora", &TMensajes::TxtTextoWhatsAppMenzora, &TMensajes::DefaultMenzora},
    {u"TxtTextoWhatsAppEncuesta", &TMensajes::TxtTextoWhatsAppEncuesta, &TMensajes::DefaultEncuesta},
};

// These rows carry no default: a missing key loads as empty text. The e-mail password is not in
// the table because it has to pass through cargarPassword and grabarPassword.
struct EmailText
{
    const char16_t* key;
    QString TEmail::*field;
};

const EmailText EmailTexts[] = {
    {u"TxtEmailHost", &TEmail::TxtEmailHost},
    {u"TxtEmailPort", &TEmail::TxtEmailPort},
    {u"TxtEmailUser", &TEmail::TxtEmailUser},
    {u"TxtEmailRemitente", &TEmail::TxtEmailRemitente},
    {u"TxtEmailConCopia", &TEmail::TxtEmailConCopia},
};

// Cargar reads these keys, but Grabar does not write them; GrabarOpcionesSmtp does. A change to
// the options therefore needs that call to be kept in the file.
const CheckKey<TSmtpOpciones> SmtpOptionKeys[] = {
    {u"MnuUseTLSAutomatic", &TSmtpOpciones::MnuUseTLSAutomatic},
    {u"MnuUseTLSExplicit", &TSmtpOpciones::MnuUseTLSExplicit},
    {u"MnuUseTLSImplicit", &TSmtpOpciones::MnuUseTLSImplicit},
    {u"MnuUseTLSNone", &TSmtpOpciones::MnuUseTLSNone},
    {u"MnuTlsFlagsUseSSL2", &TSmtpOpciones::MnuTlsFlagsUseSSL2},
    {u"MnuTlsFlagsUseSSL3", &TSmtpOpciones::MnuTlsFlagsUseSSL3},
    {u"MnuTlsFlagsUseTLS", &TSmtpOpciones::MnuTlsFlagsUseTLS},
    {u"MnuTlsFlagsUseTLS11", &TSmtpOpciones::MnuTlsFlagsUseTLS11},
    {u"MnuTlsFlagsUseTLS12", &TSmtpOpciones::MnuTlsFlagsUseTLS12},
    {u"MnuUseEHLOYes", &TSmtpOpciones::MnuUseEHLOYes},
    {u"MnuUseSaslYes", &TSmtpOpciones::MnuUseSaslYes},
    {u"MnuUseSaslOnlyYes", &TSmtpOpciones::MnuUseSaslOnlyYes},
};

QString K(const char16_t* key)
{
    return QString::fromUtf16(key);
}

// The key is spelled with an accent and the member without one. The exact spelling must stay, or
// values already stored in the INI file would no longer be found.
const QString KeyMostrarIdeales = QStringLiteral("BtnChkMostrarIdealesEnComposición");

} // namespace

// The installation data is read here once and Cargar does not read it again. The publish at the
// end gives Snapshot a valid object to return even before the first Cargar.
TSettingsStore::TSettingsStore(ini::IniFile& appIni, const QString& proxyIniFileName, const QString& keysFileName)
    : m_appIni(appIni)
    , m_proxyIni(std::make_unique<ini::IniFile>(proxyIniFileName))
    , m_keys(keysFileName)
{
    m_live.Instalacion = ReadInstalacion(appIni);
    m_live.Factura.txtCabeceraFactura = DefaultCabeceraFactura();
    publish();
}

TSettingsStore::~TSettingsStore() = default;

// Both pointers are kept as given and are not deleted here, so the objects must outlive their use
// or be replaced by another call. Without a facade the web texts count as not loaded: Cargar then
// leaves them alone and Grabar does not post them.
void TSettingsStore::setRecordStore(RecordFacade* facade, TSES* session)
{
    m_facade = facade;
    m_session = session;
    if (!facade)
        m_webLoaded = false;
}

const QString& TSettingsStore::proxyIniFileName() const
{
    return m_proxyIni->fileName();
}

// Gives "<vacio>", or the translated word between the same brackets when m_tra is set. Cargar
// passes it through MemoToIni first, because whatever ReadString returns there, default included,
// is then decoded by IniToMemo.
QString TSettingsStore::DefaultCabeceraFactura() const
{
    const QString vacio = QStringLiteral("vacio");
    return u'<' + (m_tra ? m_tra(vacio) : vacio) + u'>';
}

TInstalacion TSettingsStore::ReadInstalacion(const ini::IniFile& appIni)
{
    TInstalacion i;
    i.Centro = appIni.ReadString(Instalacion, QStringLiteral("Centro"), {});
    i.Doctor = appIni.ReadString(Instalacion, QStringLiteral("Doctor"), {});
    i.Numero = appIni.ReadString(Instalacion, QStringLiteral("Numero"), {});
    i.Cliente = appIni.ReadString(Instalacion, QStringLiteral("Cliente"), {});
    // Keeps the count within 1 to 99 whatever the file says: 0 becomes 1 and 150 becomes 99.
    i.NumConsultas = std::clamp(appIni.ReadInteger(Instalacion, QStringLiteral("NumConsultas"), 1), 1, 99);
    i.ConServidorLocal = appIni.ReadBool(Instalacion, QStringLiteral("ConServidorLocal"), false);
    i.SincroEnVivo = appIni.ReadBool(Instalacion, QStringLiteral("SincroEnVivo"), false);
    i.SoporteTelefono = appIni.ReadString(Instalacion, QStringLiteral("SoporteTelefono"), {});
    i.SoporteEmail = appIni.ReadString(Instalacion, QStringLiteral("SoporteEmail"), {});
    i.PortalWeb = appIni.ReadString(Instalacion, QStringLiteral("PortalWeb"), {});
    i.SoporteWhatsApp = appIni.ReadString(Instalacion, QStringLiteral("SoporteWhatsApp"), {});
    i.SoporteBlog = appIni.ReadString(Instalacion, QStringLiteral("SoporteBlog"), {});
    i.SoporteFacebook = appIni.ReadString(Instalacion, QStringLiteral("SoporteFacebook"), {});
    i.SoporteYouTube = appIni.ReadString(Instalacion, QStringLiteral("SoporteYouTube"), {});
    i.SoporteInstagram = appIni.ReadString(Instalacion, QStringLiteral("SoporteInstagram"), {});
    i.SoporteTelegram = appIni.ReadString(Instalacion, QStringLiteral("SoporteTelegram"), {});
    i.FuenteDiseno = appIni.ReadString(Instalacion, QStringLiteral("FuenteDiseno"), {});
    i.FicheroClavesAntiguas = appIni.ReadString(Instalacion, QStringLiteral("FicheroClavesAntiguas"), {});
    return i;
}

// Copies only the part of the installation data that the session type holds; the support contacts,
// the design font and the old keys file stay behind. A member added to TSESInstalacion must be
// copied here too.
TSESInstalacion TSettingsStore::SessionInstalacion(const TInstalacion& i)
{
    TSESInstalacion s;
    s.Centro = i.Centro;
    s.Doctor = i.Doctor;
    s.Numero = i.Numero;
    s.Cliente = i.Cliente;
    s.NumConsultas = i.NumConsultas;
    s.ConServidorLocal = i.ConServidorLocal;
    s.SincroEnVivo = i.SincroEnVivo;
    return s;
}

// Puts the installation's choices in force for the whole program. The result of Apply is kept in
// m_ownKeys: while that is false, cargarPassword reports a password in the own form as unreadable.
void TSettingsStore::ApplyInstallation()
{
    m_ownKeys = m_keys.Apply();
    const TInstalacion& i = m_live.Instalacion;
    // One contact detail is enough to replace the support contact, and the other is then passed as
    // empty. With neither set, the contact in force is left alone.
    if (!i.SoporteTelefono.isEmpty() || !i.SoporteEmail.isEmpty())
        SetSupportContact({i.SoporteTelefono, i.SoporteEmail});
    SetDesignFontFamily(i.FuenteDiseno);
    // A relative name is taken from the program's folder, so "old/keys.txt" under "/opt/app"
    // becomes "/opt/app/old/keys.txt", while an absolute one stays as it is. The empty name is
    // handled apart because absoluteFilePath would turn it into the folder itself.
    SetLegacyKeysFile(i.FicheroClavesAntiguas.isEmpty()
                          ? QString()
                          : QDir(ExeFolder()).absoluteFilePath(i.FicheroClavesAntiguas));
}

// The lock covers only the copying of the pointer. A caller may keep the result as long as it
// likes: later calls of publish put a new object in place and do not alter the one already handed
// out.
std::shared_ptr<const TSettings> TSettingsStore::Snapshot() const
{
    std::lock_guard lock(m_snapshotMutex);
    return m_snapshot;
}

void TSettingsStore::publish()
{
    // The copy is made before the lock is taken, so readers wait only for the pointer to be
    // swapped. The lock does not protect m_live, which must not be changed from another thread
    // while it is being copied.
    auto copy = std::make_shared<const TSettings>(m_live);
    std::lock_guard lock(m_snapshotMutex);
    m_snapshot = std::move(copy);
}

// Gives a short fingerprint of the stored values that could not be deciphered, or an empty string
// when there are none. The same values give the same mark, and storing a different unreadable
// value changes it. The "E:" and "P:" prefixes keep an e-mail value apart from an identical proxy
// value.
QString TSettingsStore::UnreadablePasswordsMark() const
{
    QByteArray stored;
    if (EmailPasswordUnreadable())
        stored += "E:" + m_email.stored.toUtf8() + '\n';
    if (ProxyPasswordUnreadable())
        stored += "P:" + m_proxy.stored.toUtf8() + '\n';
    if (stored.isEmpty())
        return {};
    // SHA-256 gives 64 hex digits, of which the first 32 are kept.
    return QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex().left(32));
}

// Besides the plain password it fills the state that grabarPassword needs later: the text exactly
// as stored, its form, and the password as loaded, against which an edit is recognised.
void TSettingsStore::cargarPassword(ini::IniFile& file, const QString& key, Keys::PasswordKeyId id,
                                    PasswordState& state, QString& plain)
{
    state.stored = file.ReadString(Configurar, key, {});
    const StoredPassword read = ReadStoredPassword(state.stored, id, m_ownKeys);
    state.Form = read.Form;
    state.loaded = read.Plain;
    plain = read.Plain;
    // An old form is replaced in the file during loading. When the keys file cannot be created,
    // the exception is swallowed and the password stays usable; grabarPassword updates the state
    // only after its write, so the form is still Legacy and the next Grabar tries again.
    if (read.Form == StoredPasswordForm::Legacy) {
        try {
            grabarPassword(file, key, id, state, plain);
        } catch (const Q11Error&) {
            // the next save stores it again
        }
    }
}

void TSettingsStore::grabarPassword(ini::IniFile& file, const QString& key, Keys::PasswordKeyId id,
                                    PasswordState& state, const QString& plain)
{
    // An undecipherable value stays as stored until a new password is typed.
    if (state.Form == StoredPasswordForm::Unreadable && plain == state.loaded) {
        // An unreadable value loads as an empty password, so a field left empty counts as
        // untouched and the old cipher text is written back. Once "abc" is typed, it differs from
        // the loaded text and is stored in the own form.
        file.WriteString(Configurar, key, state.stored);
        return;
    }
    // The keys must be in force before WriteStoredPassword enciphers with them. An empty password
    // needs no key, so saving one does not create a keys file.
    if (!plain.isEmpty() && !m_ownKeys) {
        m_keys.EnsureCreated();
        m_ownKeys = true;
    }
    const QString stored = WriteStoredPassword(plain, id);
    file.WriteString(Configurar, key, stored);
    state.stored = stored;
    state.loaded = plain;
    state.Form = plain.isEmpty() ? StoredPasswordForm::Empty : StoredPasswordForm::Own;
}

// Fills m_live group by group and publishes once at the end, so Snapshot callers go on seeing the
// previous complete settings until everything has been read. Loading may also write, since
// cargarPassword stores an old password form again.
void TSettingsStore::Cargar()
{
    ini::IniFile& ini = m_appIni;
    TSettings& s = m_live;

    // 1. Message texts.
    for (const TextKey& t : MensajesTexts)
        s.Mensajes.*t.field = ini.ReadString(Configurar, K(t.key), t.defaultText());

    // 2. Painted check buttons of both sections; vivid colours read from VM2
    //    and then from DlgConfigurar, whose value decides.
    const TAjustes ajustes;
    s.Ajustes.BtnChkMejorarVisibilidadDeColores = ini.ReadBool(Configurar, QStringLiteral("BtnChkMejorarVisibilidadDeColores"),
                                                               ajustes.BtnChkMejorarVisibilidadDeColores);
    for (const auto& c : AjustesChecks)
        s.Ajustes.*c.field = ini.ReadBool(Configurar, K(c.key), ajustes.*c.field);
    const TVelmora velmora;
    for (const auto& c : VelmoraChecks)
        s.Velmora.*c.field = ini.ReadBool(ConfigurarVM2, K(c.key), velmora.*c.field);
    // The loop above has already read the ConfigurarVM2 value, which serves here as the default.
    // With 1 there and 0 in DlgConfigurar the result is false; with no key in DlgConfigurar the 1
    // stands.
    s.Velmora.BtnChkColoresVivos = ini.ReadBool(Configurar, QStringLiteral("BtnChkColoresVivos"), s.Velmora.BtnChkColoresVivos);
    s.OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks
        = ini.ReadBool(Configurar, QStringLiteral("BtnChkIncluirElPasswordEnLosLinks"), false);
    // Read here but saved by GrabarOtros, not by Grabar.
    s.Otros.BtnChkMostrarIdealesEnComposicion = ini.ReadBool(Configurar, KeyMostrarIdeales, true);

    // 3. Obesity criterion; 4. backup reminder.
    s.Ajustes.SetCriterioObesidad(ini.ReadInteger(Configurar, QStringLiteral("ClbObesidad"), coSEEDO2000));
    s.Otros.BackUpAvisar = ini.ReadInteger(Configurar, QStringLiteral("BackUpAvisar"), baCada7Dias);

    // 5. Value buttons.
    for (const ValueKey& v : AjustesValues)
        s.Ajustes.*v.field = ini.ReadInteger(Configurar, K(v.key), ajustes.*v.field);

    // 7. E-mail.
    for (const EmailText& e : EmailTexts)
        s.Email.*e.field = ini.ReadString(Configurar, K(e.key), {});
    cargarPassword(ini, QStringLiteral("TxtEmailPassword"), Keys::PasswordKeyId::EmailPassword, m_email,
                   s.Email.TxtEmailPassword);
    s.Email.BtnChkTLS = ini.ReadBool(Configurar, QStringLiteral("BtnChkTLS"), true);
    const TSmtpOpciones opciones;
    for (const auto& o : SmtpOptionKeys)
        s.Email.Opciones.*o.field = ini.ReadBool(Configurar, K(o.key), opciones.*o.field);

    // 8. Memos.
    s.Factura.txtCabeceraFactura = IniToMemo(ini.ReadString(Configurar, QStringLiteral("txtCabeceraFactura"),
                                                            MemoToIni(DefaultCabeceraFactura())));
    s.Factura.txtPieFactura = IniToMemo(ini.ReadString(Configurar, QStringLiteral("txtPieFactura"), {}));
    s.Email.TxtFinalDeTexto = IniToMemo(ini.ReadString(Configurar, QStringLiteral("TxtFinalDeTexto"), {}));

    // 9. Currencies.
    s.Factura.BtnChkMonedasAlternativas = ini.ReadBool(Configurar, QStringLiteral("BtnChkMonedasAlternativas"), false);
    s.Factura.CdsMonedas = IniToMonedas(
        ini.ReadString(Configurar, QStringLiteral("CdsMonedas"), QStringLiteral("Dolar|$#,##0.00|1.2953|")));

    // 10. Proxy.
    ini::IniFile& proxy = *m_proxyIni;
    // The proxy settings use the same section name but lie in a file of their own. Their password
    // is read from that file, and an older form is also stored again there.
    s.Proxy.CbxProxyEnabled = proxy.ReadBool(Configurar, QStringLiteral("CbxProxyEnabled"), false);
    s.Proxy.CbxProxyRequireAuthentication = proxy.ReadBool(Configurar, QStringLiteral("CbxProxyRequireAuthentication"), false);
    s.Proxy.TxtProxyHost = proxy.ReadString(Configurar, QStringLiteral("TxtProxyHost"), {});
    s.Proxy.TxtProxyPort = proxy.ReadString(Configurar, QStringLiteral("TxtProxyPort"), QStringLiteral("1080"));
    s.Proxy.TxtProxyUser = proxy.ReadString(Configurar, QStringLiteral("TxtProxyUser"), {});
    cargarPassword(proxy, QStringLiteral("TxtProxyPassword"), Keys::PasswordKeyId::ProxyPassword, m_proxy,
                   s.Proxy.TxtProxyPassword);

    // 11. Tax names.
    s.Factura.TxtNombreDelImpuesto = ini.ReadString(Configurar, QStringLiteral("TxtNombreDelImpuesto"), QStringLiteral("IVA"));
    s.Factura.TxtNombreDelImpuesto2 = ini.ReadString(Configurar, QStringLiteral("TxtNombreDelImpuesto2"), QStringLiteral("IRPF"));

    // Values without a control.
    s.Otros.NoAvisarBackupHasta = IniToDateTime(ini.ReadString(Configurar, QStringLiteral("NoAvisarBackupHasta"), {}), 0);
    // The two dates pass 0 as the value to use when there is no valid text. Like ImportarDeOtros
    // below, they are written back by GrabarOtros only.
    s.Otros.LastDate_ExportCash = IniToDateTime(ini.ReadString(Configurar, QStringLiteral("LastDate_ExportCash"), {}), 0);
    s.Otros.ImportarDeOtros = ini.ReadString(Configurar, QStringLiteral("ImportarDeOtros"), {});

    // 12. The web-page texts: the record's loaded values, never defaults.
    if (m_webLoaded) {
        // A reload puts back the texts last loaded from or posted to the record, without asking
        // the facade again. Edits that were not posted are dropped.
        s.OrvaneWeb.TxtTextoOrvaneWeb = m_webTexto;
        s.OrvaneWeb.TxtLinkOrvaneWeb = m_webLink;
    }
    publish();
}

// Writes m_live to both INI files, posts the web record if needed, and then publishes. The SMTP
// options and the values in TOtros other than BackUpAvisar are not written here; they have their
// own methods.
void TSettingsStore::Grabar()
{
    ini::IniFile& ini = m_appIni;
    const TSettings& s = m_live;

    for (const TextKey& t : MensajesTexts)
        ini.WriteString(Configurar, K(t.key), s.Mensajes.*t.field);
    ini.WriteBool(Configurar, QStringLiteral("BtnChkMejorarVisibilidadDeColores"), s.Ajustes.BtnChkMejorarVisibilidadDeColores);
    ini.WriteBool(Configurar, QStringLiteral("BtnChkIncluirElPasswordEnLosLinks"), s.OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks);
    for (const auto& c : VelmoraChecks)
        ini.WriteBool(ConfigurarVM2, K(c.key), s.Velmora.*c.field);
    ini.WriteInteger(Configurar, QStringLiteral("ClbObesidad"), s.Ajustes.GetCriterioObesidad());
    for (const auto& c : AjustesChecks)
        ini.WriteBool(Configurar, K(c.key), s.Ajustes.*c.field);
    // The VelmoraChecks loop has written the same value to ConfigurarVM2. Both copies are kept
    // equal, and this is the one that decides in Cargar.
    ini.WriteBool(Configurar, QStringLiteral("BtnChkColoresVivos"), s.Velmora.BtnChkColoresVivos);
    ini.WriteInteger(Configurar, QStringLiteral("BackUpAvisar"), s.Otros.BackUpAvisar);
    for (const ValueKey& v : AjustesValues)
        ini.WriteInteger(Configurar, K(v.key), s.Ajustes.*v.field);
    for (const EmailText& e : EmailTexts)
        ini.WriteString(Configurar, K(e.key), s.Email.*e.field);
    // May raise Q11Error when the first password to be stored needs a keys file that cannot be
    // created. The exception leaves Grabar at this point, before the remaining values are written
    // and before publish, so callers must be ready for it.
    grabarPassword(ini, QStringLiteral("TxtEmailPassword"), Keys::PasswordKeyId::EmailPassword, m_email,
                   s.Email.TxtEmailPassword);
    ini.WriteBool(Configurar, QStringLiteral("BtnChkTLS"), s.Email.BtnChkTLS);
    ini.WriteString(Configurar, QStringLiteral("txtCabeceraFactura"), MemoToIni(s.Factura.txtCabeceraFactura));
    ini.WriteString(Configurar, QStringLiteral("txtPieFactura"), MemoToIni(s.Factura.txtPieFactura));
    ini.WriteString(Configurar, QStringLiteral("TxtFinalDeTexto"), MemoToIni(s.Email.TxtFinalDeTexto));
    ini.WriteBool(Configurar, QStringLiteral("BtnChkMonedasAlternativas"), s.Factura.BtnChkMonedasAlternativas);
    ini.WriteString(Configurar, QStringLiteral("CdsMonedas"), MonedasToIni(s.Factura.CdsMonedas));

    ini::IniFile& proxy = *m_proxyIni;
    proxy.WriteBool(Configurar, QStringLiteral("CbxProxyEnabled"), s.Proxy.CbxProxyEnabled);
    proxy.WriteString(Configurar, QStringLiteral("TxtProxyHost"), s.Proxy.TxtProxyHost);
    proxy.WriteString(Configurar, QStringLiteral("TxtProxyPort"), s.Proxy.TxtProxyPort);
    proxy.WriteBool(Configurar, QStringLiteral("CbxProxyRequireAuthentication"), s.Proxy.CbxProxyRequireAuthentication);
    proxy.WriteString(Configurar, QStringLiteral("TxtProxyUser"), s.Proxy.TxtProxyUser);
    grabarPassword(proxy, QStringLiteral("TxtProxyPassword"), Keys::PasswordKeyId::ProxyPassword, m_proxy,
                   s.Proxy.TxtProxyPassword);

    ini.WriteString(Configurar, QStringLiteral("TxtNombreDelImpuesto"), s.Factura.TxtNombreDelImpuesto);
    ini.WriteString(Configurar, QStringLiteral("TxtNombreDelImpuesto2"), s.Factura.TxtNombreDelImpuesto2);

    // Record 14000006 only when its texts were loaded and changed.
    if (m_webLoaded && m_facade
        && (s.OrvaneWeb.TxtTextoOrvaneWeb != m_webTexto || s.OrvaneWeb.TxtLinkOrvaneWeb != m_webLink)) {
        // The record is fetched anew and only its two texts are replaced, so whatever else it
        // holds is posted back with it.
        QString reg = m_facade->GetReg(RecordKinds::IdPortalWeb);
        SetRegStr(reg, QStringLiteral("Texto"), s.OrvaneWeb.TxtTextoOrvaneWeb);
        SetRegStr(reg, QStringLiteral("Link"), s.OrvaneWeb.TxtLinkOrvaneWeb);
        // The comparison values move on only after a successful post. After a failure they still
        // differ from m_live, and the next Grabar posts again.
        if (m_facade->PostReg(QString::number(RecordKinds::IdPortalWeb), reg)) {
            m_webTexto = s.OrvaneWeb.TxtTextoOrvaneWeb;
            m_webLink = s.OrvaneWeb.TxtLinkOrvaneWeb;
        }
    }
    publish();
}

// Saves a few values at once without rewriting the rest. The publish still copies the whole of
// m_live, so a snapshot can then show edits of other groups that are not yet in the files.
void TSettingsStore::GrabarOtros()
{
    const TOtros& o = m_live.Otros;
    m_appIni.WriteBool(Configurar, KeyMostrarIdeales, o.BtnChkMostrarIdealesEnComposicion);
    m_appIni.WriteString(Configurar, QStringLiteral("NoAvisarBackupHasta"), DateTimeToIni(o.NoAvisarBackupHasta));
    m_appIni.WriteString(Configurar, QStringLiteral("LastDate_ExportCash"), DateTimeToIni(o.LastDate_ExportCash));
    m_appIni.WriteString(Configurar, QStringLiteral("ImportarDeOtros"), o.ImportarDeOtros);
    publish();
}

// The only place where the SMTP options are written. The snapshot published here likewise takes in
// all of m_live.
void TSettingsStore::GrabarOpcionesSmtp()
{
    for (const auto& o : SmtpOptionKeys)
        m_appIni.WriteBool(Configurar, K(o.key), m_live.Email.Opciones.*o.field);
    publish();
}

// Loads the web texts from their record into both m_live and the comparison copies, so that right
// afterwards Grabar sees no change. Unsaved edits of the two texts are overwritten, and without a
// facade nothing happens.
void TSettingsStore::CargarTextosWeb()
{
    if (!m_facade)
        return;
    QString reg = m_facade->GetReg(RecordKinds::IdPortalWeb);
    // An empty record is first created with a text made of the two names, such as "Centro A -
    // Doctor B". The session's names are preferred to those of the INI file. Reading the record
    // again makes the loaded texts those the store really holds.
    if (reg.isEmpty()) {
        const QString centro = m_session ? m_session->Centro() : m_live.Instalacion.Centro;
        const QString doctor = m_session ? m_session->Doctor() : m_live.Instalacion.Doctor;
        SetRegStr(reg, QStringLiteral("Texto"), centro + QStringLiteral(" - ") + doctor);
        m_facade->PostReg(QString::number(RecordKinds::IdPortalWeb), reg);
        reg = m_facade->GetReg(RecordKinds::IdPortalWeb);
    }
    m_webTexto = GetRegStr(reg, QStringLiteral("Texto"));
    m_webLink = GetRegStr(reg, QStringLiteral("Link"));
    // From here on Cargar may restore the texts and Grabar may post them. Until this is set,
    // neither touches the record's texts.
    m_webLoaded = true;
    m_live.OrvaneWeb.TxtTextoOrvaneWeb = m_webTexto;
    m_live.OrvaneWeb.TxtLinkOrvaneWeb = m_webLink;
    publish();
}
