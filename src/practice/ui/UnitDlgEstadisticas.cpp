/*
 * Draws the practice's statistics as charts beside a tree of measures, and builds a printed report
 * from a fixed series of them. Picking a tree node sets IdEstilo; CbxPeriodoChange then works out
 * the period, Calcular turns the extracts in Datos into the table Cds, and ColocarGraficos hands
 * that table to the chart widgets. CargarDatos has to run first, because the calculation and the
 * report both read Datos. NumProceso numbers the calculations, so a newer one, or closing the
 * window, stops one still running. The report takes the same path for each of its styles and
 * photographs the live charts, so it changes the selection while it works and restores it at the
 * end.
 */
#include "practice/ui/UnitDlgEstadisticas.h"

#include "core/CommandLine.h"
#include "core/ui/DialogSupport.h"
#include "core/ui/ProgressPanel.h"
#include "patients/AnalyserFieldReaders.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"
#include "patients/UnitModBio.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/ini/IniFile.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"
#include "practice/ui/ReportPreview.h"
#include "shell/UnitGlobal_SES.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"
#include "shell/SettingsStore.h"
#include "shell/UnitData_Q11.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/StartupModules.h"
#include "shell/ui/UnitFrmMDI.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Serves both as the window's object name and as the ini section that showEvent reads and
// closeEvent writes; changing it would lose the saved place, size and period.
QString SectionName() { return QStringLiteral("DlgEstadisticas"); }

} // namespace

// ---- chart frame on screen

FrameGraficoWidget::FrameGraficoWidget(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent
    // ignores exactly those, so no zone would ever light up.
    setMouseTracking(true);
    frame.font = font();
}

// Keeps two images: m_base holds the chart and m_image is what paintEvent shows. When hovering
// merely adds a glow, m_base is reused and the glow is painted on a copy, so moving the mouse does
// not redraw the whole chart.
void FrameGraficoWidget::paintImage(bool resetZonas, bool resetOffset)
{
    if (width() <= 0 || height() <= 0)
        return;
    // The quick path needs a base of the current size and no reset asked for; after a resize, or
    // on the first paint, the sizes differ and the full chart is drawn.
    const bool glowOnly = !resetZonas && !resetOffset && frame.HoverOnlyGlows() && m_base.size() == size();
    if (!glowOnly) {
        // The chart without the glow, kept for the hover repaints.
        const int hovered = frame.ZonaBajoElRaton;
        // The hovered zone is hidden while the base is drawn, otherwise its highlight would be
        // baked into m_base and stay there after the mouse moved on.
        if (frame.HoverOnlyGlows())
            frame.ZonaBajoElRaton = -1;
        m_base = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        {
            ImageCanvas canvas(m_base);
            frame.Repintar(canvas, width(), height(), resetZonas, resetOffset);
        }
        // When the zones are being reset the old index is not put back, because it pointed into
        // the previous list of zones.
        if (frame.HoverOnlyGlows() && !resetZonas)
            frame.ZonaBajoElRaton = hovered;
    }
    // The two images share their pixels until the glow is painted; QImage then makes its own copy,
    // which leaves m_base unchanged.
    m_image = m_base;
    if (frame.HoverOnlyGlows()) {
        ImageCanvas canvas(m_image);
        frame.PintaResalte(canvas);
    }
    update();
}

void FrameGraficoWidget::Repintar() { paintImage(true, true); }

// Draws for the report on a copy of the frame, so the zones, hover and scale of the chart on
// screen stay as they are. The image is larger by the factor definicion: 713 x 280 at 2 gives 1426
// x 560 pixels.
QImage FrameGraficoWidget::Capturar(int width, int height, int definicion)
{
    stats::TFrameGrafico copy = frame;
    copy.Definicion = definicion;
    // A printed chart must not show the zone that happens to be under the mouse.
    copy.ZonaBajoElRaton = -1;
    QImage image(width * definicion, height * definicion, QImage::Format_ARGB32_Premultiplied);
    ImageCanvas canvas(image);
    copy.Repintar(canvas, image.width(), image.height(), true, true);
    return image;
}

void FrameGraficoWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Covers a paint that comes before an image of this size exists. The update() inside
    // paintImage queues one more paint, which then finds the sizes equal and goes no further.
    if (m_image.size() != size())
        paintImage(true, true);
    p.drawImage(0, 0, m_image);
}

void FrameGraficoWidget::resizeEvent(QResizeEvent*) { paintImage(true, true); }

// Accepting the event keeps it from travelling on to the parent widgets.
void FrameGraficoWidget::wheelEvent(QWheelEvent* e) { e->accept(); }

// Moves made with a button or a modifier key held are ignored, so the lit zone and its hint stay
// as they were during them.
void FrameGraficoWidget::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() != Qt::NoButton || e->modifiers() != Qt::NoModifier)
        return;
    // The frame answers whether the move calls for a repaint; neither the zones nor the offset is
    // reset, which lets paintImage take its quick path.
    if (frame.MouseMove(int(e->position().x()), int(e->position().y())))
        paintImage(false, false);
    // The range check comes first because ZonaBajoElRaton can be -1, which would be no valid index
    // into Zonas.
    const QString hint = frame.ZonaBajoElRatonDentroDelRango()
                             ? QString(frame.Zonas[size_t(frame.ZonaBajoElRaton)].Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                             : QString();
    // The tooltip is touched only when its text changes, so moving within one zone does not make
    // it flicker or jump. The long duration, 1000000 ms or nearly 17 minutes, keeps it up while
    // the mouse rests.
    if (hint != toolTip()) {
        setToolTip(hint);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(e->globalPosition().toPoint(), hint, this, QRect(), 1000000);
    }
}

