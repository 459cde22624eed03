#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DietFileActions.h"
#include "diet/EnergyRing.h"
#include "diet/ModuleEvaluation.h"
#include "diet/ExclusionRules.h"
#include "diet/MealSlots.h"
#include "diet/UnitVelmora_Q11.h"
#include "core/ColourGeometry.h"
#include "diet/ui/DietMap.h"
#include "diet/ui/PremisesPanelFrame.h"
#include "diet/ui/DietFilesPanel.h"
#include "diet/ui/PanelResizeBar.h"
#include "diet/ui/StartDateEntry.h"
#include "diet/ui/TotalsStripFrame.h"
#include "diet/ui/UnitDlgHorasYComidas.h"
#include "diet/ui/UnitDlgAutomata.h"
#include "uikit/ui/UnitDlgValor.h"
#include "diet/ui/UnitFrameGridDietaABS.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "core/Identifiers.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/ui/UnitDlgConfigurar.h"
#include "shell/UnitGlobal_SES.h"
#include "platform/canvas/Canvas.h"
#include "uikit/ui/PaintedImageButton.h"
#include "uikit/ui/UnitFramePaint32.h"
#include "uikit/ui/UnitDlgEdit.h"
#include "uikit/ui/UnitDlgMenu.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QApplication>
#include <QPointer>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Runs a call on a right-button press of the watched widget.
class RightClickFilter : public QObject
{
public:
    RightClickFilter(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}

protected:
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

constexpr int DesignBottomHeight = 180;
constexpr int DesignRightWidth = 300;

const QString MissingGroupsText = QStringLiteral(
    "Las exclusiones realizadas han dejado sin platos a los siguientes grupos de recetas: %s. ¿Que desea hacer?");
const QString MissingGroupsButtons = QStringLiteral(
    "Editar=Muestra el editor de exclusiones para poder modificar las condiciones|Ignorar=Continua con el "
    "autómata, aunque aparecerán platos vacios al no disponer de recetas suficientes.|Detener=Detiene el "
    "automata.|");

QString captionOf(GeneratorMode m)
{
    switch (m) {
    case GeneratorMode::Flex: return QStringLiteral("Autómata");
    case GeneratorMode::Dia: return QStringLiteral("Autómata Día");
    case GeneratorMode::SoloGramos: return QStringLiteral("Autómata Solo Gramos");
    case GeneratorMode::Recalcular: return QStringLiteral("Autómata Recalcular");
    }
    return {};
}

} // namespace

// ------------------------------------------------------------ recalculation

void DietRecalculation::CalculaYRepinta(int Dia, bool PintaFbt, bool, bool PintaDias, bool PintaFgr)
{
    Recalcular(m_vm, m_dias, Dia, PintaDias, CalculaGrasaPMSxKcal);
    ++m_calculos;
    if (PintaFbt)
        emit premisesChanged();
    if (PintaDias)
        emit daysChanged();
    if (PintaFgr)
        emit chartsChanged();
    marcas.RecetaRepetida(m_vm.Dieta, -1, false);
}

// ------------------------------------------------------------ creation

TFrmMainABS::TFrmMainABS(ShellContext* context, const QString& programFolder, QWidget* parent)
    : QWidget(parent), m_context(context), m_programFolder(programFolder)
{
    setObjectName(QStringLiteral("FrmMainABS"));
    setFocusPolicy(Qt::StrongFocus);
    FormCreate();
}

TFrmMainABS::~TFrmMainABS()
{
    if (TimBrain)
        TimBrain->stop();
    if (TimPaso)
        TimPaso->stop();
    run.reset();
    delete DlgAutomata;
}

QString TFrmMainABS::Tra(const QString& s, const QString& def) const
{
    const QString d = def.isEmpty() ? s : def;
    return m_context ? m_context->dictionary().Tra(s, d) : d;
}

