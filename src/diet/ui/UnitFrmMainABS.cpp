// The diet window (TFrmMainABS): its creation and layout (toolbar, grid
// slot, the right panel with the premises and their buttons, the margins),
// the recalculation cycle, the caption, the saved layout, the window's
// events and the menus it opens. Its other concerns live in the files
// DietWindow*.cpp beside this one, and the lower panel in LowerPanelFrame.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/ui/DietLinks.h"

#include "diet/DietClipboard.h"
#include "diet/DietStructure.h"
#include "diet/EnergyRing.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/DietMap.h"
#include "diet/ui/PremisesPanelFrame.h"
#include "diet/ui/LowerPanelFrame.h"
#include "diet/ui/PanelResizeBar.h"
#include "diet/ui/PyramidChartFrame.h"
#include "diet/ui/TotalsStripFrame.h"
#include "diet/ui/UnitDlgAutomata.h"
#include "diet/ui/UnitDlgAvendra.h"
#include "diet/ui/UnitDlgDieta3ABS.h"
#include "uikit/ui/UnitDlgValor.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/CommandLine.h"
#include "core/Errors.h"
#include "platform/canvas/Canvas.h"
#include "core/Files.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Runs a call on a right-button press of the watched widget.
class RightClickFilter : public QObject
{
public:
    // The filter installs itself nowhere: the caller hands it to installEventFilter of the widget
    // to watch. The parent given here owns it, so it is released with that object.
    RightClickFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
    // Returning true swallows the right press, so the watched button never sees it and cannot take
    // it for a normal click. Left presses and other events go on to the widget unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            m_run();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_run;
};

// These sizes serve twice: as the defaults handed to ReadLayout, and directly as the panel sizes
// when the window is built without a context.
constexpr int DesignBottomHeight = 180;
constexpr int DesignRightWidth = 300;

} // namespace

// ------------------------------------------------------------ creation

TFrmMainABS::TFrmMainABS(ShellContext* context, const QString& programFolder, QWidget* parent)
    : QWidget(parent), m_context(context), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FrmMainABS"));
    setFocusPolicy(Qt::StrongFocus);
    debugOption = IsDebugOption();
    editarExclusiones = [this] { EditarExclusionesDeLaDieta(); };
    // FormCreate has to come first: it makes the module, the recalculation object, the buttons and
    // the grid that the following lines may need.
    FormCreate();
    CrearBtnVrTresmo();
    dlgAvendra = AvendraDeLaVentana(*this);
    // This is a further connection to daysChanged, made after those of FormCreate. Qt calls slots
    // in connection order, so the grid has already been told to repaint when the alerts are
    // marked.
    if (recalculo)
        connect(recalculo, &DietRecalculation::daysChanged, this, [this] { MarcarAlertas(); });
}

// The timers stop before the run is released, so neither can ask for a step of a run that is gone.
// The run is released by hand at this point, while the module and the child widgets still exist,
// instead of at the moment that member order would give.
TFrmMainABS::~TFrmMainABS()
{
    if (TimBrain)
        TimBrain->stop();
    if (TimPaso)
        TimPaso->stop();
    run.reset();
    delete DlgAutomata;
}

// The Spanish source text is also the dictionary key. The fallback is def, or s itself when def is
// empty, so without a context the caller gets readable text: Tra("Media") gives "Media".
QString TFrmMainABS::Tra(const QString& s, const QString& def) const
{
    const QString d = def.isEmpty() ? s : def;
    return m_context ? m_context->dictionary().Tra(s, d) : d;
}