void FrameGraficoWidget::leaveEvent(QEvent*)
{
    frame.MouseLeave();
    paintImage(false, false);
}

// Passes on each left release without looking at the position; the handler set in CrearGrafico
// checks whether a zone is under the mouse.
void FrameGraficoWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && onClick)
        onClick(this);
}

void FrameGraficoWidget::mouseDoubleClickEvent(QMouseEvent*) { Repintar(); }

// ---- the window

TDlgEstadisticas::TDlgEstadisticas(ShellContext& context, QWidget* parent)
    : TPatronDlg2(parent), m_context(context), m_bio(std::make_unique<TBio>())
{
    setObjectName(SectionName());
    SetBorderStyle(TBorderStyle::bsSizeable);
    resize(1121, 579);
    // The reference date starts at yesterday. PeriodOf and StepPeriod work from it, and it is kept
    // when another kind of period is chosen.
    FechaFiltro = Today() - 1;
    setWindowTitle(Tra(QStringLiteral("Estadísticas")) + QStringLiteral("..."));
    // The inherited OK button serves as the close button and Cancel is hidden, since the window
    // has nothing to confirm.
    BtnOK->SetHint(Tra(QStringLiteral("Cerrar")));
    BtnOK->IconName = QStringLiteral("Salir");
    BtnVrAutoSize(BtnOK);
    BtnCancelar->hide();

    auto* row = new QHBoxLayout(Client);
    row->setContentsMargins(8, 8, 8, 8);
    auto* left = new QVBoxLayout;
    TvwEstilos = new QTreeWidget(Client);
    TvwEstilos->setObjectName(QStringLiteral("TvwEstilos"));
    TvwEstilos->header()->hide();
    TvwEstilos->setMinimumWidth(220);
    TvwEstilos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(TvwEstilos, 1);
    CbxPeriodo = new QComboBox(Client);
    CbxPeriodo->setObjectName(QStringLiteral("CbxPeriodo"));
    // The position of each entry is its meaning: the index goes straight to PeriodOf, StepPeriod
    // and PeriodText and is saved in the ini file. Reordering the list would change what saved
    // settings select.
    for (const char* e : {"Todo", "Día", "Semana", "Mes", "Trimestre", "Año"})
        CbxPeriodo->addItem(Tra(QString::fromUtf8(e)));
    auto* periodRow = new QHBoxLayout;
    BtnPeriodoMenos = new QPushButton(QStringLiteral("<<"), Client);
    BtnPeriodoMas = new QPushButton(QStringLiteral(">>"), Client);
    BtnPeriodoMenos->setObjectName(QStringLiteral("BtnPeriodoMenos"));
    BtnPeriodoMas->setObjectName(QStringLiteral("BtnPeriodoMas"));
    periodRow->addWidget(BtnPeriodoMenos);
    periodRow->addWidget(CbxPeriodo, 1);
    periodRow->addWidget(BtnPeriodoMas);
    left->addLayout(periodRow);
    CbxOcultarMonoCitas = new QCheckBox(Tra(QStringLiteral("Ocultar Pacientes sin evolución")), Client);
    CbxOcultarMonoCitas->setObjectName(QStringLiteral("CbxOcultarMonoCitas"));
    CbxOcultarMonoCitas->setChecked(true);
    left->addWidget(CbxOcultarMonoCitas);
    BtnActualizarDatos = new QPushButton(Tra(QStringLiteral("Actualizar")), Client);
    BtnActualizarDatos->setObjectName(QStringLiteral("BtnActualizarDatos"));
    left->addWidget(BtnActualizarDatos);
    BtnInforme = new QPushButton(Tra(QStringLiteral("Informe")), Client);
    BtnInforme->setObjectName(QStringLiteral("BtnInforme"));
    left->addWidget(BtnInforme);
    LblFechaDatos = new QLabel(Client);
    LblFechaDatos->setObjectName(QStringLiteral("LblFechaDatos"));
    left->addWidget(LblFechaDatos);
    row->addLayout(left);
    auto* right = new QVBoxLayout;
    LblPeriodo = new QLabel(Client);
    LblPeriodo->setObjectName(QStringLiteral("LblPeriodo"));
    right->addWidget(LblPeriodo);
    Area = new QWidget(Client);
    Area->setObjectName(QStringLiteral("Area"));
    right->addWidget(Area, 1);
    row->addLayout(right, 1);
    // The label belongs to Area but to no layout, so it can float over the charts; Calcular raises
    // it when a calculation takes long enough to report.
    LblStatus = new QLabel(Area);
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->hide();

    buildTree();
    // A group heading carries style 0, so clicking one turns the period off and Calcular returns
    // before computing anything. Styles below 20 cover the whole time span, which is why the
    // period box is enabled from 20 upwards.
    connect(TvwEstilos, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        IdEstilo = item->data(0, Qt::UserRole).toInt();
        CbxPeriodo->setEnabled(IdEstilo >= 20);
        CbxPeriodoChange();
    });
    // The activated signal comes from the user's choice and not from setCurrentIndex, so restoring
    // the saved period in showEvent does not start a calculation before the data is loaded.
    connect(CbxPeriodo, &QComboBox::activated, this, [this] { CbxPeriodoChange(); });
    connect(BtnPeriodoMenos, &QPushButton::clicked, this, [this] { CbxPeriodoChange(-1); });
    connect(BtnPeriodoMas, &QPushButton::clicked, this, [this] { CbxPeriodoChange(1); });
    connect(CbxOcultarMonoCitas, &QCheckBox::clicked, this, [this] { Calcular(); });
    connect(BtnInforme, &QPushButton::clicked, this, [this] { Informe(); });
    connect(BtnActualizarDatos, &QPushButton::clicked, this, [this] {
        CargarDatos(true);
        Calcular();
    });
    setMinimumSize(958, 550);
}

