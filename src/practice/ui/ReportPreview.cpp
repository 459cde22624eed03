#include "practice/ui/ReportPreview.h"

#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/DialogSupport.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/report/ui/ReportPrinting.h"
#include "reports/ui/UnitDlgVistaPrevia.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/ui/PaintedImageButton.h"

#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace practice {

namespace {

void WritePdf(ShellContext& context, QWidget* parent, const report::PreparedReport& prepared, const QString& fileTitle)
{
    const QString file = QFileDialog::getSaveFileName(parent, fileTitle, QDir::home().filePath(fileTitle + QStringLiteral(".PDF")),
                                                      QStringLiteral("PDF (*.pdf *.PDF)"));
    if (file.isEmpty())
        return;
    report::PdfOptions options;
    if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow())) {
        main->frxPDF.ConfigurarFrxPdf(true, true);
        options = main->frxPDF.ToPdfOptions(fileTitle);
        options.producer = main->windowTitle().section(u'-', 0, 0).trimmed();
    }
    options.title = fileTitle;
    options.subject = QStringLiteral(" ");
    options.author = context.session().Doctor();
    options.creator = context.session().Centro();
    report::writePdf(prepared, file, options);
    os::OpenWithDefaultProgram(file);
}

} // namespace

void ShowReportPreview(ShellContext& context, QWidget* parent,
                       const std::function<report::PreparedReport()>& prepare, const QString& fileTitle,
                       PreviewEmail email)
{
    TDlgVistaPrevia preview(context, parent);
    if (email == PreviewEmail::Hidden)
        preview.BtnEmail->hide();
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