// The order of the steps matters. The saved layout is read first because panels and grid take
// sizes and flags from it; then comes the module, which the helper objects and the grid work on;
// then the panels, the toolbar and the actions; the grid and the views come last, as they use all
// of these.
void TFrmMainABS::FormCreate()
{
    if (m_context)
        layout = DietWindow::ReadLayout(m_context->appIni(), DesignBottomHeight, DesignRightWidth);
    else
        layout = DietWindow::Layout{false, false, true, true, DesignBottomHeight, true, DesignRightWidth, true};
    MarcaParaCopyPaste = DietClipboard::NuevaMarca();
    // Days as a floating number counted from 30 December 1899, with the time of day as the
    // fraction. 86400000 is the milliseconds of a day and 25569 the days from that date to 1
    // January 1970: noon of that day, 43200000 ms, gives 25569.5. The clock read is UTC, so the
    // fraction is not local time.
    StartTime = QDateTime::currentMSecsSinceEpoch() / 86400000.0 + 25569.0;
    // QDir::filePath gives no closing separator, so it is added here and a file name can be
    // appended directly.
    DirBancos = QDir(m_programFolder).filePath(QStringLiteral("Bancos")) + u'/';
    DirInformes = QDir(m_programFolder).filePath(QStringLiteral("Informes")) + u'/';
    LongApplicationTitle = QStringLiteral("Velmora 8 (") + Tra(QStringLiteral("Versión")) + u' ' + FileVersionStr()
                           + QStringLiteral(")");

    // The module is made before caches, recalculo and fileCtx because each is constructed on a
    // reference to it. Replacing VM_Q11 later would leave all three, and the grid's pointer, on
    // the old object.
    VM_Q11 = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11"), m_programFolder);
    VM_Q11->HayQueCalcularTotalesDias = EsModoDeportivo;
    VM_Q11->FrmMain_EsModoDeportivo = EsModoDeportivo;
    caches = std::make_unique<DietCaches>(*VM_Q11);
    recalculo = new DietRecalculation(*VM_Q11, this);
    fileCtx = std::make_unique<DietFileContext>(*VM_Q11, m_programFolder);
    // These hooks let the file code call back into the window: connectBank when a diet needs its
    // food bank, afterLoad once a diet has been read. They capture this, so fileCtx must not be
    // used after the window is gone.
    fileCtx->connectBank = [this](const QString& path) { CargarBancoABS(path); };
    fileCtx->afterLoad = [this](TCGDietaAccion ac) { afterLoad(ac); };
    fileCtx->premisesLocked = layout.ActBloquearCondiciones;

    // Layout: toolbar on top, the right and bottom panels, the grid in the centre.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PnlMenu = new QWidget(this);
    PnlMenu->setObjectName(QStringLiteral("PnlMenu"));
    PnlMenu->setFixedHeight(55);
    // A plain child widget does not fill its own background, so without this flag the palette set
    // on the next line would not show.
    PnlMenu->setAutoFillBackground(true);
    PnlMenu->setPalette(QPalette(QColor(0xE8, 0xEC, 0xF0)));
    column->addWidget(PnlMenu);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(4);
    PnlCentro = new QWidget(this);
    PnlCentro->setObjectName(QStringLiteral("PnlCentro"));
    auto* centre = new QVBoxLayout(PnlCentro);
    centre->setContentsMargins(0, 0, 0, 0);
    GridSlot = new QWidget(PnlCentro);
    GridSlot->setObjectName(QStringLiteral("GridSlot"));
    // The window filters this widget's events so that it can paint a map of the diet here for as
    // long as no grid frame has been set.
    GridSlot->installEventFilter(this);
    centre->addWidget(GridSlot);
    // The centre is the part with stretch, so it takes or gives up width when the window is
    // resized; the right panel keeps a fixed width that only explicit calls change.
    middle->addWidget(PnlCentro, 1);
    PnlDerecha = new QWidget(this);
    PnlDerecha->setObjectName(QStringLiteral("PnlDerecha"));
    auto* rightEdge = new QHBoxLayout(PnlDerecha);
    rightEdge->setContentsMargins(0, 0, 0, 0);
    rightEdge->setSpacing(0);
    BarraResizePnlPremisas = new PanelResizeBar(Qt::Horizontal, PnlDerecha);
    BarraResizePnlPremisas->setObjectName(QStringLiteral("BarraResizePnlPremisas"));
    // The bar lies on the panel's left edge, so the movement is subtracted: with a width of 300, a
    // drag of 20 pixels to the left gives dx = -20 and a width of 320, before SetAnchoPnlDerecha
    // applies the limits.
    static_cast<PanelResizeBar*>(BarraResizePnlPremisas)->onDrag = [this](int dx) {
        // Dragging left widens the panel; with the option "Debug" the
        // caption reads the width while the bar moves.
        SetAnchoPnlDerecha(PnlDerecha->width() - dx);
        if (debugOption)
            MostrarAnchoEnCaption();
    };
    // The sizes go to the settings once, on release, and not at each mouse move. The margins are
    // repainted because the coloured part of the bottom one starts at the panel's left edge, which
    // has just moved.
    static_cast<PanelResizeBar*>(BarraResizePnlPremisas)->onRelease = [this] {
        SetLayout(true);
        RepintarMargenes();
    };
    rightEdge->addWidget(BarraResizePnlPremisas);
    auto* rightColumn = new QWidget(PnlDerecha);
    rightEdge->addWidget(rightColumn, 1);
    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(4, 4, 4, 4);
    ImaAcierto = new QWidget(rightColumn);
    ImaAcierto->setObjectName(QStringLiteral("ImaAcierto"));
    // The hit rate shows in the totals strip's gauge: this image stays hidden.
    ImaAcierto->setFixedHeight(0);
    ImaAcierto->hide();
    ImaAcierto->installEventFilter(this);
    right->addWidget(ImaAcierto);
    // The panel's buttons: condition sets, day or average, lock, totals.
    auto* buttonsRow = new QHBoxLayout;
    buttonsRow->setSpacing(4);
    auto panelButton = [&](const QString& name, const QString& hint, const QString& icon) {
        // The untranslated hint is kept in the property "hintSource", since the shown one is
        // already translated and could not serve as a key when the language changes. The entry in
        // botones is what boton() finds by name, so the names must be unique across panel and
        // toolbar.
        auto* b = new PaintedImageButton(name, rightColumn);
        b->setProperty("hintSource", hint);
        b->SetHint(Tra(hint));
        b->IconName = icon;
        b->setFixedHeight(28);
        botones.insert(name, b);
        buttonsRow->addWidget(b);
        return b;
    };
    auto* plantillas = panelButton(QStringLiteral("BtnVRPlantillasPremisas"), QStringLiteral("Condiciones"),
                                   QStringLiteral("Plantilla"));
    // The condition sets button absorbs the spare width of the row.
    buttonsRow->setStretchFactor(plantillas, 1);
    auto* diaOMedia = panelButton(QStringLiteral("BtnDia_o_Media"), QStringLiteral("Media"), QString());
    diaOMedia->setMinimumWidth(72);
    auto* bloqueo = panelButton(QStringLiteral("BtnVrBloqueoPremisas_DER"), QStringLiteral("Bloquear Condiciones..."),
                                QString());
    // The lock draws the padlock written in its hint.
    bloqueo->Kind = PaintedButtonKind::HintVector;
    bloqueo->setFixedWidth(32);
    // The start date: its caption is the date ("Libre" without one).
    auto* fechaInicial = panelButton(QStringLiteral("BtnFechaInicial"), QStringLiteral("Libre"), QString());
    fechaInicial->setMinimumWidth(84);
    auto* verTotales = panelButton(QStringLiteral("BtnVrVerTotales"), QString(), QStringLiteral("_FlechaArriba"));
    verTotales->setFixedWidth(32);
    // The width toggle of the panel: its arrow says which way a click goes.
    auto* zoom = panelButton(QStringLiteral("BtnVrZoom"), QString(), QStringLiteral("_FlechaIzquierda"));
    zoom->setFixedWidth(32);
    right->addLayout(buttonsRow);
    FlaPremisasTotales = new TotalsStripFrame(*this, rightColumn);
    right->addWidget(FlaPremisasTotales);
    Premisas = new PremisesPanelFrame(*this, rightColumn);
    connect(plantillas, &PaintedImageButton::clicked, Premisas, &PremisesPanelFrame::MenuCondiciones);
    connect(diaOMedia, &PaintedImageButton::clicked, this, [this] { runCommand([this] { BtnDia_o_MediaClick(); }); });
    connect(bloqueo, &PaintedImageButton::clicked, this, [this] { BtnVrBloqueoPremisas_ABAJOClick(); });
    connect(verTotales, &PaintedImageButton::clicked, this, [this] { BtnVrVerTotalesClick(); });
    connect(zoom, &PaintedImageButton::clicked, this, [this] { BtnVrZoomClick(true); });
    connect(fechaInicial, &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnFechaInicialClick(true); }); });
    FptPremisas = Premisas;
    right->addWidget(FptPremisas, 1);
    // The saved width is clamped too, so a value out of range in the settings cannot make the
    // panel unusably narrow or wide.
    PnlDerecha->setFixedWidth(std::clamp(layout.PnlDerechaWidth, PnlDerechaMin, PnlDerechaMax));
    PnlDerecha->setVisible(layout.PnlDerechaVisible);
    middle->addWidget(PnlDerecha);
    // Thin margins at the right and bottom edges in the colour of the panels
    // beside them, so that the panels seem to reach the window's border.
    MargenW11_Der = new QWidget(this);
    MargenW11_Der->setObjectName(QStringLiteral("MargenW11_Der"));
    MargenW11_Der->setFixedWidth(4);
    // The margins have no drawing of their own: eventFilter catches their paint events and fills
    // them.
    MargenW11_Der->installEventFilter(this);
    middle->addWidget(MargenW11_Der);
    column->addLayout(middle, 1);
    // The lower panel makes its own resize bar and diet frame; the pointers taken here are
    // shortcuts to them and do not own anything.
    m_abajo = new LowerPanelFrame(*this, this);
    PnlAbajo = m_abajo;
    BarraResizePnlAbajo = m_abajo->BarraResize();
    FlaDietas = m_abajo->FlaDietas();
    column->addWidget(PnlAbajo);
    MargenW11_Inf = new QWidget(this);
    MargenW11_Inf->setObjectName(QStringLiteral("MargenW11_Inf"));
    MargenW11_Inf->setFixedHeight(4);
    MargenW11_Inf->installEventFilter(this);
    column->addWidget(MargenW11_Inf);
    // A panel shown or hidden changes the margins' colours.
    PnlAbajo->installEventFilter(this);
    PnlDerecha->installEventFilter(this);

    buildToolbar();
    buildActions();

    // The question about unsaved changes comes before the load, since the load replaces the diet.
    // If the user cancels, the current diet stays as it is. A diet just read has nothing to save,
    // hence saveEnabled is cleared before the buttons are refreshed.
    abrirDieta = [this](const QString& path) {
        if (GuardarDietaActual_SeCancela())
            return;
        LoadDiet(path, false);
        doc.saveEnabled = false;
        ActivarBotones(false, false);
    };

    // The panel's switches as the last session left them.
    fileCtx->premisesLocked = PremisasBloqueadas();
    BtnVrBloqueoPremisas_ABAJOClick_Icono();
    FlaPremisasTotales->setVisible(layout.FlaPremisasTotalesVisible);
    // With false nothing is toggled: the call reads the visibility set on the line above and
    // brings the arrow into line with it. In the other order the arrow and the saved flag would
    // follow the old state.
    BtnVrVerTotalesClick(false);

    // This repaints what depends on the premises. The totals strip is skipped while it cannot be
    // seen; BtnVrVerTotalesClick redraws it when it is shown again.
    connect(recalculo, &DietRecalculation::premisesChanged, this, [this] {
        Premisas->ImaBitmapResize();
        if (FlaPremisasTotales->isVisible())
            FlaPremisasTotales->ImaBitmapResize();
        for (const char* name : {"BtnVRPlantillasPremisas", "BtnVrVerTotales"})
            if (auto* b = boton(QString::fromLatin1(name)))
                b->RepaintButton();
        BtnFechaInicialClick(false);
        ImaAcierto->update();
    });
    connect(recalculo, &DietRecalculation::daysChanged, this, [this] {
        if (m_grid)
            m_grid->update();
        // GridSlot is updated as well because it paints the diet itself while no grid frame is
        // set.
        GridSlot->update();
    });

    TimBrain = new QTimer(this);
    TimBrain->setObjectName(QStringLiteral("TimBrain"));
    TimBrain->setInterval(50);
    // Both timers are single shots: each tick has to be asked for with a new start(), so a slow
    // step cannot pile up ticks behind it.
    TimBrain->setSingleShot(true);
    connect(TimBrain, &QTimer::timeout, this, [this] { TimBrainTimer(); });
    TimPaso = new QTimer(this);
    TimPaso->setObjectName(QStringLiteral("TimPaso"));
    // An interval of zero fires as soon as the pending events have been handled. The generator can
    // thus work in steps on the interface thread while the window still takes clicks and paints.
    TimPaso->setInterval(0);
    TimPaso->setSingleShot(true);
    connect(TimPaso, &QTimer::timeout, this, [this] { PasoAutomata(); });

    buildGrid();
    buildViews();

    resize(1100, 720);
    doc.saveEnabled = false;
    ActualizaCaption();
    ActivarBotones(true, false);
}