TDlgEstadisticas::~TDlgEstadisticas() = default;

// Stores each measure's style number in the item's UserRole data. The tens of that number decide
// how it is computed and drawn: 11-19 as bars of activity over time, 21-29 as differences and
// 31-39 as groups split by sex.
void TDlgEstadisticas::buildTree()
{
    struct Node { const char* text; int estilo; };
    const auto group = [&](const char* name, std::initializer_list<Node> nodes) {
        auto* g = new QTreeWidgetItem(TvwEstilos, QStringList{Tra(QString::fromUtf8(name))});
        // Headings get 0, and the searches also require a parent, so a heading is not taken for a
        // measure.
        g->setData(0, Qt::UserRole, 0);
        for (const Node& n : nodes) {
            auto* item = new QTreeWidgetItem(g, QStringList{Tra(QString::fromUtf8(n.text))});
            item->setData(0, Qt::UserRole, n.estilo);
        }
    };
    group("Gestión", {{"Num. Visitas", 12}, {"Num. Controles", 11}, {"Facturación", 13}, {"Ingresos", 14}});
    group("Diferencias", {{"Peso", 21}, {"% Masa Grasa", 22}, {"% Masa Grasa Hombres", 26}, {"% Masa Grasa Mujeres", 27},
                          {"% Agua Corporal Total", 25}, {"IMC", 23}, {"Masa Muscular Total", 24}});
    group("Grupos", {{"Estado por IMC", 31}, {"Estado por Masa Grasa", 32}, {"Cambio en el Peso (%)", 35},
                     {"Cambio en el Peso (% kg)", 33}, {"Cambio en Masa Grasa", 34}, {"Cambio en Masa Muscular T.", 36}});
    TvwEstilos->expandAll();
}

QString TDlgEstadisticas::nodeGroupText(QTreeWidgetItem* item) const
{
    return item && item->parent() ? item->parent()->text(0) : QString();
}

void TDlgEstadisticas::NombrarNodosMasaMuscular()
{
    // The muscle mass as the file page names it for the current patient's
    // readings and the practice's setting.
    const PatientPageState* patient = m_context.moduleHooks().patientState;
    // The untranslated name is kept as well as the translated one, because the test for style 36
    // below compares it with the Spanish text and must not depend on the language.
    const QString nombre = GetFieldNameInBody(QStringLiteral("Masa Muscular Total"), false,
                                              m_context.settings().Live().Ajustes.BtnChkUsarMasaMuscularTotal,
                                              patient && patient->EsInBody);
    NombreMasaMuscular = Tra(nombre);
    for (QTreeWidgetItemIterator it(TvwEstilos); *it; ++it) {
        const int estilo = (*it)->data(0, Qt::UserRole).toInt();
        if (!(*it)->parent())
            continue;
        if (estilo == 24)
            (*it)->setText(0, NombreMasaMuscular);
        else if (estilo == 36)
            (*it)->setText(0, nombre != QStringLiteral("Masa Muscular Total") ? Tra(QStringLiteral("Cambio en Masa Magra"))
                                                                             : Tra(QStringLiteral("Cambio en Masa Muscular T.")));
    }
}

void TDlgEstadisticas::showEvent(QShowEvent* event)
{
    TPatronDlg2::showEvent(event);
    // The file page names the measures; it is created when missing (the
    // patient's windows are closed once the window has shown).
    if (StartupModuleHook* page = m_context.moduleHooks().filePageWindow; page && !page->exists())
        page->create();
    NombrarNodosMasaMuscular();
    ini::IniFile& ini = m_context.appIni();
    const QString s = SectionName();
    // Size and period are restored on the first showing only, so later showings keep what the user
    // has set since; the position is read again each time.
    if (!m_restored) {
        m_restored = true;
        resize(ini.ReadInteger(s, QStringLiteral("Width"), 1121), ini.ReadInteger(s, QStringLiteral("Height"), 579));
        // A saved index outside the list is pulled into 0 to 5, so 9 becomes 5 and -1 becomes 0.
        CbxPeriodo->setCurrentIndex(qBound(0, ini.ReadInteger(s, QStringLiteral("CbxPeriodo"), 0), 5));
    }
    // The place the window was closed at; the first time, where it was put.
    move(ini.ReadInteger(s, QStringLiteral("Left"), x()), ini.ReadInteger(s, QStringLiteral("Top"), y()));
    AsegurateQueNoEsteFuera();
    // The load waits for a short timer so that showEvent can return and the window can appear
    // before work that may take long. The order matters: SetEstiloId starts a calculation, which
    // needs the data loaded just before.
    QTimer::singleShot(10, this, [this] {
        CargarDatos(false);
        // The statistics are the practice's, not a patient's: the patient's windows close.
        if (auto* main = qobject_cast<TFrmMDI*>(DlgMainWindow()))
            main->CierraVentanas();
        SetEstiloId(IsDebugOption() ? 27 : 11);
    });
}

// Looks for the visible chart under the mouse and sends it a copy of the event with the position
// converted to its own coordinates. False means no chart was there and the event is still to be
// handled.
bool TDlgEstadisticas::FormMouseWheel(QWheelEvent* wheel)
{
    const QPoint at = wheel->globalPosition().toPoint();
    for (FrameGraficoWidget* g : Area->findChildren<FrameGraficoWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (g->isVisible() && g->rect().contains(g->mapFromGlobal(at))) {
            QWheelEvent copy(g->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(), wheel->pixelDelta(),
                             wheel->angleDelta(), wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
            QApplication::sendEvent(g, &copy);
            return true;
        }
    return false;
}

bool TDlgEstadisticas::eventFilter(QObject* watched, QEvent* event)
{
    // After the base's handling (the window holds no grid to page), the
    // wheel goes to the chart under the mouse.
    if (m_cargando && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Escape is taken only when it belongs to this window, and it is swallowed so that it
        // stops the load instead of also closing the dialog; the progress callback in CargarDatos
        // picks up the flag.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            m_escapeEnCarga = true;
            return true;
        }
    }
    // Events already addressed to a chart are passed over, since FormMouseWheel sends its copy
    // there and catching it again would go round in a loop.
    if (event->type() == QEvent::Wheel && !qobject_cast<FrameGraficoWidget*>(watched)) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && isVisible() && FormMouseWheel(static_cast<QWheelEvent*>(event)))
            return true;
    }
    return TPatronDlg2::eventFilter(watched, event);
}

