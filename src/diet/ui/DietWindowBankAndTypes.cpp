// The diet window's bank and diet types: connecting a bank, the bank
// menu, choosing another bank, loading a type, saving the menu as a type,
// deleting a type, and the bank editor with the reload that follows it.
#include "diet/ui/UnitFrmMainABS.h"
#include "diet/ui/LowerPanelFrame.h"

#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/LogFile.h"
#include "core/ProcessHooks.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// The one way a bank gets connected: start-up, the menu, the read-only guard and the reload after
// the editor all pass through here. It does not recalculate the diet or touch the read-only flag;
// callers that need this do it afterwards.
void TFrmMainABS::CargarBancoABS(const QString& fn)
{
    // The generator is released before the bank it may be working with is closed.
    ReleaseAutomata();
    VM_Q11->HayQueCalcularTotalesDias = EsModoDeportivo;
    VM_Q11->FrmMain_EsModoDeportivo = EsModoDeportivo;
    VM_Q11->CloseBDA();
    // The window works on a temporary copy of the bank. RecargarBancoSiCambio later compares the
    // date of that copy with the date of the bank file.
    VM_Q11->OpenBDAComoTemporal(fn, QStringLiteral("FrmMainABS"), false);
    // Cleared only after the new bank is open, because the cached exclusions were worked out from
    // the former one.
    caches->CerrarExclusionesYBorrarCaches();
    if (m_gridFrame)
        m_gridFrame->RecargarBanco();
    // The lists show the new bank's groups and recipes.
    if (m_abajo && ChPiramide)
        m_abajo->BtnListaClick(false);
}

// Connects the first bank. With a bank already open it returns before obtener is called, so the
// user is not asked needlessly; an empty answer leaves the window without a bank.
void TFrmMainABS::CargarBancoDefault_O_Pregunta(const std::function<QString()>& obtener)
{
    if (VM_Q11->estaAbierta())
        return;
    const QString banco = obtener();
    if (banco.isEmpty())
        return;
    CargarBancoABS(banco);
    // Only the file name is remembered, without its folder.
    if (m_context)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), QFileInfo(banco).fileName());
    ActualizaCaption();
}

// Runs the start-up and returns true when it went through, which includes the case where no bank
// was given. Errors other than an abort are shown, logged and answered by closing the window and
// returning false.
bool TFrmMainABS::ArranqueTimer(const std::function<QString()>& obtener)
{
    try {
        doc.saveEnabled = false;
        ActivarBotones(true, false);
        CargarBancoDefault_O_Pregunta(obtener);
        // Set again after the load, so that the window starts with nothing to save whatever the
        // steps above did to the flag.
        doc.saveEnabled = false;
        return true;
    } catch (const AbortError&) {
        // An abort goes on to the caller, without the message, the log entry and the closing
        // below.
        throw;
    } catch (const std::exception& e) {
        const Q11Error* q = dynamic_cast<const Q11Error*>(&e);
        // A Q11Error brings its message as a QString; for other exceptions the bytes of what() are
        // read in the local encoding.
        const QString text = QStringLiteral("ERROR in StartUp\r\n") + (q ? q->message() : QString::fromLocal8Bit(e.what()));
        CallMessageDlgChoice(QStringLiteral("StartUp Error"), text, QString(), 1, false);
        try {
            AppendToLog(text);
        } catch (const std::exception&) {
            // An unwritable log must not hide the start-up error itself.
        }
        close();
        return false;
    }
}

void TFrmMainABS::ActCargarBancoExecute()
{
    // pedirBanco, when set, takes the place of the file dialog.
    const QString fn = pedirBanco ? pedirBanco(DirBancos)
                                  : QFileDialog::getOpenFileName(this, Tra(QStringLiteral("Cargar Banco de Datos...")),
                                                                 DirBancos, QStringLiteral("VM11B (*.VM11B)"));
    if (fn.isEmpty())
        return;
    ActCargarBancoAccept(fn);
}

void TFrmMainABS::ActCargarBancoAccept(const QString& fn)
{
    // The guard comes first: it throws AbortError when the diet may not be edited, and then the
    // connected bank stays as it is.
    ModoReadOnly_Verifica();
    CargarBancoABS(fn);
    CalculaYRepinta();
    ActualizaCaption();
}

