// The settings store on a real program context: defaults without files, the
// value encodings, the passwords (never in the clear, older forms taken over
// once, undecipherable values kept), record 14000006 posted only when its
// loaded texts changed, and a setting written by one start read by the next.
#include "shell/SettingsStore.h"

#include "core/AesText.h"
#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/ErrorReport.h"
#include "core/Files.h"
#include "core/MessagingLinks.h"
#include "core/RecordText.h"
#include "platform/ini/IniFile.h"
#include "platform/text/AnsiCodec.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsPasswords.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "support/ProgramFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <atomic>

#include <sys/stat.h>

using namespace settings;

namespace {

class SettingsStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProgramState();
        ASSERT_TRUE(root.isValid());
        SetDataRootFolder(root.path());
        appIniName = AppIniFileName();
        ResetProgramState();
    }

    void TearDown() override
    {
        context.reset();
        ResetProgramState();
    }

    // One start of the program on the root: services installed, data file open.
    void start(bool openData = true)
    {
        context.reset();
        ResetProgramState();
        context = std::make_unique<ProgramContext>(root.path());
        InstallServices(*context);
        if (openData)
            context->OpenDataFile();
    }

    TSettingsStore& store() { return context->settings(); }
    QString proxyIniName() const { return QDir(root.path()).filePath(QStringLiteral("PROXY.INI")); }
    QString keysName() const { return InstallationKeys::FileNameFor(appIniName); }

    static QByteArray FileBytes(const QString& name)
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir root;
    QString appIniName;
    std::unique_ptr<ProgramContext> context;
};

TEST_F(SettingsStoreTest, WithoutFilesEverySettingHasItsDefault)
{
    start();
    const TSettings& s = store().Live();
    EXPECT_EQ(s.Proxy.TxtProxyPort, "1080");
    EXPECT_FALSE(s.Proxy.CbxProxyEnabled);
    ASSERT_EQ(s.Factura.CdsMonedas.size(), 1u);
    EXPECT_EQ(s.Factura.CdsMonedas[0], (TMoneda{"Dolar", "$#,##0.00", "1.2953"}));
    EXPECT_EQ(store().GetCriterioObesidad(), coSEEDO2000);
    EXPECT_EQ(s.Factura.txtCabeceraFactura, "<vacio>");
    EXPECT_EQ(s.Factura.TxtNombreDelImpuesto, "IVA");
    EXPECT_EQ(s.Factura.TxtNombreDelImpuesto2, "IRPF");
    EXPECT_EQ(s.Mensajes.TxtTextoWhatsAppCitas,
              "Aviso de Cita.<13>Le recordamos que tiene Vd. una cita programada el día %1 a las %2");
    EXPECT_EQ(s.Ajustes.BtnHoraInicio, 9);
    EXPECT_EQ(s.Ajustes.BtnHoraFinal, 22);
    EXPECT_EQ(s.Ajustes.BtnDiferenciaInicial, 800);
    EXPECT_TRUE(s.Email.BtnChkTLS);
    EXPECT_TRUE(s.Email.Opciones.MnuTlsFlagsUseTLS);
    EXPECT_FALSE(s.Email.Opciones.MnuUseTLSExplicit);
    EXPECT_TRUE(s.Velmora.BtnChkExcPorFaltaNutriente);
    EXPECT_FALSE(s.Velmora.BtnChkColoresVivos);
    EXPECT_EQ(s.Otros.BackUpAvisar, baCada7Dias);
    EXPECT_EQ(s.Otros.NoAvisarBackupHasta, 0);
    // Loading wrote nothing: no password, no keys file, no proxy file.
    EXPECT_FALSE(QFileInfo::exists(keysName()));
    EXPECT_FALSE(QFileInfo::exists(proxyIniName()));
    // The web-page texts come from record 14000006, created at the first opening.
    EXPECT_EQ(s.OrvaneWeb.TxtTextoOrvaneWeb, " - ");
    EXPECT_TRUE(store().TextosWebCargados());
}