void TDlgEstadisticas::closeEvent(QCloseEvent* event)
{
    ini::IniFile& ini = m_context.appIni();
    const QString s = SectionName();
    ini.WriteInteger(s, QStringLiteral("Left"), x());
    ini.WriteInteger(s, QStringLiteral("Top"), y());
    ini.WriteInteger(s, QStringLiteral("Height"), height());
    ini.WriteInteger(s, QStringLiteral("Width"), width());
    ini.WriteInteger(s, QStringLiteral("CbxPeriodo"), CbxPeriodo->currentIndex());
    // Calculations are numbered from 1, so 0 matches none of them and one still running stops at
    // its next progress report.
    NumProceso = 0;
    TPatronDlg2::closeEvent(event);
}

void TDlgEstadisticas::BtnOKClick()
{
    // Raising the number makes a running calculation see that it is out of date and stop before
    // the dialog closes.
    ++NumProceso;
    TPatronDlg2::BtnOKClick();
}

void TDlgEstadisticas::resizeEvent(QResizeEvent* event)
{
    TPatronDlg2::resizeEvent(event);
    // The zero timer lets the layout give Area its new size first; the charts are placed from that
    // size, not from the window's.
    QTimer::singleShot(0, this, [this] { ColocarGraficos(); });
}

// Fills Datos and shows its date. With refresh false it returns at once when the data is already
// there, so callers can ask for it freely; true forces a new read.
void TDlgEstadisticas::CargarDatos(bool refresh)
{
    // The extracts are read once for the window's life, unless refreshed.
    if (!refresh && Datos.loaded)
        return;
    // A rebuild shows its progress in the wait panel; Escape stops it, and
    // the extracts stay as they were (nothing is written).
    bool shown = false;
    // Returning false tells the reader to stop. The panel opens at the first report, so a load
    // that reports nothing shows none, and after that it is stepped at most every 250 ms.
    const auto progress = [this, &shown](const QString& table, int percent) {
        if (m_escapeEnCarga)
            return false;
        const QString text = QStringLiteral("Processing...\n") + table + u'\n' + QString::number(percent) + u'%';
        if (!shown) {
            shown = true;
            WaitPanelShow(WaitPanel, text);
        } else if (WaitPanelElapsed(WaitPanel, 250) && WaitPanelStep(WaitPanel, text)) {
            return false;
        }
        return !WaitPanelCancelled(WaitPanel);
    };
    m_cargando = true;
    m_escapeEnCarga = false;
    // The guard clears the flag however the load ends; left set, it would make the event filter go
    // on swallowing Escape.
    const auto done = qScopeGuard([this] { m_cargando = false; });
    clinical::CargarDatos(m_context.data(), clinical::CachePath(m_context.dataRoot()), refresh, Datos, progress);
    if (shown)
        WaitPanelHide(WaitPanel);
    // Names remembered for the chart hints are dropped, so they are looked up again after a load.
    m_nombres.clear();
    LblStatus->hide();
    LblFechaDatos->setText(Datos.loaded ? Tra(QStringLiteral("Datos del día")) + u'\n'
                                              + Datos.fechaDatos.toString(QStringLiteral("dd/MM/yyyy"))
                                        : QString());
}

// Selects a measure from code. Setting the current item does not emit itemClicked, so the steps of
// the click handler are repeated here. A number that no measure carries, such as 0, changes
// nothing.
void TDlgEstadisticas::SetEstiloId(int estilo)
{
    for (QTreeWidgetItemIterator it(TvwEstilos); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toInt() == estilo && (*it)->parent()) {
            TvwEstilos->setCurrentItem(*it);
            IdEstilo = estilo;
            CbxPeriodo->setEnabled(IdEstilo >= 20);
            CbxPeriodoChange();
            return;
        }
}

// Works out the period and recalculates. A step of -1 or 1 first moves the reference date by one
// period; 0, the plain change of entry or style, leaves the date alone.
void TDlgEstadisticas::CbxPeriodoChange(int step)
{
    const int entry = CbxPeriodo->currentIndex();
    // The arrows and the period text make sense only for a limited period, so they are off for the
    // first entry and for the styles that disable the box.
    const bool arrows = entry != clinical::Todo && CbxPeriodo->isEnabled();
    BtnPeriodoMenos->setEnabled(arrows);
    BtnPeriodoMas->setEnabled(arrows);
    if (step != 0)
        FechaFiltro = clinical::StepPeriod(entry, FechaFiltro, step);
    Periodo = clinical::PeriodOf(entry, FechaFiltro);
    LblPeriodo->setText(clinical::PeriodText(entry, CbxPeriodo->currentText(), Periodo));
    LblPeriodo->setVisible(arrows);
    Calcular();
}

