#include "reports/ui/ReportOutputs.h"

#include "core/Errors.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/report/ReportEngine.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/ui/ShellWindows.h"
#include "shell/ui/UnitDlgEmail.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace reportoutputs {

QString SavePdf(QWidget* parent, const QString& title, const QString& fileName,
                const report::PreparedReport& prepared, const report::PdfOptions& options,
                const std::function<QString(const QString& proposed)>& ask,
                const std::function<void(const QString& file)>& open)
{
    QApplication::restoreOverrideCursor();
    const QString proposed = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(fileName);
    const QString file = ask ? ask(proposed)
                             : QFileDialog::getSaveFileName(parent, title, proposed, QStringLiteral("PDF (*.pdf *.PDF)"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (file.isEmpty())
        return {};
    report::writePdf(prepared, file, options);
    if (open)
        open(file);
    else
        os::OpenWithDefaultProgram(file);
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
    email.FicherosAdosados.clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

} // namespace reportoutputs
