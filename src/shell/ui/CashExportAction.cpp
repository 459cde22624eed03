#include "shell/ui/CashExportAction.h"

#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/error/Q11Error.h"
#include "platform/ini/IniFile.h"
#include "shell/CashEntryExport.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"

#include <QDir>
#include <QLocale>

namespace {

const QString Section = QStringLiteral("DlgConfigurar");

QString Grouped(int n)
{
    return NumToText(0, true, n);
}

} // namespace

QString CashExportFolder(ShellContext& context)
{
    const QString folder = context.appIni().ReadString(Section, QStringLiteral("CarpetaExportApuntes"), QString());
    return folder.trimmed().isEmpty() ? QDir(context.dataRoot()).filePath(QStringLiteral("Export")) : folder;
}

void ExportarApuntes(ShellContext& context, const QString& title)
{
    TModDic& dic = context.dictionary();
    const auto tra = [&dic](const QString& s) { return dic.Tra(s); };
    // The stamp belongs to the settings store: written through it, a later
    // save of the store's other values keeps it.
    TSettingsStore& store = context.settings();
    TDateTime since = store.Live().Otros.LastDate_ExportCash;
    for (;;) {
        // The stamp is the time read before the query, so an entry edited
        // while the run collects goes out again next time.
        const TDateTime runStart = NowLocal();
        const QList<qint64> ids = cashexport::PendingIds(context.data(), since);
        if (ids.isEmpty()) {
            QString buttons = tra(QStringLiteral("Cerrar"));
            if (since > 0)
                buttons += QStringLiteral("|Completa=Realizar una exportación de todos los apuntes contables aunque ya "
                                          "hubieran sido exportados con anterioridad.");
            const int answer =
                CallMessageDlgChoice(title, tra(QStringLiteral("No se encontraron apuntes contables pendientes de exportación")),
                                     buttons, 1, false);
            if (answer == 2 && since > 0) {
                since = 0;
                continue;
            }
            return;
        }
        const QString folder = cashexport::PrepareFolder(CashExportFolder(context));
        const QString file = cashexport::FileName(folder, runStart);
        cashexport::Words words{tra(QStringLiteral("Masculino")), tra(QStringLiteral("Femenino"))};
        const QString escape = tra(QStringLiteral("Pulse \"Escape\" para cancelar"));
        qint64 lastShown = 0;
        const auto step = [&](int done, int total) {
            if (TickCountMs() - lastShown < 250)
                return true;
            lastShown = TickCountMs();
            return !WaitPanelStep(WaitPanel, QStringLiteral("Process... ") + Grouped(done) + QStringLiteral(" de ")
                                                 + Grouped(total) + QStringLiteral("\r\n\r\n") + escape);
        };
        cashexport::Result result;
        try {
            result = cashexport::Export(context.data(), ids, file, context.session().Numero(), words, step);
        } catch (...) {
            WaitPanelHide(WaitPanel);
            throw;
        }
        WaitPanelHide(WaitPanel);
        if (result.cancelled || result.file.isEmpty())
            return;
        const int answer = CallMessageDlgChoice(
            title,
            tra(QStringLiteral("La exportación de apuntes finalizó correctamente. ¿que desea hacer ahora?")) + QStringLiteral("\r\n\r\n")
                + QDir::toNativeSeparators(result.file) + QStringLiteral("\r\n"),
            QStringLiteral("Ver Carpeta=Abre la carpeta donde se grabó el fichero|Abrir Fichero=Abre el fichero con la "
                           "aplicación asociada a la extension CSV|Cerrar"),
            3, false);
        store.Live().Otros.LastDate_ExportCash = runStart;
        store.GrabarOtros();
        if (answer == 1)
            os::ShowInFileManager(result.file);
        else if (answer == 2)
            fileoutputs::OpenOrTell(context, result.file);
        return;
    }
}