// The grid reaches the window only through the calls filled in here, so a new need of the grid
// means a new entry in that structure. The entries are set before SetLlamadas hands them over, and
// the frame gets its module and display options before it is placed in the window.
void TFrmMainABS::buildGrid()
{
    auto* grid = new TFrameGridDietaABS;
    grid->setObjectName(QStringLiteral("FrameGridDietaABS"));
    grid->SetModulo(VM_Q11.get());
    grid->SetModoVertical(layout.ModoVertical);
    grid->ContraidoComidas = layout.ContraidoComidas;
    grid->MostrarPastelesEnDias = layout.MostrarPastelesEnDias;
    grid->SetTraductor([this](const QString& s) { return Tra(s); });
    DietGridWindowCalls calls;
    calls.DownUndo = [this](const QString& caption) { DownUndo(caption); };
    calls.CalculaYRepinta = [this](int dia, bool fbt, bool total, bool dias, bool fgr) {
        CalculaYRepinta(dia, fbt, total, dias, fgr);
    };
    calls.SetDiaTotales = [this](int dia) { SetDiaTotales(dia); };
    // After the corner's select-all the totals show the average again.
    calls.EsquinaClick = [this] { SetDiaTotales(0); };
    calls.ActivarBotones = [this](bool repintado, bool arriba) { ActivarBotones(repintado, arriba); };
    calls.GeneradorActivo = [this] { return m_automataDown; };
    calls.SoltarGenerador = [this] { ReleaseAutomata(); };
    // The window refuses a change in read-only mode by throwing AbortError, while the grid wants a
    // yes or no. Only that exception becomes false; others pass through.
    calls.ModoReadOnly_Verifica = [this] {
        try {
            ModoReadOnly_Verifica();
            return true;
        } catch (const AbortError&) {
            return false;
        }
    };
    calls.CerrarExclusionesYBorrarCaches = [this] { caches->CerrarExclusionesYBorrarCaches(); };
    // Draws the energy ring of one day. The closed module, an empty set of rows and day 0 (the
    // average) draw nothing. The evaluation writes its results into a local copy of the rows, so
    // painting does not alter what the premises panel reads.
    calls.PintaAnilloDia = [this](Canvas& canvas, const QRectF& box, int dia, tFocos& focos) {
        // The day on an evaluator of its own: the module's rows keep the
        // figures the premises panel shows.
        if (!VM_Q11->estaAbierta() || VM_Q11->CCA.empty() || dia < 1)
            return;
        tArrayCCa rows = VM_Q11->CCA;
        PremiseEvaluator evaluator;
        evaluator.Calcula(VM_Q11->Dieta, rows, VM_Q11->matrizNutrientes(), opcionesDeEvaluacion(*VM_Q11), tafTodo, dia,
                          -1, -1);
        applyToRows(evaluator, rows);
        // The ring needs a square, so the shorter side is taken and centred: a box of 60 by 40
        // gives a square of 40 that starts 10 pixels in from the left.
        const double side = std::min(box.width(), box.height());
        const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        EnergyRing::PintaPGL(canvas, square, EnergyRing::FromRows(rows), true, &focos);
    };
    // The bars' "+" and "-": duplicate or delete the day or meal row.
    auto accionDeRejilla = [](DietGridAction a) {
        switch (a) {
        case DietGridAction::InsertarDia: return QStringLiteral("ActInsertarDia");
        case DietGridAction::EliminarDia: return QStringLiteral("ActEliminarDia");
        case DietGridAction::InsertarComida: return QStringLiteral("ActInsertarComida");
        case DietGridAction::EliminarComida: return QStringLiteral("ActEliminarComida");
        }
        return QString();
    };
    calls.AccionHabilitada = [this, accionDeRejilla](DietGridAction a) { return AccionPuedeEjecutar(accionDeRejilla(a)); };
    calls.EjecutarAccion = [this](DietGridAction a) {
        runCommand([this, a] {
            switch (a) {
            case DietGridAction::InsertarDia: ActInsertarDiaExecute(); break;
            case DietGridAction::EliminarDia: ActEliminarDiaExecute(); break;
            case DietGridAction::InsertarComida: ActInsertarComidaExecute(); break;
            case DietGridAction::EliminarComida: ActEliminarComidaExecute(); break;
            }
        });
    };
    calls.MenuCeldas = [this] { runCommand([this] { BtnVrCeldasClick(false); }); };
    // The inner call captures dia and comida by reference, so it relies on runCommand running it
    // before it returns.
    calls.CeldaSeleccionada = [this](int dia, int comida) { runCommand([&] { CeldaSeleccionada(dia, comida); }); };
    calls.AjustaValor = [](double vMin, double vMax, double& v, const QString& cap, const QString& fmt, QChar key) {
        return AjustaValor(vMin, vMax, v, cap, fmt, key);
    };
    // The recipe finder and the group picker live in the food-bank module.
    calls.ElegirReceta = [this](const DietGridRecipeRequest& req) -> std::optional<DietGridRecipeChoice> {
        DietPickerLink* link = m_context ? DietLinksOf(*m_context).pickers : nullptr;
        return link ? link->ElegirReceta(*this, req) : std::nullopt;
    };
    calls.ElegirGrupo = [this](const QString& filtro, const QPoint& punto) -> std::optional<int> {
        DietPickerLink* link = m_context ? DietLinksOf(*m_context).pickers : nullptr;
        return link ? link->ElegirGrupo(*this, filtro, punto) : std::nullopt;
    };
    grid->SetLlamadas(calls);
    // The grid gets the address of the window's pending placement, not a copy, so that something
    // armed in a lower list is seen by the grid without further notice.
    grid->SetArmado(&Selected);
    // The frame was made without a parent; from here on it is a child of GridSlot, which owns it.
    SetGridFrame(grid);
    m_gridFrame = grid;
    AplicarOpcionesDeRejilla();
    m_gridFrame = grid;
    // These two hold the bare pointer to this grid. If another frame takes its place, they must be
    // set again, because the old one is deleted.
    Celdas_Reiniciar = [grid] { grid->Celdas_Reiniciar(true); };
    RepintaTodasLasCeldas = [grid] { grid->RepintaTodasLasCeldasTRV(true); };
    // The grid is the context object of this connection, so Qt drops it when the grid is deleted.
    // The zoom keys reach the cells as if they were the wheel with Ctrl held.
    connect(this, &TFrmMainABS::zoomRequested, grid, [grid](int delta) { grid->RuedaCeldas(delta, Qt::ControlModifier); });
    connect(recalculo, &DietRecalculation::daysChanged, grid, [grid] { grid->RepintarTodo(); });
}

