#pragma once
// The program's settings as values: one struct per page of the settings
// dialog, each field named after the control that shows it, so that a reader
// of "control X of the settings dialog" reads field X here. Defaults are the
// member initialisers; the INI sections, keys and encodings live with the
// store (SettingsStore). Nothing here touches a file or a widget.

#include "core/DateTimeTypes.h"

#include <QString>

#include <vector>

namespace settings {

// Sections of the application INI file and of "PROXY.INI".
inline constexpr char16_t SectionConfigurar[] = u"DlgConfigurar";
inline constexpr char16_t SectionConfigurarVM2[] = u"DlgConfigurarVM2";
// Installation settings that no dialog edits (practice details, support
// contact, design font).
inline constexpr char16_t SectionInstalacion[] = u"Instalacion";

// The obesity criterion of "ClbObesidad" and GetCriterioObesidad.
enum CriterioObesidad { coWHO_OMS = 0, coSEEDO2000 = 1, coNIH = 2 };

// One row of the alternative currencies (CdsMonedas).
struct TMoneda
{
    QString Nombre;  // at most 9 characters
    QString Formato; // number-format pattern, at most 19 characters
    QString Cambio;  // units of this currency per unit of the practice's, at most 9 characters
    bool operator==(const TMoneda&) const = default;
};

// Page "Ajustes": start-up, appearance, obesity criterion, objectives plan, agenda.
struct TAjustes
{
    bool BtnChkAlIniciarAbrirAgenda = false;
    bool BtnChkSincroNubeAlIniciarYCerrar = false;
    bool BtnChkAlIniciarBuscarActualizaciones = true;
    bool BtnChkAlIniciarMostrarNovedades = true;
    bool BtnChkGraficoIMCenKG = false;
    bool BtnChkUsarMasaMuscularTotal = false;
    bool BtnChkOcultarImpedanciasYaf = true;
    bool BtnChkMejorarVisibilidadDeColores = false;
    bool BtnChkAniversariosEnLaAgenda = true;
    // Exactly one of the three is on.
    bool BtnChkCriterioWHO_OMS = false;
    bool BtnChkCriterioSEEDO2000 = true;
    bool BtnChkCriterioNIH = false;
    int BtnDiferenciaInicial = 800;
    int BtnNumeroDeSemanas = 4;
    int BtnHoraInicio = 9;
    int BtnHoraFinal = 22;
    int BtnRedondeoMinutos = 5;
    int BtnMinutosPorVisita = 15;
    int BtnNumeroDiasAlImprimir = 15;

    // 0 WHO/OMS when its button is on, else 1 SEEDO 2000 when its button is
    // on, else 2 NIH.
    int GetCriterioObesidad() const;
    // Turns on the criterion's button and the other two off: 0 WHO/OMS,
    // 1 SEEDO 2000, any other value NIH.
    void SetCriterioObesidad(int value);
    bool operator==(const TAjustes&) const = default;
};

// The SMTP option menu (section "DlgConfigurar", one boolean per item).
struct TSmtpOpciones
{
    bool MnuUseTLSAutomatic = true;
    bool MnuUseTLSExplicit = false;
    bool MnuUseTLSImplicit = false;
    bool MnuUseTLSNone = false;
    bool MnuTlsFlagsUseSSL2 = false;
    bool MnuTlsFlagsUseSSL3 = false;
    bool MnuTlsFlagsUseTLS = true;
    bool MnuTlsFlagsUseTLS11 = false;
    bool MnuTlsFlagsUseTLS12 = false;
    bool MnuUseEHLOYes = true;
    bool MnuUseSaslYes = false;
    bool MnuUseSaslOnlyYes = false;
    bool operator==(const TSmtpOpciones&) const = default;
};

// Page "Email".
struct TEmail
{
    QString TxtEmailHost;
    QString TxtEmailPort;
    QString TxtEmailUser;
    QString TxtEmailPassword; // plain in memory only; enciphered in the file
    QString TxtEmailRemitente;
    QString TxtEmailConCopia;
    QString TxtFinalDeTexto; // memo
    bool BtnChkTLS = true;
    TSmtpOpciones Opciones;
    bool operator==(const TEmail&) const = default;
};

// Page "Factura".
struct TFactura
{
    QString txtCabeceraFactura; // memo; default "<" + translation of "vacio" + ">"
    QString txtPieFactura;      // memo
    QString TxtNombreDelImpuesto = QStringLiteral("IVA");
    QString TxtNombreDelImpuesto2 = QStringLiteral("IRPF");
    bool BtnChkMonedasAlternativas = false;
    std::vector<TMoneda> CdsMonedas{{QStringLiteral("Dolar"), QStringLiteral("$#,##0.00"), QStringLiteral("1.2953")}};
    bool operator==(const TFactura&) const = default;
};

// Page "Velmora": the diet engine's switches (section DlgConfigurarVM2).
struct TVelmora
{
    bool BtnChkExcluyeIngPrin = false;
    bool BtnChkExcPorFaltaNutriente = true;
    bool BtnChkExcPorEstacionalidad = true;
    bool BtnChkAvisoRecetasExcluidas = true;
    bool BtnChkMostrarRepeticiones = false;
    bool BtnChkRepeticionesPorNombre = false;
    bool BtnChkRepeticionesPorTipologia = false;
    bool BtnChkVerificaPorcentajesTotales = true;
    bool BtnChkGrasasPMSxKcal = false;
    bool BtnChkAutomataRedondeo10 = true;
    bool BtnChkModoAbreviado = false;  // excludes BtnChkSoloNutrientes
    bool BtnChkSoloNutrientes = false; // excludes BtnChkModoAbreviado
    bool BtnChkExcluirBloqueadas = false;
    bool BtnChkGramosBase = false;
    bool BtnChkColoresVivos = false; // also in section DlgConfigurar
    bool operator==(const TVelmora&) const = default;
};

// Page "Orvane Web": the two texts travel in record 14000006.
struct TOrvaneWeb
{
    QString TxtTextoOrvaneWeb;
    QString TxtLinkOrvaneWeb;
    bool BtnChkIncluirElPasswordEnLosLinks = false;
    bool operator==(const TOrvaneWeb&) const = default;
};

// Page "Mensajes": the six message templates. "<13>" stands for a line
// break, "%1" and "%2" for the values their users put in.
struct TMensajes
{
    QString TxtTextoWhatsAppPassword = DefaultPassword();
    QString TxtTextoWhatsAppCitas = DefaultCitas();
    QString TxtTextoWhatsAppInformes = DefaultInformes();
    QString TxtTextoWhatsAppFerlune = DefaultFerlune();
    QString TxtTextoWhatsAppMenzora = DefaultMenzora();
    QString TxtTextoWhatsAppEncuesta = DefaultEncuesta();