void TFrmMainABS::FormCreate()
{
    if (m_context)
        layout = DietWindow::ReadLayout(m_context->appIni(), DesignBottomHeight, DesignRightWidth);
    else
        layout = DietWindow::Layout{false, false, true, true, DesignBottomHeight, true, DesignRightWidth, true};
    MarcaParaCopyPaste = QStringLiteral("Q11CLIP") + RandomSource().text(5);
    StartTime = QDateTime::currentMSecsSinceEpoch() / 86400000.0 + 25569.0;
    DirBancos = QDir(m_programFolder).filePath(QStringLiteral("Bancos")) + u'/';
    DirInformes = QDir(m_programFolder).filePath(QStringLiteral("Informes")) + u'/';
    LongApplicationTitle = QStringLiteral("Velmora 8 (") + Tra(QStringLiteral("Versión")) + u' ' + FileVersionStr()
                           + QStringLiteral(")");

    VM_Q11 = std::make_unique<TVM_Q11>(QStringLiteral("VM_Q11"), m_programFolder);
    VM_Q11->HayQueCalcularTotalesDias = EsModoDeportivo;
    VM_Q11->FrmMain_EsModoDeportivo = EsModoDeportivo;
    caches = std::make_unique<DietCaches>(*VM_Q11);
    recalculo = new DietRecalculation(*VM_Q11, this);
    fileCtx = std::make_unique<DietFileContext>(*VM_Q11, m_programFolder);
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
    GridSlot->installEventFilter(this);
    centre->addWidget(GridSlot);
    middle->addWidget(PnlCentro, 1);
    PnlDerecha = new QWidget(this);
    PnlDerecha->setObjectName(QStringLiteral("PnlDerecha"));
    auto* rightEdge = new QHBoxLayout(PnlDerecha);
    rightEdge->setContentsMargins(0, 0, 0, 0);
    rightEdge->setSpacing(0);
    BarraResizePnlPremisas = new PanelResizeBar(Qt::Horizontal, PnlDerecha);
    BarraResizePnlPremisas->setObjectName(QStringLiteral("BarraResizePnlPremisas"));
    static_cast<PanelResizeBar*>(BarraResizePnlPremisas)->onDrag = [this](int dx) {
        // Dragging left widens the panel.
        SetAnchoPnlDerecha(PnlDerecha->width() - dx);
    };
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
    right->addLayout(buttonsRow);
    FlaPremisasTotales = new TotalsStripFrame(*this, rightColumn);
    right->addWidget(FlaPremisasTotales);
    Premisas = new PremisesPanelFrame(*this, rightColumn);
    connect(plantillas, &PaintedImageButton::clicked, Premisas, &PremisesPanelFrame::MenuCondiciones);
    connect(diaOMedia, &PaintedImageButton::clicked, this, [this] { runCommand([this] { BtnDia_o_MediaClick(); }); });
    connect(bloqueo, &PaintedImageButton::clicked, this, [this] { BtnVrBloqueoPremisas_ABAJOClick(); });
    connect(verTotales, &PaintedImageButton::clicked, this, [this] { BtnVrVerTotalesClick(); });
    connect(fechaInicial, &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnFechaInicialClick(true); }); });
    FptPremisas = Premisas;
    right->addWidget(FptPremisas, 1);
    PnlDerecha->setFixedWidth(std::clamp(layout.PnlDerechaWidth, PnlDerechaMin, PnlDerechaMax));
    PnlDerecha->setVisible(layout.PnlDerechaVisible);
    middle->addWidget(PnlDerecha);
    // Thin margins at the right and bottom edges in the colour of the panels
    // beside them, so that the panels seem to reach the window's border.
    MargenW11_Der = new QWidget(this);
    MargenW11_Der->setObjectName(QStringLiteral("MargenW11_Der"));
    MargenW11_Der->setFixedWidth(4);
    MargenW11_Der->installEventFilter(this);
    middle->addWidget(MargenW11_Der);
    column->addLayout(middle, 1);
    PnlAbajo = new QWidget(this);
    PnlAbajo->setObjectName(QStringLiteral("PnlAbajo"));
    PnlAbajo->setFixedHeight(std::clamp(layout.PnlAbajoHeight, PnlAbajoMin, PnlAbajoMax));
    PnlAbajo->setVisible(layout.PnlAbajoVisible);
    PnlAbajo->setAutoFillBackground(true);
    PnlAbajo->setPalette(QPalette(QColor(0xE8, 0xEC, 0xF0)));
    column->addWidget(PnlAbajo);
    auto* bottomEdge = new QVBoxLayout(PnlAbajo);
    bottomEdge->setContentsMargins(0, 0, 0, 0);
    bottomEdge->setSpacing(0);
    auto* barraAbajo = new PanelResizeBar(Qt::Vertical, PnlAbajo);
    BarraResizePnlAbajo = barraAbajo;
    BarraResizePnlAbajo->setObjectName(QStringLiteral("BarraResizePnlAbajo"));
    // Dragging up heightens the panel.
    barraAbajo->onDrag = [this](int dy) { SetAltoPnlAbajo(PnlAbajo->height() - dy); };
    barraAbajo->onRelease = [this] {
        SetLayout(true);
        RepintarMargenes();
    };
    bottomEdge->addWidget(BarraResizePnlAbajo);
    // The view button at the top left; the view fills the rest with the same
    // margin all round.
    constexpr int margin = 4;
    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(margin, 0, margin, margin);
    bottom->setSpacing(margin);
    bottomEdge->addLayout(bottom, 1);
    auto* lista = new PaintedImageButton(QStringLiteral("BtnLista"), PnlAbajo);
    lista->setProperty("hintSource", QStringLiteral("Ver..."));
    lista->SetHint(Tra(QStringLiteral("Ver...")));
    lista->IconName = QStringLiteral("Ojo");
    lista->setFixedSize(130, 28);
    botones.insert(lista->objectName(), lista);
    connect(lista, &PaintedImageButton::clicked, this, [this] { BtnListaClick(true); });
    bottom->addWidget(lista, 0, Qt::AlignLeft);
    FlaDietas = new DietFilesPanel(*this, PnlAbajo);
    FlaDietas->hide();
    bottom->addWidget(FlaDietas, 1);
    BtnListaClick(false);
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
    BtnVrVerTotalesClick(false);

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
        GridSlot->update();
    });

    TimBrain = new QTimer(this);
    TimBrain->setObjectName(QStringLiteral("TimBrain"));
    TimBrain->setInterval(50);
    TimBrain->setSingleShot(true);
    connect(TimBrain, &QTimer::timeout, this, [this] { TimBrainTimer(); });
    TimPaso = new QTimer(this);
    TimPaso->setObjectName(QStringLiteral("TimPaso"));
    TimPaso->setInterval(0);
    TimPaso->setSingleShot(true);
    connect(TimPaso, &QTimer::timeout, this, [this] { PasoAutomata(); });

    buildGrid();

    resize(1100, 720);
    doc.saveEnabled = false;
    ActualizaCaption();
    ActivarBotones(true, false);
}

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
    calls.ModoReadOnly_Verifica = [this] {
        try {
            ModoReadOnly_Verifica();
            return true;
        } catch (const AbortError&) {
            return false;
        }
    };
    calls.CerrarExclusionesYBorrarCaches = [this] { caches->CerrarExclusionesYBorrarCaches(); };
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
        const double side = std::min(box.width(), box.height());
        const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        EnergyRing::PintaPGL(canvas, square, EnergyRing::FromRows(rows), true, &focos);
    };
    // Inserting and deleting days and meals (the bars' "+" and "-") and the
    // cells' menu belong to work not built yet: they say so.
    calls.AccionHabilitada = [](DietGridAction) { return true; };
    calls.EjecutarAccion = [this](DietGridAction a) {
        const bool dia = a == DietGridAction::InsertarDia || a == DietGridAction::EliminarDia;
        const bool anadir = a == DietGridAction::InsertarDia || a == DietGridAction::InsertarComida;
        NoDisponible(Tra(anadir ? QStringLiteral("Añadir") : QStringLiteral("Eliminar")) + QStringLiteral(": ")
                     + Tra(dia ? QStringLiteral("Día") : QStringLiteral("Comida")));
    };
    calls.MenuCeldas = [this] { NoDisponible(Tra(QStringLiteral("Celdas"))); };
    calls.AjustaValor = [](double vMin, double vMax, double& v, const QString& cap, const QString& fmt, QChar key) {
        return AjustaValor(vMin, vMax, v, cap, fmt, key);
    };
    grid->SetLlamadas(calls);
    SetGridFrame(grid);
    m_gridFrame = grid;
    Celdas_Reiniciar = [grid] { grid->Celdas_Reiniciar(true); };
    RepintaTodasLasCeldas = [grid] { grid->RepintaTodasLasCeldasTRV(true); };
    connect(this, &TFrmMainABS::zoomRequested, grid, [grid](int delta) { grid->RuedaCeldas(delta, Qt::ControlModifier); });
    connect(recalculo, &DietRecalculation::daysChanged, grid, [grid] { grid->RepintarTodo(); });
}

void TFrmMainABS::buildToolbar()
{
    auto* row = new QHBoxLayout(PnlMenu);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    const struct
    {
        const char* name;
        const char* hint;
        const char* icon;
    } buttons[] = {
        {"BtnVrDieta", "Dieta", "Dieta_Velmora"},
        {"BtnVrBanco", "Banco", "DatosBanco"},
        {"BtnVrCeldas", "Celdas", "Celdas"},
        {"BtnVrInforme", "Informes", "Informes"},
        {"BtnVrAspecto", "Aspecto", "Paleta"},
        {"BtnVrUndo", "Deshacer", "undo"},
        {"BtnVrCut", "Cortar", "cortar"},
        {"BtnVrCopy", "Copiar", "copiar"},
        {"BtnVrPaste", "Pegar", "pegar"},
        {"BtnIcoAutomata", "Autómata (F5)", "Sincronizar"},
        {"BtnIcoPiramide", "Pirámide de los Alimentos", "Pera"},
        {"BtnVrCerrar", "Cerrar", "Salir"},
    };
    for (const auto& b : buttons) {
        auto* button = new PaintedImageButton(QString::fromLatin1(b.name), PnlMenu);
        // Every toolbar button draws its named icon (the "BtnIco" names
        // would otherwise look for a drawing in the hint).
        button->Kind = PaintedButtonKind::IconBar;
        button->setProperty("hintSource", QString::fromUtf8(b.hint));
        button->SetHint(Tra(QString::fromUtf8(b.hint)));
        button->setToolTip(button->Caption());
        button->IconName = QString::fromLatin1(b.icon);
        botones.insert(button->objectName(), button);
        row->addWidget(button);
    }
    // The caption takes the room the buttons leave (cut when it is short of it).
    auto* caption = new QLabel(PnlMenu);
    caption->setObjectName(QStringLiteral("LblCaption"));
    caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LblCaption = caption;
    row->addWidget(caption, 1);
    // The cells, reports, appearance and pyramid commands belong to work not
    // built yet: each says so.
    const std::pair<const char*, const char*> notYet[] = {
        {"BtnVrCeldas", "Celdas"},
        {"BtnVrInforme", "Informes"},
        {"BtnVrAspecto", "Aspecto"},
        {"BtnIcoPiramide", "Pirámide de los Alimentos"},
    };
    for (const auto& [name, what] : notYet) {
        const QString que = QString::fromUtf8(what);
        connect(boton(QString::fromLatin1(name)), &PaintedImageButton::clicked, this, [this, que] { NoDisponible(que); });
    }
    connect(boton(QStringLiteral("BtnIcoAutomata")), &PaintedImageButton::clicked, this,
            [this] { runCommand([this] { BtnIcoAutomataClick(); }); });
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

QAction* TFrmMainABS::addAccion(const QString& name, const QString& caption, const QKeySequence& key,
                                std::function<void()> command)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, command] { runCommand(command); });
    addAction(a);
    acciones.insert(name, a);
    return a;
}