// Builds each button from the table and files it twice: in botones to be found by name, and in
// m_barra to keep the order used for the layout. The click connections come after the loop because
// they look the buttons up by name.
void TFrmMainABS::buildToolbar()
{
    // The buttons in their layout order; PnlMenuResize places them and moves
    // the ones that do not fit into the "..." menu.
    const struct
    {
        const char* name;
        const char* hint;
        const char* icon;
        int ancho;
    } buttons[] = {
        {"BtnVrCerrar", "Cerrar", "Salir", 42},
        {"BtnVrBanco", "BDA", "DatosBanco", 105},
        {"BtnVrDieta", "Dieta", "Dieta_Velmora", 103},
        {"BtnVrCeldas", "Celdas", "Celdas", 103},
        {"BtnIcoAutomata", "Autómata (F5)", "Sincronizar", 42},
        {"BtnVrTresmo", "Tresmo", "Tresmo", 42},
        {"Image321", "", "", 10},
        {"BtnVrBloquear", "Bloquear Celda...", "Dieta_Candado", 42},
        {"BtnIcoPiramide", "Pirámide de los Alimentos", "Pera", 42},
        {"BtnVrCut", "Cortar", "cortar", 42},
        {"BtnVrCopy", "Copiar", "copiar", 42},
        {"BtnVrPaste", "Pegar", "pegar", 42},
        {"BtnVrUndo", "Deshacer", "undo", 42},
        {"Image323", "", "", 10},
        {"BtnVrInforme", "Informes", "Informes", 42},
        {"BtnVrPantalla", "Pantalla", "Pantalla", 42},
        {"BtnVrImpresora", "Impresora", "Impresora", 42},
        {"BtnVrPDF", "PDF", "PDF", 42},
        {"BtnVrEmailPDF", "eMailPDF", "Email", 42},
        {"BtnVrMenzoraWhatsApp", "Menzora WhatsApp", "WhatsApp", 42},
        {"BtnVrMenzoraEmail", "Menzora eMail", "Email", 42},
        {"BtnVrAspecto", "Apariencia", "Paleta", 42},
        {"BtnVrResto", "...", "TresPuntos", 42},
    };
    for (const auto& b : buttons) {
        auto* button = new PaintedImageButton(QString::fromLatin1(b.name), PnlMenu);
        // Every toolbar button draws its named icon (the "BtnIco" names
        // would otherwise look for a drawing in the hint).
        button->Kind = PaintedButtonKind::IconBar;
        // Hints can hold accented letters, as in "Autómata", and are read as UTF-8; the names and
        // icons are plain ASCII, for which Latin-1 is enough.
        button->setProperty("hintSource", QString::fromUtf8(b.hint));
        button->SetHint(Tra(QString::fromUtf8(b.hint)));
        button->setToolTip(button->Caption());
        button->IconName = QString::fromLatin1(b.icon);
        button->setFixedSize(b.ancho, 42);
        botones.insert(button->objectName(), button);
        m_barra.append(button);
        // The width doubles as the mark of a separator: a true button given a width of 10 in the
        // table would be disabled and drawn as a line.
        if (b.ancho == 10) {
            // Separators: disabled images that only draw a line.
            button->BtnState = PaintedButtonState::Disabled;
            button->OwnColourNone = true;
            button->CustomPainter = [](Canvas& c, const QColor& line, const QColor&) {
                QColor l = line;
                l.setAlpha(120);
                // In a button of 10 by 42 this is a vertical line at the middle, x = 5, from y = 6
                // down to y = 36.
                c.drawLine(QPointF(5, 6), QPointF(5, c.size().height() - 6), QPen(l, 1));
            };
        }
    }
    boton(QStringLiteral("BtnVrResto"))->hide();
    // The caption takes the room the buttons leave (FitCaption).
    auto* caption = new QLabel(PnlMenu);
    caption->setObjectName(QStringLiteral("LblCaption"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblCaption = caption;
    // Installed once the buttons and the caption exist, so that the first resize of the bar, which
    // calls PnlMenuResize, finds them all.
    PnlMenu->installEventFilter(this);
    connect(boton(QStringLiteral("BtnVrCeldas")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnVrCeldasClick(true); }); });
    connect(boton(QStringLiteral("BtnIcoAutomata")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnIcoAutomataClick(); }); });
    connect(boton(QStringLiteral("BtnVrInforme")), &PaintedImageButton::clicked, this, [this] {
        // BtnState is the painted button's own state, separate from the enabled flag of QWidget,
        // so the handler checks it before it runs the report.
        if (boton(QStringLiteral("BtnVrInforme"))->BtnState != PaintedButtonState::Disabled)
            runCommand([this] { ActReportExecute(); });
    });
    // A right click on the generator's button offers its modes, whether a
    // run goes on or not (a mode chosen while running stops the run).
    boton(QStringLiteral("BtnIcoAutomata"))->installEventFilter(new RightClickFilter(this, [this] {
        if (boton(QStringLiteral("BtnIcoAutomata"))->BtnState != PaintedButtonState::Disabled)
            runCommand([this] { BtnIcoAutomataMenu(); });
    }));
    connect(boton(QStringLiteral("BtnVrUndo")), &PaintedImageButton::clicked, this, [this] {
        runCommand([this] { EditUndoExecute(); });
        ActivarBotones(false, true);
    });
    connect(boton(QStringLiteral("BtnVrBanco")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnVrBancoClick(); }); });
    connect(boton(QStringLiteral("BtnVrDieta")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnVrDietaClick(); }); });
    connect(boton(QStringLiteral("BtnVrCerrar")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnVrCerrarClick(); }); });
}