// Builds the entries from the state of this moment. BtnVrBancoClick calls it once to fill the menu
// and again when an entry is chosen.
std::vector<DietWindow::BankMenuItem> TFrmMainABS::BankMenuItems() const
{
    DietWindow::BankMenuState s;
    s.closed = VM_Q11->Dieta.FechaDeCierre > 0;
    // Either of the two privileges is enough. Without a context the window's own flag decides.
    s.privileged = m_context ? m_context->session().TienePrivilegios(QStringLiteral("A"))
                                   || m_context->session().TienePrivilegios(QStringLiteral("P"))
                             : privileged;
    s.EsPlantilla = EsPlantilla;
    s.EsBancoFitness = VM_Q11->EsBancoFitness;
    return DietWindow::BankMenu(s);
}

void TFrmMainABS::BtnVrBancoClick()
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrBanco"));
    if (!b || b->BtnState == PaintedButtonState::Disabled)
        return;
    ReleaseAutomata();
    // The entries' work belongs to the bank editor and the diet types; the
    // menu shows what applies now.
    static QPointer<TDlgMenu> menu;
    // The static menu is shared by the diet windows. The QPointer turns null if the menu is
    // destroyed, and it is then made again.
    if (!menu)
        menu = new TDlgMenu;
    menu->ResetMenu();
    for (const auto& item : BankMenuItems())
        menu->AddMenu(Tra(item.text), item.enabled, item.icon, QString());
    menu->ColocaSegunControl(b, TAlign::alBottom);
    QPointer<TFrmMainABS> self(this);
    menu->PopupListas([self, b](int n) {
        b->BtnState = PaintedButtonState::Released;
        b->RepaintButton();
        if (!self || n < 1)
            return;
        // The entries are built again because the state may have changed while the menu was open,
        // and the choice is tested against the new ones. Choices count from 1, so n = 3 reads
        // items[2].
        const auto items = self->BankMenuItems();
        if (n > int(items.size()) || !items[size_t(n - 1)].enabled)
            return;
        self->runCommand([&] {
            switch (items[size_t(n - 1)].action) {
            case DietWindow::BankMenuAction::ChooseBank: self->ElegirBDA(); break;
            case DietWindow::BankMenuAction::EditBank: self->ActPersonalizarExecute(); break;
            case DietWindow::BankMenuAction::LoadType: self->CambiarTipo(); break;
            case DietWindow::BankMenuAction::SaveType: self->GuardarComoTipo(); break;
            case DietWindow::BankMenuAction::DeleteType: self->EliminarTipo(); break;
            case DietWindow::BankMenuAction::None: break;
            }
        });
    });
}

namespace {

// The name of the entry chosen among entries with a name and an enabled
// flag; empty when none (or a disabled one) was chosen.
template <class Entries>
QString chooseByName(TFrmMainABS& w, const QString& titulo, const Entries& entries)
{
    // The two lists run in parallel: position i in both belongs to the same entry.
    QStringList names;
    QList<bool> enabled;
    for (const auto& e : entries) {
        names << e.name;
        enabled << e.enabled;
    }
    const int n = w.ElegirEnMenu(titulo, names, enabled, w.boton(QStringLiteral("BtnVrBanco")), TAlign::alBottom);
    // The menu answers from 1. With three names, 2 gives names[1], while 0 or 4 gives an empty
    // string, as does a disabled entry.
    return n >= 1 && n <= names.size() && enabled[n - 1] ? names[n - 1] : QString();
}

} // namespace

// Replaces the connected bank and adapts the current diet to it. The read-only guard is not asked,
// since connecting the chosen bank is itself what ends the read-only mode further down.
void TFrmMainABS::ElegirBDA()
{
    ReleaseAutomata();
    // menuSelectBDA, when set, takes the place of the menu made from the bank files in DirBancos.
    const QString name = menuSelectBDA
        ? menuSelectBDA(doc.EsDietaFitness)
        : chooseByName(*this, Tra(QStringLiteral("Menú: Elegir Banco...")),
                       DietWindow::BankChoices(QDir(DirBancos).entryList({QStringLiteral("*.VM11B")}, QDir::Files),
                                               VM_Q11->BancoActual));
    if (name.isEmpty())
        return;
    // The extension is added in one fixed spelling, so the file is looked up without regard to
    // case and its name on disk is used from here on.
    const QString path = FileInFolderAnyCase(DirBancos, name + QStringLiteral(".VM11B"));
    if (path.isEmpty())
        return;
    const QString file = QFileInfo(path).fileName();
    // The undo step is taken before the bank changes, while the diet is still as the user left it.
    DownUndo(QStringLiteral("Elegir BDA"));
    CargarBancoABS(DirBancos + file);
    VM_Q11->CcaRefresh();
    // Cleared a second time because CcaRefresh ran after the clearing inside CargarBancoABS.
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    CalculaYRepinta();
    doc.ModoReadOnly = false;
    ActualizaCaption();
    // The bank chosen for a fitness diet is not remembered as the last one.
    if (m_context && !doc.EsDietaFitness)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), file);
}