void TFrmMainABS::buildActions()
{
    addAccion(QStringLiteral("ActGuardar"), QStringLiteral("&Guardar"), QKeySequence(Qt::Key_F8),
              [this] { ActGuardarExecute(); });
    addAccion(QStringLiteral("ActGuardarComo"), QStringLiteral("Guardar &como..."), QKeySequence(Qt::CTRL | Qt::Key_O),
              [this] { ActGuardarComoExecute(); });
    addAccion(QStringLiteral("ActConfigurar"), QStringLiteral("Configurar"), QKeySequence(Qt::Key_F7),
              [this] { ActConfigurarExecute(); });
    addAccion(QStringLiteral("ActAyuda"), QStringLiteral("ActAyuda"), QKeySequence(Qt::Key_F1), [] {
        if (Hooks().showHelp)
            Hooks().showHelp(QStringLiteral("Velmora"));
    });
    addAccion(QStringLiteral("EditUndo"), QStringLiteral("&Deshacer"), QKeySequence(Qt::CTRL | Qt::Key_Z),
              [this] { EditUndoExecute(); });
    // No redo exists: the action only releases the generator.
    addAccion(QStringLiteral("ActRedo"), QStringLiteral("Rehacer"), QKeySequence(Qt::CTRL | Qt::Key_Y),
              [this] { ReleaseAutomata(); })
        ->setEnabled(false);
    addAccion(QStringLiteral("ActAutomataFlex"), QStringLiteral("Automata Flex"), QKeySequence(Qt::Key_F5),
              [this] { StartAutomata(GeneratorMode::Flex); })
        ->setCheckable(true);
    addAccion(QStringLiteral("ActAutomataDia"), QStringLiteral("Autómata Día"),
              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5), [this] { StartAutomata(GeneratorMode::Dia); });
    addAccion(QStringLiteral("ActAutomataSoloGramos"), QStringLiteral("Autómata Solo Gramos"),
              QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { StartAutomata(GeneratorMode::SoloGramos); });
    addAccion(QStringLiteral("ActAutomataReCalc"), QStringLiteral("Autómata Recalcular"),
              QKeySequence(Qt::CTRL | Qt::Key_F5), [this] { StartAutomata(GeneratorMode::Recalcular); });
    // The lock's check action: the lock sets it; running it alone does nothing.
    QAction* bloquear = addAccion(QStringLiteral("ActBloquearCondiciones"), Tra(QStringLiteral("Bloquear Condiciones")),
                                  QKeySequence(), [] {});
    bloquear->setCheckable(true);
    bloquear->setChecked(layout.ActBloquearCondiciones);
    addAccion(QStringLiteral("ActAvendra"), Tra(QStringLiteral("Ver Avendra...")), QKeySequence(Qt::CTRL | Qt::Key_I),
              [this] { ActAvendraExecute(); })
        ->setEnabled(!EsPlantilla);
}

void TFrmMainABS::runCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const AbortError&) {
        // A cancelled command ends silently.
    }
}

void TFrmMainABS::SetGridFrame(QWidget* frame)
{
    if (m_grid)
        m_grid->deleteLater();
    m_grid = frame;
    frame->setParent(GridSlot);
    auto* fill = GridSlot->layout() ? GridSlot->layout() : new QVBoxLayout(GridSlot);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(frame);
    frame->show();
}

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
    ReleaseAutomata();
    TDlgConfigurar dlg(*m_context, this);
    dlg.PaginaAMostrar = QStringLiteral("Velmora");
    if (dlg.exec() != QDialog::Accepted)
        return;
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
    if (VM_Q11) {
        in.BancoActual = VM_Q11->BancoActual;
        in.FechaDeCierre = VM_Q11->Dieta.FechaDeCierre;
    }
    in.ModoReadOnly = doc.ModoReadOnly;
    in.debugOption = debugOption;
    setWindowTitle(DietWindow::Caption(in, [this](const QString& s) { return Tra(s); }));
    if (auto* label = qobject_cast<QLabel*>(LblCaption))
        label->setText(windowTitle());
}

void TFrmMainABS::ActivarBotones(bool ForzarRepintado, bool ForzarArriba)
{
    if (auto* save = accion(QStringLiteral("ActGuardar")))
        save->setEnabled(doc.saveEnabled);
    auto set = [&](const char* name, bool active) {
        PaintedImageButton* b = boton(QString::fromLatin1(name));
        if (!b)
            return;
        const DietWindow::ButtonTag t = DietWindow::ActivaBoton(b->BtnState, active, ForzarRepintado, ForzarArriba);
        b->BtnState = t.tag;
        // A disabled button shows its silver icon on the toolbar's colour
        // rather than on the silver plate of disabled buttons.
        b->OwnColourNone = t.tag == PaintedButtonState::Disabled;
        if (t.repaint)
            b->RepaintButton();
    };
    for (const char* n : {"BtnVrBanco", "BtnVrDieta", "BtnVrInforme", "BtnIcoAutomata", "BtnIcoPiramide"})
        set(n, !EsPlantilla);
    for (const char* n : {"BtnVrCeldas", "BtnVrCerrar", "BtnVrAspecto"})
        set(n, true);
    set("BtnVrUndo", EditUndoUpdate());
    // The clipboard commands belong to the clipboard's own work.
    for (const char* n : {"BtnVrCut", "BtnVrCopy", "BtnVrPaste"})
        set(n, false);
    if (auto* u = accion(QStringLiteral("EditUndo")))
        u->setEnabled(EditUndoUpdate());
}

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
        PnlDerecha->setFixedWidth(std::clamp(ini.ReadInteger(s, QStringLiteral("PnlDerecha.Width"), PnlDerecha->width()),
                                             PnlDerechaMin, PnlDerechaMax));
        SetAltoPnlAbajo(ini.ReadInteger(s, QStringLiteral("PnlAbajo.Height"), PnlAbajo->height()));
    }
}

void TFrmMainABS::GuardarAlCerrar()
{
    ReleaseAutomata();
    layout.PnlAbajoVisible = PnlAbajo->isVisibleTo(this);
    layout.PnlAbajoHeight = PnlAbajo->height();
    layout.PnlDerechaVisible = PnlDerecha->isVisibleTo(this);
    layout.PnlDerechaWidth = PnlDerecha->width();
    if (m_context)
        DietWindow::WriteLayout(m_context->appIni(), layout);
}