void TDlgEstadisticas::Calcular()
{
    // The number is taken before the style is checked, so even choosing a heading stops a
    // calculation that is still running.
    const int numero = ++NumProceso;
    // Hiding patients without change matters to measures that compare values, 21-29 and 33-39; the
    // states 31 and 32 leave the box disabled.
    CbxOcultarMonoCitas->setEnabled((IdEstilo >= 21 && IdEstilo <= 29) || (IdEstilo >= 33 && IdEstilo <= 39));
    const bool family = (IdEstilo >= 11 && IdEstilo <= 19) || (IdEstilo >= 21 && IdEstilo <= 29)
                        || (IdEstilo >= 31 && IdEstilo <= 39);
    if (!family)
        return;
    clinical::Request rq;
    rq.estilo = IdEstilo;
    // A disabled period box means the whole time span, whatever entry it still shows. Style 12,
    // for instance, is computed over everything even with a month selected.
    rq.period = CbxPeriodo->isEnabled() ? Periodo : clinical::PeriodOf(clinical::Todo, 0);
    rq.ocultarMonoCitas = CbxOcultarMonoCitas->isChecked();
    rq.today = Today();
    rq.bio = m_bio.get();
    rq.usarGrasaDir = UsarGrasaDeportiva(m_context.appIni());
    rq.criterio = m_context.settings().GetCriterioObesidad();
    QElapsedTimer shown;
    shown.start();
    LblStatus->setText(Tra(QStringLiteral("Filtrando...")) + QStringLiteral(" 0%"));
    // Events are processed here so the window stays alive, which lets a click start another
    // calculation inside this one. Say this run is 1: the inner run becomes 2 and sets the number
    // to 0 when it finishes, so this one no longer matches and stops.
    rq.progress = [&](int percent) {
        if (shown.elapsed() >= 250) {
            shown.restart();
            LblStatus->setText(Tra(QStringLiteral("Filtrando...")) + u' ' + QString::number(percent) + u'%');
            LblStatus->show();
            LblStatus->raise();
            QApplication::processEvents();
        }
        return NumProceso == numero;
    };
    bool stopped = false;
    stats::FrameTable table = clinical::Calcular(Datos, rq, &stopped);
    LblStatus->hide();
    // A stopped run leaves Cds as it was, so an incomplete table does not replace the one on
    // screen or one that a newer run has stored.
    if (stopped || NumProceso != numero)
        return;
    Cds = std::move(table);
    NumProceso = 0;
    ColocarGraficos();
}

FrameGraficoWidget* TDlgEstadisticas::Grafico(const QString& name) const
{
    return Area->findChild<FrameGraficoWidget*>(name, Qt::FindDirectChildrenOnly);
}

// Creates the named chart or reuses it, then places, fills and draws it. The coordinates are
// percentages of Area with a gap of 5 on inner edges. In an Area of 1000 x 500, the strip 0-100 by
// 70-100 gets left 0, top 355, width 995 and height 150.
void TDlgEstadisticas::CrearGrafico(const QString& name, int x0, int x1, int y0, int y1, const QStringList& lines)
{
    FrameGraficoWidget* g = Grafico(name);
    if (!g) {
        g = new FrameGraficoWidget(Area);
        g->setObjectName(name);
        g->frame.ColorFondo = palette().color(QPalette::Window);
        g->frame.services.tra = [this](const QString& s) { return Tra(s); };
        // Each name is read from the patient's record once and then kept in m_nombres, so hovering
        // over the same point again needs no second read.
        g->frame.services.nombrePaciente = [this](qint64 id) {
            auto it = m_nombres.find(id);
            if (it == m_nombres.end())
                it = m_nombres.insert(id, GetRegStr(m_context.facade().GetReg(QString::number(id)), QStringLiteral("Nombre")));
            return it.value();
        };
        g->frame.services.bio = m_bio.get();
        g->frame.services.usarGrasaDir = UsarGrasaDeportiva(m_context.appIni());
        // Opens the patient behind the clicked zone. Zones whose RegId is not above the limit do
        // nothing when clicked.
        g->onClick = [this](FrameGraficoWidget* w) {
            if (!w->frame.ZonaBajoElRatonDentroDelRango())
                return;
            const qint64 id = w->frame.Zonas[size_t(w->frame.ZonaBajoElRaton)].RegId;
            if (id > 12000000)
                m_context.facade().CargarPacienteID(QString::number(id), true);
        };
    }
    const int W = Area->width(), H = Area->height();
    const int left = int(std::round(W / 100.0 * x0)) + (x0 > 0 ? 5 : 0);
    const int top = int(std::round(H / 100.0 * y0)) + (y0 > 0 ? 5 : 0);
    const int width = int(std::round(W / 100.0 * (x1 - x0))) - 5;
    const int height = int(std::round(H / 100.0 * (y1 - y0))) - (y1 < 100 ? 5 : 0);
    // In a very small Area the subtracted gaps could give zero or less, so both sizes are kept at
    // 1 or more.
    g->setGeometry(left, top, qMax(1, width), qMax(1, height));
    QTreeWidgetItem* node = TvwEstilos->currentItem();
    QStringList style{QStringLiteral("Título:") + nodeGroupText(node) + QStringLiteral(": ") + (node ? node->text(0) : QString()),
                      QStringLiteral("IdEstilo:") + QString::number(IdEstilo)};
    // The lines of the single chart follow the common title and style number, and together they
    // form the text that tells the frame what to draw.
    style += lines;
    g->frame.styleText = style.join(u'\n');
    g->frame.Cds = Cds;
    // The criterion is set again at each placing, so a changed setting reaches charts that already
    // exist; the services above are set once, at creation.
    g->frame.services.criterio = m_context.settings().GetCriterioObesidad();
    // Drawing comes after the style text, the table and the criterion, because it works from all
    // three.
    g->Repintar();
    g->show();
}

