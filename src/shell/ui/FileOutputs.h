#pragma once
// Where the program's PDFs are saved and how a written file is opened: every
// "PDF" output asks for its file through AskPdfFile (one save dialog,
// starting in the data root's `Informes` with a name proposed), and every
// "Abrir" after an output goes through OpenOrTell, which says so, naming the
// file, when the desktop has no program for it.

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class ShellContext;

namespace fileoutputs {

// The data root's `Informes` folder, made when missing.
QString ReportsFolder(const ShellContext& context);

// The name proposed for a report's PDF: the parts that are not empty joined
// by " - " ("Informe de Dieta - Ana Pérez"), cleaned of the characters a file
// name cannot hold, with the extension ".PDF".
QString PdfName(const QStringList& parts);

// Asks in the save dialog where to write a PDF: the dialog starts in the
// data root's `Informes` with `name` proposed (cleaned of the characters a
// file name cannot hold, ".PDF" added when it has no extension). The chosen path, ".PDF" added when the user typed none;
// empty when cancelled.
QString AskPdfFile(ShellContext& context, QWidget* parent, const QString& title, const QString& name);

// Replaces the save dialog of AskPdfFile: it gets the dialog's title and the
// proposed path and answers the chosen path (empty: cancelled). Tests set it
// and empty it again.
using PdfFileDialog = std::function<QString(const QString& title, const QString& proposed)>;
PdfFileDialog& PdfFileDialogSeam();

// Opens the file with the desktop's program for it; where the desktop has
// none (or refuses), a message names the file's path. False then.
bool OpenOrTell(ShellContext& context, const QString& file);

// Replaces the desktop's opening in OpenOrTell (true: opened). Tests set it
// and empty it again.
using OpenFile = std::function<bool(const QString& file)>;
OpenFile& OpenFileSeam();

} // namespace fileoutputs