void TFrmMainABS::closeEvent(QCloseEvent* event)
{
    // In the main window the shell has asked before closing (and cleared the
    // flag); on its own the window asks here.
    if (!guardarAntesDeSalirYCerrar && GuardarDietaActual_SeCancela()) {
        event->ignore();
        return;
    }
    GuardarAlCerrar();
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
            AutomataAutoRun = false;
            runCommand([this] { StartAutomata(GeneratorMode::Flex); });
        }
    });
}

void TFrmMainABS::TraducirSiCambioIdioma()
{
    const QString idioma = m_context ? m_context->dictionary().Idioma : QString();
    if (idioma == UltimoIdiomaEnEsteForm)
        return;
    for (PaintedImageButton* b : std::as_const(botones)) {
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

void TFrmMainABS::keyPressEvent(QKeyEvent* event)
{
    if (QAction* a = AccionDeTecla(event)) {
        a->trigger();
        event->accept();
        return;
    }
    const bool ctrlOnly = (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
    if (ctrlOnly && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus || event->key() == Qt::Key_0
                     || event->key() == Qt::Key_Equal)) {
        emit zoomRequested(event->key() == Qt::Key_Minus ? -1 : event->key() == Qt::Key_0 ? 0 : 1);
        event->accept();
        return;
    }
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
    event->accept();
}

// ------------------------------------------------------------ painting of the stand-ins

bool TFrmMainABS::eventFilter(QObject* watched, QEvent* event)
{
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
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        (watched == PnlAbajo || watched == PnlDerecha))
        RepintarMargenes();
    return QWidget::eventFilter(watched, event);
}

void TFrmMainABS::RepintarMargenes()
{
    if (MargenW11_Inf)
        MargenW11_Inf->update();
    if (MargenW11_Der)
        MargenW11_Der->update();
}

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
        const int left = PnlDerecha->mapTo(this, QPoint(0, 0)).x() - margen->x();
        p.fillRect(QRect(left, 0, margen->width() - left, margen->height()), colourOf(PnlDerecha));
    }
}

void TFrmMainABS::paintGridStandIn(QWidget* w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    PaintDietMap(image, VM_Q11->Dieta, layout.ModoVertical);
    QPainter p(w);
    p.drawImage(0, 0, image);
}

void TFrmMainABS::paintAcierto(QWidget* w)
{
    QPainter p(w);
    p.fillRect(w->rect(), Qt::white);
    const double score = AciertoActual();
    p.fillRect(QRect(0, 0, int(w->width() * score / 100.0), w->height()), QColor::fromHsl(int(score * 1.2), 150, 170));
    p.setPen(Qt::black);
    p.drawText(w->rect(), Qt::AlignCenter, Tra(QStringLiteral("Acierto")) + QStringLiteral(": ")
                                               + QString::number(score, 'f', 2) + QStringLiteral("%"));
}

// ------------------------------------------------------------ bank

void TFrmMainABS::CargarBancoABS(const QString& fn)
{
    ReleaseAutomata();
    VM_Q11->HayQueCalcularTotalesDias = EsModoDeportivo;
    VM_Q11->FrmMain_EsModoDeportivo = EsModoDeportivo;
    VM_Q11->CloseBDA();
    VM_Q11->OpenBDAComoTemporal(fn, QStringLiteral("FrmMainABS"), false);
    caches->CerrarExclusionesYBorrarCaches();
    if (m_gridFrame)
        m_gridFrame->RecargarBanco();
}

void TFrmMainABS::CargarBancoDefault_O_Pregunta(const std::function<QString()>& obtener)
{
    if (VM_Q11->estaAbierta())
        return;
    const QString banco = obtener();
    if (banco.isEmpty())
        return;
    CargarBancoABS(banco);
    if (m_context)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), QFileInfo(banco).fileName());
    ActualizaCaption();
}

void TFrmMainABS::ModoReadOnly_Verifica()
{
    DietWindow::GuardInput in;
    in.FechaDeCierre = VM_Q11->Dieta.FechaDeCierre;
    in.ModoReadOnly = doc.ModoReadOnly;
    in.dietBankFile = VM_Q11->Dieta.DataBank.Fichero;
    in.dietBankAge = VM_Q11->Dieta.DataBank.FileAge;
    in.BancoActual = VM_Q11->BancoActual;
    in.bancoActualAge = QFileInfo(VM_Q11->BancoActual).isFile() ? DietFile::FileAge(VM_Q11->BancoActual) : -1;
    switch (DietWindow::ModoReadOnly_Verifica(in)) {
    case DietWindow::GuardStep::Proceed:
        return;
    case DietWindow::GuardStep::Closed:
        CallMessageDlgChoice(Tra(QStringLiteral("Dieta Cerrada")),
                             DietWindow::ClosedDietMessage(in.FechaDeCierre, [this](const QString& s) { return Tra(s); }),
                             Tra(QStringLiteral("Aceptar")), 1, true);
        ActivarBotones(true, true);
        throw AbortError();
    case DietWindow::GuardStep::BankMissing:
        CallMessageDlgChoice(Tra(QStringLiteral("Modo solo lectura")),
                             Tra(QStringLiteral("No se encuentra el \"Banco de Recetas\" de esta dieta: ")) + in.BancoActual
                                 + Tra(QStringLiteral(". La dieta sigue en modo solo lectura.")),
                             Tra(QStringLiteral("Aceptar")), 1, true);
        throw AbortError();
    case DietWindow::GuardStep::Ask: {
        const int c = CallMessageDlgChoice(
            Tra(QStringLiteral("221"), QStringLiteral("Salir del \"Modo solo lectura\"")),
            Tra(QStringLiteral("222"),
                QStringLiteral("Al haber cargado una dieta realizada con anterioridad, las recetas de la misma podrian "
                               "diferir del \"Banco de Recetas\" disponible ahora. ¿Desea cargar el mismo y adaptar la "
                               "dieta en lo posible?")),
            Tra(QStringLiteral("223"), QStringLiteral("Sí=Se carga el \"Banco de Recetas\" y se adapta la dieta al "
                                                      "mismo.|No=No se carga el \"Banco de Recetas\", se cancela la "
                                                      "operación.")),
            1, true);
        if (!DietWindow::GuardAnswerReconnects(c))
            throw AbortError();
        break;
    }
    case DietWindow::GuardStep::Reconnect:
        break;
    }
    CargarBancoABS(VM_Q11->BancoActual);
    doc.ModoReadOnly = false;
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    CalculaYRepinta();
    ActualizaCaption();
    ActivarBotones(false, false);
}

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