TEST_F(SettingsStoreTest, MemoAndCurrencyEncodings)
{
    EXPECT_EQ(MemoToIni("Clínica Sur\nCalle 1"), "Clínica Sur<13><10>Calle 1");
    EXPECT_EQ(MemoToIni("a\r\nb\rc"), "a<13><10>b<13><10>c");
    EXPECT_EQ(IniToMemo("Clínica Sur<13><10>Calle 1"), "Clínica Sur\nCalle 1");

    const std::vector<TMoneda> two{{"Dolar", "$#,##0.00", "1.2953"}, {"Libra", "£#,##0.00", "0,86"}};
    EXPECT_EQ(MonedasToIni(two), "|Dolar|$#,##0.00|1.2953|Libra|£#,##0.00|0,86|");
    EXPECT_EQ(IniToMonedas(MonedasToIni(two)), two);
    // With or without the leading "|" the items are the same.
    EXPECT_EQ(IniToMonedas("Dolar|$#,##0.00|1.2953|Libra|£#,##0.00|0,86|"), two);
    // A row with an empty name ends the list.
    EXPECT_EQ(IniToMonedas("|Dolar|$#,##0.00|1.2953||x|1|Yen|¥0|160|"), std::vector<TMoneda>(two.begin(), two.begin() + 1));
    // Values are cut to their field lengths; a "|" cannot split a row.
    EXPECT_EQ(IniToMonedas("|Francos Suizos|#,##0.00 \"CHF\" long pattern|1,0000000001|"),
              (std::vector<TMoneda>{{"Francos S", "#,##0.00 \"CHF\" long", "1,0000000"}}));
    EXPECT_EQ(MonedasToIni({{"A|B", "0", "1"}}), "|AB|0|1|");
}

TEST_F(SettingsStoreTest, ValuesOfTheFilesAndTheirKinds)
{
    {
        ini::IniFile ini(appIniName);
        ini.WriteString("DlgConfigurar", "txtPieFactura", "Gracias<13><10>por su visita");
        ini.WriteString("DlgConfigurar", "CdsMonedas", "|Dolar|$#,##0.00|1.2953||Ignorada|0|1|");
        ini.WriteString("DlgConfigurar", "BtnChkTLS", "sí");       // not a number: the default
        ini.WriteString("DlgConfigurar", "BtnChkGraficoIMCenKG", "5"); // any integer but 0 is true
        ini.WriteString("DlgConfigurarVM2", "BtnChkColoresVivos", "1");
        ini.WriteString("DlgConfigurar", "BtnChkColoresVivos", "0");   // the second read decides
        ini.WriteString("DlgConfigurar", "BtnHoraInicio", "abc");
        ini.WriteString("DlgConfigurar", "NoAvisarBackupHasta", "no es fecha");
    }
    start();
    const TSettings& s = store().Live();
    EXPECT_EQ(s.Factura.txtPieFactura, "Gracias\npor su visita");
    EXPECT_EQ(s.Factura.CdsMonedas.size(), 1u);
    EXPECT_TRUE(s.Email.BtnChkTLS);
    EXPECT_TRUE(s.Ajustes.BtnChkGraficoIMCenKG);
    EXPECT_FALSE(s.Velmora.BtnChkColoresVivos);
    EXPECT_EQ(s.Ajustes.BtnHoraInicio, 9);
    EXPECT_EQ(s.Otros.NoAvisarBackupHasta, 0);

    store().Grabar();
    ini::IniFile ini(appIniName);
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "txtPieFactura", {}), "Gracias<13><10>por su visita");
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "CdsMonedas", {}), "|Dolar|$#,##0.00|1.2953|");
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "BtnChkGraficoIMCenKG", {}), "1");
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "BtnChkOcultarImpedanciasYaf", {}), "1");
    EXPECT_EQ(ini.ReadString("DlgConfigurarVM2", "BtnChkModoAbreviado", {}), "0");
    EXPECT_EQ(ini.ReadString("DlgConfigurarVM2", "BtnChkColoresVivos", {}), "0");
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "BtnHoraInicio", {}), "9");
    EXPECT_EQ(ini.ReadString("DlgConfigurar", "ClbObesidad", {}), "1");
}

