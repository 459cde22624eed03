// The backup window on a real program context: the scan, a ZIP backup to a
// destination that first has to be assigned, the remembered settings, the
// warnings, a failed copy that is not recorded, the reminder period button
// and the closing reminder.

#include "shell/ui/UnitDlgBackUp.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "platform/zip/ZipArchive.h"
#include "shell/SettingsPasswords.h"
#include "shell/SettingsStore.h"
#include "shell/ui/ShellWindows.h"
#include "support/ProgramFixture.h"
#include "support/Screenshot.h"
#include "support/WidgetDriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// The dialog's ways out, which are messages, the drive check, the folder picker and the shell, are
// replaced by functions that record or answer, so a whole backup runs unattended. Each test sets
// the answers it needs before it opens the window.
class DlgBackUpTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // Messages are answered by title with the number of the button, counted from 1. A title
        // without an entry gets 2, which is Cancelar in the warning message, so a test must opt in
        // to going on.
        Hooks().messageDlgChoice = [this](const QString& title, const QString& text, const QString&, int, bool) {
            titles << title;
            texts << text;
            return answers.contains(title) ? answers.value(title) : 2;
        };
        windows = ShellWindows(*context);
        // One file in each of three folders, with its own path as content. The first and third are
        // looked for in the archive; the second is the one removed to make a copy fail.
        for (const char* name : {"Datos/Notas/a.txt", "DietasCarpeta/Ana.dieta", "Recursos/Plantillas/Carta.rtf"}) {
            const QString path = QDir(root.path()).filePath(QString::fromLatin1(name));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        // The tests fetch the dialog again through the same call and rely on these replacements
        // still being in place.
        TDlgBackUp& dlg = windows->DlgBackUp();
        dlg.MismaUnidadQueLosDatos = [this](const QString&) { return sameDrive; };
        // Acts as a user who picks the temporary destination folder and confirms; returning true
        // means a folder was chosen.
        dlg.ElegirCarpeta = [this](QString& folder, const QString&) {
            folder = destination.path();
            return true;
        };
        dlg.AbrirConShell = [this](const QString& target) { opened << target; };
    }

    TShellWindows* windows = nullptr;
    QTemporaryDir destination;
    QStringList titles, texts, opened;
    QMap<QString, int> answers;
    // Read when the dialog asks, not when the function is installed, so a test can change it after
    // SetUp.
    bool sameDrive = false;
};

} // namespace

TEST_F(DlgBackUpTest, ZipBackupToAnAssignedDestinationIsRemembered)
{
    // Creates the keys file, so that the later checks for .KEYS entries have a file that the
    // backup really must leave out.
    settings::InstallationKeys(context->settings().keysFileName()).EnsureCreated();
    TDlgBackUp& dlg = windows->DlgBackUp();
    answers["Destino no disponible"] = 1; // Asignar
    answers["Proceso Finalizado"] = 1;    // Ver
    // Set up before the click further down, because the window holds that call until it closes;
    // the steps here run while it is open.
    WhenShown([&] {
        ASSERT_TRUE(WaitFor([&] { return dlg.BtnCrear->isEnabled() && !dlg.CdsFicheros.empty(); }));
        EXPECT_TRUE(dlg.TxtFicherosBytesACopiar->text().startsWith(QString::number(dlg.CdsFicheros.size()) + " files / "));
        EXPECT_EQ(dlg.TxtDirectorioUltimaCopia->text(), QStringLiteral("- - -"));
        SaveScreenshot(&dlg, "DlgBackUp-scanned");
        // Choosing another backup type can switch the button off while the files are worked out
        // again, hence the second wait before clicking it.
        dlg.RgpTipoItems[1]->click();
        ASSERT_TRUE(WaitFor([&] { return dlg.BtnCrear->isEnabled(); }));
        dlg.BtnCrearClick();
    });
    windows->BtnCopiaDeSeguridadClick(nullptr);

    EXPECT_EQ(titles.value(0), QStringLiteral("Destino no disponible"));
    EXPECT_TRUE(titles.contains("Proceso Finalizado"));
    ini::IniFile& ini = context->appIni();
    // BackupDir keeps the full path of the archive written, while BackupDirDialog keeps just the
    // folder, in the platform's own separators.
    const QString written = ini.ReadString("Last", "BackupDir", "");
    EXPECT_TRUE(written.startsWith(QDir(destination.path()).filePath("Backup Orvane11 ")));
    EXPECT_TRUE(written.endsWith(".ZIP"));
    EXPECT_EQ(ini.ReadString("Last", "BackupDirDialog", ""), QDir::toNativeSeparators(destination.path()));
    EXPECT_EQ(ini.ReadInteger("DlgBackUp", "RgpTipo", 0), 1);
    // Times count in days, so 0.01 allows a little over 14 minutes between the backup and this
    // check.
    EXPECT_NEAR(settings::IniToDateTime(ini.ReadString("Last", "BackUpTime", ""), 0), NowLocal(), 0.01);
    EXPECT_EQ(opened, QStringList{destination.path()});
    QStringList entries;
    // CheckZip returns the error as text, so an empty string means the archive reads well; it also
    // fills the list of entries.
    EXPECT_EQ(ziparc::CheckZip(written, &entries), QString());
    EXPECT_TRUE(entries.contains("Datos/Datos.QB11"));
    EXPECT_TRUE(entries.contains("Datos/Notas/a.txt"));
    EXPECT_TRUE(entries.contains("Recursos/Plantillas/Carta.rtf"));
    for (const QString& e : entries)
        EXPECT_FALSE(e.endsWith(QStringLiteral(".KEYS"), Qt::CaseInsensitive)) << e.toStdString();
    // The archive as a user would list it.
    QProcess unzip;
    // Needs the unzip program on the path: if it cannot start, waitForFinished returns false and
    // the test fails here.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), written});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString listing = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(listing.contains(QStringLiteral("Datos/Datos.QB11"))) << listing.toStdString();
    EXPECT_FALSE(listing.contains(QStringLiteral(".KEYS"), Qt::CaseInsensitive)) << listing.toStdString();
    // Closing cleared the silence and kept the period.
    EXPECT_EQ(context->settings().Live().Otros.NoAvisarBackupHasta, 0);
}

