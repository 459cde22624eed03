// The diet window's diet as a file: the loads and their finish, save,
// save as, open, the diet menu (with rename and the other file commands),
// the start date and the meals editor.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/PremisesPanelFrame.h"
#include "diet/ui/StartDateEntry.h"
#include "diet/ui/UnitDlgHorasYComidas.h"

#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "shell/ShellContext.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

// Takes the diet through its files: loading, opening, saving, renaming, splitting into weeks, and
// the edits offered by the diet menu. Commands that replace or rewrite the diet first call
// ReleaseAutomata, so that a generator run cannot go on changing it. They work on the shared doc,
// whose saveEnabled flag says whether there is something to save, and finish by refreshing the
// buttons, the caption or the totals. The menu is built from EstadoMenuDieta and its choice comes
// back to EjecutarMenuDieta. Optional hooks such as pedirRuta and pedirNombre stand in for the
// dialogs when they are set.
void TFrmMainABS::afterLoad(TCGDietaAccion)
{
    ReleaseAutomata();
    // The fixed premises of the practice, the patient and the diet's
    // situations, unless the premises are locked.
    if (Premisas && !PremisasBloqueadas())
        Premisas->CargarRepartosFijos();
    // Caches and grid cells still describe the diet shown before, so both are dropped before the
    // recalculation at the end reads the new one.
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    // A loaded diet shows its average; the recalculation below shows it.
    DiaTotales = 0;
    DiaOMediaHelpContext = 0;
    if (PaintedImageButton* b = boton(QStringLiteral("BtnDia_o_Media")))
        b->SetHint(Tra(QStringLiteral("Media")));
    CalculaYRepinta();
    ActualizaCaption();
}

// Expects a path already chosen, unlike ActAbrirExecute, which asks for one. The undo steps are
// emptied because they belong to the diet that was in the window before.
void TFrmMainABS::LoadDiet(const QString& path, bool clearClosingDate)
{
    ReleaseAutomata();
    CargarGuardarDietaABS(doc, *fileCtx, path, cgCargar);
    undo.clear();
    // A closing date above 0 means a closed diet. Clearing it reopens the diet and is a change of
    // its own, so the diet becomes savable straight after loading; a diet that was already open
    // keeps the state the load gave it.
    if (clearClosingDate && VM_Q11->Dieta.FechaDeCierre > 0) {
        VM_Q11->Dieta.FechaDeCierre = 0;
        doc.saveEnabled = true;
    }
    CalculaYRepinta();
    ActualizaCaption();
}

// Works like LoadDiet, but reads its source as a format through cgCargarFormato, leaves any
// closing date alone and also refreshes the buttons.
void TFrmMainABS::LoadFormat(const QString& formatName)
{
    ReleaseAutomata();
    CargarGuardarDietaABS(doc, *fileCtx, formatName, cgCargarFormato);
    undo.clear();
    CalculaYRepinta();
    ActualizaCaption();
    ActivarBotones(false, false);
}

void TFrmMainABS::Present(const QString& fileName, const QString& patientName)
{
    // The document's name, patient and save state are set before the buttons and the caption are
    // refreshed, so that the window first appears with the values of the diet being presented.
    doc.FullFilePath = fileName;
    doc.NombrePaciente = patientName;
    doc.saveEnabled = false;
    ActivarBotones(true, false);
    ActualizaCaption();
    SetLayout(false);
    PnlCentro->show();
    show();
    raise();
    // The window's keys (F5, F8...) reach it from the start.
    setFocus(Qt::OtherFocusReason);
}

// ------------------------------------------------------------ the diet as a file

namespace {

// Gives an empty text without a shell context or a stored folder. ActAbrirExecute passes it to the
// file dialog as the starting folder, and ActGuardarComoExecute gives it to saveAsFolder as one of
// its inputs.
QString lastSaveFolder(ShellContext* context)
{
    return context ? context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("DirGuardar"), QString())
                   : QString();
}

} // namespace

// True only when the diet was written. Templates, a "No" to the alert question and a cancelled
// "save as" give false, and GuardarDietaActual_SeCancela relies on that to keep the window open
// instead of losing the changes.
bool TFrmMainABS::ActGuardarExecute()
{
    if (EsPlantilla)
        return false;
    if (!AvisaDeAlertasTRV())
        return false;
    ReleaseAutomata();
    // A diet that cannot be saved in place is handed to the "save as" command, whose result
    // becomes this one's; the flag and the buttons are then updated there.
    if (DietFileActions::saveDiet(doc, *fileCtx, m_context ? &m_context->facade() : nullptr)
        == DietFileActions::SaveResult::NeedsSaveAs)
        return ActGuardarComoExecute();
    doc.saveEnabled = false;
    ActivarBotones(false, false);
    ActualizaCaption();
    return true;
}