TEST_F(SettingsStoreTest, ObesityCriterionFromItsStoredNumber)
{
    const struct
    {
        const char* stored;
        int criterion;
    } cases[] = {{"0", coWHO_OMS}, {"1", coSEEDO2000}, {"2", coNIH}, {"7", coNIH}, {"-1", coNIH}, {"x", coSEEDO2000}};
    for (const auto& c : cases) {
        ini::IniFile(appIniName).WriteString("DlgConfigurar", "ClbObesidad", c.stored);
        start(false);
        const TAjustes& a = store().Live().Ajustes;
        EXPECT_EQ(store().GetCriterioObesidad(), c.criterion) << c.stored;
        EXPECT_EQ(int(a.BtnChkCriterioWHO_OMS) + int(a.BtnChkCriterioSEEDO2000) + int(a.BtnChkCriterioNIH), 1) << c.stored;
    }
}

TEST_F(SettingsStoreTest, EverySettingWrittenByOneStartIsReadByTheNext)
{
    start();
    TSettings& s = store().Live();
    s.Ajustes.BtnChkAlIniciarAbrirAgenda = true;
    s.Ajustes.BtnChkOcultarImpedanciasYaf = false;
    s.Ajustes.SetCriterioObesidad(coWHO_OMS);
    s.Ajustes.BtnHoraFinal = 20;
    s.Ajustes.BtnNumeroDiasAlImprimir = 28;
    s.Email.TxtEmailHost = "smtp.example.test";
    s.Email.TxtEmailPort = "587";
    s.Email.TxtEmailPassword = "s3cr€t ñ";
    s.Email.TxtFinalDeTexto = "Un saludo,\n\nLa consulta";
    s.Email.BtnChkTLS = false;
    s.Factura.txtCabeceraFactura = "Clínica\nCalle Mayor 1";
    s.Factura.BtnChkMonedasAlternativas = true;
    s.Factura.CdsMonedas = {{"Libra", "£#,##0.00", "0,86"}, {"Yen", "¥0", "160"}};
    s.Factura.TxtNombreDelImpuesto2 = "Retención";
    s.Velmora.BtnChkSoloNutrientes = true;
    s.Velmora.BtnChkColoresVivos = true;
    s.Velmora.BtnChkExcPorEstacionalidad = false;
    s.OrvaneWeb.TxtTextoOrvaneWeb = "Consulta Sur";
    s.OrvaneWeb.TxtLinkOrvaneWeb = "https://consulta.example.test/";
    s.OrvaneWeb.BtnChkIncluirElPasswordEnLosLinks = true;
    s.Mensajes.TxtTextoWhatsAppEncuesta = "Encuesta: %1";
    s.Proxy = {true, "proxy.local", "1081", true, "ana", "pr0xy"};
    s.Otros.BackUpAvisar = baCada30Dias;
    s.Otros.NoAvisarBackupHasta = EncodeDateTime(2026, 3, 4, 10, 30, 0, 0);
    s.Otros.ImportarDeOtros = "/datos/antiguos";
    s.Otros.BtnChkMostrarIdealesEnComposicion = false;
    store().Grabar();
    store().GrabarOtros();
    store().Live().Email.Opciones.MnuUseTLSExplicit = true;
    store().GrabarOpcionesSmtp();
    const TSettings written = store().Live();

    start();
    EXPECT_EQ(store().Live(), written);
    EXPECT_EQ(GetRegStr(context->facade().GetReg(14000006), "Link"), "https://consulta.example.test/");
}

