/*
 * Runs a modal statistics window: four selector buttons make up a request,
 * stats::CalcularEstadistica computes it, and the one-row result is shown as a table or a painted
 * chart. A choice passes through a Choose method, which applies the rules between selectors and
 * rebuilds the period and title, and then CalcularEstadistica runs and hands its outcome to
 * showResult. LastResult, Cds and StrTitulo are the state that the table, chart, CSV file,
 * clipboard image and report draw on. NumProceso numbers the computations, so that one overtaken
 * by a newer one, or by closing, drops its result. Choices are kept in the ini file between
 * sessions.
 */
#include "practice/ui/UnitDlgEstadisticasABS.h"
#include "practice/ui/ReportPreview.h"

#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/Files.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/ui/MessageDlgChoice.h"
#include "core/ui/ProgressPanel.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/desktop/DesktopShell.h"
#include "platform/ini/IniFile.h"
#include "platform/report/PdfExport.h"
#include "platform/report/ReportEngine.h"
#include "practice/StatisticsExport.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/ui/FileOutputs.h"
#include "uikit/ui/UnitDlgMenu.h"
#include "uikit/ui/UnitFramePaint32.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "shell/ui/FrmComunShowDatabases.h"
#endif

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Pixel size of the images made for the clipboard and the report. It stays the same whatever scale
// is passed to ChartImage.
constexpr int ChartWidth = 2000, ChartHeight = 1500;

// Serves both as the window's object name and as its ini section, so changing it would lose the
// settings users have saved.
QString SectionName() { return QStringLiteral("DlgEstadisticasABS"); }

} // namespace

