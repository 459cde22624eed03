/*
 * Builds the document properties of a PDF and takes a report either to a file the user picks or to
 * the e-mail window. SavePdf and EmailPdf expect one override cursor pushed by the caller: they
 * pop it while a window waits for the user and push the hourglass again afterwards. The optional
 * callbacks ask, open, written and show replace or observe the built-in steps when they are set.
 */
#include "reports/ui/ReportOutputs.h"

#include "core/Errors.h"
#include "core/ui/DialogSupport.h"
#include "platform/report/ReportEngine.h"
#include "reports/DietReportRules.h"
#include "shell/PdfExportSettings.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace reportoutputs {

report::PdfOptions PdfOptionsOfTheProgram(ShellContext& context, const QString& title)
{
    report::PdfOptions options;
    if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow())) {
        options = main->frxPDF.ToPdfOptions(title);
        options.producer = dietreport::ProgramaDelPdf(main->windowTitle());
    } else {
        // Without the main window, the program's PDF settings as stored.
        PdfExportSettings settings;
        settings.Read(context.appIni());
        settings.ConfigurarFrxPdf(false, false);
        options = settings.ToPdfOptions(title);
    }
    // An empty producer falls back to the application's name and version; trimmed() drops the
    // space left over when there is no version. creator is copied further down, so it gets this
    // final value.
    if (options.producer.isEmpty())
        options.producer = (QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion()).trimmed();
    options.author = dietreport::AutorDelPdf(context.session().Centro(), context.session().Doctor());
    options.title = title;
    options.subject = QStringLiteral(" ");
    options.creator = options.producer;
    return options;
}

QString SavePdf(ShellContext& context, QWidget* parent, const QString& title, const QString& fileName,
                const report::PreparedReport& prepared, const report::PdfOptions& options,
                const std::function<QString(const QString& proposed)>& ask,
                const std::function<void(const QString& file)>& open)
{
    QApplication::restoreOverrideCursor();
    const QString file = ask ? ask(QDir(fileoutputs::ReportsFolder(context)).filePath(fileName))
                             : fileoutputs::AskPdfFile(context, parent, title, fileName);
    // Pushed back before the test for an empty name, so a cancelled dialog leaves the cursor stack
    // as deep as the caller had it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (file.isEmpty())
        return {};
    report::writePdf(prepared, file, options);
    if (open)
        open(file);
    else
        fileoutputs::OpenOrTell(context, file);
    return file;
}

void EmailPdf(ShellContext& context, const QString& fileName, const std::function<report::PreparedReport()>& prepare,
              const report::PdfOptions& options, const EmailContents& contents,
              const std::function<void(const QString& file)>& written, const std::function<void(TDlgEmail&)>& show,
              const std::function<QString(const QString&)>& tra)
{
    TShellWindows* windows = ShellWindows(context);
    if (!windows)
        throw AppError(tra(QStringLiteral("El envío por email no está disponible.")));
    // Its destructor deletes the folder with the PDF in it, so it has to live until the e-mail
    // window has closed. An exception from prepare or writePdf removes the folder as well.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw AppError(tra(QStringLiteral("No se puede crear la carpeta temporal del PDF.")));
    const QString file = folder.filePath(fileName);
    report::writePdf(prepare(), file, options);
    if (written)
        written(file);
    QApplication::restoreOverrideCursor();
    TDlgEmail& email = windows->DlgEmail();
    email.ModoAutomatico = false;
    email.TxtDestinatario->setText(contents.recipient);
    email.TxtAsunto->setText(contents.subject);
    email.TxtCuerpo->setPlainText(QStringLiteral("\n\n") + context.settings().Live().Email.TxtFinalDeTexto);
    email.FicherosAdosados = file + u'|';
    email.ActualizaLblAdjunto();
    if (show)
        show(email);
    else
        email.exec();
    // The window is reached through ShellWindows, not created here, so the path is taken out of it
    // before the folder goes.
    email.FicherosAdosados.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

} // namespace reportoutputs
