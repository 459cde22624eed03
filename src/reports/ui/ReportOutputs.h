#pragma once
// The PDF outputs the report dialogs share: a PDF saved where the user says,
// and a PDF sent by e-mail from a folder of this user's own. Both run while
// the dialog shows the hourglass and leave it showing.

#include "platform/report/PdfExport.h"

#include <QString>

#include <functional>

class QWidget;
class ShellContext;
class TDlgEmail;

namespace report {
struct PreparedReport;
}

namespace reportoutputs {

// The document properties of the program's PDFs: the export settings of the
// main window (or as stored), the title given, the practice as author
// (AutorDelPdf) and the program as creator and producer (its name from the
// caption, without the caption's "HOST:" part).
report::PdfOptions PdfOptionsOfTheProgram(ShellContext& context, const QString& title);

// Asks where to save the prepared report (the program's PDF save dialog, in
// the data root's `Informes` with fileName proposed; `ask` replaces it and
// gets that path), writes the PDF and opens it (`open` replaces the system's
// program; a desktop without one says so). Empty when the user cancelled.
QString SavePdf(ShellContext& context, QWidget* parent, const QString& title, const QString& fileName,
                const report::PreparedReport& prepared, const report::PdfOptions& options,
                const std::function<QString(const QString& proposed)>& ask,
                const std::function<void(const QString& file)>& open);

// What the e-mail window starts with.
struct EmailContents
{
    QString recipient;
    QString subject;
};

// Writes the report as fileName into a folder of this user's own (mode
// 0700), tells `written` its path, and shows the e-mail window with it
// attached (`show` replaces the window's own loop); the folder goes, with
// everything in it, when the window has closed.
void EmailPdf(ShellContext& context, const QString& fileName, const std::function<report::PreparedReport()>& prepare,
              const report::PdfOptions& options, const EmailContents& contents,
              const std::function<void(const QString& file)>& written, const std::function<void(TDlgEmail&)>& show,
              const std::function<QString(const QString&)>& tra);

} // namespace reportoutputs