bool TFrmMainABS::ActGuardarComoExecute()
{
    if (EsPlantilla)
        return false;
    const QString carpeta = DietFileActions::saveAsFolder(doc, m_programFolder, lastSaveFolder(m_context));
    const QString propuesto = DietFileActions::proposedName(carpeta, doc.NombrePaciente);
    QString ruta;
    // The hook's path is used exactly as given. Only a name typed in the dialog gets the
    // extension, and only when it has none: "Semana 3" becomes "Semana 3.VM11D".
    if (pedirRuta) {
        ruta = pedirRuta(carpeta, propuesto);
    } else {
        ruta = QFileDialog::getSaveFileName(this, Tra(QStringLiteral("Guardar como...")),
                                            QDir(carpeta).filePath(propuesto), QStringLiteral("VM11D (*.VM11D)"));
        if (!ruta.isEmpty() && QFileInfo(ruta).suffix().isEmpty())
            ruta += QStringLiteral(".VM11D");
    }
    if (ruta.isEmpty())
        return false;
    // The run is released only once there is a path, so cancelling the dialog does not stop a
    // working generator.
    ReleaseAutomata();
    DietFileActions::saveAs(doc, *fileCtx, ruta);
    if (m_context)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("DirGuardar"), carpeta);
    doc.saveEnabled = false;
    ActivarBotones(false, false);
    ActualizaCaption();
    return true;
}

// Nothing is touched until a file is chosen. The folder of the opened file is then remembered
// under the same key that lastSaveFolder reads, so the next open starts there.
void TFrmMainABS::ActAbrirExecute()
{
    const QString carpeta = lastSaveFolder(m_context);
    const QString ruta = pedirRutaAbrir
                             ? pedirRutaAbrir(carpeta)
                             : QFileDialog::getOpenFileName(this, Tra(QStringLiteral("Abrir")), carpeta,
                                                            QStringLiteral("VM11D (*.VM11D)"));
    if (ruta.isEmpty())
        return;
    ReleaseAutomata();
    CargarGuardarDietaABS(doc, *fileCtx, ruta, cgCargar);
    // Another diet starts without steps: an undo would bring back the
    // previous diet under this file's name.
    undo.clear();
    CalculaYRepinta();
    ActivarBotones(false, false);
    ActualizaCaption();
    if (m_context)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("DirGuardar"),
                                        QFileInfo(ruta).absolutePath());
}

// Collects what the menu depends on at this moment. It is asked twice, once to show the menu and
// again to run the choice, so it must stay free of side effects.
DietFileActions::DietMenuState TFrmMainABS::EstadoMenuDieta() const
{
    DietFileActions::DietMenuState e;
    e.saveEnabled = doc.saveEnabled;
    e.closed = VM_Q11->Dieta.FechaDeCierre > 0;
    e.days = VM_Q11->Dieta.GetNumDias();
    e.patientLoaded = DietFileActions::isPatientAttachment(doc.FullFilePath);
    // Adding and removing days, weeks and meals follow their commands' limits.
    const TFrmMainABS& self = *this;
    // A closed diet turns off all six shape commands whatever their own limits say. With a closing
    // date set, deleteDay is false even if ActEliminarDia could run.
    const bool abierta = !e.closed;
    e.insertDay = abierta && self.AccionPuedeEjecutar(QStringLiteral("ActInsertarDia"));
    e.addWeek = abierta && self.AccionPuedeEjecutar(QStringLiteral("ActAgregarSemana"));
    e.insertMeal = abierta && self.AccionPuedeEjecutar(QStringLiteral("ActInsertarComida"));
    e.deleteDay = abierta && self.AccionPuedeEjecutar(QStringLiteral("ActEliminarDia"));
    e.removeWeek = abierta && self.AccionPuedeEjecutar(QStringLiteral("ActQuitarSemana"));
    e.deleteMeal = abierta && self.AccionPuedeEjecutar(QStringLiteral("ActEliminarComida"));
    // ComidaActiva gives -1 without a grid, so the row has to be tested at both ends before a meal
    // counts as active.
    e.activeMeal = abierta && ComidaActiva() >= 0 && ComidaActiva() < VM_Q11->Dieta.GetNumPlatos();
    e.markRepeated = MarcaRecetasRepetidas();
    return e;
}

TDlgMenu* TFrmMainABS::MenuDieta() const
{
    return m_menuDieta.get();
}