void TFrmMainABS::SetGridFrame(QWidget* frame)
{
    // The old frame is deleted later, from the event loop, because the change may have been
    // started by one of its own events.
    if (m_grid)
        m_grid->deleteLater();
    m_grid = frame;
    frame->setParent(GridSlot);
    // A widget can have only one layout, so the one left by an earlier frame is used again.
    auto* fill = GridSlot->layout() ? GridSlot->layout() : new QVBoxLayout(GridSlot);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);
    frame->show();
}

// Copies the user's options from the shell's settings into the window's own. Later changes in the
// store are not seen until this is called again, and without a context the options keep the values
// they have.
void TFrmMainABS::LeerAjustes()
{
    if (!m_context)
        return;
    const settings::TVelmora& v = m_context->settings().Live().Velmora;
    settings.generador.BtnChkGramosBase = v.BtnChkGramosBase;
    settings.generador.BtnChkAutomataRedondeo10 = v.BtnChkAutomataRedondeo10;
    settings.exclusiones.BtnChkExcluyeIngPrin = v.BtnChkExcluyeIngPrin;
    settings.exclusiones.BtnChkExcPorEstacionalidad = v.BtnChkExcPorEstacionalidad;
    settings.exclusiones.BtnChkExcPorFaltaNutriente = v.BtnChkExcPorFaltaNutriente;
    settings.exclusiones.BtnChkExcluirBloqueadas = v.BtnChkExcluirBloqueadas;
    settings.repeticiones.BtnChkRepeticionesPorNombre = v.BtnChkRepeticionesPorNombre;
    settings.repeticiones.BtnChkRepeticionesPorTipologia = v.BtnChkRepeticionesPorTipologia;
    settings.BtnChkGrasasPMSxKcal = v.BtnChkGrasasPMSxKcal;
    settings.BtnChkVerificaPorcentajesTotales = v.BtnChkVerificaPorcentajesTotales;
}

