#pragma once
// TFrmMainABS: the diet editor window. It owns the diet module `VM_Q11`, the
// diet document and its file context, the caches built from the bank and the
// diet, the undo stack and the generator run; it shows the toolbar of painted
// buttons on top, the grid in the centre (a slot the grid frame fills), the
// premises panel on the right and the lists and charts below.
//
// Every command that changes the diet follows one order: the read-only guard
// (`ModoReadOnly_Verifica`, which aborts the command silently), one undo step
// (`DownUndo`), the change, then `CalculaYRepinta`. The generator runs from
// the timer `TimBrain` in slices of work; it never pumps events itself.

#include "diet/DietFile.h"
#include "diet/DietFileActions.h"
#include "diet/DietGenerator.h"
#include "diet/DietWindowRules.h"
#include "diet/LowerPanelRules.h"
#include "diet/DietWorkspace.h"
#include "diet/InteractionAlerts.h"
#include "diet/RepetitionRules.h"
#include "diet/UndoStack.h"
#include "diet/ui/DietRecalculation.h"
#include "diet/ui/DietWindowView.h"
#include "shell/ModuleHooks.h"
#include "uikit/PatronDlgRules.h"

#include <QHash>
#include <QPointF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class PaintedImageButton;
class PremisesPanelFrame;
class QAction;
class QTimer;
class ShellContext;
class TDlgAutomata;
class TDlgMenu;
class TFrameGridDietaABS;
class TotalsStripFrame;
class DietFilesPanel;
class LowerPanelFrame;
class PyramidChartFrame;
class SeparatorBar;
class TVM_Q11;
struct InteractionBankRows;

class TFrmMainABS : public QWidget, public DietWindowView
{
    Q_OBJECT
public:
    // context may be null (tests of the window alone); programFolder holds
    // Bancos, Datos, DietasCarpeta and Temp.
    TFrmMainABS(ShellContext* context, const QString& programFolder, QWidget* parent = nullptr);
    ~TFrmMainABS() override;

    // ---- The module and the document
    std::unique_ptr<TVM_Q11> VM_Q11;
    DietDocument doc;
    std::unique_ptr<DietFileContext> fileCtx;
    std::unique_ptr<DietCaches> caches;
    DietRecalculation* recalculo = nullptr;
    UndoStack undo;
    DietSettings settings;

    // ---- What later modules' windows use of the window (DietWindowView)
    QWidget* widget() override { return this; }
    TVM_Q11* Modulo() override { return VM_Q11.get(); }
    DietDocument& Documento() override { return doc; }
    DietCaches* Caches() override { return caches.get(); }
    const DietSettings& Ajustes() const override { return settings; }
    bool ModoDeportivo() const override { return EsModoDeportivo; }
    const UndoStack& Deshacer() const override { return undo; }
    void SetElegirEnMenu(ElegirEnMenuFn elegir) override { elegirEnMenu = std::move(elegir); }
    GeneratorRun* Ejecucion() const override { return run.get(); }
    void SetSemilla(std::function<quint64()> s) override { semilla = std::move(s); }
    void SetMsSinMejora(int ms) override { msSinMejora = ms; }
    std::unique_ptr<TDlgDieta3ABS> NuevoAsistente(ShellContext* context) override;

    bool EsModoDeportivo = true;
    bool EsPlantilla = false;
    bool AutoShowTipo = false;
    bool AutomataAutoRun = false;
    QString MarcaParaCopyPaste;
    QString LongApplicationTitle;
    QString UltimoIdiomaEnEsteForm;
    QString DirBancos;
    QString DirInformes;
    int DiaTotales = 0;
    int PaginaDisplay = 1;
    TDateTime StartTime = 0;
    DietWindow::Layout layout;
    bool debugOption = false;
    bool privileged = true; // privilege "A" or "P" of the session's user