void TFrmMainABS::BtnVrDietaClick()
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrDieta"));
    // A disabled button still reaches this handler, so its state is tested here before the menu is
    // built.
    if (!b || b->BtnState == PaintedButtonState::Disabled)
        return;
    if (!m_menuDieta)
        m_menuDieta = std::make_unique<TDlgMenu>();
    TDlgMenu* menu = m_menuDieta.get();
    menu->ResetMenu();
    menu->AutoClose = true;
    for (const auto& e : DietFileActions::dietMenu(EstadoMenuDieta(), [this](const QString& s) { return Tra(s); }))
        menu->AddMenu(e.text, e.enabled, e.icon, QString());
    menu->ColocaSegunControl(b, TAlign::alBottom);
    // The answer arrives through a callback, when the window may already be gone; the guarded
    // pointer is then null and no command is run on it.
    QPointer<TFrmMainABS> self(this);
    menu->PopupListas([self, b](int n) {
        b->BtnState = PaintedButtonState::Released;
        b->RepaintButton();
        // Entries are numbered from 1, so a lower number means that nothing was chosen. The button
        // has already been let up by then in either case.
        if (self && n >= 1)
            self->runCommand([&] { self->EjecutarMenuDieta(n); });
    });
}

void TFrmMainABS::EjecutarMenuDieta(int n)
{
    using DietFileActions::DietMenuAction;
    // The list is built again from the present state, so a command that became impossible while
    // the menu was open is refused. The order of entries must not depend on anything that can
    // shift meanwhile, since n is only a position: n = 3 reads entries[2].
    const auto entries = DietFileActions::dietMenu(EstadoMenuDieta(), [this](const QString& s) { return Tra(s); });
    if (n < 1 || n > entries.size() || !entries[n - 1].enabled)
        return;
    switch (entries[n - 1].action) {
    case DietMenuAction::Save:
        ActGuardarExecute();
        ActivarBotones(false, false);
        break;
    case DietMenuAction::Rename: {
        ReleaseAutomata();
        // Works on a copy of the path with its backslashes turned round, so both separator styles
        // match. Diets inside the diet folder are renamed as plain files; those elsewhere take the
        // attachment branch.
        const bool enCarpeta = QString(doc.FullFilePath)
                                   .replace(u'\\', u'/')
                                   .contains(DietFileActions::DietFolder + u'/', Qt::CaseInsensitive);
        if (!enCarpeta) {
            // A patient's diet: saved, then renamed with its attachment record.
            if (m_context)
                DietFileActions::renameAttachment(doc, *fileCtx, m_context->facade(), renombrarAdjunto);
            else
                ActGuardarExecute();
            ActivarBotones(false, false);
            ActualizaCaption();
            break;
        }
        // Only the last extension is dropped, so "menu.v2.VM11D" is offered for editing as
        // "menu.v2".
        QString nombre = QFileInfo(doc.FullFilePath).completeBaseName();
        const QString titulo = Tra(QStringLiteral("Cambiar Nombre..."));
        const bool ok = pedirNombre ? pedirNombre(titulo, nombre)
                                    : DlgEdit()->Texto(titulo, Tra(QStringLiteral("Nombre")), nombre);
        if (!ok)
            return;
        if (DietFileActions::renameInDietFolder(doc, *fileCtx, nombre, m_context ? &m_context->facade() : nullptr)
            == DietFileActions::RenameResult::NameInUse) {
            // The name is taken: the user is told and the command ends here. The command has to be
            // chosen again to try another name.
            CallMessageDlgChoice(Tra(QStringLiteral("Atención")), Tra(QStringLiteral("Este nombre de fichero ya está en uso")),
                                 Tra(QStringLiteral("Aceptar")), 1, true);
            return;
        }
        ActivarBotones(false, false);
        ActualizaCaption();
        break;
    }
    case DietMenuAction::GuardarPorSemanas: {
        ReleaseAutomata();
        const int c = CallMessageDlgChoice(
            Tra(QStringLiteral("Guardar dieta por semanas")),
            Tra(QStringLiteral("El proceso \"Guardar dieta por semana\" convertirá la dieta actual en diversas dietas de "
                               "7 días, la dieta original se mantiene y las nuevas tendran el mismo nombre seguido del "
                               "texto \"semana 1\", \"semana 2\", etc.\r\nLa fecha de inicio de la dieta se "
                               "establecerá al dia pertinente y las dietas se asignan a las días de las visitas futuras "
                               "del mismo dia de inicio.\r\n¿Confirma la operación?")),
            Tra(QStringLiteral("Sí=Se crearán las dietas por semanas.|No=Cancela el proceso.")), 2, true);
        if (c != 1)
            return;
        if (DietFileActions::GuardarPorSemanas(
                doc, *fileCtx, m_context ? &m_context->facade() : nullptr, Tra(QStringLiteral("Semana")),
                Tra(QStringLiteral("Ya existe un fichero que coincidirá con el nuevo. Cambie el nombre de la dieta "
                                   "original y repita la operación.")))
            == DietFileActions::SaveResult::NeedsSaveAs) {
            // The split needs a diet that already has its own file. Here the diet is only saved
            // under a name, and the command must be repeated to create the weeks.
            ActGuardarComoExecute();
            return;
        }
        CalculaYRepinta();
        ActivarBotones(false, false);
        ActualizaCaption();
        break;
    }
    case DietMenuAction::Exclusions:
        ReleaseAutomata();
        caches->CerrarExclusionesYBorrarCaches();
        // The read-only check comes before the editor opens, so a diet that may not be edited
        // never gets that far.
        ModoReadOnly_Verifica();
        if (editarExclusiones)
            editarExclusiones();
        else
            NoDisponible(Tra(QStringLiteral("Exclusiones")));
        break;
    case DietMenuAction::AddDay: ActInsertarDiaExecute(); break;
    case DietMenuAction::AddWeek: ActAgregarSemanaExecute(); break;
    case DietMenuAction::AddMeal: ActInsertarComidaExecute(); break;
    case DietMenuAction::DeleteDay: ActEliminarDiaExecute(); break;
    case DietMenuAction::DeleteWeek: ActQuitarSemanaExecute(); break;
    case DietMenuAction::DeleteMeal: ActEliminarComidaExecute(); break;
    case DietMenuAction::MealName: RenombrarComidaActual(); break;
    case DietMenuAction::RepeatedRecipes: AlternarRecetasRepetidas(); break;
    case DietMenuAction::Avendra: ActAvendraExecute(); break;
    case DietMenuAction::MealEditor: EditorDeComidas(); break;
    case DietMenuAction::StartDate: FechaInicial(); break;
    default:
        break;
    }
}