TEST_F(DlgBackUpTest, WarningsCanStopAndAFailedCopyIsNotRecorded)
{
    TDlgBackUp& dlg = windows->DlgBackUp();
    // With a destination already stored, the dialog has no reason to ask for one, so the first
    // message can be the warning. Type 2 is the incremental backup.
    context->appIni().WriteString("Last", "BackupDirDialog", destination.path());
    context->appIni().WriteInteger("DlgBackUp", "RgpTipo", 2);
    sameDrive = true;
    WhenShown([&] {
        ASSERT_TRUE(WaitFor([&] { return dlg.BtnCrear->isEnabled() && !dlg.CdsFicheros.empty(); }));
        dlg.BtnCrearClick(); // "ATENCIÓN" answered with Cancelar
        // The shared drive and the incremental type each bring a warning, yet both must arrive in
        // a single message, parted by a blank line.
        ASSERT_EQ(titles, QStringList{"ATENCIÓN"});
        EXPECT_TRUE(texts[0].startsWith("ADVERTENCIA: La unidad de destino"));
        EXPECT_TRUE(texts[0].contains("\r\n\r\nADVERTENCIA: El backup de tipo INCREMENTAL"));
        EXPECT_TRUE(QDir(destination.path()).isEmpty());

        answers["ATENCIÓN"] = 1;
        // The file vanishes after the scan, so it is still on the list of files to copy and the
        // copy of it has to fail.
        QFile::remove(QDir(root.path()).filePath("DietasCarpeta/Ana.dieta"));
        dlg.BtnCrearClick();
        EXPECT_EQ(titles.last(), QStringLiteral("Copia de seguridad fallida"));
        EXPECT_TRUE(texts.last().contains("DietasCarpeta/Ana.dieta"));
        // A failure leaves the window open, so the test must close it itself for the opening call
        // to return.
        EXPECT_TRUE(dlg.isVisible());
        dlg.BtnOKClick();
    });
    windows->BtnCopiaDeSeguridadClick(nullptr);
    // Getting the fallback "none" back shows that the key was never written.
    EXPECT_EQ(context->appIni().ReadString("Last", "BackUpTime", "none"), QStringLiteral("none"));
}

TEST_F(DlgBackUpTest, ReminderPeriodButtonAndClosingReminder)
{
    TDlgBackUp& dlg = windows->DlgBackUp();
    // The menu answer counts from 1 and the stored period from 0, so the first item is saved as 0.
    dlg.ElegirDeMenu = [](const QString& items, QWidget*) {
        EXPECT_EQ(items, QStringLiteral("Cada Cierre (o 24 horas)|Cada 7 Días|Cada 30 Días|Nunca"));
        return 1;
    };
    // A silence of three more days, which closing the window must clear.
    context->settings().Live().Otros.NoAvisarBackupHasta = NowLocal() + 3;
    WhenShown([&] {
        dlg.BtnAvisarClick(true);
        EXPECT_EQ(dlg.BtnAvisar->Hint(), QStringLiteral("Avisar: Cada Cierre (o 24 horas)"));
        dlg.BtnOKClick();
    });
    windows->BtnCopiaDeSeguridadClick(nullptr);
    EXPECT_EQ(context->settings().Live().Otros.BackUpAvisar, 0);
    EXPECT_EQ(context->settings().Live().Otros.NoAvisarBackupHasta, 0);
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(context->appIni().ReadInteger("DlgConfigurar", "BackUpAvisar", -1), 0);

    // Every closing, minutes after a backup: offered; "Ahora no" for 7 days silences it.
    context->appIni().WriteString("Last", "BackUpTime", settings::DateTimeToIni(NowLocal() - 0.001));
    answers["Hacer Copia de Seguridad"] = 3;
    windows->sugiereBackUp(true);
    EXPECT_EQ(titles.count("Hacer Copia de Seguridad"), 1);
    // The silence counts from midnight, not from the moment of the answer: given at any hour of
    // the 10th, it ends as the 17th begins.
    EXPECT_EQ(context->settings().Live().Otros.NoAvisarBackupHasta, std::floor(NowLocal()) + 7);
    windows->sugiereBackUp(true);
    EXPECT_EQ(titles.count("Hacer Copia de Seguridad"), 1);

    // "Nunca" stores 3 and the reminder stays quiet.
    context->settings().Live().Otros.NoAvisarBackupHasta = 0;
    answers["Hacer Copia de Seguridad"] = 4;
    windows->sugiereBackUp(true);
    EXPECT_EQ(context->appIni().ReadInteger("DlgConfigurar", "BackUpAvisar", -1), 3);
    windows->sugiereBackUp(true);
    EXPECT_EQ(titles.count("Hacer Copia de Seguridad"), 2);
}