    // ---- Generator state
    bool SoloGramos = false;
    bool SoloDia = false;
    int FactorRacionMaxima = 1;
    // `BtnAutomata` pressed: the generator runs.
    bool BtnAutomataDown() const { return m_automataDown; }
    std::unique_ptr<GeneratorRun> run;
    TDlgAutomata* DlgAutomata = nullptr;
    QTimer* TimBrain = nullptr;
    int TimBrainTag = 0;
    // The run's work: slices one after another from the event loop, each
    // given back to the window's events when its time is up.
    QTimer* TimPaso = nullptr;
    // The seed of the next run; by default the clock.
    std::function<quint64()> semilla;
    // Work per step (units of DietGenerator::step) and the time of a slice.
    int trabajoPorTick = 400;
    int msPorTick = 25;
    // A run that has kept no change for this long stops by itself.
    int msSinMejora = 5000;
    // `ActEditarCondiciones` ("Editar" of the missing-groups question) and
    // the diet menu's "Exclusiones...": the exclusions editor when it is
    // registered; empty until then. Its OK hands the edited exclusions to
    // AplicarExclusiones.
    std::function<void()> editarExclusiones;

    // ---- Widgets
    QWidget* PnlMenu = nullptr;
    QWidget* PnlCentro = nullptr;
    QWidget* PnlDerecha = nullptr;
    QWidget* PnlAbajo = nullptr;
    QWidget* FptPremisas = nullptr;
    PremisesPanelFrame* Premisas = nullptr; // the panel FptPremisas is
    // The totals strip under the panel: hit-rate gauge and energy ring.
    TotalsStripFrame* FlaPremisasTotales = nullptr;
    // The bar on the left edge of the right panel that resizes it.
    SeparatorBar* BarraResizePnlPremisas = nullptr;
    // The bar on the top edge of the lower panel that resizes it.
    SeparatorBar* BarraResizePnlAbajo = nullptr;
    // The 4-pixel margins at the bottom and the right edge of the window.
    QWidget* MargenW11_Inf = nullptr;
    QWidget* MargenW11_Der = nullptr;
    // Repaints both margins (their colours follow the panels beside them).
    void RepintarMargenes();
    // The diet files of the open patient (or of the general folder), in the lower panel.
    DietFilesPanel* FlaDietas = nullptr;
    QWidget* GridSlot = nullptr;   // the grid frame goes here
    QWidget* ImaAcierto = nullptr;
    QHash<QString, PaintedImageButton*> botones;
    QHash<QString, QAction*> acciones;
    PaintedImageButton* boton(const QString& name) const { return botones.value(name); }
    QAction* accion(const QString& name) const override { return acciones.value(name); }
    // The grid frame (TFrameGridDietaABS) in the centre.
    TFrameGridDietaABS* Grid() const override { return m_gridFrame; }
    // Puts a grid frame into the centre.
    void SetGridFrame(QWidget* frame);
    QWidget* gridFrame() const { return m_grid; }
    // Rebuilds the grid after the diet's shape changed (`Celdas_Reiniciar`).
    std::function<void()> Celdas_Reiniciar;
    // Repaints every cell (`RepintaTodasLasCeldasTRV`).
    std::function<void()> RepintaTodasLasCeldas;

    // ---- Operations
    QString Tra(const QString& s, const QString& def = QString()) const;
    ShellContext* context() const { return m_context; }
    const QString& programFolder() const { return m_programFolder; }
    void ActualizaCaption();
    void ActivarBotones(bool ForzarRepintado, bool ForzarArriba) override;
    void SetLayout(bool Guardar);
    // The settings of the page "Velmora", read at the moment of use (no
    // context: the fields stay as they are).
    void LeerAjustes() override;
    // At each show: the toolbar's hints and the caption again when the
    // interface language changed since the last translation.
    void TraducirSiCambioIdioma();
    int traducciones() const { return m_traducciones; }
    // F7: the settings dialog on its page "Velmora"; on OK the caches are
    // closed, the grid rebuilt and everything recalculated.
    void ActConfigurarExecute();
    // Writes the INI keys of closing (`FormCloseQuery`).
    void GuardarAlCerrar();

    void CargarBancoABS(const QString& fn) override;
    // Connects the module's bank, or the one `obtener` gives, when none is
    // connected, and remembers it in [Last] VM11B.
    void CargarBancoDefault_O_Pregunta(const std::function<QString()>& obtener);
    // The start-up step after creation: connects the default bank as
    // `CargarBancoDefault_O_Pregunta` does, with saving disabled. Any error
    // is shown titled "StartUp Error", written to the program's log and
    // closes the window: false then. A cancelled choice passes on as AbortError.
    bool ArranqueTimer(const std::function<QString()>& obtener);
    // `ActCargarBanco` ("Cargar Banco de Datos..."): asks for a bank file
    // (`pedirBanco`, the file dialog on the bank folder by default) and
    // connects it through `ActCargarBancoAccept`. No menu or key offers it.
    void ActCargarBancoExecute();
    std::function<QString(const QString& carpeta)> pedirBanco;
    // The read-only guard, then the bank file connected, the diet
    // recalculated on it and the caption updated.
    void ActCargarBancoAccept(const QString& fn);
    // Returns when editing may go on; otherwise raises AbortError.
    void ModoReadOnly_Verifica() override;
    // The day whose totals the panel shows (0 the average): sets the day and
    // the day-or-average switch together, then shows them.
    void SetDiaTotales(int i);

