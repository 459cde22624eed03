// The main window's PDF export options: what ConfigurarFrxPdf sets before an
// export and how the owner password is kept in the INI file.
#include "core/Keys.h"
#include "platform/ini/IniFile.h"
#include "shell/PdfExportSettings.h"
#include "shell/SettingsPasswords.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PdfExportSettings, ConfigurarFrxPdfSetsTheExportOptions)
{
    struct Case
    {
        bool showDialog, openAfter;
        const char* owner; // the owner password the export gets
    };
    for (const Case& c : {Case{true, true, ""}, Case{true, false, ""}, Case{false, false, "propietario-1"},
                          Case{false, true, "propietario-1"}}) {
        PdfExportSettings pdf;
        pdf.ConfiguredOwnerPassword = QStringLiteral("propietario-1");
        pdf.UserPassword = QStringLiteral("left over");
        pdf.Compressed = pdf.EmbeddedFonts = pdf.PrintOptimized = pdf.PrintingOnly = false;
        pdf.ConfigurarFrxPdf(c.showDialog, c.openAfter);
        EXPECT_EQ(pdf.ShowDialog, c.showDialog);
        EXPECT_EQ(pdf.OpenAfterExport, c.openAfter);
        EXPECT_TRUE(pdf.Compressed && pdf.EmbeddedFonts && pdf.PrintOptimized && pdf.PrintingOnly);
        EXPECT_EQ(pdf.OwnerPassword, c.owner);
        const report::PdfOptions o = pdf.ToPdfOptions(QStringLiteral("Informe"));
        EXPECT_EQ(o.ownerPassword, c.owner);
        EXPECT_TRUE(o.userPassword.isEmpty());
        EXPECT_TRUE(o.printingOnly);
        EXPECT_EQ(o.title, "Informe");
    }
    // Not configured: the file has no owner password.
    PdfExportSettings none;
    none.ConfigurarFrxPdf(false, false);
    EXPECT_TRUE(none.ToPdfOptions().ownerPassword.isEmpty());
}

TEST(PdfExportSettings, OwnerPasswordIsStoredEnciphered)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Q11.INI"));
    // Without the installation's own key the built-in one would encipher: a
    // key anyone can read, so such a value gives no owner password.
    {
        ini::IniFile ini(path);
        PdfExportSettings::WriteOwnerPassword(ini, QStringLiteral("propietario-1"));
        PdfExportSettings pdf;
        pdf.Read(ini);
        EXPECT_TRUE(pdf.ConfiguredOwnerPassword.isEmpty());
    }
    Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, QByteArray(32, 'k'));
    {
        ini::IniFile ini(path);
        PdfExportSettings::WriteOwnerPassword(ini, QStringLiteral("propietario-1"));
        PdfExportSettings pdf;
        pdf.EmbeddedFonts = false;
        pdf.Write(ini);
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[frxPDF]"));
    EXPECT_FALSE(text.contains("propietario-1"));
    PdfExportSettings read;
    read.Read(ini::IniFile(path));
    EXPECT_EQ(read.ConfiguredOwnerPassword, "propietario-1");
    EXPECT_FALSE(read.EmbeddedFonts);
    EXPECT_TRUE(read.Compressed);
    // A value that does not decipher gives no owner password.
    ini::IniFile(path).WriteString(QStringLiteral("frxPDF"), QStringLiteral("OwnerPassword"), QStringLiteral("en claro"));
    read.Read(ini::IniFile(path));
    EXPECT_TRUE(read.ConfiguredOwnerPassword.isEmpty());
    Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, {});
}

TEST(PdfExportSettings, OwnerPasswordUsesTheInstallationsOwnKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Q11.INI"));
    settings::InstallationKeys keys(dir.filePath(QStringLiteral("Q11.KEYS")));
    keys.EnsureCreated();
    QFile keysFile(keys.fileName());
    ASSERT_TRUE(keysFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(keysFile.readAll().contains("PdfOwnerPassword="));
    ini::IniFile ini(path);
    PdfExportSettings::WriteOwnerPassword(ini, QStringLiteral("propietario-1"));
    // Under the built-in key alone the stored value does not read.
    Keys::SetPasswordKey(Keys::PasswordKeyId::PdfOwnerPassword, {});
    PdfExportSettings read;
    read.Read(ini);
    EXPECT_TRUE(read.ConfiguredOwnerPassword.isEmpty());
    ASSERT_TRUE(keys.Apply());
    read.Read(ini);
    EXPECT_EQ(read.ConfiguredOwnerPassword, "propietario-1");
    for (auto id : {Keys::PasswordKeyId::EmailPassword, Keys::PasswordKeyId::ProxyPassword,
                    Keys::PasswordKeyId::PdfOwnerPassword})
        Keys::SetPasswordKey(id, {});
}

} // namespace