void TFrmMainABS::CambiarTipo()
{
    AutoShowTipo = false;
    // The guard runs before the menu is built, because it may reconnect the bank whose types are
    // about to be listed.
    ModoReadOnly_Verifica();
    const QString name = chooseByName(*this, Tra(QStringLiteral("Cargar una Plantilla...")),
                                      DietFileActions::typesToChange(*VM_Q11, doc.UltimoTipoCargado));
    if (name.isEmpty())
        return;
    // Asked again after the menu, right before the diet is changed.
    ModoReadOnly_Verifica();
    // Must come before changeType, so that undo brings back the diet that the type replaces.
    DownUndo(QStringLiteral("Cambiar Tipo"));
    DietFileActions::changeType(doc, *fileCtx, name);
    ActivarBotones(true, false);
    ActualizaCaption();
}

namespace {

// The message with each "%s" replaced, in order, by the next value.
QString FillPercentS(QString texto, const QStringList& valores)
{
    // The search goes on behind the inserted value, so a "%s" inside a value is not filled in
    // turn. "%s in %s" with "a%s" and "b" first becomes "a%s in %s"; the next search starts at 3,
    // finds the mark at 7 and gives "a%s in b". Spare values are ignored and spare marks stay in
    // the text.
    qsizetype desde = 0;
    for (const QString& v : valores) {
        const qsizetype i = texto.indexOf(QStringLiteral("%s"), desde);
        if (i < 0)
            break;
        texto.replace(i, 2, v);
        desde = i + v.size();
    }
    return texto;
}

} // namespace

// Saves the diet as a type of the bank, new or existing. Returns true once the type was handed
// over for saving, and false when the user leaves at the menu, the name or the confirmation.
bool TFrmMainABS::GuardarComoTipo()
{
    ReleaseAutomata();
    ModoReadOnly_Verifica();
    const QString titulo = Tra(QStringLiteral("Guardar Tipo..."));
    const QStringList tipos = DietFile::typeNames(*VM_Q11);
    const QString nueva = Tra(QStringLiteral("Nueva")) + QStringLiteral("...");
    // "New" is entry 1. When the bank has types, the separator is entry 2 and the first type entry
    // 3, which is items[2].
    QStringList items{nueva};
    if (!tipos.isEmpty())
        items << QStringLiteral("-") << tipos;
    const int n = ElegirEnMenu(Tra(QStringLiteral("Menú: Guardar Tipo...")), items, {},
                               boton(QStringLiteral("BtnVrBanco")), TAlign::alBottom);
    if (n < 1 || n > items.size() || items[n - 1] == QStringLiteral("-"))
        return false;
    QString nombre;
    if (n == 1) {
        const bool ok = pedirNombre
                            ? pedirNombre(titulo, nombre)
                            : DlgEdit()->Texto(titulo, Tra(QStringLiteral("Indique el nombre del nuevo tipo")), nombre);
        // Trimmed before the test, so a name of blanks counts as no name.
        nombre = nombre.trimmed();
        if (!ok || nombre.isEmpty())
            return false;
    } else {
        nombre = items[n - 1];
    }
    // Saving onto a type that exists (chosen, or typed as a new name) asks first.
    const auto existente = std::find_if(tipos.begin(), tipos.end(),
                                        [&](const QString& t) { return t.compare(nombre, Qt::CaseInsensitive) == 0; });
    // The match ignores case and the existing spelling is taken over, so typing "light" when
    // "Light" exists overwrites that type instead of adding a second one.
    if (existente != tipos.end()) {
        nombre = *existente;
        const QString texto =
            Tra(QStringLiteral("224"), QStringLiteral("Se procede a guardar la dieta actual sobre la plantilla tipo \"%s\" en el "
                                                      "banco \"%s\" . Esta operación no podrá ser revertida. ¿Confirma la "
                                                      "operación?"));
        const int c = CallMessageDlgChoice(
            titulo, FillPercentS(texto, {nombre, QFileInfo(VM_Q11->BancoActual).fileName()}),
            Tra(QStringLiteral("225"), QStringLiteral("Sí=Se procede al sobreescrito.|No=Cancela la operación.")), 2, true);
        // Only the first button, Yes, goes on.
        if (c != 1)
            return false;
    }
    // The callable passed here is empty when the window has no context.
    DietFileActions::saveAsType(doc, *fileCtx, nombre, registrarBancoParaSincro());
    return true;
}