    // ---- The premises panel's buttons
    // `BtnDia_o_Media.HelpContext`: 0 the average of all days, else one day.
    int DiaOMediaHelpContext = 0;
    // Day view: the switch's hint starts with "Día".
    bool VistaDia() const;
    // A click (byUser) toggles day and average; without a sender only the
    // hint and the figures are refreshed.
    void BtnDia_o_MediaClick(bool byUser = true);
    // The lock of the premises (`BtnVrBloqueoPremisas_DER`, Tag 100 locked):
    // while locked, loads keep the premises and the fixed premises are not
    // merged after a type load or an exclusions edit.
    bool PremisasBloqueadas() const;
    void BtnVrBloqueoPremisas_ABAJOClick();
    // The lock's icon (`BtnVrBloqueoPremisas_DERBitmapResize`).
    void BtnVrBloqueoPremisas_ABAJOClick_Icono();
    // Shows or hides the totals strip (byUser) and refreshes the arrow.
    void BtnVrVerTotalesClick(bool byUser = true);
    // The right panel's width within its limits (the resize bar's drag).
    void SetAnchoPnlDerecha(int width);
    static constexpr int PnlDerechaMin = 261;
    static constexpr int PnlDerechaMax = 500;
    // The lower panel's height within its limits (its resize bar's drag).
    void SetAltoPnlAbajo(int height);
    static constexpr int PnlAbajoMin = 145;
    static constexpr int PnlAbajoMax = 300;

    // ---- The lower panel's views (LowerPanelFrame)
    // The view menu's entries (1-based: groups, recipes, distribution chart,
    // diet files) and whether this window can show each.
    QList<DietWindow::LowerView> VistasInferiores() const;
    // `BtnListaClick`: the view menu (bySender) or, without a sender, the
    // view saved in the INI file again.
    void BtnListaClick(bool bySender) override;
    // The view shown (1..4; 5 the recipe card).
    int VistaInferior() const;
    LowerPanelFrame* PanelInferior() const override { return m_abajo; }

    // ---- The lists, the card and the recipe actions (DietWindowViews.cpp)
    // The pending placement a list armed (`Selected`): the grid puts its
    // group or recipe into the next cell clicked.
    tPlato Selected;
    // The recipe list's filter (`VerRecetasGrupoActual`, `VerRecetasIdGrupo`,
    // `VerRecetasIdPalabra`). Nothing in the window sets the word filter.
    LowerPanel::FiltroRecetas VerRecetas;
    // The recipe the card shows (`LblReceta.Tag`).
    int RecetaActualId = 0;
    // The premises panel scrolls with the wheel (pointer tracking pauses).
    bool PremisasEnScroll() const;
    void BtnGruposClick();
    void BtnRecetasClick();
    void BtnRecetaActualClick();
    // Without a sender: the filter brought up to date and its hint shown; a
    // click on the button does nothing.
    void BtnRecetasOptsClick(bool bySender);
    void MostrarRecetaActual();
    // The grid's active cell changed: lists and card follow it.
    void CeldaSeleccionada(int dia, int comida) override;
    // "Ver Receta..." (Ctrl+R) and "Ver Grupo..." (Ctrl+G): the bank editor
    // on the active cell's recipe or group.
    void ActVerRecetaExecute();
    void ActVerGrupoExecute();
    bool ActVerRecetaUpdate() const;
    bool ActVerGrupoUpdate() const;
    // `DesactivaSiDiaLibre`: false when a selected cell lies on a free day.
    bool DesactivaSiDiaLibre() const;
    // The meal name of slot i in the current template row (`Formatos`) of the
    // bank; the default slot names when there is none.
    QString GetNombreComidaDeFormato(int i, const QString& formato) const;
    // A text shown in the standard message box (tests replace it).
    std::function<void(const QString&)> mostrarTexto;