void TFrmMainABS::BtnDia_o_MediaClick(bool byUser)
{
    PaintedImageButton* b = boton(QStringLiteral("BtnDia_o_Media"));
    if (byUser) {
        if (b && b->BtnState == PaintedButtonState::Disabled)
            return;
        DiaOMediaHelpContext = DiaOMediaHelpContext == 0 ? 1 : 0;
    }
    if (VistaDia()) {
        if (DiaTotales == 0)
            DiaTotales = 1;
        if (b)
            b->SetHint(Tra(QStringLiteral("Día")) + u' ' + QString::number(DiaTotales));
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
    if (!PremisasBloqueadas())
        lock.replace(QStringLiteral("clred"), QStringLiteral("clgreen"));
    b->SetHint(Tra(QStringLiteral("Bloquear Condiciones...")) + u'|' + lock);
    b->RepaintButton();
}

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

void TFrmMainABS::SetAltoPnlAbajo(int height)
{
    PnlAbajo->setFixedHeight(std::clamp(height, PnlAbajoMin, PnlAbajoMax));
    layout.PnlAbajoHeight = PnlAbajo->height();
}

QList<DietWindow::LowerView> TFrmMainABS::VistasInferiores() const
{
    // The lists of groups and recipes and the distribution chart are not
    // part of this window yet: their entries show disabled.
    using V = DietWindow::LowerView;
    return {V{Tra(QStringLiteral("Grupos")), false}, V{Tra(QStringLiteral("Recetas del Grupo Actual")), false},
            V{Tra(QStringLiteral("Gráfico Reparto Dieta")), false}, V{Tra(QStringLiteral("Dietas")), true}};
}

int TFrmMainABS::VistaInferior() const
{
    return m_vistaInferior;
}

void TFrmMainABS::BtnListaClick(bool bySender)
{
    PaintedImageButton* lista = boton(QStringLiteral("BtnLista"));
    const QList<DietWindow::LowerView> vistas = VistasInferiores();
    int eleccion = 0;
    if (bySender) {
        if (!lista || lista->BtnState == PaintedButtonState::Disabled)
            return;
        QStringList items;
        QList<bool> enabled;
        for (const auto& v : vistas) {
            items << v.name;
            enabled << v.available;
        }
        eleccion = ElegirEnMenu(Tra(QStringLiteral("Ver")) + QStringLiteral("..."), items, enabled, lista);
        if (eleccion < 1 || eleccion > vistas.size() || !vistas[eleccion - 1].available)
            return;
        if (m_context)
            m_context->appIni().WriteInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), eleccion);
    } else {
        eleccion = m_context ? m_context->appIni().ReadInteger(DietWindow::IniSection, QStringLiteral("BtnLista"), 5) : 5;
    }
    // A saved view that this window cannot show falls back to the first one
    // it can; the saved choice itself stays for a later run.
    eleccion = DietWindow::VistaInferiorMostrable(eleccion, vistas);
    m_vistaInferior = eleccion;
    FlaDietas->hide();
    if (eleccion == 4) {
        if (lista)
            lista->SetHint(Tra(QStringLiteral("Dietas")));
        FlaDietas->show();
        FlaDietas->ImaBitmapResize();
    } else if (lista) {
        lista->SetHint(Tra(QStringLiteral("Ver...")));
    }
    if (lista)
        lista->RepaintButton();
}

void TFrmMainABS::SetAnchoPnlDerecha(int width)
{
    PnlDerecha->setFixedWidth(std::clamp(width, PnlDerechaMin, PnlDerechaMax));
    layout.PnlDerechaWidth = PnlDerecha->width();
    if (debugOption)
        setWindowTitle(QString::number(PnlDerecha->width()));
}

void TFrmMainABS::AplicarExclusiones(const QString& exclusiones)
{
    DownUndo(Tra(QStringLiteral("Exclusiones")));
    VM_Q11->Dieta.Exclusiones = exclusiones;
    doc.saveEnabled = true;
    if (!PremisasBloqueadas() && Premisas)
        Premisas->CargarRepartosFijos();
    caches->CerrarExclusionesYBorrarCaches();
    ActivarBotones(false, false);
    CalculaYRepinta();
}

void TFrmMainABS::ActAvendraExecute(bool noAdquirirDeLaCelda)
{
    if (EsPlantilla)
        return;
    ModoReadOnly_Verifica();
    if (!dlgAvendra)
        return;
    if (const std::optional<QString> exclusiones = dlgAvendra(noAdquirirDeLaCelda))
        AplicarAvendra(*exclusiones);
}

void TFrmMainABS::AplicarAvendra(const QString& exclusiones)
{
    DownUndo(QStringLiteral("Avendra"));
    VM_Q11->Dieta.Exclusiones = exclusiones;
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (!PremisasBloqueadas() && Premisas)
        Premisas->CargarRepartosFijos();
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    ActivarBotones(false, false);
    CalculaYRepinta();
}

std::vector<DietWindow::BankMenuItem> TFrmMainABS::BankMenuItems() const
{
    DietWindow::BankMenuState s;
    s.closed = VM_Q11->Dieta.FechaDeCierre > 0;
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

int TFrmMainABS::ElegirEnMenu(const QString& titulo, const QStringList& items, const QList<bool>& enabled,
                              QWidget* junto, TAlign lado)
{
    if (elegirEnMenu)
        return elegirEnMenu(titulo, items, enabled);
    QString enables;
    for (int i = 0; i < items.size(); ++i)
        enables += (i < enabled.size() && !enabled[i]) ? QStringLiteral("F|") : QStringLiteral("T|");
    static QPointer<TDlgMenu> menu;
    if (!menu)
        menu = new TDlgMenu;
    if (junto)
        menu->ColocaSegunControl(junto, lado);
    else
        menu->ColocaSegunRaton();
    return menu->Execute(titulo, items.join(u'|'), enables, this);
}

namespace {

// The name of the entry chosen among entries with a name and an enabled
// flag; empty when none (or a disabled one) was chosen.
template <class Entries>
QString chooseByName(TFrmMainABS& w, const QString& titulo, const Entries& entries)
{
    QStringList names;
    QList<bool> enabled;
    for (const auto& e : entries) {
        names << e.name;
        enabled << e.enabled;
    }
    const int n = w.ElegirEnMenu(titulo, names, enabled, w.boton(QStringLiteral("BtnVrBanco")), TAlign::alBottom);
    return n >= 1 && n <= names.size() && enabled[n - 1] ? names[n - 1] : QString();
}

} // namespace

void TFrmMainABS::ElegirBDA()
{
    ReleaseAutomata();
    const QString name = menuSelectBDA
        ? menuSelectBDA(doc.EsDietaFitness)
        : chooseByName(*this, Tra(QStringLiteral("Menú: Elegir Banco...")),
                       DietWindow::BankChoices(QDir(DirBancos).entryList({QStringLiteral("*.VM11B")}, QDir::Files),
                                               VM_Q11->BancoActual));
    if (name.isEmpty())
        return;
    const QString path = FileInFolderAnyCase(DirBancos, name + QStringLiteral(".VM11B"));
    if (path.isEmpty())
        return;
    const QString file = QFileInfo(path).fileName();
    DownUndo(QStringLiteral("Elegir BDA"));
    CargarBancoABS(DirBancos + file);
    VM_Q11->CcaRefresh();
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    CalculaYRepinta();
    doc.ModoReadOnly = false;
    ActualizaCaption();
    if (m_context && !doc.EsDietaFitness)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("VM11B"), file);
}

void TFrmMainABS::CambiarTipo()
{
    AutoShowTipo = false;
    ModoReadOnly_Verifica();
    const QString name = chooseByName(*this, Tra(QStringLiteral("Cargar una Plantilla...")),
                                      DietFileActions::typesToChange(*VM_Q11, doc.UltimoTipoCargado));
    if (name.isEmpty())
        return;
    ModoReadOnly_Verifica();
    DownUndo(QStringLiteral("Cambiar Tipo"));
    DietFileActions::changeType(doc, *fileCtx, name);
    ActivarBotones(true, false);
    ActualizaCaption();
}