    static QString DefaultPassword();
    static QString DefaultCitas();
    static QString DefaultInformes();
    static QString DefaultFerlune();
    static QString DefaultMenzora();
    static QString DefaultEncuesta();
    bool operator==(const TMensajes&) const = default;
};

// Page "Proxy" (file "PROXY.INI", section "DlgConfigurar").
struct TProxy
{
    bool CbxProxyEnabled = false;
    QString TxtProxyHost;
    QString TxtProxyPort = QStringLiteral("1080");
    bool CbxProxyRequireAuthentication = false;
    QString TxtProxyUser;
    QString TxtProxyPassword; // plain in memory only; enciphered in the file
    bool operator==(const TProxy&) const = default;
};

// Backup reminder periods of "BackUpAvisar".
enum BackUpAviso { baCadaCierre = 0, baCada7Dias = 1, baCada30Dias = 2, baNunca = 3 };

// Settings without a control of the dialog.
struct TOtros
{
    int BackUpAvisar = baCada7Dias;
    TDateTime NoAvisarBackupHasta = 0;
    TDateTime LastDate_ExportCash = 0;
    QString ImportarDeOtros;
    bool BtnChkMostrarIdealesEnComposicion = true; // key "BtnChkMostrarIdealesEnComposición"
    bool operator==(const TOtros&) const = default;
};

// Installation settings read at start and never written by the program: the
// practice details of the session object, the support contact of the error
// report and the design font.
struct TInstalacion
{
    QString Centro;
    QString Doctor;
    QString Numero;
    QString Cliente;
    int NumConsultas = 1;
    bool ConServidorLocal = false;
    bool SincroEnVivo = false;
    QString SoporteTelefono;
    QString SoporteEmail;
    // The maker's support WhatsApp number and the pages the support menu
    // opens (http or https addresses).
    QString SoporteWhatsApp;
    QString SoporteBlog;
    QString SoporteFacebook;
    QString SoporteYouTube;
    QString SoporteInstagram;
    QString SoporteTelegram;
    // The host of the practice's web portal (patient and agenda links): a
    // plain host name, no scheme, port or path.
    QString PortalWeb;
    QString FuenteDiseno; // empty: the built-in design font
    // The owner-only keys file of the older generations' files (a path, or
    // a name in the program folder); empty: older files cannot be read.
    QString FicheroClavesAntiguas;
    bool operator==(const TInstalacion&) const = default;
};

struct TSettings
{
    TAjustes Ajustes;
    TEmail Email;
    TFactura Factura;
    TVelmora Velmora;
    TOrvaneWeb OrvaneWeb;
    TMensajes Mensajes;
    TProxy Proxy;
    TOtros Otros;
    TInstalacion Instalacion;
    bool operator==(const TSettings&) const = default;
};

// ---- Encodings of the INI values ----

// A memo's text as one INI line: every line break (CR LF, LF or CR) becomes
// "<13><10>".
QString MemoToIni(const QString& text);
// "<13><10>" back into line breaks ("\n").
QString IniToMemo(const QString& value);

// The currencies as stored under "CdsMonedas": "|" then, for each row,
// Nombre "|" Formato "|" Cambio "|". A "|" inside a value would split the
// row, so it is left out.
QString MonedasToIni(const std::vector<TMoneda>& rows);
// Rows from the items taken three at a time; the first row with an empty
// name ends the list. Values are cut to their field lengths.
std::vector<TMoneda> IniToMonedas(const QString& value);

// A date-time as the fixed-format text of the regional formats; 0 as empty.
QString DateTimeToIni(TDateTime value);
// The default for an empty or unreadable text.
TDateTime IniToDateTime(const QString& value, TDateTime defaultValue);

} // namespace settings