    // ---- The food pyramid over the grid
    PyramidChartFrame* ChPiramide = nullptr;
    // `ActVerModo7` (Ctrl+6): shows the pyramid with its shares computed anew.
    void ActVerModo7Execute();
    void BtnIcoPiramideClick();
    // Hides the pyramid and releases its button.
    void OcultarPiramide();

    // ---- Toolbar, menus and panels (DietWindowViews.cpp)
    // The toolbar buttons in the overflow menu, in menu order.
    QList<QWidget*> ListaMenuResto;
    void PnlMenuResize();
    // Shows the caption label whole in the room the buttons leave, or hides it.
    void FitCaption();
    // The overflow menu's entries: each moved button's short hint, enabled
    // unless the button is, and its icon.
    QStringList EntradasResto(QList<bool>* enabled = nullptr, QStringList* iconos = nullptr) const;
    void BtnVrRestoClick();
    // The overflow menu of the last BtnVrRestoClick (null before).
    TDlgMenu* MenuResto() const { return m_menuResto.get(); }
    // The six direct report outputs.
    void BtnIcoRepClick(const QString& name);
    void BtnVrAspectoClick();
    // The appearance menu's entries for the current state, and the run of entry n.
    QStringList EntradasAspecto(QList<bool>* enabled = nullptr, QStringList* teclas = nullptr) const;
    void EjecutarMenuAspecto(int n);
    void ActModoVerticalHorizontalExecute();
    // The right panel's width toggle (bySender false: the arrow only).
    void BtnVrZoomClick(bool bySender);
    void PnlDerechaResize();
    // The width of PnlDerecha as the caption (option "Debug", while its bar is dragged).
    void MostrarAnchoEnCaption();

    // ---- Exclusions and the diet-adjustment dialog
    // After the exclusions editor's OK: one undo step "Exclusiones", the new
    // exclusions, the fixed premises unless locked, the caches, the totals.
    void AplicarExclusiones(const QString& exclusiones);
    // The diet menu's "Exclusiones...": the exclusions editor on VM_Q11 at
    // the mouse, S.I.N. first, the patient's and the practice's exclusions
    // as the additional ones; OK goes to AplicarExclusiones.
    void EditarExclusionesDeLaDieta();
    // The exclusion alert of every cell (key "339") from the expanded
    // exclusions of the three levels; repaints the cells when one changed.
    // Runs after every recalculation that repaints the days.
    void MarcarAlertas();
    // Before saving or printing: with the setting on and excluded recipes in
    // the diet, asks whether to go on ("Si (sin avisos)" goes on and turns
    // the warning off). False when the user cancels.
    bool AvisaDeAlertasTRV();
    // "day:meal:recipe|" of every cell the last marking found excluded.
    QString ListaUltimoMarcaAlertas;
    // The marking also writes each cell's interaction alert (none while the
    // generator runs, without a patient with medicines or without the
    // interaction bank) and the general alerts `ListaAlertasTresmo`, which
    // `BtnVrTresmo` shows; the button is enabled while there are any.
    Interactions::GeneralAlerts ListaAlertasTresmo;
    // The patient's medicines, read again by the first cell after each marking.
    std::vector<int> Medicamentos;
    QString CalculaAlertaTresmo(int dia, int comida);
    void BtnVrTresmoClick(); // the general alerts in the run-time text window
    // `ActAvendra` (Ctrl+I): nothing in template mode; the read-only guard;
    // the dialog (`dlgAvendra`) and, when it saved, its diet exclusions.
    void ActAvendraExecute(bool noAdquirirDeLaCelda = false);
    // The diet-adjustment dialog: shown modally; the diet's new exclusions
    // when the user saved, nothing when cancelled. Unset until the dialog exists.
    std::function<std::optional<QString>(bool noAdquirirDeLaCelda)> dlgAvendra;
    // The dialog's save on the diet: one undo step "Avendra", the exclusions,
    // the fixed premises unless locked, the caches, the totals.
    void AplicarAvendra(const QString& exclusiones);
    // The bank menu's entries for the current state.
    std::vector<DietWindow::BankMenuItem> BankMenuItems() const;
    void BtnVrBancoClick();
    // "Elegir BDA...": another bank of Bancos for the diet (undo step
    // "Elegir BDA"); the choice is remembered unless the diet is a fitness diet.
    void ElegirBDA();
    // "Cargar una Plantilla...": a diet type of the bank (undo step "Cambiar Tipo").
    void CambiarTipo();
    // "Guardar Menú actual como Plantilla...": a new type or one of the bank's
    // (replacing one is asked first); "Eliminar una Plantilla del BDA...":
    // asked first. Either registers the bank file for synchronisation.
    // True when the diet was stored as a type.
    bool GuardarComoTipo();
    void EliminarTipo();
    std::function<void(const QString&)> registrarBancoParaSincro();

