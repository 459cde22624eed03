#pragma once

#include "platform/report/ReportEngine.h"

#include <QString>

#include <functional>

class QWidget;
class ShellContext;

namespace practice {

// What the preview's e-mail button does for a practice report.
enum class PreviewEmail { Hidden, NotAvailable };

// Shows a report of the practice windows in the program's preview: the
// printer through the print dialog, a PDF to a file the user names in the
// program's PDF save dialog (fileTitle proposed in the data root's
// `Informes`; the program's PDF properties with fileTitle as title), and
// e-mail either hidden or said to be not available.
void ShowReportPreview(ShellContext& context, QWidget* parent,
                       const std::function<report::PreparedReport()>& prepare, const QString& fileTitle,
                       PreviewEmail email);

} // namespace practice
