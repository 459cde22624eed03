/*
 * Connects dialogs, settings and optional modules with rule functions such as MenuSelectBDAItems,
 * MenuPlantillaFlow and RunDatImport, which get their input as lists and callbacks. The file
 * dialogs are replaceable function members set by the constructor, and an empty answer from one
 * ends the operation before anything is written. Menu and dialog answers count from 1, so they are
 * range-checked before they serve as an index. Module hooks are looked up at each call, and a
 * missing one leads to a fallback or to no action.
 */
#include "shell/ui/SharedChoiceMenus.h"

#include "core/DateText.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "core/Identifiers.h"
#include "core/LogFile.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "core/ui/ProgressPanel.h"
#include "core/ui/RunTimeWindows.h"
#include "platform/ini/IniFile.h"
#include "shell/DietWindowHook.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// Captions and masks alternate between the bars, with semicolons between the masks of one entry.
// QFileDialog expects another form, so this text must pass through FileDialogFilter.
const QString kPictureFilter = QStringLiteral(
    "All (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp|Portable Network Graphics (*.png)|*.png|JPEG Image File "
    "(*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp");

// The menu dialog beside a control (on its right) or at the mouse.
int ChooseFromMenu(TDlgMenu& menu, const QStringList& items, const QString& enables, QWidget* at, TAlign align,
                   QWidget* guard)
{
    // The dialog may have been used before, so it is reset before it is placed and filled.
    menu.ResetMenu();
    if (at)
        menu.ColocaSegunControl(at, align);
    else
        menu.ColocaSegunRaton();
    // The items travel as one text split at the bars, so an item must not contain "|" itself, or
    // the numbers of those after it would shift. Empty enables mean that no item is singled out.
    return menu.Execute(QString(), items.join(u'|'), enables, guard);
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor
// supplies it even when an exception leaves the scope; a copy would restore twice, hence the
// deleted copy operations.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// Being a child of the window, the object is deleted with it. The context is kept by reference and
// must outlive it.
SharedChoiceMenus::SharedChoiceMenus(ShellContext& context, QWidget* window)
    : QObject(window), m_context(context), m_window(window)
{
    // The defaults capture this and read m_window when called. Callers may replace or clear these
    // members, which is why the methods test them before use.
    PickPicture = [this](const QString& startFolder) {
        return QFileDialog::getOpenFileName(m_window, QString(), startFolder, FileDialogFilter(kPictureFilter));
    };
    PickCsvFile = [this](const QString& proposed) {
        QFileDialog dialog(m_window, QStringLiteral("Export to CSV format..."), proposed,
                           FileDialogFilter(QStringLiteral("CSV Files (*.CSV)|*.CSV")));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Completes a name typed without an extension: "list" becomes "list.CSV".
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
        dialog.selectFile(proposed);
        // The list is tested as well as the result, because first() must not be called on an empty
        // list.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    PickDatFile = [this](const QString& startFolder) {
        QFileDialog dialog(m_window, QStringLiteral("Importar de fichero DAT y generar PDF..."), startFolder,
                           FileDialogFilter(QStringLiteral("Ficheros DAT (*.DAT)|*.DAT")));
        // Only a file that already exists can be accepted, so the import does not start with a
        // mistyped name.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("DAT"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

QString SharedChoiceMenus::tra(const QString& s) const
{
    return m_context.dictionary().Tra(s);
}

// Gives file names joined by bars, from the module hook when there is one and otherwise from the
// "Bancos" folder of the data root.
QString SharedChoiceMenus::bankListing()
{
    if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles)
        return files->hacerDir(QStringLiteral("Bancos\\*.VM11B"), true);
    QString names;
    const QFileInfoList infos = QDir(QDir(m_context.dataRoot()).filePath(QStringLiteral("Bancos")))
                                    .entryInfoList({QStringLiteral("*.VM11B")}, QDir::Files, QDir::Name);
    // Empty files are left out, since removal here means emptying a file (see
    // MenuSelectImagenFile). With A.VM11B of 10 bytes and B.VM11B of 0 the result is "A.VM11B|",
    // with a closing bar.
    for (const QFileInfo& info : infos)
        if (info.size() > 0)
            names += info.fileName() + u'|';
    return names;
}

QString SharedChoiceMenus::MenuSelectBDA(QWidget* oPos, bool IncluirNOFitnes, bool IncluirFitness,
                                         const QString& ExcluirEste)
{
    const QStringList names = BankNamesFromListing(bankListing());
    DietWindowHook* diet = m_context.moduleHooks().dietWindow;
    const QString bankFolder = QDir(m_context.dataRoot()).filePath(QStringLiteral("Bancos"));
    QString excluded = ExcluirEste;
    // An exclusion given by the caller wins; the bank open in the diet window is used only when
    // none was given.
    if (excluded.isEmpty() && diet && diet->exists())
        excluded = diet->currentBank();
    BankMenu menu;
    {
        // The inner scope restores the normal cursor before the menu opens.
        WaitCursor wait;
        menu = MenuSelectBDAItems(
            names, CacheBancosFitness,
            [&](const QString& name) -> std::optional<bool> {
                // No value means "not known", which differs from false, "not a fitness bank";
                // without the diet module the question cannot be answered.
                if (!diet)
                    return std::nullopt;
                return diet->isFitnessBank(FileInFolderAnyCase(bankFolder, name + QStringLiteral(".VM11B")));
            },
            IncluirNOFitnes, IncluirFitness, excluded);
    }
    // With no bank left after the filter, no empty menu is shown and the caller gets the same
    // empty text as after a cancel.
    if (menu.names.isEmpty())
        return {};
    const int chosen = ChooseFromMenu(*DlgMenu(), menu.names, menu.enables.join(u'|'), oPos, TAlign::alRight,
                                      m_window);
    // With three banks, answer 3 gives names.at(2); 0 or 4 falls outside and gives empty text.
    return chosen >= 1 && chosen <= menu.names.size() ? menu.names.at(chosen - 1) : QString();
}

QString SharedChoiceMenus::SeleccionaUnBDA(QWidget* ct, TAlign align)
{
    // Only internal banks ("base80" to "base83") leave nothing to choose either.
    const QStringList names = BankNamesFromListing(bankListing());
    // Finding no bank raises an error, while a cancel returns empty text, so callers can tell the
    // two apart.
    if (names.isEmpty())
        throw AppError(m_context.dictionary().Str(
            259, QStringLiteral("Error. No se encontro ningún fichero BDA. El programa no puede continuar.")));
    QString chosen;
    // A control gets the menu placed by it; without one the choice dialog shows a button per bank.
    // Both answer with a position in names, so the same range check serves both.
    if (ct) {
        const int n = ChooseFromMenu(*DlgMenu(), names, QString(), ct, align, m_window);
        if (n >= 1 && n <= names.size())
            chosen = names.at(n - 1);
    } else {
        const int n = CallMessageDlgChoice(
            tra(QStringLiteral("Seleccionar BDA")),
            m_context.dictionary().Str(260, QStringLiteral("Seleccione un BDA (Banco de Alimentos) de la lista de "
                                                           "disponibles.")),
            BankChoiceButtons(names, tra(QStringLiteral("Usar este banco."))), 2, false);
        if (n >= 1 && n <= names.size())
            chosen = names.at(n - 1);
    }
    // After a cancel the name is still empty and goes through this same call.
    return BankFileOfChoice(m_context.dataRoot(), chosen);
}

bool SharedChoiceMenus::MenuSelectImagenFile(const QString& sTitulo, const QString& sFilePath, int AnchoAltoMaximo)
{
    (void)sTitulo; // the menu shows no title
    // A picture emptied by the Remove action counts as absent here, so the items are built as if
    // there were no file.
    const ImageMenu items =
        ImageMenuItems(FileExistsNotEmpty(sFilePath), [this](const QString& s) { return tra(s); });
    const int chosen = ChooseFromMenu(*DlgMenu(), items.items.split(u'|'), items.enables, nullptr, TAlign::alRight,
                                      m_window);
    switch (ImageMenuChoice(chosen)) {
    case ImageMenuAction::Select: {
        ini::IniFile& ini = m_context.appIni();
        // Opens in the folder of the last picture taken. An unset PickPicture behaves like a
        // cancelled dialog.
        const QString source = PickPicture ? PickPicture(ini.ReadString(QStringLiteral("Last"),
                                                                        QStringLiteral("MenuImagen"), QString()))
                                           : QString();
        if (source.isEmpty())
            return false;
        // The folder of the setting's picture may not exist yet; mkpath also succeeds when it
        // does.
        QDir().mkpath(QFileInfo(sFilePath).absolutePath());
        // A limit of 0 selects the default of 1300, while 800 is passed on as 800.
        ShrinkImageFile(source, sFilePath, AnchoAltoMaximo == 0 ? 1300 : AnchoAltoMaximo);
        // Reached only when the shrinking did not throw. It stores the folder of the source, not
        // of the target, as the next starting point.
        ini.WriteString(QStringLiteral("Last"), QStringLiteral("MenuImagen"), QFileInfo(source).absolutePath());
        return true;
    }
    case ImageMenuAction::View: OpenDocument(sFilePath); return true;
    case ImageMenuAction::ShowInFolder: ShowInExplorer(sFilePath); return true;
    case ImageMenuAction::Remove:
        // An empty file, not a deletion, so that the removal reaches the other computers.
        m_context.facade().BorrarFichero_CeroBytes(sFilePath);
        return true;
    case ImageMenuAction::None: break;
    }
    return false;
}

QString SharedChoiceMenus::MenuPlantilla(const QString& sTipoPlantilla, const QString& sFiltro, tMenuPlantilla Modo,
                                         QWidget* Ct)
{
    // The flow itself runs in MenuPlantillaFlow; these callbacks give it files, dialogs and texts.
    // They capture this and Ct, so they must not be kept beyond this call.
    TemplateMenuCalls calls;
    calls.listFiles = [](const QString& filter) {
        const QFileInfo mask(filter);
        QStringList out;
        for (const QFileInfo& info :
             QDir(mask.path()).entryInfoList({mask.fileName()}, QDir::Files, QDir::Name | QDir::IgnoreCase))
            if (info.size() > 0)
                out << info.fileName();
        return out;
    };
    calls.choose = [this, Ct](const QStringList& items) {
        // Uses a menu dialog of its own, which lives only for this one choice.
        TDlgMenu menu(m_window);
        return ChooseFromMenu(menu, items, QString(), Ct, TAlign::alRight, m_window);
    };
    calls.askName = [](const QString& caption, const QString& label,
                       const QString& proposal) -> std::optional<QString> {
        TDlgEdit* edit = DlgEdit();
        edit->ColocaSegunRaton();
        QString name = proposal;
        // A cancel becomes no value, so the flow can tell it from a name accepted as empty text.
        if (!edit->Texto(caption, label, name))
            return std::nullopt;
        return name;
    };
    calls.fileExists = [this](const QString& path) {
        // With the module present its answer counts; otherwise an empty file is treated as not
        // existing, which matches the listing above.
        if (DataFolderFilesHook* files = m_context.moduleHooks().dataFolderFiles)
            return files->fileExists(path, true);
        return FileExistsNotEmpty(path);
    };
    calls.confirm = [](const QString& title, const QString& text, const QString& buttons) {
        return CallMessageDlgChoice(title, text, buttons, 2, false);
    };
    calls.tra = [this](const QString& s) { return tra(s); };
    calls.str = [this](int n, const QString& def) { return m_context.dictionary().Str(n, def); };
    return MenuPlantillaFlow(sTipoPlantilla, sFiltro, Modo, calls);
}

void SharedChoiceMenus::ExportToCSV(const QString& fn, const QString& sContenido)
{
    ini::IniFile& ini = m_context.appIni();
    const QString proposed = ProposedCsvFile(ini.ReadString(QStringLiteral("FrmMDI"), QStringLiteral("LastCSVFile"), QString()),
                                             m_context.dataRoot(), fn);
    const QString target = PickCsvFile ? PickCsvFile(proposed) : QString();
    if (target.isEmpty())
        return;
    WriteCsvFile(target, sContenido);
    // Remembered only once the file has been written without an exception, so a failed export does
    // not alter the next proposal.
    ini.WriteString(QStringLiteral("FrmMDI"), QStringLiteral("LastCSVFile"), target);
    // Each button may carry a hint after "=". Answer 1 opens the file and 2 shows its folder;
    // "Continuar" and everything else just return.
    const int answer = CallMessageDlgChoice(
        QStringLiteral("CSV File"), tra(QStringLiteral("La exportación ha finalizado, ¿que desea hacer ahora?")),
        tra(QStringLiteral("Abrir=Abre el fichero con la aplicación asociada al tipo CSV.|Ver Carpeta=Muestra el "
                           "fichero en la carpeta de destino.|Continuar")),
        3, false);
    if (answer == 1)
        OpenDocument(target);
    else if (answer == 2)
        ShowInExplorer(target);
}

void SharedChoiceMenus::MarcarDietaActualComoCerradaTRV()
{
    // Without the module or an open diet window there is no diet to stamp, so the call returns
    // silently.
    DietWindowHook* diet = m_context.moduleHooks().dietWindow;
    if (!diet || !diet->exists())
        return;
    MarcarDietaCerrada(m_context.facade(), diet->dietFilePath(), diet->dietClosingDate(), NowLocal());
}

void SharedChoiceMenus::ImportarDeDAT()
{
    ini::IniFile& ini = m_context.appIni();
    const QString file =
        PickDatFile ? PickDatFile(ini.ReadString(QStringLiteral("Last"), QStringLiteral("DirDAT"), QString())) : QString();
    if (file.isEmpty())
        return;
    // Stored before the import runs, so the folder is remembered even if the import fails.
    ini.WriteString(QStringLiteral("Last"), QStringLiteral("DirDAT"), QFileInfo(file).absolutePath());
    // The error log lies in the data root, where the user is shown it.
    const QString errorLog = QDir(m_context.dataRoot())
                                 .filePath(QStringLiteral("ErrorDat_") + RandomText(5) + QStringLiteral(".LOG"));
    const QString programFolder = QDir(m_context.dataRoot()).absolutePath();

    DatImportCalls calls;
    // Reads the folder again at each call, so PDFs written earlier in the same import are found
    // too. The code is matched as the start of the name, ignoring case: "A7" finds "a7_1.PDF".
    calls.hasPdf = [programFolder](const QString& code) {
        // Names are compared, never used as a mask: a code may hold "*" or "?".
        for (const QString& name : QDir(programFolder).entryList({QStringLiteral("*.PDF")}, QDir::Files))
            if (name.startsWith(code, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // Hands back the button's position, so the order here is a contract with the importer: 1 skip,
    // 2 skip all, 3 repeat, 4 repeat all.
    calls.askRepeated = [](const QString& code) {
        return CallMessageDlgChoice(
            QStringLiteral("Reimprimir PDF"),
            QStringLiteral("El paciente con codigo ") + code + QStringLiteral(" ya tiene un PDF. ¿Que desea hacer?"),
            QStringLiteral("Saltar=Se salta este paciente.|Todos=Se salta todos los pacientes que ya existan.|"
                           "Repetir=Vuelve a crear el paciente y el PDF.|Rep. Todos=Vuelve a crear los pacientes y PDF "
                           "de todos los repetidos."),
            2, false);
    };
    calls.progress = [](const QString& text, bool replaceLast) {
        ShowProgress(text, replaceLast ? ProgressReplaceLastLine : ProgressAddLine);
    };
    // In the cancel-test mode an empty answer is read as a cancel, so this call changes no text on
    // purpose.
    calls.cancelled = [] { return ShowProgress(QString(), ProgressCancelTest).isEmpty(); };
    // May be an empty function when no report module is linked; the closing messages below allow
    // for that.
    calls.makePdf = PatientReportToPdf;
    calls.logError = [errorLog](const QString& line) { AppendToLog(line, errorLog); };

    ShowProgress(QStringLiteral("Importar de DAT..."), ProgressShowText);
    try {
        LastDatImport = RunDatImport(m_context.facade(), FileToString(file), calls);
    } catch (...) {
        // Ends the progress display before passing the error on. LastDatImport then still holds
        // the outcome of the previous import, since the assignment did not take place.
        ShowProgress(QString(), ProgressShowText);
        throw;
    }
    ShowProgress(QString(), ProgressShowText);
    // The log's name has a random part, so a file found under it is taken as this run's log. Its
    // absence means that no line was logged, and the path is then cleared.
    LastDatErrorLog = QFileInfo::exists(errorLog) ? errorLog : QString();

    // New PDFs are reported first. The second branch speaks only if patients were imported and
    // there is no report function; with neither, no closing message appears.
    if (LastDatImport.pdfs > 0) {
        const int answer = CallMessageDlgChoice(
            QStringLiteral("Importar de DAT..."),
            QStringLiteral("Ha finalizado el proceso de importación y generación de informes PDF. Se han creado ")
                + QString::number(LastDatImport.pdfs) + QStringLiteral(" nuevos ficheros PDF."),
            QStringLiteral("Ver=Muestra el directorio donde se han colocado los ficheros|Cerrar=Cierra esta ventana."), 2,
            false);
        if (answer == 1)
            OpenDocument(programFolder);
    } else if (LastDatImport.patients > 0 && !PatientReportToPdf) {
        // Without the report module the patients are imported and nothing else.
        CallMessageDlgChoice(QStringLiteral("Importar de DAT..."),
                             tra(QStringLiteral("Pacientes importados: ")) + QString::number(LastDatImport.patients)
                                 + QStringLiteral(". ")
                                 + tra(QStringLiteral("Los informes PDF no están disponibles.")),
                             QString(), 1, false);
    }
    // Asked independently of the messages above, so an import that created PDFs can still offer
    // its error log. The log is opened only on "Sí", answer 1.
    if (!LastDatErrorLog.isEmpty()
        && CallMessageDlgChoice(QStringLiteral("Errores de Importación de DAT..."),
                                QStringLiteral("Quiere ver el fichero con los errores de importación?"),
                                QStringLiteral("Sí|No"), 2, false)
               == 1)
        OpenDocument(LastDatErrorLog);
}