    // ---- The diet as a file
    // F8 (`ActGuardarExecute`): saves the diet to its file; a diet without a
    // file (or "Nueva.Vmd") goes through save as. True when it was saved.
    bool ActGuardarExecute();
    // Save as: asks for the file (`pedirRuta`, the file dialog by default)
    // and saves there; the window follows the new file. True when saved.
    bool ActGuardarComoExecute();
    // Asks for the file of save as in the folder with the proposed name;
    // empty on cancel.
    std::function<QString(const QString& carpeta, const QString& propuesto)> pedirRuta;
    // Open: asks for a diet file (`pedirRutaAbrir`, the file dialog by
    // default) and loads it; the undo stack starts empty.
    void ActAbrirExecute();
    // Opens a diet of the data folder ("Datos/" or "DietasCarpeta/" + a
    // plain file name) as the shell does: the current diet is offered for
    // saving first. Set by the module's registration; unset, the diet is
    // loaded here after the same offer.
    std::function<void(const QString& path)> abrirDieta;
    std::function<QString(const QString& carpeta)> pedirRutaAbrir;
    // The diet menu (`BtnVrDietaClick`) below its button, and the run of its
    // entry n (1-based, separators counted).
    void BtnVrDietaClick();
    DietFileActions::DietMenuState EstadoMenuDieta() const;
    void EjecutarMenuDieta(int n);
    // The menu dialog the diet menu shows in (null before the first show).
    TDlgMenu* MenuDieta() const;
    // The start date dialog and the meals editor, each an undo step; tests
    // replace them.
    std::function<std::optional<TDateTime>(TDateTime actual, TDateTime hoy)> pedirFechaInicial;
    std::function<bool(TDieta_Q11&, tArrayCCa&, bool modoDeportivo, const std::function<void()>& antes)>
        editorDeComidas;
    // The patient file page's rename of an attachment record; empty until
    // that page registers it.
    DietFileActions::RenameAttachmentFn renombrarAdjunto;
    void FechaInicial();
    // `BtnFechaInicialClick`: with a sender the start date is asked for (one
    // undo step when it changes); always the button's caption shows the date
    // ("d mmmm") or "Libre".
    void BtnFechaInicialClick(bool bySender);
    void EditorDeComidas();
    // Asks for a name (the text dialog by default); false on cancel.
    std::function<bool(const QString& titulo, QString& nombre)> pedirNombre;
    // `ActPersonalizarExecute`: the bank editor on the connected bank; when
    // it changed the bank file, the bank is opened again, the diet
    // recalculated on it and counted as modified.
    void ActPersonalizarExecute();
    // The bank editor: shows it modally on the request; what it did.
    std::function<BankEditorResult(const BankEditorRequest&)> editorDeBanco;
    // Opens the connected bank again when its file changed since it was
    // connected, or when the bank editor says it saved it; true when it did.
    bool RecargarBancoSiCambio(bool guardado = false);

    void CalculaYRepinta(int Dia = 0, bool PintaFbt = true, bool PintaTotal = true, bool PintaDias = true,
                         bool PintaFgr = true) override;

    // `SeleccionaCelda`: presses the cell (day, meal; 0-based, limited to the
    // grid) and scrolls it into view in 7 half-way steps and a last exact
    // one, driven by a 10 ms timer.
    void SeleccionaCelda(int dia, int comida);
    bool desplazando() const { return !m_pasos.empty(); }

    void DownUndo(const QString& s) override;
    void EditUndoExecute();
    bool EditUndoUpdate() const override { return undo.canUndo(); }

    // The diet's loads through the file code, with the window's finish.
    void LoadDiet(const QString& path, bool clearClosingDate);
    void LoadFormat(const QString& formatName);
    void Present(const QString& fileName, const QString& patientName);
    // Converts a diet of the previous generation (".VM8D") into the diet
    // file newPath: read into the window, saved, and read back. Returns only
    // when the new file is written whole and reads back as the diet read;
    // raises otherwise, leaving no new file.
    void ConvertOldDiet(const QString& oldPath, const QString& newPath);
    // The shell's bank chooser (`TFrmMDI.SeleccionaUnBDA`): the bank file
    // chosen, or empty. Without it no bank can be chosen.
    std::function<QString()> seleccionaUnBDA;

