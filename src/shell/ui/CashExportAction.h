#pragma once
// The settings dialog's export of cash entries (`BtnExportarApuntesClick`):
// asks, collects with the wait panel (Escape cancels), writes the CSV file
// and offers to show its folder or open it.

class QWidget;
class QString;
class ShellContext;

// The folder of the files: the setting "CarpetaExportApuntes" of section
// "DlgConfigurar", by default "Export" under the data root.
QString CashExportFolder(ShellContext& context);
void ExportarApuntes(ShellContext& context, const QString& title);