TEST_F(SettingsStoreTest, SavingLeavesTheKeysOfOtherOwnersAlone)
{
    start(false);
    // The backup reminder writes its own key after the store loaded.
    ini::IniFile(appIniName).WriteString("DlgConfigurar", "NoAvisarBackupHasta", "05/06/2026 10:00:00");
    store().Grabar();
    EXPECT_EQ(ini::IniFile(appIniName).ReadString("DlgConfigurar", "NoAvisarBackupHasta", {}), "05/06/2026 10:00:00");
    EXPECT_FALSE(ini::IniFile(appIniName).ValueExists("DlgConfigurar", "MnuUseTLSExplicit"));
}

TEST_F(SettingsStoreTest, TheWebPageRecordIsPostedOnlyWhenItsTextsChange)
{
    start();
    const qint64 before = context->data().Db().totalChanges();
    store().Grabar();
    store().Grabar();
    EXPECT_EQ(context->data().Db().totalChanges(), before);

    store().Live().OrvaneWeb.TxtLinkOrvaneWeb = "https://a.example.test/";
    store().Grabar();
    const qint64 afterOne = context->data().Db().totalChanges();
    EXPECT_GT(afterOne, before);
    store().Grabar();
    EXPECT_EQ(context->data().Db().totalChanges(), afterOne);
    const QString reg = context->facade().GetReg(14000006);
    EXPECT_EQ(GetRegStr(reg, "Link"), "https://a.example.test/");
    EXPECT_EQ(GetRegStr(reg, "Texto"), " - ");
}

TEST_F(SettingsStoreTest, TextsNeverLoadedAreNeverPosted)
{
    start();
    store().Live().OrvaneWeb.TxtTextoOrvaneWeb = "Texto guardado";
    store().Grabar();

    // A start whose record store is not open yet: saving leaves the record alone.
    start(false);
    EXPECT_FALSE(store().TextosWebCargados());
    EXPECT_TRUE(store().Live().OrvaneWeb.TxtTextoOrvaneWeb.isEmpty());
    store().Grabar();
    context->OpenDataFile();
    EXPECT_EQ(store().Live().OrvaneWeb.TxtTextoOrvaneWeb, "Texto guardado");
    EXPECT_EQ(GetRegStr(context->facade().GetReg(14000006), "Texto"), "Texto guardado");
}

TEST_F(SettingsStoreTest, TheWebPageRecordStartsWithThePracticeName)
{
    {
        ini::IniFile ini(appIniName);
        ini.WriteString("Instalacion", "Centro", "Clínica Sur");
        ini.WriteString("Instalacion", "Doctor", "Dra. Vega");
    }
    start();
    EXPECT_EQ(context->session().Centro(), "Clínica Sur");
    EXPECT_EQ(store().Live().OrvaneWeb.TxtTextoOrvaneWeb, "Clínica Sur - Dra. Vega");
    EXPECT_EQ(GetRegStr(context->facade().GetReg(14000006), "Texto"), "Clínica Sur - Dra. Vega");
}

TEST_F(SettingsStoreTest, PasswordsNeverReachAFileInTheClear)
{
    start();
    store().Live().Email.TxtEmailPassword = "CorreoSecreto-77";
    store().Live().Proxy.TxtProxyPassword = "ProxySecreto-88";
    store().Grabar();
    store().Grabar();
    context->facade().LogAccess("Prueba", "Ajustes guardados");

    const QString stored = ini::IniFile(appIniName).ReadString("DlgConfigurar", "TxtEmailPassword", {});
    EXPECT_TRUE(stored.startsWith("Q11$")) << stored.toStdString();
    EXPECT_TRUE(ini::IniFile(proxyIniName()).ReadString("DlgConfigurar", "TxtProxyPassword", {}).startsWith(u"\u00C6Q11$"));
    // Not under the built-in key: the installation's own key deciphers it.
    EXPECT_NE(Keys::PasswordKey(Keys::PasswordKeyId::EmailPassword), Keys::BuiltInPasswordKey(Keys::PasswordKeyId::EmailPassword));
    struct stat keysStat{};
    ASSERT_EQ(::stat(QFile::encodeName(keysName()).constData(), &keysStat), 0);
    EXPECT_EQ(keysStat.st_mode & 0777, 0600u);

    QDirIterator files(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QByteArray bytes = FileBytes(files.next());
        EXPECT_FALSE(bytes.contains("CorreoSecreto-77")) << files.filePath().toStdString();
        EXPECT_FALSE(bytes.contains("ProxySecreto-88")) << files.filePath().toStdString();
    }

    start();
    EXPECT_EQ(store().Live().Email.TxtEmailPassword, "CorreoSecreto-77");
    EXPECT_EQ(store().Live().Proxy.TxtProxyPassword, "ProxySecreto-88");
}