void TFrmMainABS::FechaInicial()
{
    BtnFechaInicialClick(true);
}

// Has two jobs. With true it asks for a new start date and applies it; with false it only brings
// the button's hint and picture up to date, which is also how the first job ends.
void TFrmMainABS::BtnFechaInicialClick(bool bySender)
{
    if (bySender) {
        if (PaintedImageButton* b = boton(QStringLiteral("BtnFechaInicial"));
            b && b->BtnState == PaintedButtonState::Disabled)
            return;
        // The hint follows the date whatever the dialog's outcome, also when
        // the read-only guard stops the edit.
        struct Refresh
        {
            // The destructor runs on every way out, including an exception from the read-only
            // check, so the hint is refreshed without a call at each return.
            TFrmMainABS* w;
            ~Refresh() { w->BtnFechaInicialClick(false); }
        } refresh{this};
        ModoReadOnly_Verifica();
        ReleaseAutomata();
        caches->CerrarExclusionesYBorrarCaches();
        const TDateTime hoy = fileCtx->hoy ? fileCtx->hoy() : TDateTime(0);
        const TDateTime actual = VM_Q11->Dieta.FechaInicio;
        const auto fecha = pedirFechaInicial ? pedirFechaInicial(actual, hoy) : askStartDate(actual, hoy);
        // Only the day counts: the same date with another time of day is taken as no change and
        // leaves no undo step.
        if (!fecha || DateOf(*fecha) == DateOf(actual))
            return;
        DownUndo(Tra(QStringLiteral("Editar Fecha de Inicio")));
        VM_Q11->Dieta.FechaInicio = *fecha;
        doc.saveEnabled = true;
        ActivarBotones(false, false);
        CalculaYRepinta();
        return;
    }
    PaintedImageButton* b = boton(QStringLiteral("BtnFechaInicial"));
    if (!b)
        return;
    // A date of 0 means no start date and shows "Libre". Any other shows day and month without the
    // year, translated through the dictionary when there is a context.
    const TDateTime fecha = VM_Q11->Dieta.FechaInicio;
    const QString d = QStringLiteral("d mmmm");
    b->SetHint(fecha == 0 ? Tra(QStringLiteral("Libre"))
                          : (m_context ? m_context->dictionary().TraFecha(d, fecha) : FormatDateTime(d, fecha)));
    b->RepaintButton();
    if (PaintedImageButton* plantillas = boton(QStringLiteral("BtnVRPlantillasPremisas")))
        plantillas->RepaintButton();
}

void TFrmMainABS::EditorDeComidas()
{
    ModoReadOnly_Verifica();
    ReleaseAutomata();
    // Passed to the editor rather than called here, so that the editor decides when the undo step
    // is taken.
    auto antes = [this] { DownUndo(QStringLiteral("Editor de Horas y Comidas")); };
    const bool cambio = editorDeComidas
                            ? editorDeComidas(VM_Q11->Dieta, VM_Q11->CCA, EsModoDeportivo, antes)
                            : EditorDeHorasYComidas(VM_Q11->Dieta, VM_Q11->CCA, EsModoDeportivo, antes);
    // Without a change the caches, the grid and the save flag stay as they are. With one, the meal
    // rows may differ, so the cells are set up again before the recalculation.
    if (!cambio)
        return;
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    ActivarBotones(false, false);
    CalculaYRepinta();
}
