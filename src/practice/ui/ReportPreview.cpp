/*
 * Shows a report in the preview dialog and carries out the output the user picks there. The caller
 * hands over a function that prepares the report, which serves the preview itself and is run again
 * for each printout or PDF. Printing waits for the print dialog's OK, a PDF for a file name, and
 * e-mail ends in a message.
 */
#include "practice/ui/ReportPreview.h"

#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/DialogSupport.h"
#include "platform/report/ui/ReportPrinting.h"
#include "reports/ui/ReportOutputs.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/ShellContext.h"
#include "shell/ui/FileOutputs.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QPrintDialog>
#include <QPrinter>

namespace practice {

namespace {

void WritePdf(ShellContext& context, QWidget* parent, const report::PreparedReport& prepared, const QString& fileTitle)
{
    const QString file = fileoutputs::AskPdfFile(context, parent, fileTitle, fileTitle);
    // An empty name means that no file was chosen, so nothing is written.
    if (file.isEmpty())
        return;
    report::writePdf(prepared, file, reportoutputs::PdfOptionsOfTheProgram(context, fileTitle));
    fileoutputs::OpenOrTell(context, file);
}

} // namespace

void ShowReportPreview(ShellContext& context, QWidget* parent,
                       const std::function<report::PreparedReport()>& prepare, const QString& fileTitle,
                       PreviewEmail email)
{
    TDlgVistaPrevia preview(context, parent);
    if (email == PreviewEmail::Hidden)
        preview.BtnEmail->hide();
    // The handler captures by reference; that holds because `preview` is a local and the handler
    // ends with it, before the arguments do.
    preview.OnOutput = [&](TDlgVistaPrevia::Output output) {
        if (output == TDlgVistaPrevia::Output::Printer) {
            QPrinter printer;
            QPrintDialog dialog(&printer, parent);
            if (dialog.exec() == QDialog::Accepted)
                report::printReport(prepare(), printer);
        } else if (output == TDlgVistaPrevia::Output::Pdf) {
            WritePdf(context, parent, prepare(), fileTitle);
        } else {
            TModDic& dic = context.dictionary();
            CallMessageDlgChoice(dic.Tra(QStringLiteral("Enviar por email")),
                                 dic.Tra(QStringLiteral("Esta función no está disponible.")), QString(), 1, false);
        }
    };
    preview.Preview(prepare);
}

} // namespace practice