TDlgEstadisticasABS::TDlgEstadisticasABS(ShellContext& context, QWidget* parent) : TPatronDlg2(parent), m_context(context)
{
    setObjectName(SectionName());
#ifdef Q11_DEVELOPER_TOOLS
    RegisterBrowsable(this, QStringLiteral("Cds"), Cds);
#endif
    SetBorderStyle(TBorderStyle::bsSizeable);
    setMinimumSize(958, 550);
    resize(1121, 579);
    HelpContext = 1025;
    // The reference date from which the period is worked out starts at yesterday; the arrows move
    // it later.
    FechaFiltro = Today() - 1;

    auto* column = new QVBoxLayout(Client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_stack = new QStackedWidget(Client);
    Dbg = new QTableView(m_stack);
    Dbg->setObjectName(QStringLiteral("Dbg"));
    Dbg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Dbg->verticalHeader()->hide();
    m_model = new QStandardItemModel(this);
    Dbg->setModel(m_model);
    FrGrafico = new TFramePaint32(m_stack);
    FrGrafico->setObjectName(QStringLiteral("FrGrafico"));
    // Without tracking, Qt sends mouse moves only while a button is held, and eventFilter could
    // not follow the pointer over the pie.
    FrGrafico->setMouseTracking(true);
    FrGrafico->installEventFilter(this);
    // The frame may have no canvas at this moment, and then nothing is drawn. On screen the scale
    // is 1 and the page's Focos receives the chart's zones, which eventFilter searches later.
    FrGrafico->OnPaint = [this](FramePaint32Page& page) {
        if (Canvas* canvas = page.CurrentCanvas())
            Pintar(*canvas, 1, &page.Focos);
    };
    m_stack->addWidget(Dbg);
    m_stack->addWidget(FrGrafico);
    column->addWidget(m_stack, 1);

    // The band of the four selectors.
    auto* filtros = new QWidget(Client);
    filtros->setObjectName(QStringLiteral("PnlFiltros"));
    filtros->setFixedHeight(68);
    auto* row = new QHBoxLayout(filtros);
    row->setContentsMargins(8, 4, 8, 4);
    // Builds a captioned box in the selector band. The caption's object name is the box's name
    // plus "Label", and TraducirSiCambioIdioma finds it by that name, so both places must change
    // together.
    const auto panel = [&](const QString& name, const QString& label) {
        auto* p = new QWidget(filtros);
        p->setObjectName(name);
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        auto* lb = new QLabel(label, p);
        lb->setObjectName(name + QStringLiteral("Label"));
        l->addWidget(lb);
        row->addWidget(p);
        return p;
    };
    QWidget* pnlTipo = panel(QStringLiteral("PnlTipo"), QString());
    BtnTipoEstadistica = selector(QStringLiteral("BtnTipoEstadistica"), pnlTipo);
    QWidget* pnlPeriodo = panel(QStringLiteral("PnlPeriodo"), QString());
    auto* periodoRow = new QHBoxLayout;
    // The arrows are icon buttons (their names give the kind).
    BtnVrPeriodoMenos = new PaintedImageButton(QStringLiteral("BtnVrPeriodoMenos"), pnlPeriodo);
    BtnVrPeriodoMenos->IconName = QStringLiteral("_FlechaAbajo");
    BtnVrPeriodoMenos->setFixedSize(33, 33);
    BtnPeriodo = new PaintedImageButton(PaintedButtonKind::Generic, pnlPeriodo);
    BtnPeriodo->setObjectName(QStringLiteral("BtnPeriodo"));
    BtnPeriodo->setFixedHeight(33);
    BtnVrPeriodoMas = new PaintedImageButton(QStringLiteral("BtnVrPeriodoMas"), pnlPeriodo);
    BtnVrPeriodoMas->IconName = QStringLiteral("_FlechaArriba");
    BtnVrPeriodoMas->setFixedSize(33, 33);
    LbPeriodo = new QLabel(pnlPeriodo);
    LbPeriodo->setObjectName(QStringLiteral("LbPeriodo"));
    periodoRow->addWidget(BtnVrPeriodoMenos);
    periodoRow->addWidget(BtnPeriodo);
    periodoRow->addWidget(BtnVrPeriodoMas);
    periodoRow->addWidget(LbPeriodo);
    static_cast<QVBoxLayout*>(pnlPeriodo->layout())->addLayout(periodoRow);
    QWidget* pnlAgrupado = panel(QStringLiteral("PnlAgrupado"), QString());
    BtnAgrupado = selector(QStringLiteral("BtnAgrupado"), pnlAgrupado);
    QWidget* pnlConsulta = panel(QStringLiteral("PnlConsulta"), QString());
    BtnConsulta = selector(QStringLiteral("BtnConsulta"), pnlConsulta);
    row->addStretch(1);
    column->addWidget(filtros);

    // The bottom bar: the views, then the outputs.
    BtnVrTabla = barButton(QStringLiteral("BtnVrTabla"), QStringLiteral("Abreviado"));
    BtnVrLineas = barButton(QStringLiteral("BtnVrLineas"), QStringLiteral("GrLineas"));
    BtnVrBarras = barButton(QStringLiteral("BtnVrBarras"), QStringLiteral("GrBarras"));
    BtnVrPastel = barButton(QStringLiteral("BtnVrPastel"), QStringLiteral("GrPastel"));
    BtnExportarCSV = barButton(QStringLiteral("BtnExportarCSV"), QStringLiteral("Exportar"));
    BtnCopiar = barButton(QStringLiteral("BtnCopiar"), QStringLiteral("Copiar"));
    BtnInforme = barButton(QStringLiteral("BtnInforme"), QStringLiteral("Informes"));
    // Counting from 0 puts these buttons, in this order, ahead of what the bottom layout already
    // holds.
    int at = 0;
    for (PaintedImageButton* b : {BtnVrTabla, BtnVrLineas, BtnVrBarras, BtnVrPastel, BtnExportarCSV, BtnCopiar, BtnInforme})
        BottomLayout()->insertWidget(at++, b);
    BtnCancelar->hide();

    // The selectors need an index and a text before the rules further down run, because
    // reglaAgrupado, updateArrows and RecalculaPeriodo read them.
    setSelector(BtnTipoEstadistica, stats::Visitas, stats::TipoNames());
    setSelector(BtnPeriodo, stats::PeriodoTodo, stats::PeriodoNames());
    setSelector(BtnAgrupado, stats::PorAnios, stats::AgrupadoNames());
    setSelector(BtnConsulta, 0, roomItems());

    // The menu answers counting from 1, with 0 for no choice, while the selectors count from 0,
    // hence c - 1. Backing out of the menu leaves the current result alone and starts no
    // computation.
    connect(BtnTipoEstadistica, &PaintedImageButton::clicked, this, [this] {
        const int c = menu(BtnTipoEstadistica, stats::TipoNames());
        if (c > 0) {
            ChooseTipo(c - 1);
            CalcularEstadistica();
        }
    });
    connect(BtnPeriodo, &PaintedImageButton::clicked, this, [this] {
        const int c = menu(BtnPeriodo, stats::PeriodoNames());
        if (c > 0) {
            ChoosePeriodo(c - 1);
            CalcularEstadistica();
        }
    });
    connect(BtnAgrupado, &PaintedImageButton::clicked, this, [this] {
        const int c = menu(BtnAgrupado, stats::AgrupadoNames());
        if (c > 0) {
            ChooseAgrupado(c - 1);
            CalcularEstadistica();
        }
    });
    connect(BtnConsulta, &PaintedImageButton::clicked, this, [this] {
        const int c = menu(BtnConsulta, roomItems());
        if (c > 0) {
            ChooseConsulta(c - 1);
            CalcularEstadistica();
        }
    });
    // The state is checked in the handler because these buttons are switched off through BtnState,
    // not through Qt's own enabled flag.
    connect(BtnVrPeriodoMenos, &PaintedImageButton::clicked, this, [this] {
        if (Enabled(BtnVrPeriodoMenos)) {
            StepPeriodo(-1);
            CalcularEstadistica();
        }
    });
    connect(BtnVrPeriodoMas, &PaintedImageButton::clicked, this, [this] {
        if (Enabled(BtnVrPeriodoMas)) {
            StepPeriodo(+1);
            CalcularEstadistica();
        }
    });
    for (PaintedImageButton* b : {BtnVrTabla, BtnVrLineas, BtnVrBarras, BtnVrPastel})
        connect(b, &PaintedImageButton::clicked, this, [this, b] { ChooseView(b); });
    connect(BtnExportarCSV, &PaintedImageButton::clicked, this, [this] { ExportarCSV(); });
    connect(BtnCopiar, &PaintedImageButton::clicked, this, [this] { CopiarImagen(); });
    connect(BtnInforme, &PaintedImageButton::clicked, this, [this] { Informe(); });

    // ChooseView comes first so that one view button is pressed from the start. The grouping rule
    // must run before RecalculaPeriodo, since the title depends on whether the room selector is
    // enabled.
    ChooseView(BtnVrBarras);
    reglaAgrupado(false);
    updateArrows();
    RecalculaPeriodo();
    TraducirSiCambioIdioma();
}

TDlgEstadisticasABS::~TDlgEstadisticasABS() { NumProceso = 0; }

PaintedImageButton* TDlgEstadisticasABS::selector(const QString& name, QWidget* panel)
{
    auto* b = new PaintedImageButton(PaintedButtonKind::Generic, panel);
    b->setObjectName(name);
    b->setFixedHeight(33);
    b->setMinimumWidth(150);
    panel->layout()->addWidget(b);
    return b;
}

// Only creates the button, with the bottom bar as its parent; the constructor places it in the
// layout.
PaintedImageButton* TDlgEstadisticasABS::barButton(const QString& name, const QString& icon)
{
    auto* b = new PaintedImageButton(PaintedButtonKind::Generic, ImaBottom);
    b->setObjectName(name);
    b->IconName = icon;
    b->setFixedHeight(33);
    return b;
}

bool TDlgEstadisticasABS::Enabled(const PaintedImageButton* b) const { return b->BtnState != BtnTag::Disabled; }

// Switches a button between at rest and disabled, repainting only on a real change. Do not use it
// on the four view buttons: enabling a pressed one would put it at rest, and that pressed state is
// the record of the current view.
void TDlgEstadisticasABS::setEnabled(PaintedImageButton* b, bool enabled)
{
    const int state = enabled ? BtnTag::AtRest : BtnTag::Disabled;
    if (b->BtnState != state) {
        b->BtnState = state;
        b->RepaintButton();
    }
}

// Stores the choice in the button itself: the index in HelpContext and the translated text in the
// hint, which RecalculaPeriodo reuses for the title. The index is forced into the list, so with
// three items 7 becomes 2 and -1 becomes 0; an empty list gives 0 and no text. This also brings an
// out-of-range number from the ini file into range.
void TDlgEstadisticasABS::setSelector(PaintedImageButton* b, int index, const QStringList& items)
{
    b->HelpContext = qBound(0, index, qMax(0, int(items.size()) - 1));
    b->SetHint(items.isEmpty() ? QString() : Tra(items.at(b->HelpContext)));
    b->RepaintButton();
}

// Item 0 stands for all rooms, so the index of an item is also the number of its room.
QStringList TDlgEstadisticasABS::roomItems() const
{
    QStringList items{QStringLiteral("Todas")};
    const int n = m_context.session().GetNumConsultas();
    for (int i = 1; i <= n; ++i)
        items << m_context.facade().GetNombreConsulta(i);
    return items;
}

// Offers the translated names and returns the choice counted from 1; 0 means nothing was chosen or
// the button is disabled. When ChooseFromMenu is set it answers in place of the popup menu.
int TDlgEstadisticasABS::menu(PaintedImageButton* at, const QStringList& names)
{
    if (!Enabled(at))
        return 0;
    QStringList items;
    for (const QString& n : names)
        items << Tra(n);
    if (ChooseFromMenu)
        return ChooseFromMenu(items);
    TDlgMenu* m = DlgMenu();
    m->ResetMenu();
    m->ColocaSegunControl(at, TAlign::alTop);
    return m->Execute(QString(), items.join(u'|'), QString(), this);
}

// ---- selector rules

void TDlgEstadisticasABS::ChooseTipo(int index)
{
    setSelector(BtnTipoEstadistica, index, stats::TipoNames());
    const bool porTiempo = stats::IsTimeStatistic(Tipo());
    if (!porTiempo) {
        setSelector(BtnPeriodo, 0, stats::PeriodoNames());
        setSelector(BtnAgrupado, 0, stats::AgrupadoNames());
    }
    setEnabled(BtnPeriodo, porTiempo);
    setEnabled(BtnAgrupado, porTiempo);
    reglaAgrupado(false);
    updateArrows();
    RecalculaPeriodo();
}

// Keeps the room selector and the period in step with the grouping. The flag is true only when the
// grouping itself was just chosen; the period then gives way to it, whereas ChoosePeriodo makes
// the grouping give way.
void TDlgEstadisticasABS::reglaAgrupado(bool userChanged)
{
    // Choosing one room makes no sense when the grouping is already by room, when there are fewer
    // than two rooms, or when the statistic is not over time. The selector then returns to item 0,
    // so a disabled button cannot go on filtering by a room.
    const bool sinConsulta = Agrupado() == stats::PorConsulta || m_context.session().GetNumConsultas() < 2
                             || !stats::IsTimeStatistic(Tipo());
    if (sinConsulta)
        setSelector(BtnConsulta, 0, roomItems());
    setEnabled(BtnConsulta, !sinConsulta);
    // The grouping index may not be lower than the period index. With period 2, choosing grouping
    // 1 brings the period down to 1.
    if (userChanged && Agrupado() < PeriodoIndex())
        setSelector(BtnPeriodo, Agrupado(), stats::PeriodoNames());
}

// Applies a period and keeps the grouping index from falling below it: with grouping 1, choosing
// period 2 raises the grouping to 2. That happens before reglaAgrupado because the raised grouping
// may be the one by room, which disables the room selector.
void TDlgEstadisticasABS::ChoosePeriodo(int index)
{
    setSelector(BtnPeriodo, index, stats::PeriodoNames());
    if (Enabled(BtnAgrupado) && Agrupado() < PeriodoIndex())
        setSelector(BtnAgrupado, PeriodoIndex(), stats::AgrupadoNames());
    reglaAgrupado(false);
    updateArrows();
    RecalculaPeriodo();
}

// Moves the reference date one period back or forward, then chooses the same period again so that
// the bounds, label and title follow the new date.
void TDlgEstadisticasABS::StepPeriodo(int direction)
{
    FechaFiltro = stats::StepPeriodo(PeriodoIndex(), FechaFiltro, direction);
    ChoosePeriodo(PeriodoIndex());
}

void TDlgEstadisticasABS::ChooseAgrupado(int index)
{
    setSelector(BtnAgrupado, index, stats::AgrupadoNames());
    reglaAgrupado(true);
    updateArrows();
    RecalculaPeriodo();
}

// Needs no rule for the other selectors, because they do not depend on the room; only the title
// changes. The caller starts the computation.
void TDlgEstadisticasABS::ChooseConsulta(int index)
{
    setSelector(BtnConsulta, index, roomItems());
    RecalculaPeriodo();
}

// The arrows work only with a period that can move: not with the whole time span, and not when the
// period selector is disabled.
void TDlgEstadisticasABS::updateArrows()
{
    const bool moves = PeriodoIndex() != stats::PeriodoTodo && Enabled(BtnPeriodo);
    setEnabled(BtnVrPeriodoMenos, moves);
    setEnabled(BtnVrPeriodoMas, moves);
}

// Derives the bounds, the label and the title from the selectors, and has to run after each change
// to them. The title takes its words from the button hints and is told which selectors are
// enabled. CalcularEstadistica calls it again because the bounds also depend on the current time.
void TDlgEstadisticasABS::RecalculaPeriodo()
{
    Periodo = stats::PeriodoBounds(PeriodoIndex(), FechaFiltro, NowLocal());
    const QString texto = stats::PeriodoText(PeriodoIndex(), Periodo.from);
    LbPeriodo->setText(texto);
    LbPeriodo->setVisible(!texto.isEmpty());
    StrTitulo = stats::Titulo(Tra(stats::TipoNames().at(Tipo())), PeriodoIndex(), BtnPeriodo->Hint(), texto,
                              BtnAgrupado->Hint(), Enabled(BtnAgrupado), BtnConsulta->Hint(), Enabled(BtnConsulta),
                              [this](const QString& s) { return Tra(s); });
}

// ---- views

void TDlgEstadisticasABS::ChooseView(PaintedImageButton* view)
{
    for (PaintedImageButton* b : {BtnVrTabla, BtnVrLineas, BtnVrBarras, BtnVrPastel}) {
        b->BtnState = b == view ? BtnTag::Pressed : BtnTag::AtRest;
        b->RepaintButton();
    }
    m_stack->setCurrentWidget(view == BtnVrTabla ? static_cast<QWidget*>(Dbg) : FrGrafico);
    if (view != BtnVrTabla)
        FrGrafico->ImaBitmapResize();
}

// Bars are the fallback, so this also answers bars while the table is showing; an image copied or
// a report made from the table view therefore holds a bar chart.
stats::ChartKind TDlgEstadisticasABS::ViewKind() const
{
    if (BtnVrPastel->BtnState == BtnTag::Pressed)
        return stats::ChartKind::Pastel;
    if (BtnVrLineas->BtnState == BtnTag::Pressed)
        return stats::ChartKind::Lineas;
    return stats::ChartKind::Barras;
}

// ---- computation

bool TDlgEstadisticasABS::CalcularEstadistica()
{
    // This run's ticket. While NumProceso still equals it the run is current; a later call,
    // BtnOKClick or closeEvent changes the counter.
    const int numero = ++NumProceso;
    RecalculaPeriodo();
    stats::Request request;
    request.tipo = Tipo();
    request.periodo = PeriodoIndex();
    request.agrupado = Agrupado();
    request.consulta = Consulta();
    request.agrupadoEnabled = Enabled(BtnAgrupado);
    request.consultaEnabled = Enabled(BtnConsulta);
    request.bounds = Periodo;
    request.now = NowLocal();
    // showEvent normally fills these cuts; this covers a computation asked for before the window
    // has been shown. The criterion is limited to 0..2 to stay within the three sets used here.
    if (CortesIMC.empty())
        CortesIMC = stats::CortesSinCeros(TBio().CortesImc[size_t(qBound(0, m_context.settings().GetCriterioObesidad(), 2))]);
    request.cortesImc = CortesIMC;
    request.usarGrasaDir = UsarGrasaDeportiva(m_context.appIni());
    // Entry 0 goes in first so that the position in the list equals the room number.
    request.roomNames = QStringList{m_context.facade().GetNombreConsulta(0)};
    const int rooms = m_context.session().GetNumConsultas();
    for (int i = 1; i <= rooms; ++i)
        request.roomNames << m_context.facade().GetNombreConsulta(i);

    stats::Control control;
    control.token = &NumProceso;
    control.number = numero;
    tWaitPanel panel;
    bool shown = false;
    const qint64 started = TickCountMs();
    // Called as the computation advances; returning false asks it to stop. When the Progress hook
    // is set it decides alone, with no panel and no event processing.
    control.progress = [&](int done, int total) {
        if (Progress)
            return Progress(done, total);
        // The panel appears only after 250 ms, so quick computations do not flash it. The
        // percentage is worked out in 64 bits to avoid overflow: 30 of 120 gives 25, and a total
        // of 0 gives 100.
        if (TickCountMs() - started >= 250 && WaitPanelElapsed(panel, 250)) {
            WaitPanelShow(panel, QString::number(total ? qint64(done) * 100 / total : 100) + QStringLiteral("%\r\n\r\n")
                                     + Tra(QStringLiteral("Pulse \"Escape\" para cancelar")));
            panel.LastStepTick = TickCountMs();
            shown = true;
        }
        // The user may change a selector meanwhile: that starts a newer
        // computation, and this one stops at its next page.
        QCoreApplication::processEvents();
        // Escape counts only once the panel has been shown.
        return !(shown && WaitPanelCancelled(panel));
    };
    stats::Result result;
    // A failure must not leave the wait panel on screen, so it is hidden before the exception goes
    // on to the caller.
    try {
        result = stats::CalcularEstadistica(m_context.data(), request, CacheConsultas, control);
    } catch (...) {
        if (shown)
            WaitPanelHide(panel);
        throw;
    }
    if (shown)
        WaitPanelHide(panel);
    // This test has to come before LastResult is written. A newer computation can start and finish
    // inside processEvents above, and its result is the one to keep.
    if (result.stopped == stats::Stop::Superseded)
        return false;
    LastResult = std::move(result);
    // Escape leaves the partial sums in the table and an empty chart.
    m_chartCleared = LastResult.stopped == stats::Stop::Escape;
    showResult();
    return LastResult.stopped == stats::Stop::None;
}

// Copies LastResult into Cds, for the CSV text, and into the grid's model, as one row or none. The
// chart is then redrawn if it is the current view.
void TDlgEstadisticasABS::showResult()
{
    stats::FillResultTable(Cds, LastResult);
    // Clearing also removes the headers and columns, so both are set again for the new fields.
    m_model->clear();
    m_model->setColumnCount(int(LastResult.fields.size()));
    m_model->setHorizontalHeaderLabels(LastResult.fields);
    if (LastResult.hasRecord) {
        QList<QStandardItem*> items;
        for (double v : LastResult.values) {
            // Amounts get two decimals; other values are shown as whole numbers with the fraction
            // cut off, so 12.9 would read 12.
            auto* item = new QStandardItem(LastResult.currency ? FormatFloat(QStringLiteral("#,##0.00"), v)
                                                               : QString::number(qint64(v)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        m_model->appendRow(items);
    }
    // Room for ten digits plus 12 pixels: with a digit 7 pixels wide, each column is 82.
    const int width = QFontMetrics(Dbg->font()).horizontalAdvance(QStringLiteral("0")) * 10 + 12;
    for (int i = 0; i < m_model->columnCount(); ++i)
        Dbg->setColumnWidth(i, width);
    if (FrGrafico->isVisible() || m_stack->currentWidget() == FrGrafico)
        FrGrafico->ImaBitmapResize();
}

// ---- drawing

void TDlgEstadisticasABS::Pintar(Canvas& canvas, int scale, tFocos* zones)
{
    if (!Cds.active() || (zones && m_chartCleared)) {
        // Zones from the previous drawing would otherwise go on answering the mouse over an empty
        // chart.
        if (zones)
            zones->Empty();
        canvas.clear(Palette().ColorFondo);
        return;
    }
    stats::ChartData data{StrTitulo, LastResult.fields, LastResult.hasRecord ? LastResult.values : std::vector<double>{}};
    const TPalette& p = Palette();
    stats::ChartStyle style{p.ColorFondo, p.ColorCabecera, p.ColorLinea, p.ColorTexto, p.ColorFoco, font()};
    stats::PintarEstadistica(canvas, data, ViewKind(), scale, style, zones, QPointF(LastX, LastY));
}

// Draws the current chart off screen. The background is filled first because a new QImage has
// undefined pixels. The scale affects the drawing only: the clipboard asks for 3 and the report
// for 2, on the same image size.
QImage TDlgEstadisticasABS::ChartImage(int scale)
{
    QImage image(ChartWidth, ChartHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Palette().ColorFondo);
    ImageCanvas canvas(image);
    Pintar(canvas, scale, nullptr);
    return image;
}

// Records the pointer position over the chart, which Pintar passes on to the drawing. The event is
// not consumed; it goes on to the base class.
bool TDlgEstadisticasABS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FrGrafico && event->type() == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        LastX = pos.x();
        LastY = pos.y();
        if (ViewKind() == stats::ChartKind::Pastel) {
            // The slice under the mouse is outlined: repaint when it changes.
            const int zone = FrGrafico->Focos.Buscar(LastX, LastY);
            if (zone != FrGrafico->ZonaBajoElRaton)
                FrGrafico->ImaBitmapResize();
        }
    }
    return TPatronDlg2::eventFilter(watched, event);
}

// ---- outputs

QString TDlgEstadisticasABS::CsvText() const
{
    QStringList titles;
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (!Dbg->isColumnHidden(i))
            titles << m_model->headerData(i, Qt::Horizontal).toString();
    return stats::CsvText(Cds, titles);
}

// Asks for a file, writes the CSV text and offers to show it. The dialog opens in the folder used
// last time; with nothing saved, the default is a bare name, which resolves to the current
// directory. Cancelling leaves both the disk and the remembered file as they were.
void TDlgEstadisticasABS::ExportarCSV()
{
    ini::IniFile& ini = m_context.appIni();
    const QString last = ini.ReadString(SectionName(), QStringLiteral("LastCSVFile"), windowTitle() + QStringLiteral(".CSV"));
    const QString folder = QFileInfo(last).absolutePath();
    const QString proposed = stats::CsvFileName(StrTitulo);
    QString file;
    if (AskCsvFile) {
        file = AskCsvFile(QStringLiteral("Export to CSV format..."), folder, proposed);
    } else {
        QFileDialog dialog(this, QStringLiteral("Export to CSV format..."), folder, QStringLiteral("CSV Files (*.CSV)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("CSV"));
        dialog.selectFile(proposed);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            file = dialog.selectedFiles().front();
    }
    if (file.isEmpty())
        return;
    ini.WriteString(SectionName(), QStringLiteral("LastCSVFile"), file);
    StringToFile(file, CsvText());
    const QString title = Tra(QStringLiteral("Proceso Finalizado"));
    const QString text = QStringLiteral("El proceso de exportación ha finalizado");
    // Each part between bars is one button, its caption before the equals sign and its explanation
    // after. Their order fixes the answers tested below: 1 shows the folder, 2 opens the file, and
    // anything else just ends.
    const QString buttons = QStringLiteral("Ver Carpeta=Muestra la carpeta donde se creo el fichero.|Abrir Fichero=Abre el "
                                           "fichero con la aplicación asociada al su tipo.|Cerrar");
    int choice = 0;
    if (AskChoice) {
        choice = AskChoice(title, text, buttons);
    } else {
        SetDialogAnchor(BtnExportarCSV);
        choice = CallMessageDlgChoice(title, text, buttons, 3, false);
    }
    if (choice == 1)
        ShowInExplorer(file);
    else if (choice == 2)
        fileoutputs::OpenOrTell(m_context, file);
}

void TDlgEstadisticasABS::CopiarImagen()
{
    QGuiApplication::clipboard()->setImage(ChartImage(3));
    const QString title = Tra(QStringLiteral("Copiar al Portapapeles"));
    const QString text = Tra(QStringLiteral("La imagen del gráfico se copió al portapapeles. Realice \"Pegar\" en la "
                                            "aplicación de destino."));
    if (AskChoice)
        AskChoice(title, text, QString());
    else
        CallMessageDlgChoice(title, text, QString(), 1, false);
}

std::unique_ptr<report::Report> TDlgEstadisticasABS::BuildReport() { return stats::ChartReport(ChartImage(2)); }

// The lambda borrows the local report by reference, so it may be called only while this method is
// still running. The chart's title, cleaned for use as a file name, names the output.
void TDlgEstadisticasABS::Informe()
{
    std::unique_ptr<report::Report> rep = BuildReport();
    practice::ShowReportPreview(m_context, this, [&rep] { return report::prepareReport(*rep); },
                                CleanFileName(StrTitulo, QChar(0)), practice::PreviewEmail::NotAvailable);
}

// ---- showing, closing, keys

void TDlgEstadisticasABS::TraducirSiCambioIdioma()
{
    setWindowTitle(Tra(QStringLiteral("Estadísticas")) + QStringLiteral("..."));
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    BtnOK->IconName = QStringLiteral("Salir");
    BtnVrAutoSize(BtnOK);
    findChild<QLabel*>(QStringLiteral("PnlTipoLabel"))->setText(Tra(QStringLiteral("Tipo de Estadística")));
    findChild<QLabel*>(QStringLiteral("PnlPeriodoLabel"))->setText(Tra(QStringLiteral("Periodo")));
    findChild<QLabel*>(QStringLiteral("PnlAgrupadoLabel"))->setText(Tra(QStringLiteral("Agrupado")));
    findChild<QLabel*>(QStringLiteral("PnlConsultaLabel"))->setText(Tra(QStringLiteral("Consulta")));
    TraHintsAndAutoSize(BtnExportarCSV, QStringLiteral("Exportar a CSV"));
    TraHintsAndAutoSize(BtnCopiar, QStringLiteral("Copiar Imagen"));
    TraHintsAndAutoSize(BtnInforme, QStringLiteral("Informe"));
    TraHintsAndAutoSize(BtnVrTabla, QStringLiteral("Tabla"));
    TraHintsAndAutoSize(BtnVrLineas, QStringLiteral("Líneas"));
    TraHintsAndAutoSize(BtnVrBarras, QStringLiteral("Barras"));
    TraHintsAndAutoSize(BtnVrPastel, QStringLiteral("Pastel"));
}

// The order matters. The type comes first because it decides whether period and grouping are
// enabled; if they are not, their saved values are ignored. The grouping comes last and wins a
// conflict: saved indices of period 2 and grouping 1 end with the period at 1. The room starts
// again at item 0, whatever was saved.
void TDlgEstadisticasABS::readSettings()
{
    ini::IniFile& ini = m_context.appIni();
    const QString s = SectionName();
    ChooseTipo(ini.ReadInteger(s, QStringLiteral("BtnTipoEstadistica"), stats::Visitas));
    if (Enabled(BtnPeriodo))
        ChoosePeriodo(ini.ReadInteger(s, QStringLiteral("BtnPeriodo"), 0));
    if (Enabled(BtnAgrupado))
        ChooseAgrupado(ini.ReadInteger(s, QStringLiteral("BtnAgrupado"), 0));
    ChooseConsulta(0);
}

void TDlgEstadisticasABS::writeSettings()
{
    ini::IniFile& ini = m_context.appIni();
    const QString s = SectionName();
    ini.WriteInteger(s, QStringLiteral("BtnTipoEstadistica"), Tipo());
    ini.WriteInteger(s, QStringLiteral("BtnPeriodo"), PeriodoIndex());
    ini.WriteInteger(s, QStringLiteral("BtnAgrupado"), Agrupado());
    ini.WriteInteger(s, QStringLiteral("BtnConsulta"), Consulta());
}

// Each showing drops the cached consultations and reads the obesity cuts again, so data or
// settings changed in the meantime are taken in. The saved selectors are restored only the first
// time; later showings keep the choices already in the window.
void TDlgEstadisticasABS::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    CacheConsultas.clear();
    CortesIMC = stats::CortesSinCeros(TBio().CortesImc[size_t(qBound(0, m_context.settings().GetCriterioObesidad(), 2))]);
    if (!m_restored) {
        m_restored = true;
        TraducirSiCambioIdioma();
        setSelector(BtnConsulta, 0, roomItems());
        readSettings();
    }
    RecalculaPeriodo();
    // The short delay lets the window appear before the computation occupies the thread. With this
    // as context, Qt drops the call if the dialog is destroyed first.
    QTimer::singleShot(10, this, [this] { CalcularEstadistica(); });
}

void TDlgEstadisticasABS::closeEvent(QCloseEvent* event)
{
    writeSettings();
    // Runs are numbered from 1, so 0 matches none of them and a computation still under way counts
    // as overtaken.
    NumProceso = 0;
    TPatronDlg2::closeEvent(event);
}

void TDlgEstadisticasABS::BtnOKClick()
{
    // Raising the counter makes a computation still under way count as overtaken, so it does not
    // fill a window that is being accepted.
    ++NumProceso;
    writeSettings();
    TPatronDlg2::BtnOKClick();
}

// F5 repeats the computation with the same selectors; other keys go to the base class. The
// consultation cache is kept, as only showEvent clears it.
void TDlgEstadisticasABS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        CalcularEstadistica();
        event->accept();
        return;
    }
    TPatronDlg2::keyPressEvent(event);
}

// Opens the window modally, to the right of the anchor if there is one, and returns when it is
// closed.
void TDlgEstadisticasABS::Execute(QWidget* anchor)
{
    if (anchor)
        ColocaSegunControl(anchor, TAlign::alRight);
    exec();
}
