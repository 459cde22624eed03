/*
 * Runs one import from start to finish: it asks for a file, remembers its folder, hands the file
 * to OtherProgramsImport and reports the outcome. The file filter is built from a small table of
 * types. While the import runs, its progress callback drives the wait panel and carries the user's
 * wish to stop back to it. An invalid format ends with its own message, and the other outcomes end
 * with the summary.
 */
#include "exchange/ui/ImportarDeOtros.h"

#include "exchange/OtherProgramsImport.h"

#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

namespace {

struct FileType
{
    const char* caption;
    const char* mask;
};
// The order here is the order in the open dialog's list. A new type needs only a line here to be
// offered, though the importer must also know how to read it.
const FileType Types[] = {
    {"Brastel Quick", "*.QBQ"}, {"Brastel Lite / Corlan 4", "*.CR4"}, {"Brastel Hand", "*.BRD"},
    {"Corlan3", "*.CRA"},       {"780 SD Card CSV", "*.CSV"},
};

QString masks(const char* mask)
{
    // The files of a card or another system may be named in small letters.
    const QString m = QString::fromLatin1(mask);
    // "*.CSV" gives "*.CSV *.csv", so both spellings match where file names are case-sensitive.
    return m + u' ' + m.toLower();
}

} // namespace

// Builds the dialog's ";;"-separated filter. Its first entry joins the masks of all types and each
// further entry covers one type; only the first entry's caption is translated.
QString ImportarDeOtrosFilter(const std::function<QString(const QString&)>& tra)
{
    QStringList all;
    QStringList each;
    for (const FileType& t : Types) {
        all << masks(t.mask);
        each << QString::fromLatin1(t.caption) + QStringLiteral(" (") + masks(t.mask) + u')';
    }
    // The known types come first, so that the dialog starts with them.
    return tra(QStringLiteral("Tipos conocidos")) + QStringLiteral(" (") + all.join(u' ') + QStringLiteral(");;")
           + each.join(QStringLiteral(";;"));
}

void ImportarDeOtros(ShellContext& context, QWidget* parent, const ImportarDeOtrosFront& front)
{
    TModDic& dic = context.dictionary();
    const auto tra = [&dic](const QString& s) { return dic.Tra(s); };
    settings::TOtros& otros = context.settings().Live().Otros;
    const QString title = tra(QStringLiteral("Importar datos de otros formatos")) + QStringLiteral("...");
    const QString filter = ImportarDeOtrosFilter(tra);
    const QString chosen = front.pickFile ? front.pickFile(title, otros.ImportarDeOtros, filter)
                                          : QFileDialog::getOpenFileName(parent, title, otros.ImportarDeOtros, filter);
    if (chosen.isEmpty())
        return;
    // The folder is saved before the import starts, so it is remembered even if the import then
    // fails or is cancelled.
    otros.ImportarDeOtros = QFileInfo(chosen).absolutePath();
    context.settings().GrabarOtros();

    exchange::OtherProgramsImport import(context.facade(), context.dataRoot());
    import.tra = tra;
    import.beep = [] { CallBeep(); };
    // Forces the panel to appear on the first call, however recent its last update was; after that
    // the time limit applies.
    bool shown = false;
    import.progress = [&shown](const QString& text) {
        // At most every 250 ms; Escape on the panel stops an analyser file.
        if (!shown || WaitPanelElapsed(WaitPanel, 250)) {
            shown = true;
            return !WaitPanelStep(WaitPanel, text);
        }
        return true;
    };
    exchange::OtherImportEnd end = exchange::OtherImportEnd::Done;
    // The panel must not stay on screen when the import throws; the exception itself goes on to
    // the caller.
    try {
        end = import.Import(chosen);
    } catch (...) {
        WaitPanelHide(WaitPanel);
        throw;
    }
    WaitPanelHide(WaitPanel);

    // Nothing was recognised in the file, so there are no counts to sum up.
    if (end == exchange::OtherImportEnd::InvalidFormat) {
        if (Hooks().showText)
            Hooks().showText(tra(QStringLiteral("Error")), import.invalidFormatText());
        return;
    }
    // There is no return here on purpose: after the notice of cancellation the summary follows
    // with the counts reached so far.
    if (end == exchange::OtherImportEnd::Cancelled)
        CallMessageDlgChoice(tra(QStringLiteral("Atención")), dic.Str(345, QStringLiteral("Operación Cancelada por el usuario.")),
                             QString(), 1, false);
    const QString text = exchange::OtherProgramsImport::SummaryText(
        dic.Str(263, QStringLiteral("La importación de datos del fichero \"%s\" ha supuesto los siguientes cambios:\r\n"
                                    "Pacientes Nuevos: %s\r\nPacientes Modificados: %s\r\nRegistros Nuevos: %s\r\n"
                                    "Ya Existentes: %s\r\n")),
        import.summaryFileName(), import.counts());
    CallMessageDlgChoice(tra(QStringLiteral("Importación de ")) + QStringLiteral("\"Otros\""), text, QString(), 1, false);
}