// Chooses the charts for the current style and removes the others. It also runs after a resize,
// when there may be no table yet, hence the first check.
void TDlgEstadisticas::ColocarGraficos()
{
    if (!Cds.active)
        return;
    QStringList keep;
    const QString nodeText = TvwEstilos->currentItem() ? TvwEstilos->currentItem()->text(0) : QString();
    if (IdEstilo >= 11 && IdEstilo <= 19) {
        QStringList lines{QStringLiteral("Modo:Base"), QStringLiteral("IncX:1")};
        if (IdEstilo == 13 || IdEstilo == 14)
            lines << QStringLiteral("FormatoY:#.##0");
        CrearGrafico(QStringLiteral("G1"), 0, 100, 0, 70, lines);
        CrearGrafico(QStringLiteral("G2"), 0, 100, 70, 100,
                     {QStringLiteral("Titulo2:") + Tra(QStringLiteral("Total Por Años")), QStringLiteral("Modo:Año"),
                      QStringLiteral("IncX:1")});
        keep << QStringLiteral("G1") << QStringLiteral("G2");
    } else if (IdEstilo >= 21 && IdEstilo <= 29) {
        // The masks are indexed by IdEstilo - 21: style 22 takes entry 1, "0.0%", and numbers past
        // the end fall back to "0". The X axis drops the decimal digit, so "0.0%" becomes "0.%"
        // there.
        static const QStringList masks{QStringLiteral("0.0 kg\".\""), QStringLiteral("0.0%"), QStringLiteral("0"),
                                       QStringLiteral("0.0 kg\".\""), QStringLiteral("0.0%"), QStringLiteral("0.0%"),
                                       QStringLiteral("0.0%")};
        const QString mask = IdEstilo - 21 < masks.size() ? masks[IdEstilo - 21] : QStringLiteral("0");
        CrearGrafico(QStringLiteral("G1"), 0, 100, 0, 100,
                     {QStringLiteral("Modo:Base"), QStringLiteral("FormatoX:") + QString(mask).replace(QStringLiteral(".0"), QStringLiteral(".")),
                      QStringLiteral("Formato:") + mask});
        keep << QStringLiteral("G1");
    } else {
        // Groups are drawn as two pies side by side from the same table; the Sexo line makes the
        // left one show men (1) and the right one women (2).
        CrearGrafico(QStringLiteral("G1"), 0, 50, 0, 100,
                     {QStringLiteral("Modo:Pastel"), QStringLiteral("Titulo2:") + nodeText + u' ' + Tra(QStringLiteral("en Hombres")),
                      QStringLiteral("Sexo:1"), QStringLiteral("t2:") + nodeText});
        CrearGrafico(QStringLiteral("G2"), 50, 100, 0, 100,
                     {QStringLiteral("Modo:Pastel"), QStringLiteral("Titulo2:") + nodeText + u' ' + Tra(QStringLiteral("en Mujeres")),
                      QStringLiteral("Sexo:2"), QStringLiteral("t2:") + nodeText});
        keep << QStringLiteral("G1") << QStringLiteral("G2");
    }
    // Going from style 12 to 21, for example, leaves G2 without a use, and it is deleted when
    // control returns to the event loop.
    for (FrameGraficoWidget* g : Area->findChildren<FrameGraficoWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!keep.contains(g->objectName()))
            g->deleteLater();
}

void TDlgEstadisticas::Execute(QWidget* anchor)
{
    // This place holds until the window has been closed once; after that showEvent moves the
    // window to the saved position.
    if (anchor)
        ColocaSegunControl(anchor, TAlign::alRight);
    exec();
}

// ---- report

QString TDlgEstadisticas::AgregarLeyenda(const QString& frameName) const
{
    // Collects the zone texts of a chart, one per line. Each line begins with its line break, so a
    // filled legend starts with an empty line that separates it from the paragraph above.
    QString out;
    FrameGraficoWidget* g = Grafico(frameName);
    if (!g)
        return out;
    for (const stats::tTmZonas& z : g->frame.Zonas) {
        QString t = z.Texto;
        t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        // One pass only halves a run of spaces, four becoming two, so it repeats until no double
        // space is left.
        while (t.contains(QStringLiteral("  ")))
            t.replace(QStringLiteral("  "), QStringLiteral(" "));
        // Leaves out empty shares. The space before the zero matters: " 0%" is dropped while "
        // 10%" stays.
        if (!t.contains(QStringLiteral(" 0%")))
            out += u'\n' + t;
    }
    return out;
}

namespace {

// The rich text of one report row, line by line (`AgregarLinea`).
class TextoPaso
{
public:
    TextoPaso() : m_doc(std::make_shared<QTextDocument>()), m_cursor(m_doc.get()) {}
    void titulo(const QString& text) { linea(text, 14, true); }
    void linea(const QString& text = QString(), int size = 10, bool bold = false)
    {
        // A new document already contains one block, so the first line uses it; inserting another
        // would leave a blank line at the top of each row.
        if (!m_first)
            m_cursor.insertBlock();
        m_first = false;
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Liberation Sans")});
        f.setFontPointSize(size);
        f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        // The block gets the format too, so an empty line takes the height of its own font size.
        m_cursor.setBlockCharFormat(f);
        m_cursor.insertText(text, f);
    }
    // Lines separated by line breaks, in the body's size.
    void lineas(const QString& text)
    {
        for (const QString& l : text.split(u'\n'))
            linea(l);
    }
    std::shared_ptr<const QTextDocument> documento() const { return m_doc; }

private:
    // The document is declared before the cursor because members are built in that order and the
    // cursor is constructed on the document.
    std::shared_ptr<QTextDocument> m_doc;
    QTextCursor m_cursor;
    bool m_first = true;
};

} // namespace