TEST_F(SettingsStoreTest, PasswordsBeyondTheCodePageRoundTrip)
{
    const QString email = QStringLiteral("Łódź-hasło-2024");
    const QString proxy = QStringLiteral("Пароль-€-ñ");
    start();
    store().Live().Email.TxtEmailPassword = email;
    store().Live().Proxy.TxtProxyPassword = proxy;
    store().Grabar();
    start();
    EXPECT_EQ(store().Live().Email.TxtEmailPassword, email);
    EXPECT_EQ(store().Live().Proxy.TxtProxyPassword, proxy);

    // The older own-key form, in the 8-bit code page, is still read.
    const QString older = QStringLiteral("Q11$")
                          + EncryptStrAES(QByteArrayLiteral("Q11:") + UnicodeToAnsi(QStringLiteral("seña-€")),
                                          Keys::PasswordKey(Keys::PasswordKeyId::EmailPassword));
    const settings::StoredPassword read = settings::ReadStoredPassword(older, Keys::PasswordKeyId::EmailPassword, true);
    EXPECT_EQ(read.Plain, QStringLiteral("seña-€"));
    EXPECT_EQ(read.Form, settings::StoredPasswordForm::Own);
}

TEST_F(SettingsStoreTest, OlderPasswordFormsAreTakenOverOnce)
{
    const struct
    {
        const char* name;
        QString email;    // value in the application file
        QString proxy;    // value in PROXY.INI
    } cases[] = {
        {"plain proxy", QString(), QStringLiteral("clave vieja")},
        {"built-in key",
         EncryptStrAES(QByteArrayLiteral("clave vieja"), Keys::BuiltInPasswordKey(Keys::PasswordKeyId::EmailPassword)),
         QStringLiteral("\u00C6") + EncryptStrAES(QByteArrayLiteral("clave vieja"), Keys::BuiltInPasswordKey(Keys::PasswordKeyId::ProxyPassword))},
    };
    for (const auto& c : cases) {
        QFile::remove(appIniName);
        QFile::remove(proxyIniName());
        QFile::remove(keysName());
        ini::IniFile(appIniName).WriteString("DlgConfigurar", "TxtEmailPassword", c.email);
        ini::IniFile(proxyIniName()).WriteString("DlgConfigurar", "TxtProxyPassword", c.proxy);
        start(false);
        EXPECT_EQ(store().Live().Proxy.TxtProxyPassword, "clave vieja") << c.name;
        EXPECT_EQ(store().Live().Email.TxtEmailPassword, c.email.isEmpty() ? "" : "clave vieja") << c.name;
        // Stored again at once in the installation's form, with the proxy's marker.
        const QString proxy = ini::IniFile(proxyIniName()).ReadString("DlgConfigurar", "TxtProxyPassword", {});
        EXPECT_TRUE(proxy.startsWith(u"\u00C6Q11$")) << c.name;
        EXPECT_FALSE(FileBytes(proxyIniName()).contains("clave vieja")) << c.name;
        if (!c.email.isEmpty()) {
            EXPECT_TRUE(ini::IniFile(appIniName).ReadString("DlgConfigurar", "TxtEmailPassword", {}).startsWith("Q11$"));
        }
        start(false);
        EXPECT_EQ(store().Live().Proxy.TxtProxyPassword, "clave vieja") << c.name;
    }
}

