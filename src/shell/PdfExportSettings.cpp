#include "shell/PdfExportSettings.h"

#include "shell/SettingsPasswords.h"
#include "platform/ini/IniFile.h"

namespace {
const QString Section = QStringLiteral("frxPDF");
const QString OwnerKey = QStringLiteral("OwnerPassword");
} // namespace

void PdfExportSettings::ConfigurarFrxPdf(bool vShowDialog, bool vOpenAfterExport)
{
    ShowDialog = vShowDialog;
    OpenAfterExport = vOpenAfterExport;
    Compressed = true;
    PrintOptimized = true;
    EmbeddedFonts = true;
    PrintingOnly = true;
    UserPassword.clear();
    OwnerPassword = vShowDialog ? QString() : ConfiguredOwnerPassword;
}

report::PdfOptions PdfExportSettings::ToPdfOptions(const QString& title) const
{
    report::PdfOptions o;
    o.title = title;
    o.ownerPassword = OwnerPassword;
    o.userPassword = UserPassword;
    o.printingOnly = PrintingOnly;
    return o;
}

void PdfExportSettings::Read(const ini::IniFile& ini)
{
    EmbeddedFonts = ini.ReadBool(Section, QStringLiteral("EmbeddedFonts"), true);
    Compressed = ini.ReadBool(Section, QStringLiteral("Compressed"), true);
    PrintOptimized = ini.ReadBool(Section, QStringLiteral("PrintOptimized"), true);
    const QString stored = ini.ReadString(Section, OwnerKey, {});
    // Only a value stored in the installation's own form, under a key of its
    // keys file, counts: anything else (clear text, another key, the built-in
    // key anyone can read) leaves the file without owner password.
    const Keys::PasswordKeyId id = Keys::PasswordKeyId::PdfOwnerPassword;
    const bool ownKey = Keys::PasswordKey(id) != Keys::BuiltInPasswordKey(id);
    const settings::StoredPassword read = settings::ReadStoredPassword(stored, id, ownKey);
    ConfiguredOwnerPassword = read.Form == settings::StoredPasswordForm::Own ? read.Plain : QString();
}

void PdfExportSettings::Write(ini::IniFile& ini) const
{
    ini.WriteBool(Section, QStringLiteral("EmbeddedFonts"), EmbeddedFonts);
    ini.WriteBool(Section, QStringLiteral("Compressed"), Compressed);
    ini.WriteBool(Section, QStringLiteral("PrintOptimized"), PrintOptimized);
}

void PdfExportSettings::WriteOwnerPassword(ini::IniFile& ini, const QString& password)
{
    ini.WriteString(Section, OwnerKey, settings::WriteStoredPassword(password, Keys::PasswordKeyId::PdfOwnerPassword));
}
