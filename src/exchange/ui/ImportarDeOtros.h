#pragma once
// The settings dialog's import from other body-composition programs
// (`TDlgConfigurar.ImportarDeOtros`): the open dialog, the import with the
// wait panel, and the summary or the invalid-format window.

#include <QString>

#include <functional>

class QWidget;
class ShellContext;

struct ImportarDeOtrosFront
{
    // The open dialog: the file chosen, or empty. A file dialog by default.
    std::function<QString(const QString& title, const QString& startFolder, const QString& filter)> pickFile;
};

// The file types of the open dialog, known types first.
QString ImportarDeOtrosFilter(const std::function<QString(const QString&)>& tra);

void ImportarDeOtros(ShellContext& context, QWidget* parent, const ImportarDeOtrosFront& front = {});