void TFrmMainABS::ActConfigurarExecute()
{
    if (EsPlantilla || !m_context)
        return;
    // The generator is released before the dialog opens: a modal dialog still runs the event loop,
    // in which the generator's timers would go on firing while the options change.
    ReleaseAutomata();
    TDlgConfigurar dlg(*m_context, this);
    dlg.PaginaAMostrar = QStringLiteral("Velmora");
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The caches go first, then the cells, and the recalculation comes last, so that it does not
    // reuse results worked out under the former options. If the dialog is cancelled, none of this
    // runs.
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    CalculaYRepinta();
}

// ------------------------------------------------------------ caption, buttons, layout

void TFrmMainABS::ActualizaCaption()
{
    DietWindow::CaptionInput in;
    in.mdiChild = true;
    in.moduleExists = VM_Q11 != nullptr;
    in.FullFilePath = doc.FullFilePath;
    // The bank and the closing date are read only if there is a module; otherwise those fields
    // keep their defaults and moduleExists tells Caption so.
    if (VM_Q11) {
        in.BancoActual = VM_Q11->BancoActual;
        in.FechaDeCierre = VM_Q11->Dieta.FechaDeCierre;
    }
    in.ModoReadOnly = doc.ModoReadOnly;
    in.debugOption = debugOption;
    setWindowTitle(DietWindow::Caption(in, [this](const QString& s) { return Tra(s); }));
    if (auto* label = qobject_cast<QLabel*>(LblCaption))
        label->setText(windowTitle());
    // The room for the label depends on its text, so the fit follows the change of text.
    FitCaption();
}

// Saves or restores the two panel sizes alone; the other switches are written by GuardarAlCerrar.
void TFrmMainABS::SetLayout(bool Guardar)
{
    if (!m_context)
        return;
    ini::IniFile& ini = m_context->appIni();
    const QString& s = DietWindow::IniSection;
    if (Guardar) {
        ini.WriteInteger(s, QStringLiteral("PnlDerecha.Width"), PnlDerecha->width());
        ini.WriteInteger(s, QStringLiteral("PnlAbajo.Height"), PnlAbajo->height());
    } else {
        // The present width is the default of the read, so a missing entry leaves the panel as it
        // is. What is read passes through the same limits as a drag.
        PnlDerecha->setFixedWidth(std::clamp(ini.ReadInteger(s, QStringLiteral("PnlDerecha.Width"), PnlDerecha->width()),
                                             PnlDerechaMin, PnlDerechaMax));
        SetAltoPnlAbajo(ini.ReadInteger(s, QStringLiteral("PnlAbajo.Height"), PnlAbajo->height()));
    }
}

void TFrmMainABS::GuardarAlCerrar()
{
    ReleaseAutomata();
    // isVisibleTo(this) asks whether the panel would show if the window did. isVisible would
    // answer false for every child of a hidden window and the panels would be saved as closed.
    layout.PnlAbajoVisible = PnlAbajo->isVisibleTo(this);
    layout.PnlAbajoHeight = PnlAbajo->height();
    layout.PnlDerechaVisible = PnlDerecha->isVisibleTo(this);
    layout.PnlDerechaWidth = PnlDerecha->width();
    // The whole layout is written, including the switches that were changed in it while the window
    // was in use, such as the lock of the conditions and the totals strip.
    if (m_context)
        DietWindow::WriteLayout(m_context->appIni(), layout);
}

void TFrmMainABS::closeEvent(QCloseEvent* event)
{
    // In the main window the shell has asked before closing (and cleared the
    // flag); on its own the window asks here.
    // A template being edited asks its own question instead.
    if (EsPlantilla ? !PreguntaGuardarPlantilla()
                    : (!guardarAntesDeSalirYCerrar && GuardarDietaActual_SeCancela())) {
        // Ignoring the event keeps the window open. This comes before GuardarAlCerrar, so a
        // cancelled close neither writes the layout nor releases the generator.
        event->ignore();
        return;
    }
    GuardarAlCerrar();
    // If a tick is still due or a run object remains after the release above, the run is ended
    // here, before the window closes.
    if (TimBrain->isActive() || run)
        finishStop();
    QWidget::closeEvent(event);
}

void TFrmMainABS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    doc.EnElCloseQuerySePulsoNoGuardar = false;
    TraducirSiCambioIdioma();
    // The after-show step, once per show.
    QTimer::singleShot(1, this, [this] {
        if (AutoShowTipo)
            runCommand([this] { CambiarTipo(); });
        if (AutomataAutoRun) {
            // Cleared before the start, so that showing the window again does not begin another
            // run.
            AutomataAutoRun = false;
            runCommand([this] { StartAutomata(GeneratorMode::Flex); });
        }
    });
}

// Called at each show, so it leaves at once when the language is the one last applied. The
// language is recorded at the end, and m_traducciones counts the passes that did the work.
void TFrmMainABS::TraducirSiCambioIdioma()
{
    const QString idioma = m_context ? m_context->dictionary().Idioma : QString();
    if (idioma == UltimoIdiomaEnEsteForm)
        return;
    for (PaintedImageButton* b : std::as_const(botones)) {
        // Hints that state what a view shows are set by the view.
        if (b->property("hintDinamico").toBool())
            continue;
        // The source text is translated, not the present hint, which may already be in another
        // language.
        b->SetHint(Tra(b->property("hintSource").toString()));
        // The toolbar's buttons show their hint over them (the panels'
        // buttons carry their caption on their face).
        if (b->parentWidget() == PnlMenu)
            b->setToolTip(b->Caption());
        b->RepaintButton();
    }
    ActualizaCaption();
    UltimoIdiomaEnEsteForm = idioma;
    ++m_traducciones;
}