// Builds the sixteen report rows by driving the window itself: each SetEstiloId recalculates and
// redraws, and the charts are then captured. The rows therefore follow the period and the check
// box as the user left them.
std::vector<TDlgEstadisticas::PasoInforme> TDlgEstadisticas::PasosInforme()
{
    const int remembered = IdEstilo;
    std::vector<PasoInforme> pasos;
    // Charts are captured at double resolution; a missing chart gives a null image, which the
    // report later leaves out.
    const auto capture = [&](const QString& name, int w, int h) {
        FrameGraficoWidget* g = Grafico(name);
        return g ? g->Capturar(w, h, 2) : QImage();
    };
    const auto nodeText = [&](int estilo) {
        for (QTreeWidgetItemIterator it(TvwEstilos); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == estilo && (*it)->parent())
                return (*it)->text(0);
        return QString();
    };
    const auto paso = [&](const TextoPaso& texto, const QImage& grafico) { pasos.push_back({texto.documento(), grafico}); };

    // Steps 1-4: visits and controls.
    const double total = double(Datos.pac.size());
    double mujeres = 0, hombres = 0;
    for (const clinical::PacRow& p : Datos.pac) {
        // Patients with another value count in the total alone, so the two percentages need not
        // add up to 100.
        if (p.sexo == 1)
            ++hombres;
        else if (p.sexo == 2)
            ++mujeres;
    }
    const auto n0 = [](double v) { return NumToText(0, true, v); };
    QString t366 = Tra(QStringLiteral("366"), QStringLiteral("En la base de datos hay un total de %.0n pacientes de los cuales "
                                                             "%.0n (%.0n%%) son mujeres y %.0n (%.0n%%) hombres."));
    // The values fill the placeholders from left to right, so a translation has to keep this
    // order. With 200 patients, 120 of them women, the text reads 200, 120 (60%), 80 (40%). Values
    // without a placeholder left are ignored.
    for (const QString& v : {n0(total), n0(mujeres), n0(mujeres * SafeDiv(100, total)), n0(hombres),
                             n0(hombres * SafeDiv(100, total))}) {
        const qsizetype at = t366.indexOf(QStringLiteral("%.0n"));
        if (at >= 0)
            t366.replace(at, 4, v);
    }
    t366.replace(QStringLiteral("%%"), QStringLiteral("%"));
    // The style must be selected before the capture below, which takes whatever the charts show at
    // that moment.
    SetEstiloId(12);
    {
        TextoPaso t;
        t.titulo(Tra(QStringLiteral("364"), QStringLiteral("Estadísticas de pacientes")));
        t.linea();
        t.linea(Tra(QStringLiteral("365"), QStringLiteral("El siguiente informe se realizó a partir de la información existente en fecha"))
                + u' ' + Datos.fechaDatos.toString(QStringLiteral("dd/MM/yyyy")) + u'.');
        t.linea(t366);
        t.linea();
        t.linea(Tra(QStringLiteral("367"), QStringLiteral("Estos gráficos muestran la evolución, por meses y por años, del número de "
                                                          "pacientes que han sido visitados. Se considera que existe una visita "
                                                          "cuando se ha añadido cualquier elemento al historio del paciente. Si "
                                                          "existen varios elementos en una misma fecha no se consideran en el gráfico.")));
        paso(t, capture(QStringLiteral("G1"), 713, 280));
    }
    // The yearly chart gets a row of its own with no text, because a row holds one picture.
    paso(TextoPaso(), capture(QStringLiteral("G2"), 713, 122));
    SetEstiloId(11);
    {
        TextoPaso t;
        t.linea();
        t.linea();
        t.titulo(Tra(QStringLiteral("368"), QStringLiteral("Estadísticas de Registros")));
        t.linea();
        t.linea(Tra(QStringLiteral("369"), QStringLiteral("Estos gráficos muestran la evolución, por meses y por años, del número de "
                                                          "elementos de Bioimpedancia y Dietas realizadas.")));
        paso(t, capture(QStringLiteral("G1"), 713, 280));
    }
    paso(TextoPaso(), capture(QStringLiteral("G2"), 713, 122));

    // Steps 5-16: the groups, men and women.
    struct Grupo { int estilo; const char* key; const char* text; };
    // Each entry pairs a style with the key of its translated text. Styles 35 and 33 share the
    // same Spanish wording but have separate keys; the %s of 36 is replaced by the name set in
    // NombrarNodosMasaMuscular.
    const Grupo grupos[] = {
        {31, "370", "Este gráfico muestra el Estado por Imc actual de cada uno de los pacientes."},
        {32, "371", "Este gráfico muestra el Estado por Masa Grasa actual de cada uno de los pacientes."},
        {35, "372", "Este gráfico muestra los cambios relativos de Peso entre la primera y la última visita de cada uno de los pacientes."},
        {33, "373", "Este gráfico muestra los cambios relativos de Peso entre la primera y la última visita de cada uno de los pacientes."},
        {34, "374", "Este gráfico muestra los cambios relativos de Masa Grasa entre la primera y la última visita de cada uno de los pacientes."},
        {36, "375", "Este gráfico muestra los cambios relativos de %s entre la primera y la última visita de cada uno de los pacientes."},
    };
    for (const Grupo& g : grupos) {
        SetEstiloId(g.estilo);
        // The period is added only while the arrows are enabled, that is, when the figures cover a
        // limited period.
        const QString periodo = BtnPeriodoMas->isEnabled() ? u' ' + LblPeriodo->text() : QString();
        QString text = Tra(QString::fromLatin1(g.key), QString::fromUtf8(g.text));
        text.replace(QStringLiteral("%s"), NombreMasaMuscular);
        TextoPaso t;
        t.titulo(nodeText(g.estilo));
        t.linea();
        t.linea(text + periodo);
        t.lineas(AgregarLeyenda(QStringLiteral("G1")));
        // The pies are captured upright, 304 x 407, and this shape later makes the report give
        // them the narrower width.
        paso(t, capture(QStringLiteral("G1"), 304, 407));
        TextoPaso t2;
        t2.lineas(AgregarLeyenda(QStringLiteral("G2")));
        paso(t2, capture(QStringLiteral("G2"), 304, 407));
    }
    // Puts the user's own measure back, which also recalculates and redraws its charts.
    SetEstiloId(remembered);
    return pasos;
}