    // "Excluir Receta" on a cell, and removing the excluded recipes of the menu.
    void ActExcluirRecetaActual(int dia, int comida);
    void QuitarRecetasExcluidasDelMenu();
    // The exclusion levels besides the diet's own: the open patient's item
    // "Exclusiones" and that of the practice record 14000003, read now.
    void CargarFuentesDeExclusion();

    // ---- Generator
    // The four commands (F5, Ctrl+Shift+F5, Shift+F5, Ctrl+F5).
    void StartAutomata(GeneratorMode modo);
    void Automata(GeneratorMode modo);
    // Releases `BtnAutomata`: the run stops at once (the diet stays whole)
    // and the timer finishes the stop at its next tick.
    void ReleaseAutomata();
    void PararAutomata() override;
    void TimBrainTimer();
    // One slice of the run's work (TimPaso).
    void PasoAutomata();
    void BtnIcoAutomataClick();
    // The mode menu of the automaton button ("Autómata..."); `elegir` picks
    // an entry (1..4) or 0, the menu dialog by default.
    void BtnIcoAutomataMenu();
    // The menus of the window (mode menu, banks, types): the number of the
    // entry chosen (1-based), 0 for none; the menu dialog by default.
    std::function<int(const QString& titulo, const QStringList& items, const QList<bool>& enabled)> elegirEnMenu;
    // junto: the control the menu opens beside (on its right).
    // Without a control the menu opens at the pointer (the click that asked for it).
    int ElegirEnMenu(const QString& titulo, const QStringList& items, const QList<bool>& enabled = {},
                     QWidget* junto = nullptr, TAlign lado = TAlign::alRight);
    // The shell's bank menu (`TFrmMDI.MenuSelectBDA`): ordinary or fitness
    // banks, the bank in use disabled; the name chosen or empty. Set when the
    // window is shown in the main window; without it the window lists the
    // bank folder itself.
    std::function<QString(bool fitness)> menuSelectBDA;
    double AciertoActual() const;

    // ---- Leaving the diet and commands whose work is not built yet
    // The shell's save-before-leaving question that then closes this window
    // (`TFrmMDI.GuardarDietaActualTRV_SeCancela` with true); true when the
    // user cancelled. Unset (the window on its own), the window asks itself.
    std::function<bool()> guardarAntesDeSalirYCerrar;
    // "Cerrar" of the toolbar: releases the generator and leaves the diet
    // through the save-before-leaving question.
    void BtnVrCerrarClick();
    // The window's own question for a modified diet (text 207, choices 208):
    // true when the user cancelled; "Guardar" that did not save also cancels.
    bool GuardarDietaActual_SeCancela();
    // A control whose work is not built yet says so.
    void NoDisponible(const QString& que);
    // `ActReport` ("Imprimir Informe", F6, and the toolbar's "Informes"):
    // nothing for a template; otherwise the generator released and the diet
    // report dialog shown (output Dialog) or one output run at once, through
    // the report module's link (not available until it is registered).
    void ActReportExecute(int output = 0) override;
    // The enabled action whose shortcut is this key, or null: the window's
    // own keys win over the main window's while it has the focus.
    QAction* AccionDeTecla(const QKeyEvent* key) const;
    // The caption (`ActualizaCaption`) as shown at the right of the toolbar:
    // file, bank and why the diet cannot be changed ("SOLO LECTURA", "CERRADA").
    QWidget* LblCaption = nullptr;

