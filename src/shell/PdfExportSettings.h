#pragma once
// The main window's PDF export options (`frxPDF`): what every report, list
// and cash window exports with. `ConfigurarFrxPdf` sets them before each
// export: the export dialog and opening the file afterwards as the caller
// asks; compressed, print-optimised, fonts embedded; users may only read and
// print; no user password; the owner password is the installation's setting
// (none when not configured), cleared when the export dialog is shown.
//
// INI section "frxPDF": "EmbeddedFonts", "Compressed" and "PrintOptimized"
// (read at start, written at the closing) and "OwnerPassword", stored as the
// SMTP and proxy passwords are (enciphered under the installation's own key
// of its keys file), never in the clear; any other value gives no owner
// password.

#include "platform/report/PdfExport.h"

#include <QString>

namespace ini {
class IniFile;
}

struct PdfExportSettings
{
    bool ShowDialog = true;
    bool OpenAfterExport = true;
    bool Compressed = true;
    bool PrintOptimized = true;
    bool EmbeddedFonts = true;
    bool PrintingOnly = true;
    QString UserPassword;
    QString OwnerPassword;
    // The configured owner password (deciphered), applied by ConfigurarFrxPdf.
    QString ConfiguredOwnerPassword;

    // `ConfigurarFrxPdf`; never fails.
    void ConfigurarFrxPdf(bool vShowDialog, bool vOpenAfterExport);

    // The report engine's options for a file written with these settings.
    report::PdfOptions ToPdfOptions(const QString& title = {}) const;

    void Read(const ini::IniFile& ini);
    void Write(ini::IniFile& ini) const;
    // Stores the owner password (enciphered); empty removes it.
    static void WriteOwnerPassword(ini::IniFile& ini, const QString& password);
};
