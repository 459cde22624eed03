/*
 * Settles the path a PDF will be written to and opens files that have been written; the writing
 * itself happens elsewhere. AskPdfFile takes its starting folder from ReportsFolder and falls back
 * on PdfName when no usable name is given. Each seam is one static function object handed out by
 * reference: while it is empty the real dialog or desktop is used, and once filled it replaces
 * them for later calls until emptied.
 */
#include "shell/ui/FileOutputs.h"

#include "core/Files.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "platform/desktop/DesktopShell.h"
#include "shell/ShellContext.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace fileoutputs {

QString ReportsFolder(const ShellContext& context)
{
    const QString folder = QDir(context.dataRoot()).filePath(QStringLiteral("Informes"));
    QDir().mkpath(folder);
    return folder;
}

QString PdfName(const QStringList& parts)
{
    // Blank parts are dropped before joining, so no stray " - " remains: "Dieta", "  " and "Ana"
    // give "Dieta - Ana.PDF".
    QStringList kept;
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    QString name = CleanFileName(kept.join(QStringLiteral(" - ")), QChar(0)).trimmed();
    // Cleaning can leave nothing, as can an empty list; the result is then "Informe.PDF".
    if (name.isEmpty())
        name = QStringLiteral("Informe");
    return name + QStringLiteral(".PDF");
}

PdfFileDialog& PdfFileDialogSeam()
{
    static PdfFileDialog seam;
    return seam;
}

QString AskPdfFile(ShellContext& context, QWidget* parent, const QString& title, const QString& name)
{
    QString proposedName = CleanFileName(name, QChar(0)).trimmed();
    if (proposedName.isEmpty())
        proposedName = PdfName({});
    else if (QFileInfo(proposedName).suffix().isEmpty())
        proposedName += QStringLiteral(".PDF");
    const QString proposed = QDir(ReportsFolder(context)).filePath(proposedName);
    QString file = PdfFileDialogSeam() ? PdfFileDialogSeam()(title, proposed)
                                       : QFileDialog::getSaveFileName(parent, title, proposed, QStringLiteral("PDF (*.pdf *.PDF)"));
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".PDF");
    return file;
}

OpenFile& OpenFileSeam()
{
    static OpenFile seam;
    return seam;
}

bool OpenOrTell(ShellContext& context, const QString& file)
{
    if (OpenFileSeam() ? OpenFileSeam()(file) : os::OpenWithDefaultProgram(file))
        return true;
    TModDic& dic = context.dictionary();
    CallMessageDlgChoice(dic.Tra(QStringLiteral("Abrir")),
                         dic.Tra(QStringLiteral("No hay ningún programa en este escritorio para abrir el fichero:"))
                             + QStringLiteral("\r\n\r\n") + QDir::toNativeSeparators(file),
                         QString(), 1, false);
    return false;
}

} // namespace fileoutputs