TEST_F(SettingsStoreTest, AnUndecipherablePasswordIsKeptUntilANewOneIsTyped)
{
    start();
    store().Live().Email.TxtEmailPassword = "primera";
    store().Grabar();
    const QString stored = ini::IniFile(appIniName).ReadString("DlgConfigurar", "TxtEmailPassword", {});
    ASSERT_TRUE(QFile::remove(keysName())); // the installation's key is lost

    start();
    EXPECT_TRUE(store().Live().Email.TxtEmailPassword.isEmpty());
    EXPECT_TRUE(store().EmailPasswordUnreadable());
    store().Grabar();
    EXPECT_EQ(ini::IniFile(appIniName).ReadString("DlgConfigurar", "TxtEmailPassword", {}), stored);
    EXPECT_FALSE(QFileInfo::exists(keysName()));

    store().Live().Email.TxtEmailPassword = "segunda";
    store().Grabar();
    EXPECT_NE(ini::IniFile(appIniName).ReadString("DlgConfigurar", "TxtEmailPassword", {}), stored);
    start();
    EXPECT_EQ(store().Live().Email.TxtEmailPassword, "segunda");
}

TEST_F(SettingsStoreTest, SnapshotsForWorkersAreReplacedOnSave)
{
    start();
    const std::shared_ptr<const TSettings> before = store().Snapshot();
    store().Live().Proxy.TxtProxyHost = "proxy.local";
    EXPECT_TRUE(store().Snapshot()->Proxy.TxtProxyHost.isEmpty());

    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    QThread* worker = QThread::create([&] {
        while (!stop) {
            const auto snapshot = context->settings().Snapshot();
            const QString host = snapshot->Proxy.TxtProxyHost;
            EXPECT_TRUE(host.isEmpty() || host == "proxy.local");
            ++reads;
        }
    });
    worker->start();
    store().Grabar();
    while (reads < 100)
        QThread::yieldCurrentThread();
    stop = true;
    worker->wait();
    delete worker;

    EXPECT_EQ(store().Snapshot()->Proxy.TxtProxyHost, "proxy.local");
    EXPECT_TRUE(before->Proxy.TxtProxyHost.isEmpty());
}

TEST_F(SettingsStoreTest, InstallationSettingsFeedTheServicesWaitingForThem)
{
    {
        ini::IniFile ini(appIniName);
        ini.WriteString("Instalacion", "SoporteTelefono", "+34 900 000 000");
        ini.WriteString("Instalacion", "SoporteEmail", "soporte@example.test");
        ini.WriteString("Instalacion", "NumConsultas", "3");
        QFile keys(keysName());
        ASSERT_TRUE(keys.open(QIODevice::WriteOnly));
        keys.write("EmailPassword=" + QByteArray(32, 'k').toBase64() + "\nClavePacienteSumando=5\n");
        keys.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    start(false);
    struct stat keysStat{};
    ASSERT_EQ(::stat(QFile::encodeName(keysName()).constData(), &keysStat), 0);
    EXPECT_EQ(keysStat.st_mode & 0777, 0600u); // tightened when found readable by others
    EXPECT_EQ(GetSupportContact().Telefono, "+34 900 000 000");
    EXPECT_EQ(GetSupportContact().Email, "soporte@example.test");
    EXPECT_EQ(context->session().GetNumConsultas(), 3);
    EXPECT_EQ(Keys::PasswordKey(Keys::PasswordKeyId::EmailPassword), QByteArray(32, 'k'));
    EXPECT_EQ(Keys::PasswordKey(Keys::PasswordKeyId::ProxyPassword), Keys::BuiltInPasswordKey(Keys::PasswordKeyId::ProxyPassword));
    EXPECT_EQ(GetPatientKeySettings().Sumando, 5);
    SetPatientKeySettings({Keys::PatientKeyTableDefault().toString(), Keys::PatientKeyAddendDefault()});
    SetSupportContact({});
}

} // namespace
