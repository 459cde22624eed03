/*
 * Builds a pop-up menu of developer commands that act on the running program's data; without
 * Q11_DEVELOPER_TOOLS none of it is compiled. Each command is a caption plus a closure registered
 * through one local helper, which turns errors into messages and hides the wait panel afterwards.
 * The commands that create or delete records in bulk first refuse a cloud account, then ask for
 * confirmation, and only then start work. The closures hold references to the shell context, and
 * some to the main window, so both must outlive the menu.
 */
#include "shell/ui/PumDebug.h"

#ifdef Q11_DEVELOPER_TOOLS

#include "core/Errors.h"
#include "core/Identifiers.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/CloudSyncService.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"
#include "shell/UnitData_Q11.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/DeveloperData.h"
#include "shell/ui/FrmComunShowDatabases.h"
#include "shell/ui/UnitFrmMDI.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/UnitDlgValor.h"
#include "uikit/ui/UnitDlgVectorRendersEdit.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// Returns the pressed button counted from 1. A hook, when installed, replaces the dialog and
// receives the same arguments, so callers see no difference.
int Choice(const QString& title, const QString& text, const QString& buttons)
{
    if (Hooks().messageDlgChoice)
        return Hooks().messageDlgChoice(title, text, buttons, 2, false);
    return MessageDlgChoice(title, text, buttons, 2, false);
}

// Works only through the hook: with none installed the text is dropped, and there is no fallback
// dialog as in Choice.
void ShowText(const QString& title, const QString& text)
{
    if (Hooks().showText)
        Hooks().showText(title, text);
}

// The command is said once and must be confirmed.
bool Confirm(const QString& what)
{
    // The bar separates the buttons, so 1 is "Sí"; every other answer counts as a refusal.
    return Choice(QStringLiteral("DEBUG"), what + QStringLiteral("\r\n\r\n¿Continuar?"), QStringLiteral("Sí|No")) == 1;
}

// Asks for a generator's count; false (nothing created) when cancelled.
bool AskCount(ShellContext& context, const QString& key, const QString& caption, int& n)
{
    // Proposes the count accepted last time, or 1000 when none is stored. After a cancel n may
    // hold this proposal, so callers must go by the return value.
    n = context.appIni().ReadInteger(QStringLiteral("FrmMDI"), key, 1000);
    TDlgValor dlg;
    if (!dlg.Execute(1, 10000, n, caption, QStringLiteral("0"), QChar()))
        return false;
    // Stored only after acceptance, so a cancelled dialog leaves the remembered count as it was.
    context.appIni().WriteInteger(QStringLiteral("FrmMDI"), key, n);
    return true;
}

// Opens the panel at once and returns the callback for the long job: true means go on, false means
// the user has cancelled. Nothing here hides the panel; the handler set up in BuildPumDebug does
// that. Call it after the confirmation, so that the panel does not appear before the question.
DeveloperData::Progress WaitProgress()
{
    WaitPanelShow(WaitPanel, QString());
    return [](const QString& text) {
        // The limit of 250 only thins out the text updates. The cancel test below runs on each
        // call, so a skipped update does not delay the answer to Escape.
        if (WaitPanelElapsed(WaitPanel, 250))
            WaitPanelStep(WaitPanel, text + QStringLiteral("\r\n\r\nPulse \"Escape\" para cancelar"));
        return !WaitPanelCancelled(WaitPanel);
    };
}

} // namespace