// The actions' shortcuts come first, then the zoom keys, then Escape; a key that none of them
// takes goes to QWidget, which lets it pass on to the parent.
void TFrmMainABS::keyPressEvent(QKeyEvent* event)
{
    if (QAction* a = AccionDeTecla(event)) {
        a->trigger();
        event->accept();
        return;
    }
    // The keypad flag is masked out so that Ctrl with the keypad's plus counts as Ctrl alone.
    // Ctrl+Shift does not count, which is why the equals key is accepted too: on many keyboards it
    // is the plus key without Shift.
    const bool ctrlOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (ctrlOnly && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus || event->key() == Qt::Key_0
                     || event->key() == Qt::Key_Equal)) {
        // Minus sends -1, the zero key sends 0, and plus or equals sends 1.
        emit zoomRequested(event->key() == Qt::Key_Minus ? -1 : event->key() == Qt::Key_0 ? 0 : 1);
        event->accept();
        return;
    }
    // Escape is taken only while the generator's button is down; otherwise it stays free for the
    // parent.
    if (event->key() == Qt::Key_Escape && m_automataDown) {
        PararAutomata();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFrmMainABS::wheelEvent(QWheelEvent* event)
{
    // Routed to the control under the pointer; over an empty area nothing happens.
    QWidget* under = childAt(event->position().toPoint());
    if (!under) {
        event->ignore();
        return;
    }
    // Accepting keeps the wheel from going on to the window's parent.
    event->accept();
}

// ------------------------------------------------------------ painting of the stand-ins

bool TFrmMainABS::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true replaces the widget's own painting by the window's. The resize and show cases
    // further down do not return, so the watched widget still handles those events itself.
    if (event->type() == QEvent::Paint) {
        if (watched == GridSlot && !m_grid) {
            paintGridStandIn(GridSlot);
            return true;
        }
        if (watched == ImaAcierto) {
            paintAcierto(ImaAcierto);
            return true;
        }
        if (watched == MargenW11_Inf || watched == MargenW11_Der) {
            MargenW11_BitmapResize(static_cast<QWidget*>(watched));
            return true;
        }
    }
    // The pyramid chart is fitted by hand to the whole centre panel. It is followed here only
    // while visible, so whoever shows it must give it its size first.
    if (event->type() == QEvent::Resize && watched == PnlCentro && ChPiramide && ChPiramide->isVisible())
        ChPiramide->setGeometry(PnlCentro->rect());
    if (event->type() == QEvent::Resize && watched == PnlMenu)
        PnlMenuResize();
    if (event->type() == QEvent::Resize && watched == PnlDerecha)
        PnlDerechaResize();
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        (watched == PnlAbajo || watched == PnlDerecha))
        RepintarMargenes();
    return QWidget::eventFilter(watched, event);
}

// update() only queues a paint event; the fill happens later, through eventFilter. The tests allow
// a call before the margins have been created.
void TFrmMainABS::RepintarMargenes()
{
    if (MargenW11_Inf)
        MargenW11_Inf->update();
    if (MargenW11_Der)
        MargenW11_Der->update();
}

// Opens a painter on the margin, so it may run only during that margin's paint event. The right
// margin takes the right panel's colour or white. The bottom one takes the lower panel's colour
// along its full length or, when that panel is hidden, white with the right panel's colour beneath
// it.
void TFrmMainABS::MargenW11_BitmapResize(QWidget* margen)
{
    auto colourOf = [](QWidget* panel) { return panel->palette().color(panel->backgroundRole()); };
    const bool abajo = PnlAbajo->isVisibleTo(this);
    const bool derecha = PnlDerecha->isVisibleTo(this);
    QPainter p(margen);
    if (margen == MargenW11_Der) {
        p.fillRect(margen->rect(), derecha ? colourOf(PnlDerecha) : QColor(Qt::white));
        return;
    }
    if (abajo) {
        p.fillRect(margen->rect(), colourOf(PnlAbajo));
        return;
    }
    p.fillRect(margen->rect(), Qt::white);
    if (derecha) {
        // The panel's left edge is turned into the margin's coordinates. In a window 1100 wide
        // with a panel of 300, the right margin of 4 and the gap of 4 put that edge at 792, so the
        // last 308 pixels are coloured, gap and right margin included.
        const int left = PnlDerecha->mapTo(this, QPoint(0, 0)).x() - margen->x();
        p.fillRect(QRect(left, 0, margen->width() - left, margen->height()), colourOf(PnlDerecha));
    }
}

void TFrmMainABS::paintGridStandIn(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    // Draws straight from the loaded diet in the orientation of the saved layout, so an update of
    // GridSlot is enough to show a change.
    PaintDietMap(image, VM_Q11->Dieta, layout.ModoVertical);
    QPainter p(w);
    p.drawImage(0, 0, image);
}

void TFrmMainABS::paintAcierto(QWidget* w)
{
    QPainter p(w);
    p.fillRect(w->rect(), Qt::white);
    const double score = AciertoActual();
    // The score is a percentage that sets both the length and the hue: 0 is an empty bar, 50 fills
    // half the width with hue 60, yellow, and 100 fills it with hue 120, green.
    p.fillRect(QRect(0, 0, int(w->width() * score / 100.0), w->height()), QColor::fromHsl(int(score * 1.2), 150, 170));
    p.setPen(Qt::black);
    p.drawText(w->rect(), Qt::AlignCenter, Tra(QStringLiteral("Acierto")) + QStringLiteral(": ")
                                               + QString::number(score, 'f', 2) + QStringLiteral("%"));
}

// Chooses what the totals show: 0 is the average, 1 and up a day. The number is held within the
// diet, so with 7 days a request for 9 gives 7. The repaint is left to BtnDia_o_MediaClick, called
// with false so that it does not toggle.
void TFrmMainABS::SetDiaTotales(int i)
{
    DiaTotales = std::clamp(i, 0, VM_Q11->Dieta.GetNumDias());
    DiaOMediaHelpContext = DiaTotales;
    BtnDia_o_MediaClick(false);
}

bool TFrmMainABS::VistaDia() const
{
    return DiaOMediaHelpContext != 0;
}

// Two values work together: DiaOMediaHelpContext says whether a day or the average is shown, and
// DiaTotales remembers which day. From day 3, a click shows the average and leaves DiaTotales at
// 3; the next click returns to day 3.
void TFrmMainABS::BtnDia_o_MediaClick(bool byUser)
{
    PaintedImageButton* b = boton(QStringLiteral("BtnDia_o_Media"));
    if (byUser) {
        if (b && b->BtnState == PaintedButtonState::Disabled)
            return;
        DiaOMediaHelpContext = DiaOMediaHelpContext == 0 ? 1 : 0;
    }
    if (VistaDia()) {
        // After SetDiaTotales(0) no day is remembered, so a click that turns to the day view
        // starts with the first.
        if (DiaTotales == 0)
            DiaTotales = 1;
        if (b)
            b->SetHint(Tra(QStringLiteral("Día")) + u' ' + QString::number(DiaTotales));
        // The flags follow the order fbt, total, dias, fgr used in buildGrid. Only the first and
        // the last are set, since changing the view does not change the diet.
        CalculaYRepinta(DiaTotales, true, false, false, true);
    } else {
        if (b)
            b->SetHint(Tra(QStringLiteral("Media")));
        CalculaYRepinta(0, true, false, false, true);
    }
    if (b)
        b->RepaintButton();
    ImaAcierto->update();
}