    // ---- Diet structure and cell commands, the cell clipboard (DietWindowStructure.cpp)
    // Each command is an action of the window; the update handlers below
    // set their enabled state from the diet's limits and the selection.
    void ActualizarAccionesDeCeldas();
    // Whether the named action may run now (its update handler).
    bool AccionPuedeEjecutar(const QString& name) const;
    // The active day and meal row of the grid (model indices; -1 for none).
    int DiaActivo() const override;
    int ComidaActiva() const override;
    void ActInsertarDiaExecute();
    void ActEliminarDiaExecute();
    void ActInsertarComidaExecute();
    void ActEliminarComidaExecute();
    void ActAgregarSemanaExecute();
    void ActQuitarSemanaExecute();
    // bySender false: run by paste, without undo step and recalculation.
    void ActDiaLibreExecute(bool bySender = true);
    void ActBloquearExecute();
    void ActResaltarExecute();
    void EditDeleteExecute();
    void ActSelColumnExecute();
    void ActSelRowExecute();
    void ActSelAllExecute();
    // The note of the active cell in the note editor (alternativas: with the
    // list of alternative recipes).
    void ActEditarNotaExecute(bool alternativas);
    // The note editor's modal run; tests replace it. True on OK with the note to store.
    std::function<bool(const QString& nota, bool alternativas, bool diaLibre, QString& nueva)> editarNota;
    void ActSoloNutrientesExecute();
    // Copy (bySender false: the toolbar is left alone), cut and paste.
    void EditCopyExecute(bool bySender = true);
    void EditCutExecute();
    void EditPasteExecute(bool bySender = true);
    // "Pegar solo Notas": the paste writes only the notes.
    bool PegarSoloNota = false;
    // "Cambiar nombre de comida actual...": one undo step "Modificar Nombre Comida".
    void RenombrarComidaActual();
    // Shows or hides the repeated-recipe marks (a setting), grid kept in place.
    void AlternarRecetasRepetidas();
    bool MarcaRecetasRepetidas() const;
    // The grid's display options from the settings.
    void AplicarOpcionesDeRejilla();
    // The cells menu (bySender: below its button; else at the pointer).
    void BtnVrCeldasClick(bool bySender);
    // Runs entry n (1-based, separators counted) of the cells menu.
    void EjecutarMenuCeldas(int n);
    // Asked on closing while a template is edited: true when the window may
    // close. "Guardar" saves the template into the current bank first.
    bool PreguntaGuardarPlantilla();
    // The template's save into the bank; true when it was stored.
    std::function<bool()> guardarPlantilla;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Ctrl with "+", "-" or "0": the grid's zoom (delta +1, -1, 0).
    void zoomRequested(int delta);

private:
    void FormCreate();
    void buildToolbar();
    void buildViews();
    void buildGrid();
    void buildActions();
    void buildEditActions();
    void SeleccionarDia(int dia);
    void SeleccionarComida(int comida);
    void TrasCambioDeForma();
    QAction* addAccion(const QString& name, const QString& caption, const QKeySequence& key,
                       std::function<void()> run);
    void runCommand(const std::function<void()>& command);
    void afterLoad(TCGDietaAccion ac);
    void finishStop();
    void paintGridStandIn(QWidget* w);
    void paintAcierto(QWidget* w);
    void MargenW11_BitmapResize(QWidget* margen);

    ShellContext* m_context = nullptr;
    QString m_programFolder;
    QWidget* m_grid = nullptr;
    TFrameGridDietaABS* m_gridFrame = nullptr;
    bool m_automataDown = false;
    bool m_parando = false;
    int m_traducciones = 0;
    std::vector<QPointF> m_pasos;
    QTimer* m_desplaza = nullptr;
    GeneratorMode m_modo = GeneratorMode::Flex;
    // What the status window says after a run that stopped finding
    // improvements; it stays shown with it.
    QString m_avisoFinal;
    // The interaction alerts' bank (prepared for lookups while the rows given
    // by the food-bank module stay the same) and the toolbar button.
    void CrearBtnVrTresmo();
    struct AlertasTresmo;
    QString alertaTresmo(AlertasTresmo& ctx, int dia, int comida);
    QString calculaAlertaTresmo(AlertasTresmo& ctx, const tPlato& plato, Interactions::GeneralAlerts& generales);
    std::shared_ptr<const InteractionBankRows> m_tresmoRows;
    std::unique_ptr<Interactions::PreparedBank> m_tresmo;
    Interactions::CellAlertCache m_alertasTresmo;
    std::unique_ptr<TDlgMenu> m_menuDieta;
    std::unique_ptr<TDlgMenu> m_menuCeldas;
    LowerPanelFrame* m_abajo = nullptr;
    // The toolbar's buttons in layout order ("Cerrar" first, "..." last).
    QList<QWidget*> m_barra;
    std::unique_ptr<TDlgMenu> m_menuAspecto;
    std::unique_ptr<TDlgMenu> m_menuResto;
};