// Lays out a page whose single data band is printed once per row, with the text and picture
// swapped in just before each printing. The caller owns the report.
std::unique_ptr<report::Report> TDlgEstadisticas::GenerarInforme()
{
    // The rows are shared with the print callback, which lives in the report and is still used
    // after this method has returned.
    auto pasos = std::make_shared<std::vector<PasoInforme>>(PasosInforme());
    auto rep = std::make_unique<report::Report>();
    report::ReportPage& page = rep->addPage(QStringLiteral("Page1"));
    page.leftMarginMm = page.topMarginMm = page.rightMarginMm = page.bottomMarginMm = 14;
    const qreal W = page.printableRect().width();
    // Page header: the centre and doctor, the page number and the title.
    report::Band& header = page.addBand(report::BandKind::PageHeader, QStringLiteral("PageHeader1"), 40);
    const TSES& ses = m_context.session();
    // Expressions are switched off so that brackets in the centre's or doctor's name print as
    // written; the page number beside it needs them for its counters.
    header.addMemo(QStringLiteral("Memo4"), QRectF(0, 0, W * 0.6, 20), ses.Centro() + QStringLiteral(" - ") + ses.Doctor())
        .allowExpressions = false;
    report::MemoObject& pageNo = header.addMemo(QStringLiteral("Memo1"), QRectF(W * 0.6, 0, W * 0.4, 20),
                                                Tra(QStringLiteral("Página [Page#] de [TotalPages#]")));
    pageNo.alignment = Qt::AlignRight | Qt::AlignTop;
    report::MemoObject& title = header.addMemo(QStringLiteral("Memo2"), QRectF(0, 20, W, 20),
                                               Tra(QStringLiteral("Informe Estadístico")));
    title.font.setBold(true);
    title.allowExpressions = false;

    // One data band of sixteen rows: its rich-text cell and, in its child
    // band, the chart centred.
    report::Band& data = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 16);
    data.rowCount = int(pasos->size());
    data.stretch = true;
    data.allowSplit = true;
    report::MemoObject& rich = data.addMemo(QStringLiteral("Rich1"), QRectF(0, 0, W, 14));
    rich.stretch = true;
    rich.allowExpressions = false;
    report::Band& child = page.addBand(report::BandKind::Child, QStringLiteral("Child1"), 4);
    data.child = &child;
    // The one-unit rectangle is a placeholder; the callback sizes the picture before its band is
    // printed.
    child.addPicture(QStringLiteral("Picture1"), QRectF(0, 2, 1, 1));

    // The row counter, from 1 at the start of each pass.
    auto fila = std::make_shared<int>(1);
    // The callback holds a plain pointer because it is stored in the report itself; handing the
    // unique_ptr to the caller does not move the object it points to.
    report::Report* r = rep.get();
    rep->onBeginDoc = [fila] { *fila = 1; };
    rep->onBeforePrint = [r, fila, pasos, W](report::ReportComponent& c) {
        if (c.name() == QLatin1String("MasterData1")) {
            const size_t k = size_t(*fila - 1);
            auto* memo = static_cast<report::MemoObject*>(r->findObject(QStringLiteral("Rich1")));
            auto* pic = static_cast<report::PictureObject*>(r->findObject(QStringLiteral("Picture1")));
            // The counter starts at 1 and the index at 0; an index past the end would repeat the
            // last row instead of reading outside the list.
            const PasoInforme& p = (*pasos)[std::min(k, pasos->size() - 1)];
            memo->document = p.texto;
            pic->image = p.grafico;
            // The counter moves on with the main band. Its child band uses the picture already set
            // here, so it must be printed after it.
            ++*fila;
        } else if (c.name() == QLatin1String("Child1")) {
            auto& band = static_cast<report::Band&>(c);
            auto* pic = static_cast<report::PictureObject*>(r->findObject(QStringLiteral("Picture1")));
            // The picture shows when the step took a drawing: 500 units wide
            // when the drawing is wider than high, else 225.
            const QImage& image = pic->image;
            pic->visible = !image.isNull() && image.width() > 0 && image.height() > 0;
            if (!pic->visible) {
                // Without a picture the child band is reduced to nothing, leaving no gap after the
                // text.
                band.height = 0;
                return;
            }
            // The height follows the drawing's proportions: 1426 x 560 pixels become 500 wide and
            // about 196 high, while a pie of 608 x 814 becomes 225 wide and about 301 high.
            const qreal width = image.width() > image.height() ? 500 : 225;
            const qreal height = width * image.height() / image.width();
            pic->rect = QRectF((W - width) / 2, 2, width, height);
            // The picture starts at 2, so the 4 extra units leave 2 above and 2 below it.
            band.height = height + 4;
        }
    };
    return rep;
}

void TDlgEstadisticas::Informe()
{
    // The rows read Datos directly, so the data has to be there before the report is built; when
    // it is already loaded this costs nothing.
    CargarDatos(false);
    std::unique_ptr<report::Report> rep = GenerarInforme();
    // The lambda refers to the local report and may be called only while this method is still
    // running.
    practice::ShowReportPreview(m_context, this, [&rep] { return report::prepareReport(*rep); },
                                Tra(QStringLiteral("Informe Estadístico")), practice::PreviewEmail::NotAvailable);
}