namespace {

// The message with each "%s" replaced, in order, by the next value.
QString FillPercentS(QString texto, const QStringList& valores)
{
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

void TFrmMainABS::GuardarComoTipo()
{
    ReleaseAutomata();
    ModoReadOnly_Verifica();
    const QString titulo = Tra(QStringLiteral("Guardar Tipo..."));
    const QStringList tipos = DietFile::typeNames(*VM_Q11);
    const QString nueva = Tra(QStringLiteral("Nueva")) + QStringLiteral("...");
    QStringList items{nueva};
    if (!tipos.isEmpty())
        items << QStringLiteral("-") << tipos;
    const int n = ElegirEnMenu(Tra(QStringLiteral("Menú: Guardar Tipo...")), items, {},
                               boton(QStringLiteral("BtnVrBanco")), TAlign::alBottom);
    if (n < 1 || n > items.size() || items[n - 1] == QStringLiteral("-"))
        return;
    QString nombre;
    if (n == 1) {
        const bool ok = pedirNombre
                            ? pedirNombre(titulo, nombre)
                            : DlgEdit()->Texto(titulo, Tra(QStringLiteral("Indique el nombre del nuevo tipo")), nombre);
        nombre = nombre.trimmed();
        if (!ok || nombre.isEmpty())
            return;
    } else {
        nombre = items[n - 1];
    }
    // Saving onto a type that exists (chosen, or typed as a new name) asks first.
    const auto existente = std::find_if(tipos.begin(), tipos.end(),
                                        [&](const QString& t) { return t.compare(nombre, Qt::CaseInsensitive) == 0; });
    if (existente != tipos.end()) {
        nombre = *existente;
        const QString texto =
            Tra(QStringLiteral("224"), QStringLiteral("Se procede a guardar la dieta actual sobre la plantilla tipo \"%s\" en el "
                                                      "banco \"%s\" . Esta operación no podrá ser revertida. ¿Confirma la "
                                                      "operación?"));
        const int c = CallMessageDlgChoice(
            titulo, FillPercentS(texto, {nombre, QFileInfo(VM_Q11->BancoActual).fileName()}),
            Tra(QStringLiteral("225"), QStringLiteral("Sí=Se procede al sobreescrito.|No=Cancela la operación.")), 2, true);
        if (c != 1)
            return;
    }
    DietFileActions::saveAsType(doc, *fileCtx, nombre, registrarBancoParaSincro());
}

void TFrmMainABS::EliminarTipo()
{
    ReleaseAutomata();
    ModoReadOnly_Verifica();
    const QStringList names = DietFile::typeNames(*VM_Q11);
    const int n = ElegirEnMenu(Tra(QStringLiteral("Menú: Borrar Tipo...")), names, {},
                               boton(QStringLiteral("BtnVrBanco")), TAlign::alBottom);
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
    if (!editorDeBanco)
        return;
    // The editor opens the connected bank when it has none loaded yet.
    BankEditorRequest request;
    request.bank = QFileInfo(VM_Q11->BancoActual).fileName();
    request.onlyWhenNoBankLoaded = true;
    const BankEditorResult result = editorDeBanco(request);
    if (isVisible() && !doc.ModoReadOnly)
        RecargarBancoSiCambio(result.bankSaved);
}

bool TFrmMainABS::RecargarBancoSiCambio(bool guardado)
{
    const QString banco = VM_Q11->BancoActual;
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
    doc.saveEnabled = true;
    ActivarBotones(false, false);
    return true;
}

// ------------------------------------------------------------ recalculation and undo

void TFrmMainABS::CalculaYRepinta(int Dia, bool PintaFbt, bool PintaTotal, bool PintaDias, bool PintaFgr)
{
    LeerAjustes();
    recalculo->CalculaGrasaPMSxKcal = settings.BtnChkGrasasPMSxKcal;
    recalculo->CalculaYRepinta(Dia, PintaFbt, PintaTotal, PintaDias, PintaFgr);
}

void TFrmMainABS::SeleccionaCelda(int dia, int comida)
{
    TFrameGridDietaABS* g = m_gridFrame;
    if (!g || g->nDias() == 0 || g->nComidas() == 0)
        return;
    const DietWindow::ScreenCell c = DietWindow::CellFor(dia, comida, g->nDias(), g->nComidas(), g->ModoVertical());
    QWidget* image = g->ImaCeldas();
    const double ox = g->OffsetHorz();
    const double oy = g->OffsetVert();
    const QPoint at(int(std::lround(ox)) + c.column * g->CeldaAncho() + 1,
                    int(std::lround(oy)) + c.row * g->CeldaAlto() + 1);
    QMouseEvent press(QEvent::MouseButtonPress, at, image->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(image, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, image->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(image, &release);

    const double tx = DietWindow::TargetOffset(int(std::lround(ox)), c.column * g->CeldaAncho(), g->CeldaAncho(),
                                               image->width());
    const double ty = DietWindow::TargetOffset(int(std::lround(oy)), c.row * g->CeldaAlto(), g->CeldaAlto(),
                                               image->height());
    const std::vector<double> sx = DietWindow::ScrollSteps(ox, tx);
    const std::vector<double> sy = DietWindow::ScrollSteps(oy, ty);
    m_pasos.clear();
    for (size_t i = 0; i < std::max(sx.size(), sy.size()); ++i)
        m_pasos.emplace_back(sx.empty() ? ox : sx[i], sy.empty() ? oy : sy[i]);
    if (m_pasos.empty())
        return;
    if (!m_desplaza) {
        m_desplaza = new QTimer(this);
        m_desplaza->setInterval(10);
        connect(m_desplaza, &QTimer::timeout, this, [this] {
            if (m_pasos.empty() || !m_gridFrame) {
                m_desplaza->stop();
                return;
            }
            const QPointF p = m_pasos.front();
            m_pasos.erase(m_pasos.begin());
            m_gridFrame->SetOffsets(p.x(), p.y());
            if (m_pasos.empty())
                m_desplaza->stop();
        });
    }
    m_desplaza->start();
}

void TFrmMainABS::DownUndo(const QString& s)
{
    // Every command that changes the diet releases the generator first.
    ReleaseAutomata();
    undo.DownUndo(s, VM_Q11->Dieta, VM_Q11->CCA);
    doc.saveEnabled = true;
    ActivarBotones(false, false);
    recalculo->marcas.RecetaRepetida(VM_Q11->Dieta, -1, false);
}

void TFrmMainABS::EditUndoExecute()
{
    ModoReadOnly_Verifica();
    if (undo.canUndo()) {
        ReleaseAutomata();
        const UndoStack::Restored r = undo.undo(VM_Q11->Dieta, VM_Q11->CCA);
        if (r.dimensionsChanged && Celdas_Reiniciar)
            Celdas_Reiniciar();
        else if (RepintaTodasLasCeldas)
            RepintaTodasLasCeldas();
        if (DiaTotales > VM_Q11->Dieta.GetNumDias())
            SetDiaTotales(0);
        caches->CerrarExclusionesYBorrarCaches();
        CalculaYRepinta();
    }
    if (auto* b = boton(QStringLiteral("BtnVrUndo")))
        b->BtnState = 0;
    ActivarBotones(false, false);
}

// ------------------------------------------------------------ diet loads

void TFrmMainABS::afterLoad(TCGDietaAccion)
{
    ReleaseAutomata();
    // The fixed premises of the practice, the patient and the diet's
    // situations, unless the premises are locked.
    if (Premisas && !PremisasBloqueadas())
        Premisas->CargarRepartosFijos();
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

void TFrmMainABS::LoadDiet(const QString& path, bool clearClosingDate)
{
    ReleaseAutomata();
    CargarGuardarDietaABS(doc, *fileCtx, path, cgCargar);
    undo.clear();
    if (clearClosingDate && VM_Q11->Dieta.FechaDeCierre > 0) {
        VM_Q11->Dieta.FechaDeCierre = 0;
        doc.saveEnabled = true;
    }
    CalculaYRepinta();
    ActualizaCaption();
}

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

// ------------------------------------------------------------ exclusions

void TFrmMainABS::CargarFuentesDeExclusion()
{
    if (!m_context)
        return;
    RecordFacade& facade = m_context->facade();
    const QString item = QStringLiteral("Exclusiones");
    caches->exclusionesSiempre = GetRegStr(facade.GetReg(RecordKinds::IdExclusionesYCondiciones), item);
    const qint64 paciente = facade.IdPacienteActual();
    caches->exclusionesPaciente = paciente > 0 ? GetRegStr(facade.GetReg(paciente), item) : QString();
}

void TFrmMainABS::ActExcluirRecetaActual(int dia, int comida)
{
    ModoReadOnly_Verifica();
    if (!Exclusion::PuedeExcluirReceta(VM_Q11->Dieta, dia, comida))
        return;
    DownUndo(QStringLiteral("Excluir Receta"));
    for (auto& day : VM_Q11->Dieta.Platos)
        for (tPlato& p : day)
            p.Selected = false; // VaciarSeleccion
    Exclusion::ExcluirRecetaDeLaDieta(VM_Q11->Dieta,
                                      VM_Q11->Dieta.Platos[size_t(dia)][size_t(comida)].Receta);
    caches->CerrarExclusionesYBorrarCaches();
    // The totals follow the emptied cells at once.
    CalculaYRepinta();
}

void TFrmMainABS::QuitarRecetasExcluidasDelMenu()
{
    ModoReadOnly_Verifica();
    DownUndo(QStringLiteral("Excluir Receta"));
    for (auto& day : VM_Q11->Dieta.Platos)
        for (tPlato& p : day)
            p.Selected = false;
    CargarFuentesDeExclusion();
    LeerAjustes();
    const QString expansion = VM_Q11->GetExclusionesImplicitas(caches->tokens());
    Exclusion::QuitarRecetasExcluidas(VM_Q11->Dieta, expansion, settings.exclusiones.BtnChkExcluirBloqueadas);
    CalculaYRepinta();
}

// ------------------------------------------------------------ generator

double TFrmMainABS::AciertoActual() const
{
    return AciertoDe(*VM_Q11, SoloDia, DiaTotales);
}

void TFrmMainABS::StartAutomata(GeneratorMode modo)
{
    if (EsPlantilla)
        return;
    if (m_automataDown) {
        // F5 both starts and stops.
        ReleaseAutomata();
        return;
    }
    ModoReadOnly_Verifica();
    ReleaseAutomata();
    SoloGramos = modo == GeneratorMode::SoloGramos;
    SoloDia = modo == GeneratorMode::Dia;
    switch (modo) {
    case GeneratorMode::Flex:
    case GeneratorMode::Recalcular:
        SetDiaTotales(0); // the mean
        break;
    case GeneratorMode::Dia:
        SetDiaTotales(std::max(1, DiaTotales)); // the current day
        break;
    case GeneratorMode::SoloGramos:
        break;
    }
    DownUndo(captionOf(modo));
    if (modo == GeneratorMode::Recalcular) {
        VaciarCeldasNoBloqueadas(VM_Q11->Dieta);
        if (RepintaTodasLasCeldas)
            RepintaTodasLasCeldas();
    }
    Automata(modo);
}

void TFrmMainABS::Automata(GeneratorMode modo)
{
    ModoReadOnly_Verifica();
    m_modo = modo;
    FactorRacionMaxima = 1;
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    icon->BtnState = PaintedButtonState::Pressed;
    icon->RepaintButton();
    m_automataDown = true;
    if (auto* a = accion(QStringLiteral("ActAutomataFlex")))
        a->setChecked(true);

    CargarFuentesDeExclusion();
    LeerAjustes();
    const quint64 seed = semilla ? semilla() : quint64(QDateTime::currentMSecsSinceEpoch());
    run = std::make_unique<GeneratorRun>(*VM_Q11, *caches, settings, modo, std::max(1, DiaTotales), seed);

    const QString faltan = run->gruposSinRecetas();
    if (!faltan.isEmpty()) {
        QString texto = Tra(QStringLiteral("209"), MissingGroupsText);
        texto.replace(QStringLiteral("%s"), faltan.toUpper());
        const int c = CallMessageDlgChoice(Tra(QStringLiteral("Faltan Recetas")), texto,
                                           Tra(QStringLiteral("210"), MissingGroupsButtons), 2, true);
        if (c == 1 || c == 3) {
            ReleaseAutomata();
            finishStop();
            if (c == 1 && editarExclusiones)
                editarExclusiones();
            return;
        }
    }

    if (!DlgAutomata) {
        DlgAutomata = new TDlgAutomata(this);
        DlgAutomata->vm = VM_Q11.get();
        DlgAutomata->acierto = [this] { return AciertoActual(); };
        DlgAutomata->parar = [this] { PararAutomata(); };
        // The map in the grid's recipe colours.
        DlgAutomata->colorReceta = [this](int idReceta) {
            return m_gridFrame ? ColorToQColor(m_gridFrame->Banco().BuscaColorReceta(idReceta)) : RecipeHue(idReceta);
        };
    }
    DlgAutomata->ModoVertical = layout.ModoVertical;
    DlgAutomata->setWindowTitle(Tra(QStringLiteral("Autómata")) + u' '
                                + Tra(SoloGramos ? QStringLiteral("Solo Gramos")
                                      : SoloDia  ? QStringLiteral("Solo Día")
                                                 : QStringLiteral("Flex")));
    DlgAutomata->ColocaSegunControl(icon, TAlign::alBottom);
    DlgAutomata->MostrarAviso(QString());
    DlgAutomata->Repintar();
    DlgAutomata->show();
    m_avisoFinal.clear();
    TimBrainTag = 0;
    TimBrain->start();
    TimPaso->start();
}

void TFrmMainABS::PasoAutomata()
{
    if (!m_automataDown || !run)
        return;
    if (!run->stepFor(trabajoPorTick, msPorTick))
        ReleaseAutomata();
    else
        TimPaso->start();
}

void TFrmMainABS::ReleaseAutomata()
{
    if (!m_automataDown)
        return;
    m_automataDown = false;
    if (run)
        run->stop(); // the diet stays whole; no more changes
    if (auto* a = accion(QStringLiteral("ActAutomataFlex")))
        a->setChecked(false);
}

void TFrmMainABS::PararAutomata()
{
    if (m_parando)
        return;
    m_parando = true;
    ReleaseAutomata();
    if (DlgAutomata)
        DlgAutomata->hide();
    CalculaYRepinta();
    m_parando = false;
}

void TFrmMainABS::finishStop()
{
    TimBrain->stop();
    TimPaso->stop();
    run.reset();
    if (DlgAutomata && DlgAutomata->isVisible()) {
        if (!m_avisoFinal.isEmpty()) {
            DlgAutomata->MostrarAviso(m_avisoFinal);
            DlgAutomata->Repintar();
        } else {
            m_parando = true;
            DlgAutomata->hide();
            m_parando = false;
        }
    }
    m_avisoFinal.clear();
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    if (icon->BtnState == PaintedButtonState::Pressed) {
        icon->BtnState = PaintedButtonState::AtRest;
        icon->RepaintButton();
    }
    if (RepintaTodasLasCeldas)
        RepintaTodasLasCeldas();
    GridSlot->update();
}

void TFrmMainABS::TimBrainTimer()
{
    // The run's work goes on in TimPaso's slices; this timer animates the
    // icon and, every second tick, shows the diet and tests the score.
    if (auto* icon = boton(QStringLiteral("BtnIcoAutomata")))
        icon->RepaintButton();
    TimBrainTag = TimBrainTag >= 1 ? 0 : TimBrainTag + 1;
    if (TimBrainTag == 1 && m_automataDown) {
        TimBrain->start();
        return;
    }
    CalculaYRepinta();
    if (DlgAutomata && DlgAutomata->isVisible())
        DlgAutomata->Repintar();
    if (m_automataDown && AciertoActual() > AciertoParaParar) {
        ReleaseAutomata();
        CallBeep();
    } else if (m_automataDown && run && run->msSinCambios() >= msSinMejora) {
        // No change kept for a while: the search has nothing left that a
        // single cell could improve, and would go on for ever.
        const double acierto = AciertoActual();
        ReleaseAutomata();
        CallBeep();
        m_avisoFinal = Tra(QStringLiteral("No se ha encontrado ninguna mejora más")) + QStringLiteral(".\n")
                       + Tra(QStringLiteral("Acierto alcanzado")) + QStringLiteral(": ")
                       + QString::number(acierto, 'f', 2) + u'%';
    }
    if (!m_automataDown)
        finishStop();
    else
        TimBrain->start();
}

void TFrmMainABS::BtnIcoAutomataClick()
{
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    ModoReadOnly_Verifica();
    if (icon->BtnState == PaintedButtonState::Disabled)
        return;
    if (m_automataDown) {
        ReleaseAutomata();
        icon->BtnState = PaintedButtonState::Released;
        icon->RepaintButton();
        return;
    }
    icon->BtnState = PaintedButtonState::Pressed;
    icon->RepaintButton();
    BtnIcoAutomataMenu();
}

void TFrmMainABS::BtnIcoAutomataMenu()
{
    const QStringList items{Tra(QStringLiteral("Autómata Flex")), Tra(QStringLiteral("Autómata Día")),
                            Tra(QStringLiteral("Autómata Solo Gramos")), Tra(QStringLiteral("Autómata Reiniciar"))};
    const QString titulo = Tra(QStringLiteral("Autómata")) + QStringLiteral("...");
    const int c = ElegirEnMenu(titulo, items, {}, boton(QStringLiteral("BtnIcoAutomata")), TAlign::alBottom);
    const char* names[] = {"ActAutomataFlex", "ActAutomataDia", "ActAutomataSoloGramos", "ActAutomataReCalc"};
    auto* icon = boton(QStringLiteral("BtnIcoAutomata"));
    if (c < 1 || c > 4) {
        icon->BtnState = PaintedButtonState::Released;
        icon->RepaintButton();
        return;
    }
    icon->BtnState = PaintedButtonState::AtRest;
    accion(QString::fromLatin1(names[c - 1]))->trigger();
}

// ------------------------------------------------------------ the diet as a file

namespace {

QString lastSaveFolder(ShellContext* context)
{
    return context ? context->appIni().ReadString(QStringLiteral("Last"), QStringLiteral("DirGuardar"), QString())
                   : QString();
}

} // namespace

bool TFrmMainABS::ActGuardarExecute()
{
    if (EsPlantilla)
        return false;
    ReleaseAutomata();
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
    ReleaseAutomata();
    DietFileActions::saveAs(doc, *fileCtx, ruta);
    if (m_context)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("DirGuardar"), carpeta);
    doc.saveEnabled = false;
    ActivarBotones(false, false);
    ActualizaCaption();
    return true;
}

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
    DownUndo(QStringLiteral("Abrir Dieta"));
    CargarGuardarDietaABS(doc, *fileCtx, ruta, cgCargar);
    CalculaYRepinta();
    ActualizaCaption();
    if (m_context)
        m_context->appIni().WriteString(QStringLiteral("Last"), QStringLiteral("DirGuardar"),
                                        QFileInfo(ruta).absolutePath());
}

DietFileActions::DietMenuState TFrmMainABS::EstadoMenuDieta() const
{
    DietFileActions::DietMenuState e;
    e.saveEnabled = doc.saveEnabled;
    e.closed = VM_Q11->Dieta.FechaDeCierre > 0;
    e.days = VM_Q11->Dieta.GetNumDias();
    e.patientLoaded = DietFileActions::isPatientAttachment(doc.FullFilePath);
    // Adding and removing days, weeks and meals belong to the grid's commands.
    return e;
}

TDlgMenu* TFrmMainABS::MenuDieta() const
{
    return m_menuDieta.get();
}

void TFrmMainABS::BtnVrDietaClick()
{
    PaintedImageButton* b = boton(QStringLiteral("BtnVrDieta"));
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
    QPointer<TFrmMainABS> self(this);
    menu->PopupListas([self, b](int n) {
        b->BtnState = PaintedButtonState::Released;
        b->RepaintButton();
        if (self && n >= 1)
            self->runCommand([&] { self->EjecutarMenuDieta(n); });
    });
}

void TFrmMainABS::EjecutarMenuDieta(int n)
{
    using DietFileActions::DietMenuAction;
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
        QString nombre = QFileInfo(doc.FullFilePath).completeBaseName();
        const QString titulo = Tra(QStringLiteral("Cambiar Nombre..."));
        const bool ok = pedirNombre ? pedirNombre(titulo, nombre)
                                    : DlgEdit()->Texto(titulo, Tra(QStringLiteral("Nombre")), nombre);
        if (!ok)
            return;
        if (DietFileActions::renameInDietFolder(doc, *fileCtx, nombre, m_context ? &m_context->facade() : nullptr)
            == DietFileActions::RenameResult::NameInUse) {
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
        ModoReadOnly_Verifica();
        if (editarExclusiones)
            editarExclusiones();
        else
            NoDisponible(Tra(QStringLiteral("Exclusiones")));
        break;
    case DietMenuAction::Avendra: ActAvendraExecute(); break;
    case DietMenuAction::MealEditor: EditorDeComidas(); break;
    case DietMenuAction::StartDate: FechaInicial(); break;
    default:
        // The grid's day, week and meal commands, the exclusions and the
        // repeated-recipe marks run from their own work.
        break;
    }
}

void TFrmMainABS::FechaInicial()
{
    BtnFechaInicialClick(true);
}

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
            TFrmMainABS* w;
            ~Refresh() { w->BtnFechaInicialClick(false); }
        } refresh{this};
        ModoReadOnly_Verifica();
        ReleaseAutomata();
        caches->CerrarExclusionesYBorrarCaches();
        const TDateTime hoy = fileCtx->hoy ? fileCtx->hoy() : TDateTime(0);
        const TDateTime actual = VM_Q11->Dieta.FechaInicio;
        const auto fecha = pedirFechaInicial ? pedirFechaInicial(actual, hoy) : askStartDate(actual, hoy);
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
    auto antes = [this] { DownUndo(QStringLiteral("Editor de Horas y Comidas")); };
    const bool cambio = editorDeComidas
                            ? editorDeComidas(VM_Q11->Dieta, VM_Q11->CCA, EsModoDeportivo, antes)
                            : EditorDeHorasYComidas(VM_Q11->Dieta, VM_Q11->CCA, EsModoDeportivo, antes);
    if (!cambio)
        return;
    doc.saveEnabled = true;
    caches->CerrarExclusionesYBorrarCaches();
    if (Celdas_Reiniciar)
        Celdas_Reiniciar();
    ActivarBotones(false, false);
    CalculaYRepinta();
}
