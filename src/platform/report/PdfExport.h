#pragma once
// Writes a prepared report as a PDF file: text stays text in embedded
// fonts, each page keeps its size, the document information holds the
// caller's author, title, subject, creator and producer. With an owner
// password the file is encrypted (AES-256) so that it opens without a
// password for reading and printing, and editing, copying and annotating
// need the owner password.

#include "platform/error/Q11Error.h"
#include "platform/report/PreparedReport.h"

#include <QString>

namespace report {

// A PDF that could not be written (the message names the file).
class ReportError : public Q11Error
{
public:
    using Q11Error::Q11Error;
};

struct PdfOptions
{
    QString title;
    QString author;
    QString subject;
    QString creator;
    QString producer;
    // Empty: not encrypted.
    QString ownerPassword;
    // Asked for when opening; empty opens without one.
    QString userPassword;
    // With a password: only reading and printing are allowed to users
    // without the owner password.
    bool printingOnly = true;
};

// Writes the file whole or not at all (a failed write leaves any earlier
// file of that name as it was). Raises ReportError.
void writePdf(const PreparedReport& report, const QString& fileName, const PdfOptions& options = {});

// The PDF as bytes (what writePdf stores).
QByteArray pdfBytes(const PreparedReport& report, const PdfOptions& options = {});

} // namespace report