// The menu is a child of the given parent, which deletes it. Entries appear in the order of the
// add calls below.
QMenu* BuildPumDebug(TFrmMDI& mdi, QWidget* parent)
{
    ShellContext& context = mdi.context();
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("PumDebug"));
    // Builds a new DeveloperData for each command, so the session's numbers are read at the click
    // and not when the menu was made.
    auto dev = [&context] {
        return DeveloperData(context.facade(), context.data(), context.session().GetNumConsultas(),
                             context.session().Numero());
    };
    // Runs a command; errors reach the user as messages, a cancel is silent.
    auto add = [menu](const QString& caption, std::function<void()> run) {
        QAction* a = menu->addAction(caption);
        // The caption doubles as object name, so an action can be looked up by it; changing a
        // caption changes the name too.
        a->setObjectName(caption);
        // An empty function gives a visible but disabled entry with nothing connected.
        if (!run) {
            a->setEnabled(false);
            return a;
        }
        // With the menu as context object the connection ends with the menu. The closure is copied
        // into the slot because the parameter is gone by the time of the click.
        QObject::connect(a, &QAction::triggered, menu, [run] {
            try {
                run();
            } catch (const AbortError&) {
            } catch (const Q11Error& e) {
                Choice(QStringLiteral("Error"), e.message(), QString());
            }
            // Reached after a normal end and after both handlers, so a command that opened the
            // panel need not hide it. It also runs for commands that never opened one.
            WaitPanelHide(WaitPanel);
        });
        return a;
    };
    auto summary = [&context] { ShowText(QStringLiteral("Resumen"), context.data().GetResumen()); };
    // A writing command: refused with a cloud account, confirmed once.
    auto writing = [dev](const QString& what, std::function<void(DeveloperData&)> run) {
        // The cloud check comes before the question, so a user who will be refused is not asked to
        // confirm first. Its result is not tested here: it can stop the command only by throwing,
        // which the handler in add then deals with.
        return [dev, what, run] {
            DeveloperData d = dev();
            d.CheckNoCloud();
            if (!Confirm(what))
                return;
            run(d);
        };
    };

    // One more background pass of the sync service; it never runs two at once.
    auto backgroundPass = [&context] {
        CloudSyncService* sync = context.moduleHooks().cloudSync;
        if (!sync)
            throw AppError(QStringLiteral("No hay servicio de sincronización."));
        // While a pass is running no request is made; otherwise the request itself may still
        // answer false. Both cases show the same message.
        if (sync->backgroundRunning() || !sync->requestBackgroundPass(0))
            ShowText(QStringLiteral("Sincro"), QStringLiteral("La sincronización en segundo plano ya está en marcha."));
    };
    add(QStringLiteral("Activar el Thread de Sincro Back  ahora"), backgroundPass);
    // Another copy of the program on a second data root (a developer setting),
    // started with an argument vector.
    add(QStringLiteral("Ejecutar otra Instancia del EXE..."), [&context] {
        const QString root =
            context.appIni().ReadString(QStringLiteral("Desarrollo"), QStringLiteral("CarpetaOtraInstancia"), QString());
        // A missing setting reads as empty text. Both that and a path that is no folder stop the
        // command before a process is started.
        if (root.isEmpty() || !QFileInfo(root).isDir())
            throw AppError(QStringLiteral("Falta la carpeta de la otra instancia (Desarrollo, CarpetaOtraInstancia)."));
        // Each argument is a separate list element, so a root such as "Second Data" stays one
        // argument despite its space. The detached process lives on when this program ends.
        if (!QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                     {QStringLiteral("--data-root"), root, QStringLiteral("/ShowPath"), QStringLiteral("/Debug")}))
            throw AppError(QStringLiteral("No se pudo iniciar la otra instancia."));
    });
    menu->addSeparator();
    // The icon editor over the running library; it writes the icon data file
    // named by the developer setting (Desarrollo, FicheroIconos) and keeps its
    // settings and mute list in the data root.
    add(QStringLiteral("Editor de Iconos..."), [&context, &mdi] {
        CargaIconosVectoriales();
        // One editor is reused by later clicks. The main window owns it, and the QPointer turns
        // null when it is deleted, so a dangling pointer is never reused.
        static QPointer<TDlgVectorRendersEdit> editor;
        if (!editor)
            editor = new TDlgVectorRendersEdit(*DlgVectorRenders(),
                                               QDir(context.dataRoot()).filePath(QStringLiteral("DlgVectorRenders.INI")),
                                               QDir(context.dataRoot()).filePath(QStringLiteral("MuteList.txt")), &mdi);
        // Set at each opening and not in the constructor, because the editor survives between
        // clicks while the setting may change.
        editor->PathFileOfIconList =
            context.appIni().ReadString(QStringLiteral("Desarrollo"), QStringLiteral("FicheroIconos"), QString());
        editor->exec();
    });
    // Shares its closure with the first entry, so both request the same single background pass.
    add(QStringLiteral("Otro Thread de Sincro!!!"), backgroundPass);
    menu->addSeparator();
    add(QStringLiteral("Ver Resumen ABS..."), summary);
    add(QStringLiteral("Ver Carpeta..."), [&context] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(context.data().FileName()).absolutePath()));
    });
    // A consistent copy (backup API) of the data file in a private folder
    // (owner only), removed when the program ends.
    add(QStringLiteral("Abrir Copia del Fichero ABS..."), [&context] {
        // Created at the first click and reused by later ones; being static, it is destroyed at
        // program end, and QTemporaryDir then deletes the folder.
        static std::unique_ptr<QTemporaryDir> folder;
        if (!folder)
            folder = std::make_unique<QTemporaryDir>();
        if (!folder->isValid())
            throw AppError(QStringLiteral("No se pudo crear la carpeta privada de la copia."));
        const QString target = QDir(folder->path()).filePath(QStringLiteral("Datos_NOCRIP.sqlite"));
        // Clears the copy left by an earlier click; when there is none, the failed removal is
        // harmless and ignored.
        QFile::remove(target);
        {
            // The lock covers only the backup and is released before the external program opens
            // the copy.
            auto lock = context.data().LockStore();
            context.data().Db().backupTo(target);
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    });
    add(QStringLiteral("Show Database LIVE..."), [&context, &mdi] {
        auto& reg = BrowsableDatasets();
        reg.add({QStringLiteral("Datos"), BrowsableDataset::Database, &context.data().Db(), {}, nullptr, {}, {}});
        // Edits to "Campos" are saved through the facade's PostReg, not by a direct table update;
        // the callback ignores edits to other fields. The two tables registered after it get no
        // callback.
        reg.add({QStringLiteral("TbMain"), BrowsableDataset::Table, &context.data().Db(), QStringLiteral("Main"), nullptr,
                 [&context](const QVariant& id, const QString& field, const QString& text) {
                     if (field == QLatin1String("Campos"))
                         context.facade().PostReg(id.toString(), text);
                 },
                 QStringLiteral("Id")});
        reg.add({QStringLiteral("TbBorrados"), BrowsableDataset::Table, &context.data().Db(), QStringLiteral("Borrados"),
                 nullptr, {}, {}});
        reg.add({QStringLiteral("TbPacientes"), BrowsableDataset::Table, &context.data().Db(),
                 QStringLiteral("Pacientes"), nullptr, {}, {}});
        TFrmComunShowDatabases frm(QDir(context.dataRoot()).filePath(QStringLiteral("FrmComunShowDatabases.INI")), &mdi);
        frm.Execute(QStringLiteral("Data_Q11:TData_Q11"), reg.listing());
    });
    // The storage settings of the data file: SQLite has a page size only (the
    // other values of the setting change are fixed), applied by rewriting the file.
    auto pageSize = [&context, summary](int bytes) {
        return [&context, summary, bytes] {
            {
                // Held from reading the journal mode to restoring it, so the change of mode and
                // the rewrite form one locked sequence.
                auto lock = context.data().LockStore();
                db::Database& db = context.data().Db();
                const QVariant mode = db.scalar(QStringLiteral("PRAGMA journal_mode"));
                // A file in WAL mode keeps its page size: leave WAL while it is rewritten.
                db.scalar(QStringLiteral("PRAGMA journal_mode=DELETE"));
                // On an existing file SQLite applies a new page size only when the file is
                // rewritten, so this must come before compact().
                db.exec(QStringLiteral("PRAGMA page_size=%1").arg(bytes));
                db.compact();
                db.scalar(QStringLiteral("PRAGMA journal_mode=") + mode.toString());
            }
            // Shown after the lock is released. The figures are read back from the database, so
            // they give the size really in force, not the one requested.
            ShowText(QStringLiteral("PageSize"), QStringLiteral("PageSize: %1\r\nPageCount: %2\r\n\r\n")
                                                     .arg(context.data().Db().pageSize())
                                                     .arg(context.data().Db().pageCount()) +
                                                     context.data().GetResumen());
        };
    };
    // Data filling 10240 pages of 4096 bytes (40 MB) needs about 640 pages of 65536, the largest
    // page SQLite allows.
    add(QStringLiteral("Aumentar el PageSize y PageCount..."), pageSize(65536));
    add(QStringLiteral("Reducir el PageSize y PageCount..."), pageSize(4096));
    menu->addSeparator();
    add(QStringLiteral("Cambiar Nombres de Pacientes por Números..."),
        writing(QStringLiteral("Cambia el nombre, apellidos, e-mail, teléfono y NIF de todos los pacientes (salvo los "
                               "de \"Ejemplo\") en todos los ordenadores de la consulta."),
                [](DeveloperData& d) {
                    RandomSource random;
                    d.Anonimizar(random, WaitProgress());
                }));
    add(QStringLiteral("Borrar todas las citas..."),
        writing(QStringLiteral("Borra todas las citas y la tabla de borrados."),
                [](DeveloperData& d) { d.BorrarCitas(WaitProgress()); }));
    // Does not use the writing helper, since the count must be asked between the cloud check and
    // the confirmation, whose text contains it.
    add(QStringLiteral("Crear citas..."), [&context, dev] {
        DeveloperData d = dev();
        d.CheckNoCloud();
        int n = 0;
        if (!AskCount(context, QStringLiteral("MnuDebugCrear1000citasnuevas"), QStringLiteral("Crear citas..."), n) ||
            !Confirm(QStringLiteral("Crea %1 citas de prueba.").arg(n)))
            return;
        RandomSource random;
        d.CrearCitas(n, random, WaitProgress());
    });
    add(QStringLiteral("Crear apuntes de caja..."), [&context, &mdi, dev] {
        // This temporary object serves only for the cloud check; the main window creates the
        // entries itself.
        dev().CheckNoCloud();
        int n = 0;
        if (!AskCount(context, QStringLiteral("MnuCrear1000apuntesdecaja"), QStringLiteral("Crear apuntes de caja..."), n) ||
            !Confirm(QStringLiteral("Crea %1 apuntes de caja de prueba.").arg(n)))
            return;
        mdi.CrearApuntesDePrueba(n);
    });
    add(QStringLiteral("Crear Pacientes..."), [&context, dev] {
        DeveloperData d = dev();
        d.CheckNoCloud();
        int n = 0;
        // Each generator has its own settings key, so the three counts are remembered separately.
        // Cancelling here skips the confirmation.
        if (!AskCount(context, QStringLiteral("MnuDebugCrear1000Pacientes"), QStringLiteral("Crear Pacientes..."), n) ||
            !Confirm(QStringLiteral("Crea %1 pacientes de prueba.").arg(n)))
            return;
        RandomSource random;
        d.CrearPacientes(n, random, WaitProgress());
    });
    add(QStringLiteral("Compactar fichero..."), [&context, summary] {
        // The summary is shown before and after, to compare the two. The lock spans only the
        // rewrite, so no message is open while the store is locked.
        summary();
        {
            auto lock = context.data().LockStore();
            context.data().Db().compact();
        }
        summary();
    });
    menu->addSeparator();
    add(QStringLiteral("Borrar tabla pacientes y recrear (FastFind)"),
        writing(QStringLiteral("Vacía la tabla de búsqueda de pacientes y la vuelve a escribir."),
                [](DeveloperData& d) { d.RecrearPacientes(WaitProgress()); }));
    add(QStringLiteral("Borrar Caracteristicas y Patrones..."),
        writing(QStringLiteral("Borra las características y patrones (tipos 21 a 24) en todos los ordenadores de la "
                               "consulta."),
                [summary](DeveloperData& d) {
                    // An exception thrown here, such as an abort, skips the summary below.
                    d.BorrarCaracteristicas(WaitProgress());
                    summary();
                }));
    menu->addSeparator();
    add(QStringLiteral("Importar Datos y Bancos..."), [&context] {
        if (ImportSuggestionHook* import = context.moduleHooks().importData)
            import->showWithSearch();
    });
    add(QStringLiteral("Lista de Iconos..."), [] {
        if (TDlgVectorRenders* renders = DlgVectorRenders())
            ShowText(QStringLiteral("Iconos"), renders->IconNames().join(QStringLiteral("\r\n")));
    });
    return menu;
}

#endif