// Deletes a type from the connected bank after a confirmation. No undo step is taken, because
// DownUndo keeps the diet and not the contents of the bank.
void TFrmMainABS::EliminarTipo()
{
    ReleaseAutomata();
    ModoReadOnly_Verifica();
    const QStringList names = DietFile::typeNames(*VM_Q11);
    const int n = ElegirEnMenu(Tra(QStringLiteral("Menú: Borrar Tipo...")), names, {},
                               boton(QStringLiteral("BtnVrBanco")), TAlign::alBottom);
    // The menu holds only the type names, so entry n is names[n - 1], with no "New" entry or
    // separator to skip as in GuardarComoTipo.
    if (n < 1 || n > names.size())
        return;
    const QString texto = Tra(QStringLiteral("215"),
                              QStringLiteral("Se procede a eliminar la plantilla tipo \"%s\" en el banco \"%s\" . Esta "
                                             "operación no podrá ser revertida. ¿Confirma la operación?"));
    const int c = CallMessageDlgChoice(
        Tra(QStringLiteral("Borrar Tipo...")), FillPercentS(texto, {names[n - 1], QFileInfo(VM_Q11->BancoActual).fileName()}),
        Tra(QStringLiteral("216"), QStringLiteral("Sí=Se procede al borrado.|No=Cancela la operación.")), 2, true);
    if (c != 1)
        return;
    DietFileActions::deleteType(*fileCtx, names[n - 1], registrarBancoParaSincro());
}

std::function<void(const QString&)> TFrmMainABS::registrarBancoParaSincro()
{
    if (!m_context)
        return {};
    // The function captures the context and not the window, so it does not depend on the window
    // still being there, only on the context.
    ShellContext* context = m_context;
    return [context](const QString& banco) {
        // The account names the bank relative to the data root, with "\\".
        context->facade().RegistrarFicheroParaSincro(
            QDir(context->dataRoot()).relativeFilePath(banco).replace(u'/', u'\\'));
    };
}

void TFrmMainABS::ActPersonalizarExecute()
{
    ReleaseAutomata();
    // Without an editor set there is nothing to open.
    if (!editorDeBanco)
        return;
    // The editor opens the connected bank when it has none loaded yet.
    BankEditorRequest request;
    request.bank = QFileInfo(VM_Q11->BancoActual).fileName();
    request.onlyWhenNoBankLoaded = true;
    const BankEditorResult result = editorDeBanco(request);
    // The window may have been closed or hidden while the editor was open. A read-only diet is not
    // reloaded either: it is reconnected through ModoReadOnly_Verifica, which asks the user first.
    if (isVisible() && !doc.ModoReadOnly)
        RecargarBancoSiCambio(result.bankSaved);
}

// Connects the bank again after the editor has changed it. Returns true only when it was reloaded;
// guardado says that a save is known to have happened, which makes the comparison of dates
// unnecessary.
bool TFrmMainABS::RecargarBancoSiCambio(bool guardado)
{
    const QString banco = VM_Q11->BancoActual;
    // With no bank, or with a file that is missing or has zero bytes, the copy already open stays
    // in use.
    if (banco.isEmpty() || !QFileInfo(banco).isFile() || QFileInfo(banco).size() == 0)
        return false;
    // A save within the second the copy was taken leaves the dates equal.
    if (!guardado && DietFile::FileAge(VM_Q11->copiaTemporal()) == DietFile::FileAge(banco))
        return false;
    CargarBancoABS(banco);
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    CalculaYRepinta();
    ActualizaCaption();
    // The diet was recalculated against the changed bank, so it counts as not saved.
    doc.saveEnabled = true;
    ActivarBotones(false, false);
    return true;
}