bool TFrmMainABS::PremisasBloqueadas() const
{
    // The state lives in the check action's flag (saved at close), not in the
    // button's press state, which its hover and click animation change.
    return layout.ActBloquearCondiciones;
}

// The lock is held in three places that must agree: the layout flag, which is the master, the
// check mark of the action, and the copy in fileCtx that the file code reads. A new way to change
// the lock has to update all of them and then the icon.
void TFrmMainABS::BtnVrBloqueoPremisas_ABAJOClick()
{
    if (PaintedImageButton* b = boton(QStringLiteral("BtnVrBloqueoPremisas_DER"));
        b && b->BtnState == PaintedButtonState::Disabled)
        return;
    layout.ActBloquearCondiciones = !layout.ActBloquearCondiciones;
    if (QAction* a = accion(QStringLiteral("ActBloquearCondiciones")))
        a->setChecked(layout.ActBloquearCondiciones);
    fileCtx->premisesLocked = layout.ActBloquearCondiciones;
    BtnVrBloqueoPremisas_ABAJOClick_Icono();
}

void TFrmMainABS::BtnVrBloqueoPremisas_ABAJOClick_Icono()
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrBloqueoPremisas_DER"));
    if (!b)
        return;
    // A padlock in the hint's drawing language: red while locked, green while open.
    QString lock = QStringLiteral("e1,3,1,11,6,clred(10),clred(35),black(0)\r\n"
                                  "r,1,6,13,14,clred(10),clred(25),black(0)\r\n"
                                  "e2,5.5,8,8.5,13,clred(45),clred(35),black(0)");
    // The replacement changes each "clred" of the drawing and leaves the black outlines alone, so
    // both states share one shape.
    if (!PremisasBloqueadas())
        lock.replace(QStringLiteral("clred"), QStringLiteral("clgreen"));
    // The hint carries two parts divided by a bar: the text to read, then the drawing, which the
    // button paints because its kind is HintVector.
    b->SetHint(Tra(QStringLiteral("Bloquear Condiciones...")) + u'|' + lock);
    b->RepaintButton();
}

// With true the strip is toggled; with false only the saved flag, the arrow and the strip's
// picture are brought into line with its present state.
void TFrmMainABS::BtnVrVerTotalesClick(bool byUser)
{
    // The strip's own flag: a hidden right panel must not turn the choice off.
    if (byUser)
        FlaPremisasTotales->setVisible(FlaPremisasTotales->isHidden());
    layout.FlaPremisasTotalesVisible = !FlaPremisasTotales->isHidden();
    if (PaintedImageButton* b = boton(QStringLiteral("BtnVrVerTotales"))) {
        b->IconName = layout.FlaPremisasTotalesVisible ? QStringLiteral("_FlechaArriba") : QStringLiteral("_FlechaAbajo");
        b->RepaintButton();
    }
    if (layout.FlaPremisasTotalesVisible)
        FlaPremisasTotales->ImaBitmapResize();
}

// The lower panel keeps its own height and views; this method and the three after it pass the call
// on, so they need the frame that FormCreate makes.
void TFrmMainABS::SetAltoPnlAbajo(int height)
{
    m_abajo->SetAlto(height);
}

QList<DietWindow::LowerView> TFrmMainABS::VistasInferiores() const
{
    return m_abajo->VistasInferiores();
}

int TFrmMainABS::VistaInferior() const
{
    return m_abajo->VistaInferior();
}

void TFrmMainABS::BtnListaClick(bool bySender)
{
    m_abajo->BtnListaClick(bySender);
}

void TFrmMainABS::SetAnchoPnlDerecha(int width)
{
    PnlDerecha->setFixedWidth(std::clamp(width, PnlDerechaMin, PnlDerechaMax));
    // The width is read back from the panel, so the saved layout holds the limited value and not
    // the one asked for.
    layout.PnlDerechaWidth = PnlDerecha->width();
}

// Overwrites the window's title for the time being; the next ActualizaCaption puts the normal one
// back.
void TFrmMainABS::MostrarAnchoEnCaption()
{
    setWindowTitle(QString::number(PnlDerecha->width()));
    if (auto* label = qobject_cast<QLabel*>(LblCaption))
        label->setText(windowTitle());
    FitCaption();
}

int TFrmMainABS::ElegirEnMenu(const QString& titulo, const QStringList& items, const QList<bool>& enabled,
                              QWidget* junto, TAlign lado)
{
    // When this hook is set it answers in place of the menu, and no window opens. It gets the
    // title, the items and their enabled flags, but not the position.
    if (elegirEnMenu)
        return elegirEnMenu(titulo, items, enabled);
    QString enables;
    // Entries beyond the end of enabled count as enabled: three items with the flags {true, false}
    // give "T|F|T|".
    for (int i = 0; i < items.size(); ++i)
        enables += (i < enabled.size() && !enabled[i]) ? QStringLiteral("F|") : QStringLiteral("T|");
    // One menu window serves all diet windows and is made on first use. The QPointer turns null if
    // the menu is deleted elsewhere, and then a new one is made.
    static QPointer<TDlgMenu> menu;
    if (!menu)
        menu = new TDlgMenu;
    if (junto)
        menu->ColocaSegunControl(junto, lado);
    else
        menu->ColocaSegunRaton();
    // The items travel as one text divided by bars, so an item must not contain a bar or the
    // entries would no longer match their flags. The place has to be set before this call, which
    // opens the menu.
    return menu->Execute(titulo, items.join(u'|'), enables, this);
}

// The caller owns the assistant. It is built on a reference to this window and must be released
// before the window is.
std::unique_ptr<TDlgDieta3ABS> TFrmMainABS::NuevoAsistente(ShellContext* context)
{
    return std::make_unique<TDlgDieta3ABS>(*this, context);
}
