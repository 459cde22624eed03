#include "filepage/ui/UnitChdScroll.h"

#include "core/ProcessHooks.h"

#include "core/ColourScheme.h"
#include "shell/HintVectorDrawing.h"
#include "core/LogFile.h"
#include "core/NumberText.h"
#include "core/UnitModDic.h"
#include "filepage/AssessmentVariables.h"
#include "filepage/ElementRenderer.h"
#include "filepage/PagePainter.h"
#include "filepage/PageChartContext.h"
#include "filepage/PageLineChartSource.h"
#include "filepage/TabStrip.h"
#include "charts/LineChart.h"
#include "charts/ui/UnitDlgGrafic.h"
#include "charts/ChartPainter.h"
#include "charts/FacadeRecordSource.h"
#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "filepage/PageNavigation.h"
#include "filepage/DataTable.h"
#include "filepage/Sheets.h"
#include "filepage/ui/PageSheets.h"
#include "filepage/ui/UnitFrameHistorico.h"
#include "filepage/HiddenElements.h"
#include "core/CommandLine.h"
#include "core/RecordText.h"
#include "patients/AnalyserFieldReaders.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/ini/IniFile.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"
#include "shell/UnitGlobal_SES.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/ui/ButtonAnimation.h"
#include "uikit/ui/PaintedImageButton.h"
#ifdef Q11_DEVELOPER_TOOLS
#include "shell/ui/FrmComunShowDatabases.h"
#endif

#include <QBoxLayout>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The editor behind a sheet button of the patient's lists and pages: the
// record editor's section, or the practice module's cash-entry and
// appointment editors for the "+" buttons. False when none is there; after
// a change the patient is loaded again, so the page shows it.
bool OpenSheetEditor(ShellContext& context, const QString& button, QWidget* anchor)
{
    ModuleHooks& hooks = context.moduleHooks();
    RecordFacade& facade = context.facade();
    const qint64 patient = facade.IdPacienteActual();
    if (patient <= 0)
        return false;
    static const QList<QPair<QString, QString>> sections{
        {QStringLiteral("BtnEditApuntesCaja"), QStringLiteral("Apuntes de Caja")},
        {QStringLiteral("BtnEditCitasAgenda"), QStringLiteral("Citas en la Agenda")},
        {QStringLiteral("BtnEditAdjuntos"), QStringLiteral("Ficheros Adjuntos")},
        {QStringLiteral("BtnEditEncuesta"), QStringLiteral("Encuesta")},
        {QStringLiteral("BtnEditEncuestaFitness"), QStringLiteral("EncuestaFitness")},
        {QStringLiteral("BtnEditCondicionesDieta"), QStringLiteral("CondicionesDieta")},
    };
    for (const auto& [name, kind] : sections)
        if (name == button)
            return hooks.recordEditorWindow && hooks.recordEditorWindow->openPatientSection(kind, patient) != 0;
    bool changed = false;
    if (button == QStringLiteral("BtnMasApunte") && hooks.cashEntryEditor)
        changed = hooks.cashEntryEditor->addEntry(QString::number(patient), anchor);
    else if (button == QStringLiteral("BtnMasCita") && hooks.appointmentEditor)
        changed = hooks.appointmentEditor->edit(anchor, patient, QString());
    else
        return false;
    if (changed)
        facade.CargarPacienteID(QString::number(patient), true);
    return true;
}

const QString Section = QStringLiteral("ChdScroll");

// Each header's expand button.
const std::pair<const char16_t*, const char16_t*> ExpandButtons[] = {
    {u"TiFichaPaciente", u"BtnIcoExpFP"},
    {u"TiControlDePeso", u"BtnIcoExpControlDePeso"},
    {u"TitCC1", u"BtnIcoExpCC"},
    {u"TiCCS", u"BtnIcoExp3"},
    {u"TiViScan", u"BtnIcoExpViScan"},
    {u"TiCalorimetría", u"BtnIcoExpMBC"},
    {u"TiPercentiles", u"BtnIcoExpCCP"},
    {u"TiPlanDeObjetivos", u"BtnIcoExpPDO"},
    {u"TiAntropometria", u"BtnIcoExpAntropometria"},
    {u"TiRiesgo", u"BtnIcoExpRiesgo"},
    {u"TiPlanDeEjercicios", u"BtnIcoExpPlanDeEjercicios"},
    {u"TiTendencias", u"BtnIcoExpTendencias"},
    {u"TiValoresDeControl", u"BtnIcoExpValores"},
    {u"TiTablaDeDatos", u"BtnIcoExpTablaDeDatos"},
};

// The painted buttons of the data sheets: the edit button first (tab order
// 0), then the "+" button; and the icon an edit button shows as a tile.
struct SheetButtons
{
    const char16_t* sheet;
    const char16_t* edit;
    const char16_t* add;
    const char16_t* tileIcon;
};
const SheetButtons Sheets[] = {
    {u"PtFotoPaciente", u"BtnMenuFotoFicha", nullptr, nullptr},
    {u"PtDatosPersonales", u"BtnEditFichaPaciente", nullptr, u"Lista_SI+Paciente_ID"},
    {u"PtCaja", u"BtnEditApuntesCaja", u"BtnMasApunte", u"Euro_SI+Paciente_ID"},
    {u"PtCitas", u"BtnEditCitasAgenda", u"BtnMasCita", u"Agenda_SI+Paciente_ID"},
    {u"PtAdjuntos", u"BtnEditAdjuntos", u"BtnMasAdjunto", u"Adjuntos_SI+Paciente_ID"},
    {u"PtNotasPublicas", u"BtnEditNotasG", nullptr, u"Notas_SI+Lapiz"},
    {u"PtNotasPrivadas", u"BtnEditNotasP", nullptr, u"Notas_SI+Lapiz+CandadoCerrado"},
    {u"PtEncuestaHabitos", u"BtnEditEncuesta", nullptr, u"Encuesta_SI+Habitos"},
    {u"PtEncuestaFitness", u"BtnEditEncuestaFitness", nullptr, u"Encuesta_SI+Fitness_ID"},
    {u"PtCondicionesDieta", u"BtnEditCondicionesDieta", nullptr, u"Encuesta_SI+Pera_ID"},
    {u"PtMedicamentos", u"BtnEditMedicamentos", nullptr, u"Encuesta_SI+Tresmo_ID"},
    {u"PtEjercicios", u"BtnEditPlanDeEjercicios", nullptr, nullptr},
};

// The section tabs: hint, icon and the section each one shows.
struct Tab
{
    const char16_t* name;
    const char16_t* hint;
    const char16_t* icon;
    const char16_t* header;
};
const Tab Tabs[] = {
    {u"BtnVRPestaña1", u"Gestión de Paciente", u"Paciente", u"TiFichaPaciente"},
    {u"BtnVRPestaña2", u"Control de Peso", u"Control de Peso", u"TiControlDePeso"},
    {u"BtnVRPestaña3", u"Composición Corporal", u"Composición Corporal", u"TitCC1"},
    {u"BtnVRPestaña4", u"Composición Corporal Segmental", u"Composición Corporal Segmental", u"TiCCS"},
    {u"BtnVRPestaña5", u"Percentiles Pediátricos", u"Percentiles Pediátricos", u"TiPercentiles"},
    {u"BtnVRPestaña6", u"Plan de Objetivos", u"Plan de Objetivos", u"TiPlanDeObjetivos"},
    {u"BtnVRPestaña7", u"Antropometría", u"Perímetros", u"TiAntropometria"},
    {u"BtnVRPestaña8", u"Riesgo CardioVascular", u"Riesgo", u"TiRiesgo"},
    {u"BtnVRPestaña10", u"Plan de ejercicios", u"Ejercicio", u"TiPlanDeEjercicios"},
    {u"BtnVRPestaña11", u"Valores de Control", u"Valores de Control", u"TiValoresDeControl"},
    {u"BtnVRPestaña12", u"Tabla de Datos", u"Tabla de Datos", u"TiTablaDeDatos"},
};

QString S(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

bool IsManagementSheet(const QString& name)
{
    return name == QStringLiteral("PtFotoPaciente") || CompactModeSheets().contains(name);
}

// Chart elements that show no zone hints while the mouse moves over them.
bool ShowsZoneHints(const PageElement& e)
{
    if (e.value(QStringLiteral("Tipo")).compare(QStringLiteral("Gráfico"), Qt::CaseInsensitive) != 0)
        return false;
    static const QStringList without = {
        QStringLiteral("PtDMM"),      QStringLiteral("PtDMG"),       QStringLiteral("PtBMM"),
        QStringLiteral("PtBMG"),      QStringLiteral("PtRMM"),       QStringLiteral("PtRMG"),
        QStringLiteral("PtBar"),      QStringLiteral("PtLMS"),       QStringLiteral("Ptccpp"),
        QStringLiteral("PtCcPa"),     QStringLiteral("PtPPimc"),     QStringLiteral("Ptpppbrazo"),
        QStringLiteral("Ptppptri"),   QStringLiteral("Ptpppsub"),    QStringLiteral("PtCcPg"),
        QStringLiteral("PtCcPffm"),   QStringLiteral("PtCcPmme"),    QStringLiteral("PtCcPmmepor"),
        QStringLiteral("PtCcPmmeffm"), QStringLiteral("PtPdoEvo"),
    };
    return !without.contains(e.name);
}

QColor PanelColour()
{
    return Palette().ColorDialogo.isValid() ? Palette().ColorDialogo : QColor(246, 249, 252);
}

QWidget* panel(const QString& name, QWidget* parent)
{
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, PanelColour());
    w->setPalette(p);
    return w;
}

// The page surface: resizing lays the page out, the wheel eases it.
class PageSurface : public QWidget
{
public:
    PageSurface(TChdScroll& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("Sbx"));
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        m_page.SbxResize();
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const int from = m_page.TimImaScroll.isActive() ? m_page.NewPosImaScroll : m_page.page().SbxOfsetY;
        m_page.ScrollTo(from + event->angleDelta().y());
        event->accept();
    }

private:
    TChdScroll& m_page;
};

// The miniature page (`ImaScroll`): every visible element's bitmap scaled
// to the strip's width at page coordinates, and the visible part outlined.
class ScrollStrip : public QWidget
{
public:
    ScrollStrip(TChdScroll& page, QWidget* parent) : QWidget(parent), m_page(page)
    {
        setObjectName(QStringLiteral("ImaScroll"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), PanelColour());
        const QWidget* sbx = m_page.Sbx;
        if (!sbx || sbx->width() <= 0)
            return;
        const double k = double(width()) / sbx->width();
        const int offset = m_page.page().SbxOfsetY;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PageElement& e : m_page.page().elements()) {
            const PageImage* image = m_page.image(e.name);
            if (!e.visible || !image || image->bitmap().isNull())
                continue;
            const int left = qRound(e.left * k);
            const int top = qRound((e.top - offset) * k);
            const QRect target(left, top, qRound(e.width * k), qRound(e.height * k));
            const QImage* source = &image->bitmap();
            // A data sheet shown as a tile draws its edit button.
            for (const QObject* child : image->children()) {
                const auto* b = qobject_cast<const PageButton*>(child);
                if (b && e.iconTile && b->objectName().startsWith(QStringLiteral("BtnEdit")) && !b->bitmap().isNull())
                    source = &b->bitmap();
            }
            painter.drawImage(target, *source);
        }
        // The part of the page in view, framed by four one-pixel shapes.
        const QColor line = Palette().ColorLinea.isValid() ? Palette().ColorLinea : QColor(80, 138, 178);
        for (const QRect& shape : MarcoDeTira(width(), sbx->width(), sbx->height(), offset))
            painter.fillRect(shape, line);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        setCursor(Qt::SizeVerCursor);
        m_page.ImaScrollMouse(event->position().toPoint().y(), width());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_page.ImaScrollMouse(event->position().toPoint().y(), width());
    }
    void mouseReleaseEvent(QMouseEvent*) override { unsetCursor(); }

private:
    TChdScroll& m_page;
};

// A resize bar of a side panel: dragging it resizes the panel within its
// limits; the release lays the page out again and saves the panels.
class ResizeBar : public QWidget
{
public:
    ResizeBar(TChdScroll& page, const QString& name, bool vertical, QWidget* parent)
        : QWidget(parent), m_page(page)
    {
        setObjectName(name);
        setCursor(vertical ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, PanelColour());
        setPalette(p);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_inicio = event->globalPosition().toPoint();
        m_page.BtnResizeMouseDown(objectName());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->buttons() & Qt::LeftButton)
            m_page.BtnResizeMouseMove(objectName(), event->globalPosition().toPoint() - m_inicio);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_page.BtnResizeMouseUp(objectName());
    }

private:
    TChdScroll& m_page;
    QPoint m_inicio;
};

// A margin strip painted by the page's margin routine.
class MarginStrip : public QWidget
{
public:
    MarginStrip(const QString& name, std::function<void(Canvas&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setObjectName(name);
    }
    void repaintStrip()
    {
        ImageCanvas canvas(size().expandedTo(QSize(1, 1)));
        m_paint(canvas);
        m_bitmap = canvas.takeImage();
        update();
    }
    const QImage& bitmap() const { return m_bitmap; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        repaintStrip();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_bitmap);
    }

private:
    std::function<void(Canvas&)> m_paint;
    QImage m_bitmap;
};

} // namespace

// ---- PageButton ----------------------------------------------------------

// The text of a button without an icon: its name without the first three
// characters, or the short part of its hint, "_" shown as blanks; an edit
// text becomes "=", an add text "+", a menu text "..".
QString PageButtonText(const QString& name, const QString& hint)
{
    QString text = hint.isEmpty() ? name.mid(3) : hint.section(u'|', 0, 0);
    text.replace(u'_', u' ');
    const QString lower = text.toLower();
    if (lower.contains(QStringLiteral("edit")))
        return QStringLiteral("=");
    if (lower.contains(QString::fromUtf8("añadir")) || lower.contains(QStringLiteral("insert")))
        return QStringLiteral("+");
    if (lower.contains(QStringLiteral("menu")))
        return QStringLiteral("..");
    return text;
}

// The hover fade's next level: up by 15 while the mouse is over the button
// (at most 99), down by 15 once it left (at least 0).
int PageButtonFadeStep(int tag, bool over)
{
    if (tag < 1 || tag > 99)
        return tag;
    return over ? std::min(tag + 15, 99) : std::max(tag - 15, 0);
}

PageButton::PageButton(const QString& name, const QString& icon, QWidget* parent) : QWidget(parent), HelpKeyword(icon)
{
    setObjectName(name);
    setCursor(Qt::PointingHandCursor);
    m_fade.setInterval(30);
    connect(&m_fade, &QTimer::timeout, this, [this] {
        const int next = PageButtonFadeStep(Tag, underMouse());
        if (next == Tag || Tag < 1 || Tag > 99) {
            m_fade.stop();
            return;
        }
        Tag = next;
        render(0);
        if (Tag == 0)
            m_fade.stop();
    });
}

void PageButton::render(int)
{
    ++m_renders;
    const TPalette& palette = Palette();
    QColor background = MixColor(palette.ColorCabecera.isValid() ? palette.ColorCabecera : QColor(165, 198, 234), 50,
                                 QColor(Qt::white));
    if (Tag < 0)
        background = palette.ColorBotonInactivo.isValid() ? palette.ColorBotonInactivo : QColor(192, 192, 192);
    else if (Tag == 100)
        background = MixColor(palette.ColorFondo.isValid() ? palette.ColorFondo : QColor(Qt::white), 10, QColor(Qt::black));
    else if (Tag >= 1 && Tag <= 99)
        background = MixColor(background, Tag, palette.ColorRelleno.isValid() ? palette.ColorRelleno : QColor(255, 200, 120));
    const QString name = objectName();
    const bool edit = name.startsWith(QStringLiteral("BtnEdit"));
    const bool expand = name.startsWith(QStringLiteral("BtnIcoExp"));
    ImageCanvas canvas(size().expandedTo(QSize(1, 1)));
    canvas.clear(edit && !HelpKeyword.isEmpty() ? QColor(Qt::white) : background);
    TDlgVectorRenders* icons = DlgVectorRenders();
    if (icons && !HelpKeyword.isEmpty()) {
        const int h = std::max(1, height());
        if (edit && !Tile) {
            // Larger than the button by a quarter of its height on every side.
            const int d = int(RoundHalfEvenInt(h * 0.25));
            icons->RenderIcon(canvas, HelpKeyword, h + 2 * d, h + 2 * d, 1 - d, -d, Tag < 0, false);
        } else {
            icons->RenderIcon(canvas, HelpKeyword, h, h, 0, 0, Tag < 0, false);
        }
    } else if (name.startsWith(QStringLiteral("BtnIco"))) {
        // The drawing of the hint's long part (an expand button's by its state).
        QString hint = Hint;
        if (expand)
            hint = hint.section(u'|', 0, 0) + u'|'
                   + (HelpKeyword == QStringLiteral("Compress")
                          ? QStringLiteral("p,navy(20),black(0),-8,-2,8,-2,8,2,-8,2,-8,-2")
                          : QStringLiteral("p,navy(40),black(0),-8,1,0,12,8,1"));
        if (!hint.section(u'|', 1).isEmpty()) {
            HintDrawingContext context;
            context.Disabled = Tag < 0;
            ProcesaVectores(canvas, hint, TRect{0, 0, 0, 0}, 0, context);
        }
    } else {
        QString text = PageButtonText(name, Hint);
        for (const QObject* child : children())
            if (const auto* label = qobject_cast<const QLabel*>(child))
                text = label->text();
        QFont f = font();
        canvas.setFont(f);
        const int tw = QFontMetrics(f).horizontalAdvance(text);
        const int x = (width() - 22) / 2 - tw / 2 + 11;
        canvas.drawText(QPointF(x, -1), text,
                        Tag < 0 ? QColor(128, 128, 128) : (palette.ColorTexto.isValid() ? palette.ColorTexto : QColor(Qt::black)));
    }
    m_bitmap = canvas.takeImage();
    setToolTip(Hint.section(u'|', 0, 0));
    update();
}

void PageButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (Tag == 0 || (Tag >= 1 && Tag <= 99)) {
        Tag = std::max(Tag, 1);
        render(0);
        m_fade.start();
    }
}

void PageButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (Tag >= 1 && Tag <= 99)
        m_fade.start();
}

void PageButton::mousePressEvent(QMouseEvent* event)
{
    if (Tag >= 0 && rect().contains(event->position().toPoint())) {
        m_fade.stop();
        Tag = 100;
        render(0);
    }
    QWidget::mousePressEvent(event);
}

void PageButton::paintEvent(QPaintEvent*)
{
    if (m_bitmap.size() != size())
        render(0);
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void PageButton::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_bitmap.size() != size())
        render(0);
}

void PageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (Tag == 100) {
        // Released: the hover level fades out from the top.
        Tag = 99;
        render(0);
        m_fade.start();
    }
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && Tag >= 0 && onClick)
        onClick(event->modifiers());
    else if (event->button() == Qt::RightButton && rect().contains(event->position().toPoint()) && Tag >= 0 && onRightClick)
        onRightClick();
}

// ---- PageImage -----------------------------------------------------------

PageImage::PageImage(TChdScroll& page, const QString& name, QWidget* parent) : QWidget(parent), m_page(page)
{
    setObjectName(name);
}

void PageImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void PageImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A new size paints the bitmap again (`ImaBitmapResize`).
    if (m_bitmap.size() != size())
        if (PageElement* e = m_page.page().find(objectName()))
            m_page.render(*e, 0);
}

void PageImage::mouseMoveEvent(QMouseEvent* event)
{
    if (objectName() == QStringLiteral("PtTablaDeDatos"))
        m_page.PtTablaDeDatosMouseMove(*this, event);
    else
        m_page.GenMouseMove(*this, event);
    QWidget::mouseMoveEvent(event);
}

void PageImage::mousePressEvent(QMouseEvent* event)
{
    if (objectName() != QStringLiteral("PtTablaDeDatos")) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Taken here, so that the drag's moves and the release come here too.
    event->accept();
    m_page.PtTablaDeDatosMouseDown(*this, event->button(), event->modifiers(), event->position().toPoint());
}

void PageImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (objectName() != QStringLiteral("PtTablaDeDatos")) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    m_page.PtTablaDeDatosMouseUp(*this);
}

void PageImage::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_page.PtGenDblClick(objectName());
    QWidget::mouseDoubleClickEvent(event);
}

// ---- TChdScroll ----------------------------------------------------------

TChdScroll::TChdScroll(ShellContext& context, PatientPageState& state, QWidget* parent)
    : QWidget(parent), m_context(context), m_state(state), m_catalogue(context.facade()),
      m_hojas(std::make_unique<PageSheets>(context, state))
{
    setObjectName(QStringLiteral("ChdScroll"));
#ifdef Q11_DEVELOPER_TOOLS
    RegisterBrowsable(this, QStringLiteral("CdsCaja"), m_hojas->CdsCajaDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsCitas"), m_hojas->CdsCitasDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsAdjuntos"), m_hojas->CdsAdjuntosDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsCaracteristicas"), m_hojas->CdsCaracteristicasDataSet());
    RegisterBrowsable(this, QStringLiteral("CdsCarFitness"), m_hojas->CdsCarFitnessDataSet());
#endif
    FormCreate();
}

TChdScroll::~TChdScroll()
{
    // The page lives for the whole run and is destroyed with the main window
    // at exit without a close of its own: its panels are saved here.
    savePanelsOrLog();
}

QString TChdScroll::Tra(const QString& key, bool addMissing) const
{
    return m_context.dictionary().Tra(key, key, addMissing);
}

void TChdScroll::FormCreate()
{
    m_page.ModoCompacto = true;
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    ini::IniFile& ini = m_context.appIni();
    // The installation's options, read once when the page is created.
    m_opcionesInstalacion = ReadChartSettings(m_context.settings(), ini, IsDebugOption());
    UsarGrasaDir = m_opcionesInstalacion.usarGrasaDir;
    UsarColoresPorCampo = m_opcionesInstalacion.usarColoresPorCampo;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);

    PnlHistorico = panel(QStringLiteral("PnlHistorico"), this);
    PnlHistorico->setFixedWidth(std::clamp(ini.ReadInteger(Section, QStringLiteral("PnlHistorico.Width"), 205), 100, 300));
    PnlHistorico->setVisible(ini.ReadBool(Section, QStringLiteral("PnlHistorico.Visible"), true));
    row->addWidget(PnlHistorico);
    {
        auto* layout = new QVBoxLayout(PnlHistorico);
        layout->setContentsMargins(0, 0, 0, 0);
        FrameHistorico1 = new TFrameHistorico(m_context, *this, PnlHistorico);
        layout->addWidget(FrameHistorico1);
    }

    PnlContainer = new QWidget(this);
    PnlContainer->setObjectName(QStringLiteral("PnlContainer"));
    auto* container = new QVBoxLayout(PnlContainer);
    container->setContentsMargins(0, 0, 0, 0);
    container->setSpacing(0);
    PnlPestanas = panel(QStringLiteral("PnlPestañas"), PnlContainer);
    PnlPestanas->setFixedHeight(55);
    PnlPestanas->installEventFilter(this);
    container->addWidget(PnlPestanas);
    PnlCambiosEnRegistro = new QLabel(PnlContainer);
    PnlCambiosEnRegistro->setObjectName(QStringLiteral("PnlCambiosEnRegistro"));
    PnlCambiosEnRegistro->setText(
        Tra(QStringLiteral("Hay cambios en este registro,\r\nclique aqui o pulse F5 para actualizarlo.")));
    PnlCambiosEnRegistro->hide();
    PnlCambiosEnRegistro->setCursor(Qt::PointingHandCursor);
    PnlCambiosEnRegistro->installEventFilter(this);
    container->addWidget(PnlCambiosEnRegistro);
    Sbx = new PageSurface(*this, PnlContainer);
    container->addWidget(Sbx, 1);
    row->addWidget(PnlContainer, 1);

    PnlScroll = panel(QStringLiteral("PnlScroll"), this);
    PnlScroll->setFixedWidth(std::clamp(ini.ReadInteger(Section, QStringLiteral("PnlScroll.Width"), 82), 50, 200));
    PnlScroll->setVisible(ini.ReadBool(Section, QStringLiteral("PnlScroll.Visible"), true));
    auto* strip = new QVBoxLayout(PnlScroll);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->addWidget(new ScrollStrip(*this, PnlScroll));
    row->addWidget(PnlScroll);
    MargenW11_Der = new MarginStrip(QStringLiteral("MargenW11_Der"),
                                    [this](Canvas& c) { PintaMargenDerecho(c, margenes()); }, this);
    MargenW11_Der->setFixedWidth(4);
    row->addWidget(MargenW11_Der);

    PnlEvolutivo = panel(QStringLiteral("PnlEvolutivo"), this);
    m_alturaEvolutivo = ini.ReadInteger(Section, QStringLiteral("PnlEvolutivo.Height"), 185);
    LimitaPanelEvolutivo();
    PnlEvolutivo->setVisible(ini.ReadBool(Section, QStringLiteral("PnlEvolutivo.Visible"), true));
    // The evolution chart fills the panel, below the panel's resize bar.
    {
        auto* column = new QVBoxLayout(PnlEvolutivo);
        column->setContentsMargins(0, 6, 0, 0);
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(2);
        column->addLayout(layout);
        layout->addWidget(crearControlesEvolutivo());
        FrameGraficoEvolutivo1 = new TFrameGraficoEvolutivo(PnlEvolutivo);
        FrameGraficoEvolutivo1->setObjectName(QStringLiteral("FrameGraficoEvolutivo1"));
        m_evolutionSource = std::make_unique<FacadeRecordSource>(m_context.facade());
        FrameGraficoEvolutivo1->setRecordSource(m_evolutionSource.get());
        layout->addWidget(FrameGraficoEvolutivo1);
        // The chart's pop-up of the hovered day's records; a double click
        // opens the day's only record at once.
        connect(FrameGraficoEvolutivo1, &TFrameGraficoEvolutivo::imaPressed, this,
                [this](Qt::MouseButton button, int x, int y) { FrameGraficoEvolutivo1ImaMouseDown(button, x, y); });
        connect(FrameGraficoEvolutivo1, &TFrameGraficoEvolutivo::imaDoubleClicked, this,
                [this](int, int) { EvolutivoDobleClick(); });
    }
    BtnResizeHistorico = new ResizeBar(*this, QStringLiteral("BtnResizeHistorico"), false, PnlHistorico);
    BtnResize = new ResizeBar(*this, QStringLiteral("BtnResize"), false, PnlScroll);
    BtnResizeEvo = new ResizeBar(*this, QStringLiteral("BtnResizeEvo"), true, PnlEvolutivo);
    for (QWidget* panel : {PnlHistorico, PnlScroll, PnlEvolutivo})
        panel->installEventFilter(this);
    column->addWidget(PnlEvolutivo);
    MargenW11_Inf = new MarginStrip(QStringLiteral("MargenW11_Inf"),
                                    [this](Canvas& c) { PintaMargenInferior(c, margenes()); }, this);
    MargenW11_Inf->setFixedHeight(4);
    column->addWidget(MargenW11_Inf);

    for (const Tab& t : Tabs) {
        auto* tab = new PaintedImageButton(S(t.name), PnlPestanas);
        tab->IconName = S(t.icon);
        tab->SetHint(Tra(S(t.hint)));
        const QString header = S(t.header);
        connect(tab, &PaintedImageButton::clicked, this, [this, header] { ShowTitle(header); });
        // The layout's tabs: 42 high at Top 6, the first 42 wide, the others 50.
        tab->setGeometry(0, 6, m_tabs.empty() ? 42 : 50, 42);
        tab->hide();
        m_tabs[tab->objectName()] = tab;
    }

    m_esperaTeclado.setInterval(10);
    m_esperaTeclado.setSingleShot(true);
    connect(&m_esperaTeclado, &QTimer::timeout, this, [this] {
        NewPosImaScroll = LimitaObjetivoDeScroll(m_objetivoTeclado, m_page.SbxOfsetYMax);
        TimImaScroll.start();
    });
    setFocusPolicy(Qt::StrongFocus);
    TimImaScroll.setInterval(30);
    TimImaScroll.setSingleShot(true);
    connect(&TimImaScroll, &QTimer::timeout, this, &TChdScroll::TimImaScrollTimer);
    TimHisScroll.setInterval(30);
    TimHisScroll.setSingleShot(true);
    connect(&TimHisScroll, &QTimer::timeout, this, &TChdScroll::TimHisScrollTimer);

    // The sections start collapsed unless their key says expanded; a
    // missing key is written collapsed.
    m_page.NoRecoloques = true;
    m_page.LeeEstadoSecciones(ini);
    for (const PageElement& e : m_page.elements()) {
        const QString key = e.name + QStringLiteral("_Tag");
        if (e.isHeader() && ini.ReadInteger(Section, key, -1) != 0)
            ini.WriteInteger(Section, key, -1);
    }
    m_page.NoRecoloques = false;
    m_page.ZonaBajoElRaton = -1;
    syncImages();
    RestablecerCursoresYTemas();
}

PageImage* TChdScroll::image(const QString& name) const
{
    const auto it = m_images.find(name);
    return it == m_images.end() ? nullptr : it->second;
}

PageButton* TChdScroll::button(const QString& name) const
{
    const auto it = m_buttons.find(name);
    return it == m_buttons.end() ? nullptr : it->second;
}

PaintedImageButton* TChdScroll::tab(const QString& name) const
{
    const auto it = m_tabs.find(name);
    return it == m_tabs.end() ? nullptr : it->second;
}

PageElement* TChdScroll::elementOf(const PageImage& image)
{
    return m_page.find(image.objectName());
}

void TChdScroll::syncImages()
{
    // New elements (bands, control-value thermometers) get their image.
    for (const PageElement& e : m_page.elements()) {
        if (image(e.name))
            continue;
        auto* im = new PageImage(*this, e.name, Sbx);
        im->hide();
        m_images[e.name] = im;
        if (ShowsZoneHints(e))
            im->setMouseTracking(true);
        if (e.isHeader()) {
            for (const auto& [header, name] : ExpandButtons) {
                if (S(header) != e.name)
                    continue;
                auto* b = new PageButton(S(name), e.tag == 0 ? QStringLiteral("Compress") : QStringLiteral("Expand"), im);
                b->Hint = Tra(e.tag == 0 ? QStringLiteral("Contraer") : QStringLiteral("Expandir"));
                b->setGeometry(8, 3, 24, 24);
                const QString h = e.name;
                b->onClick = [this, h](Qt::KeyboardModifiers m) { BtnExpandClick(h, m); };
                m_buttons[b->objectName()] = b;
            }
            crearBotonesDeSeccion(e, im);
        }
        for (const SheetButtons& s : Sheets) {
            if (S(s.sheet) != e.name)
                continue;
            int right = e.width - 2;
            for (const char16_t* name : {s.edit, s.add}) {
                if (!name)
                    continue;
                auto* b = new PageButton(S(name), name == s.edit ? QStringLiteral("Editar") : QStringLiteral("SignoMas"), im);
                right -= 22;
                b->setGeometry(right, 2, 20, 20);
                // The sheets whose editors exist open them; the others run
                // the page's own action, which says what is not available.
                const QString boton = S(name);
                const bool edit = name == s.edit;
                b->onClick = [this, boton, b, edit](Qt::KeyboardModifiers) {
                    if (OpenSheetEditor(m_context, boton, b))
                        return;
                    if (edit)
                        BtnEditClick(boton);
                    else
                        BtnMasClick(boton);
                };
                m_buttons[b->objectName()] = b;
            }
        }
    }
    // Images whose element is gone (the thermometers of another patient).
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (m_page.find(it->first)) {
            ++it;
            continue;
        }
        if (ZonaEnControl == it->second)
            ZonaEnControl = nullptr;
        delete it->second;
        it = m_images.erase(it);
    }
}

void TChdScroll::layoutTile(const PageElement& e)
{
    for (const SheetButtons& s : Sheets) {
        if (S(s.sheet) != e.name || !e.iconTile)
            continue;
        if (s.add)
            if (PageButton* add = button(S(s.add)))
                add->hide();
        if (PageButton* edit = button(S(s.edit))) {
            edit->Tile = true;
            edit->setGeometry(0, 0, 48, 48);
            edit->HelpKeyword = S(s.tileIcon);
            edit->Hint = Tra(e.value(QStringLiteral("Título")));
            edit->render(0);
        }
    }
}

void TChdScroll::placeImages()
{
    syncImages();
    for (const PageElement& e : m_page.elements()) {
        PageImage* im = image(e.name);
        if (!im)
            continue;
        if (e.visible && e.width > 0 && e.height > 0) {
            im->setGeometry(e.left, e.top, e.width, e.height);
            if (e.isHeader())
                colocaBotonesDeSeccion(*im);
            im->show();
        } else {
            im->hide();
        }
    }
    if (PnlScroll)
        PnlScroll->update();
}

RenderEnv TChdScroll::renderEnv(const PageElement& e)
{
    RenderEnv env;
    if (Palette().ColorTexto.isValid())
        env.colorTexto = Palette().ColorTexto;
    env.estadoPaciente = GetRegInt(m_state.RegFichaPaciente, QStringLiteral("Estado"), 0);
    env.escala = m_page.FactorDeEscalaDeGraficos;
    env.esInBody = m_state.EsInBody;
    env.graficoEnInforme = m_graficoEnInforme;
#ifdef Q11_DEVELOPER_TOOLS
    env.marcoDepuracion = MyCommandLine().FindCmd(QStringLiteral("Debug")) && MyCommandLine().FindCmd(QStringLiteral("Rojo"));
#endif
    const int z = m_page.ZonaBajoElRaton;
    PageImage* im = image(e.name);
    if (im && !EstaHaciendoScroll && z >= 0 && z < int(m_page.Zonas.size()) && ZonaEnControl == im
        && m_page.Zonas[size_t(z)].LocalTabOrder == m_page.tabOrderOf(e.name)) {
        env.zona = m_page.Zonas[size_t(z)].LocalRect;
        env.zonaExtra = m_page.Zonas[size_t(z)].ZonaExtra;
    }
    env.titulo = [this](const QString& t) { return Tra(GetFieldNameInBody(t, false, false, m_state.EsInBody), false); };
    env.tra = [this](const QString& key, const QString& def) { return m_context.dictionary().Tra(key, def, true); };
    env.variable = [this](const QString& name, const QString& element) { return CalculaVariable(name, element); };
    if (IsSheetElement(e)) {
        m_sheetEnv = std::make_unique<SheetEnv>(m_hojas->env());
        m_sheetEnv->compacto = m_page.ModoCompacto;
        m_sheetEnv->anchoAreaScroll = Sbx ? Sbx->width() : 0;
        m_sheetEnv->ejercicios = &m_decisions.exerciseRows;
        for (const SheetButtons& s : Sheets) {
            if (S(s.sheet) != e.name)
                continue;
            if (PageButton* b = s.edit ? button(S(s.edit)) : nullptr)
                m_sheetEnv->anchoBotonEditar = b->width();
            if (PageButton* b = s.add ? button(S(s.add)) : nullptr)
                m_sheetEnv->anchoBotonMas = b->width();
        }
        env.hojas = m_sheetEnv.get();
    }
    if (IsDataTableElement(e)) {
        m_tablaEnv = std::make_unique<DataTableEnv>();
        DataTableEnv& t = *m_tablaEnv;
        t.tabla = &m_hojas->CdsTablaDeDatos();
        t.offsetX = m_hojas->OffsetXTDD;
        t.fechaSeleccionada = m_state.FechaRegistroSel;
        if (Palette().ColorTexto.isValid())
            t.colorTexto = Palette().ColorTexto;
        if (Palette().ColorLinea.isValid())
            t.colorLinea = Palette().ColorLinea;
        if (Palette().ColorFondo.isValid())
            t.colorFondo = Palette().ColorFondo;
        t.colorSegunCampo = [this](const QColor& cl, const QString& campo) { return ColorSegunElElCampo(cl, campo); };
        t.ocultoEnInformes = [this](const QString& item) {
            return m_context.appIni().ReadBool(QStringLiteral("TDD"), QStringLiteral("Ocultar_") + item, false);
        };
        if (m_registrarZonas) {
            const int tabOrder = m_page.tabOrderOf(e.name);
            t.agregaZona = [this, tabOrder](const QRect& r, int fila, const QString& hint) {
                m_page.AgregaZona(r, tabOrder, fila, hint);
            };
        }
        env.tablaDeDatos = m_tablaEnv.get();
    }
    env.grafico = [this](PageElement& el, Canvas& canvas, int pass, int top, int px) {
        const PageChartEnv ce = chartEnv();
        PageChartContext context(m_page, el, canvas.size(), top, px, ce);
        PintarGrafico(context, canvas, pass, 2);
    };
    env.graficoLineas = [this](PageElement& el, Canvas& canvas) { PintarGraficoLineas(el, canvas); };
    return env;
}

void TChdScroll::PtGenDblClick(const QString& name)
{
    const PageElement* e = m_page.find(name);
    if (!e || !IsChartElement(*e) || e->iconTile)
        return;
    if (!m_zoom)
        m_zoom = std::make_unique<TDlgGrafic>(m_context, this);
    const TDlgGrafic::Renderer render = [this, name](const QSize& size, int escala) {
        return RenderZoom(name, size, escala);
    };
    const QString label = e->label.join(QStringLiteral("\r\n"));
    if (MostrarZoom) {
        m_zoom->Abrir(label, QSize(e->width, e->height), render, image(name));
        MostrarZoom(*m_zoom);
    } else {
        m_zoom->Mostrar(label, QSize(e->width, e->height), render, image(name));
    }
}

ZoomPicture TChdScroll::RenderZoom(const QString& name, const QSize& size, int escala, const QString& graficoEnInforme)
{
    ZoomPicture out;
    const PageElement* found = m_page.find(name);
    if (!found)
        return out;
    PageElement e = *found;
    e.width = std::max(1, size.width());
    e.height = std::max(1, size.height());
    // The page's scale factor and zones are the page's again afterwards.
    const int factor = m_page.FactorDeEscalaDeGraficos;
    m_page.FactorDeEscalaDeGraficos = escala;
    m_zonasZoom = &out.zones;
    m_graficoEnInforme = graficoEnInforme;
    const auto restore = qScopeGuard([this, factor] {
        m_page.FactorDeEscalaDeGraficos = factor;
        m_zonasZoom = nullptr;
        m_graficoEnInforme.clear();
    });
    ImageCanvas canvas(QSize(e.width, e.height));
    QFont f = font();
    canvas.setFont(f);
    RenderEnv env = renderEnv(e);
    env.zona = QRect();
    env.zonaExtra = QRect();
    ::GenEndDrag(e, canvas, 0, env);
    out.image = canvas.takeImage();
    return out;
}

PageChartEnv TChdScroll::chartEnv()
{
    PageChartEnv ce;
    ce.state = &m_state;
    const settings::TSettings& live = m_context.settings().Live();
    ce.settings.criterioObesidad = m_context.settings().GetCriterioObesidad();
    ce.settings.imcEnKg = live.Ajustes.BtnChkGraficoIMCenKG;
    ce.settings.usarGrasaDir = UsarGrasaDir;
    ce.settings.usarCriterioClub = m_opcionesInstalacion.usarCriterioClub;
    ce.settings.nombreCriterioClub = m_opcionesInstalacion.nombreCriterioClub;
    ce.settings.debug = IsDebugOption();
    ce.coloresVivos = live.Velmora.BtnChkColoresVivos;
    ce.graficoEnInforme = m_graficoEnInforme;
    ce.tra = [this](const QString& key) { return Tra(key); };
    ce.altura = [this] { return m_context.facade().BuscaValor(QStringLiteral("Altura"), QString(), 0, 0); };
    ce.registrarZonas = m_registrarZonas;
    if (m_zonasZoom)
        ce.zonas = [this](const QRect& rect, const QString& hint) { m_zonasZoom->push_back({rect, hint}); };
    return ce;
}

void TChdScroll::PintarGraficoLineas(PageElement& el, Canvas& canvas)
{
    const PageChartEnv ce = chartEnv();
    PageChartContext context(m_page, el, canvas.size(), 0, 0, ce);
    PageLineChartSource source(m_context.facade(), m_decisions.trends, m_state.EsInBody, false);
    const LineChartResult result = ::PintarGraficoLineas(context, canvas, source);
    // The weight percentile tells whether the patient has anything to show
    // on it: without a plotted value the element is not available.
    if (context.LabelValue(QStringLiteral("Modo")).compare(QStringLiteral("PPPeso"), Qt::CaseInsensitive) == 0) {
        el.available = result.puntosPaciente > 0;
        if (PageImage* im = image(el.name))
            im->setCursor(el.available ? Qt::ArrowCursor : Qt::ForbiddenCursor);
    }
}

QString TChdScroll::CalculaVariable(const QString& name, const QString& element)
{
    VariableContext c;
    c.state = &m_state;
    c.UsarGrasaDir = UsarGrasaDir;
    c.criterioObesidad = m_context.settings().GetCriterioObesidad();
    c.elementoEnRender = element;
    const QString n = name.toUpper();
    if (n == QStringLiteral("ESTADOIMC"))
        c.alturaCm = m_context.facade().BuscaValor(QStringLiteral("Altura"), QString(), 0, 0);
    c.tra = [this](const QString& t) { return m_context.dictionary().Tra(t, t, true); };
    return ::CalculaVariable(name, c);
}

void TChdScroll::render(PageElement& e, int pass)
{
    syncImages();
    PageImage* im = image(e.name);
    if (!im)
        return;
    if (IsDataTableElement(e) && pass == 2) {
        // The table is built once per patient; a reload scrolls it back.
        m_hojas->LlenarTablaDeDatosTRV();
        m_hojas->OffsetXTDD = 0;
    }
    if (IsTextElement(e) || ((IsChartElement(e) || IsSheetElement(e) || IsDataTableElement(e)) && !e.iconTile)) {
        // Texts and charts: the renderer's passes (pass 1 sets the height).
        if (pass == 2 && IsTextElement(e))
            return;
        m_page.FactorDeEscalaDeGraficos = 1;
        ImageCanvas canvas(QSize(std::max(1, e.width), std::max(1, e.height)));
        canvas.setFont(font());
        ::GenEndDrag(e, canvas, pass, renderEnv(e));
        if (pass == 0) {
            im->bitmap() = canvas.takeImage();
            im->update();
            // The photo's menu button sits by the photo's right edge.
            PageButton* menu = e.name == QStringLiteral("PtFotoPaciente") ? button(QStringLiteral("BtnMenuFotoFicha")) : nullptr;
            if (menu)
                menu->move(e.width / 2 + e.height / 2 - menu->width(), menu->y());
        }
        return;
    }
    if (pass != 0)
        return;
    m_page.FactorDeEscalaDeGraficos = 1;
    const QSize size(std::max(1, e.width), std::max(1, e.height));
    ImageCanvas canvas(size);
    canvas.setFont(font());
    if (e.isHeader()) {
        int titleX = 42;
        if (PageButton* b = button(QStringLiteral("BtnIcoExpFP")))
            titleX = b->geometry().right() + 1 + 10;
        PintaCabecera(canvas, Tra(e.caption), FechaDeCabecera(e.name, m_state, Tra(QStringLiteral("del"))), titleX);
        for (QObject* child : im->children()) {
            auto* b = qobject_cast<PageButton*>(child);
            if (!b)
                continue;
            if (b->objectName().startsWith(QStringLiteral("BtnIcoExp"))) {
                // The icon and hint say what a click does.
                b->HelpKeyword = e.tag == 0 ? QStringLiteral("Compress") : QStringLiteral("Expand");
                b->Hint = Tra(e.tag == 0 ? QStringLiteral("Contraer") : QStringLiteral("Expandir"));
            }
            b->render(0);
        }
    } else if (e.isBand()) {
        PintaBanda(canvas, Tra(e.caption));
    } else if (e.iconTile) {
        canvas.clear(Qt::white);
        layoutTile(e);
    } else {
        ElementFrame frame;
        const QString titulo = e.value(QStringLiteral("Título"));
        if (!titulo.isEmpty())
            frame.title = Tra(GetFieldNameInBody(titulo, false, false, m_state.EsInBody), false);
        frame.sheet = IsManagementSheet(e.name);
        const int z = m_page.ZonaBajoElRaton;
        if (!EstaHaciendoScroll && z >= 0 && z < int(m_page.Zonas.size()) && ZonaEnControl == im
            && m_page.Zonas[size_t(z)].LocalTabOrder == m_page.tabOrderOf(e.name)) {
            frame.zone = m_page.Zonas[size_t(z)].LocalRect;
            frame.zoneExtra = m_page.Zonas[size_t(z)].ZonaExtra;
        }
        PintaElementoBasico(canvas, frame);
    }
    im->bitmap() = canvas.takeImage();
    im->update();
}

void TChdScroll::RecolocaBandejas(bool MantenerPosicion, bool Repintar)
{
    m_page.SbxWidth = Sbx->width();
    m_page.SbxHeight = Sbx->height();
    PageModel::RenderHandler handler;
    if (Repintar)
        handler = [this](PageElement& e, int pass) { render(e, pass); };
    // Only a layout with repainting empties the hot zones and fills them
    // again; any other paint keeps the ones the charts gave.
    m_registrarZonas = Repintar;
    m_page.RecolocaBandejas(MantenerPosicion, Repintar, handler);
    m_registrarZonas = false;
    // The balance the cash sheet computed is stored once the page is drawn.
    if (Repintar) {
        m_hojas->GuardaSaldoPendiente();
        FrameHistorico1->Repintar();
    }
    placeImages();
}

void TChdScroll::SetOffset(int offset)
{
    m_page.SbxOfsetY = std::min(0, std::max(offset, -std::max(0, m_page.SbxOfsetYMax)));
    RecolocaBandejas(true, false);
}

void TChdScroll::ScrollTo(int target)
{
    NewPosImaScroll = LimitaObjetivoDeScroll(target, std::max(0, m_page.SbxOfsetYMax));
    TimImaScroll.start();
}

void TChdScroll::ScrollHistoricoTo(int target)
{
    const int lowest = -std::max(0, FrameHistorico1->MaxOffsetVertical);
    NewPosHisScroll = std::clamp(target, lowest, 0);
    TimHisScroll.start();
}

void TChdScroll::TimHisScrollTimer()
{
    TimHisScroll.stop();
    EstaHaciendoScroll = true;
    FrameHistorico1->SetOffsetVertical(int((2 * FrameHistorico1->OffsetVertical + NewPosHisScroll) / 3));
    if (std::abs(NewPosHisScroll - FrameHistorico1->OffsetVertical) > 2)
        TimHisScroll.start();
    else if (FrameHistorico1->OffsetVertical != NewPosHisScroll)
        FrameHistorico1->SetOffsetVertical(NewPosHisScroll);
    EstaHaciendoScroll = TimHisScroll.isActive() || TimImaScroll.isActive();
}

void TChdScroll::TimImaScrollTimer()
{
    TimImaScroll.stop();
    EstaHaciendoScroll = true;
    SetOffset(PasoDeScroll(m_page.SbxOfsetY, NewPosImaScroll));
    if (std::abs(NewPosImaScroll - m_page.SbxOfsetY) > 1)
        TimImaScroll.start();
    EstaHaciendoScroll = TimImaScroll.isActive();

    // The current section: the topmost header in the upper half of the view,
    // or the lowest one above the view.
    const int half = Sbx->height() / 2;
    const PageElement* current = m_page.find(QStringLiteral("TiFichaPaciente"));
    for (const PageElement& e : m_page.elements()) {
        if (!e.isHeader() || !e.visible || !current || &e == current)
            continue;
        if (e.top < half && ((e.top > 0 && e.top < current->top) || (current->top < 0 && current->top < e.top)))
            current = &e;
    }
    for (const Tab& t : Tabs) {
        PaintedImageButton* b = tab(S(t.name));
        if (!b)
            continue;
        const bool active = current && current->name == S(t.header);
        if (active && b->BtnState >= 0 && b->BtnState != PaintedButtonState::Pressed) {
            b->BtnState = PaintedButtonState::Pressed;
            b->RepaintButton();
            TimButtons().Start();
        } else if (!active && b->BtnState == PaintedButtonState::Pressed) {
            // Fades back to normal under the shared button timer.
            b->BtnState = PaintedButtonState::Released;
            b->RepaintButton();
            TimButtons().Start();
        }
    }
}

void TChdScroll::ShowTitle(const QString& header)
{
    PageElement* h = m_page.find(header);
    if (!h || !h->isHeader() || !h->available)
        return;
    if (h->tag != 0)
        BtnExpandClick(header, Qt::NoModifier);
    ScrollTo(m_page.SbxOfsetY - (h->top - 8));
}

void TChdScroll::BtnExpandClick(const QString& header, Qt::KeyboardModifiers modifiers)
{
    m_page.BtnExpandClick(header, modifiers.testFlag(Qt::ShiftModifier), m_context.appIni());
    RecolocaBandejas(true, true);
}

void TChdScroll::PnlPestanasResize()
{
    // A tab is shown when the patient's file has its section; its enabled
    // state follows whether the section's title is on the page.
    std::vector<TabPlacement> placements;
    std::vector<PaintedImageButton*> buttons;
    bool firstTab = true;
    for (const Tab& t : Tabs) {
        PaintedImageButton* b = tab(S(t.name));
        if (!b)
            continue;
        const PageElement* h = m_page.find(S(t.header));
        // The first tab (the patient card) is always there.
        b->setVisible(firstTab || (h && h->available));
        firstTab = false;
        TabPlacement p;
        p.visible = b->isVisibleTo(PnlPestanas);
        p.hasTitle = h != nullptr;
        p.titleVisible = h && h->visible;
        p.left = b->x();
        p.top = b->y();
        p.width = b->width();
        p.tag = b->BtnState;
        placements.push_back(p);
        buttons.push_back(b);
    }
    ColocarPestanas(placements, PnlPestanas->width());
    for (size_t i = 0; i < buttons.size(); ++i) {
        PaintedImageButton* b = buttons[i];
        const TabPlacement& p = placements[i];
        b->setGeometry(p.left, b->y(), p.width, b->height());
        if (p.tag != b->BtnState || p.repaint) {
            b->BtnState = p.tag;
            b->RepaintButton();
        }
    }
}

void TChdScroll::PnlCambiosEnRegistroClick()
{
    // As F5 does: the current patient is loaded again, which refills the page.
    const qint64 id = m_context.facade().IdPacienteActual();
    if (id > 0)
        m_context.facade().CargarPacienteID(QString::number(id), true);
}

void TChdScroll::RestablecerCursoresYTemas()
{
    static const char16_t* const elements[] = {
        u"PtFotoPaciente",  u"PtDatosPersonales", u"PtCaja",           u"PtCitas",
        u"PtEncuestaHabitos", u"PtEncuestaFitness", u"PtAdjuntos",     u"PtNotasPublicas",
        u"PtNotasPrivadas", u"PtCondicionesDieta", u"PtMedicamentos",
    };
    for (const char16_t* name : elements)
        if (PageImage* im = image(S(name)))
            im->setCursor(Qt::ArrowCursor);
    for (int n = 1; n <= 10; ++n)
        if (PageButton* b = button(QStringLiteral("BtnTema") + QString::number(n)))
            b->hide();
}

void TChdScroll::SbxResize()
{
    m_page.SbxHeight = Sbx->height();
    if (Sbx->width() == m_lastWidthSbx)
        return;
    m_lastWidthSbx = Sbx->width();
    if (PageElement* t = m_page.find(QStringLiteral("PtTablaDeDatos"))) {
        t->width = Sbx->width() - 40;
        render(*t, 1);
        render(*t, 0);
    }
    if (PageElement* f = m_page.find(QStringLiteral("PtFotoPaciente"))) {
        render(*f, 1);
        render(*f, 0);
    }
    RecolocaBandejas(true, false);
    // A page that became shorter keeps its offset within the new range.
    if (m_page.SbxOfsetY < -std::max(0, m_page.SbxOfsetYMax))
        SetOffset(m_page.SbxOfsetY);
}

void TChdScroll::renderButtons()
{
    for (const auto& [name, im] : m_images) {
        for (QObject* child : im->children()) {
            auto* b = qobject_cast<PageButton*>(child);
            if (!b || b->objectName().startsWith(QStringLiteral("BtnIco")) || b->objectName().startsWith(QStringLiteral("BtnTema")))
                continue;
            b->render(2);
            b->render(1);
        }
    }
}

void TChdScroll::Rellenar(bool MantenerOffset)
{
    RellenarOptions options;
    options.mantenerOffset = MantenerOffset;
    options.modoCompacto = m_page.ModoCompacto;
    options.privilegioS = m_context.session().TienePrivilegios(QStringLiteral("S"));
    options.tra = [this](const QString& key, const QString& def) { return m_context.dictionary().Tra(key, def, true); };
    options.catalogue = &m_catalogue;
    m_decisions = ::Rellenar(m_context.facade(), m_state, options);
    m_hojas->Olvida();
    followSelectedDayInEvolutionChart();

    // Compact mode: the data sheets become icon tiles.
    m_page.applyIconSheets(m_decisions.iconSheets);
    // A refill from the top unless the offsets are kept.
    if (m_decisions.resetOffsets) {
        TimImaScroll.stop();
        TimHisScroll.stop();
        m_page.SbxOfsetY = 0;
        NewPosImaScroll = 0;
        NewPosHisScroll = 0;
        FrameHistorico1->OffsetVertical = 0;
    }
    m_page.applyDecisions(m_decisions);
    if (PageElement* trend = m_page.find(QStringLiteral("PtTenMasaMuscular"))) {
        for (QString& line : trend->label)
            if (line.startsWith(QStringLiteral("Título=")))
                line = QStringLiteral("Título=") + m_decisions.trendMuscleTitle;
    }
    syncImages();
    for (const PageElement& e : m_page.elements())
        if (e.iconTile)
            layoutTile(e);
    // The buttons of the sheets take the passes 2 and 1 (each one paints).
    renderButtons();
    // The tabs follow the sections shown, and the eased scroll takes one
    // step (its target is the kept offset or the top).
    PnlPestanasResize();
    if (!m_decisions.resetOffsets && !TimImaScroll.isActive())
        NewPosImaScroll = m_page.SbxOfsetY;
    TimImaScrollTimer();
}

void TChdScroll::GenMouseMove(PageImage& im, QMouseEvent* event)
{
    PageElement* e = elementOf(im);
    if (!e || !ShowsZoneHints(*e) || EstaHaciendoScroll)
        return;
    if (event->buttons() != Qt::NoButton || (event->modifiers() & ~Qt::ControlModifier) != Qt::NoModifier)
        return;
    const QPoint p = event->position().toPoint();
    const int tab = m_page.tabOrderOf(e->name);
    const int zone = m_page.ZonaEnPunto(p.x(), p.y(), e->name == QStringLiteral("PtCompo"), tab);
    if (zone != m_page.ZonaBajoElRaton) {
        if (ZonaEnControl && ZonaEnControl != &im) {
            m_page.ZonaBajoElRaton = -1;
            if (PageElement* previous = elementOf(*ZonaEnControl))
                render(*previous, 0);
        }
        m_page.ZonaBajoElRaton = zone;
        ZonaEnControl = &im;
        render(*e, 0);
    }
    const QString text = zone >= 0 ? m_page.Zonas[size_t(zone)].Texto : QString();
    if (text != QStringLiteral(" ") && im.toolTip() != text) {
        im.setToolTip(text);
        QToolTip::showText(event->globalPosition().toPoint(), text, &im);
    }
}

void TChdScroll::GuardaPaneles()
{
    ini::IniFile& ini = m_context.appIni();
    ini.WriteBool(Section, QStringLiteral("PnlHistorico.Visible"), PnlHistorico->isVisibleTo(this));
    ini.WriteInteger(Section, QStringLiteral("PnlHistorico.Width"), PnlHistorico->width());
    ini.WriteBool(Section, QStringLiteral("PnlScroll.Visible"), PnlScroll->isVisibleTo(this));
    ini.WriteInteger(Section, QStringLiteral("PnlScroll.Width"), PnlScroll->width());
    ini.WriteBool(Section, QStringLiteral("PnlEvolutivo.Visible"), PnlEvolutivo->isVisibleTo(this));
    // A page that was never given its size keeps the height it read.
    ini.WriteInteger(Section, QStringLiteral("PnlEvolutivo.Height"),
                     testAttribute(Qt::WA_Resized) ? PnlEvolutivo->height() : std::max(185, m_alturaEvolutivo));
}

void TChdScroll::savePanelsOrLog()
{
    try {
        GuardaPaneles();
    } catch (const std::exception& e) {
        AppendToLog(QStringLiteral("File page: the panels were not saved: ") + QString::fromUtf8(e.what()));
    }
}

void TChdScroll::TogglePanel(QWidget* panel)
{
    if (panel != PnlHistorico && panel != PnlEvolutivo && panel != PnlScroll)
        return;
    panel->setVisible(!panel->isVisibleTo(this));
    LimitaPanelEvolutivo();
    RepintarMargenes();
    RecolocaBandejas(true, true);
    savePanelsOrLog();
}

void TChdScroll::showEvolutionChart(const QString& idPaciente, const QString& nombreEstilo,
                                         const QString& estilo)
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    g.IdPaciente = idPaciente;
    g.NombreEstilo = nombreEstilo;
    g.EstiloEnString = estilo;
    g.SelectedDay = m_state.FechaRegistroSel;
    g.Execute(true, true, true, true);
}

void TChdScroll::followSelectedDayInEvolutionChart()
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    if (std::floor(g.SelectedDay) == std::floor(m_state.FechaRegistroSel))
        return;
    g.SelectedDay = m_state.FechaRegistroSel;
    g.Repintar();
}

void TChdScroll::LimitaPanelEvolutivo()
{
    const int minimum = 185;
    // Before the window is given its size its height means nothing: the
    // panel keeps its least height (so that it asks no larger window of the
    // layout) and the stored height waits for the first resize.
    int height = minimum;
    if (testAttribute(Qt::WA_Resized))
        height = std::clamp(m_alturaEvolutivo, minimum, std::max(minimum, this->height() / 2));
    if (PnlEvolutivo->height() != height || PnlEvolutivo->minimumHeight() != height)
        PnlEvolutivo->setFixedHeight(height);
}

void TChdScroll::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LimitaPanelEvolutivo();
    RepintarMargenes();
}

void TChdScroll::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    LimitaPanelEvolutivo();
    FormShow();
}

void TChdScroll::closeEvent(QCloseEvent* event)
{
    GuardaPaneles();
    event->accept();
}

QImage TChdScroll::GenEndDrag(const QStringList& label, const QSize& size)
{
    PageElement e;
    e.label = label;
    if (IsTextElement(e) || IsChartElement(e)) {
        e.width = std::max(1, size.width());
        e.height = std::max(1, size.height());
        ImageCanvas canvas(QSize(e.width, e.height));
        canvas.setFont(font());
        ::GenEndDrag(e, canvas, 0, renderEnv(e));
        return canvas.takeImage();
    }
    ImageCanvas canvas(QSize(std::max(1, size.width()), std::max(1, size.height())));
    canvas.setFont(font());
    ElementFrame frame;
    const QString titulo = e.value(QStringLiteral("Título"));
    if (!titulo.isEmpty())
        frame.title = Tra(GetFieldNameInBody(titulo, false, false, m_state.EsInBody), false);
    PintaElementoBasico(canvas, frame);
    return canvas.takeImage();
}

namespace {

// The chart context of a target chart of the objectives plan's panel.
class PlanChartContext : public PageChartContext
{
public:
    PlanChartContext(PageModel& page, const PageElement& element, const QSize& size, int topMargin, int pxFinalTitulo,
                     const PageChartEnv& env, const QColor& colorZonas, ThermometerMarks& marks)
        : PageChartContext(page, element, size, topMargin, pxFinalTitulo, env), m_colorZonas(colorZonas), m_marks(marks)
    {
    }
    bool ModoCompacto() const override { return false; }
    QColor Pdo_ColorZonas() const override { return m_colorZonas; }
    ThermometerMarks* Marcas() override { return &m_marks; }

private:
    QColor m_colorZonas;
    ThermometerMarks& m_marks;
};

} // namespace

QImage TChdScroll::PintaGraficoDelPlan(const QStringList& label, const QSize& size, const QString& plan,
                                       const QColor& colorZonas, ThermometerMarks& marks)
{
    PageElement e;
    e.label = label;
    e.width = std::max(1, size.width());
    e.height = std::max(1, size.height());
    PatientPageState state = m_state;
    state.RegPlanDeObjetivos = plan;
    RenderEnv env = renderEnv(e);
    env.zona = QRect();
    env.zonaExtra = QRect();
    env.grafico = [&](PageElement& el, Canvas& canvas, int pass, int top, int px) {
        PageChartEnv ce = chartEnv();
        ce.state = &state;
        ce.zonas = [](const QRect&, const QString&) {};
        PlanChartContext context(m_page, el, canvas.size(), top, px, ce, colorZonas, marks);
        PintarGrafico(context, canvas, pass, 2);
    };
    ImageCanvas canvas(QSize(e.width, e.height));
    canvas.setFont(font());
    ::GenEndDrag(e, canvas, 0, env);
    return canvas.takeImage();
}

QImage TChdScroll::PintaElementoOculto(const QString& name, int width, const QString& graficoEnInforme)
{
    const PageElement* hidden = FindHiddenElement(name);
    if (!hidden)
        return {};
    m_graficoEnInforme = graficoEnInforme;
    const auto reset = qScopeGuard([this] { m_graficoEnInforme.clear(); });
    PageElement e = *hidden;
    if (width > 0)
        e.width = width;
    if (IsTextElement(e)) {
        // Measured first, so that the bitmap holds the whole text.
        ImageCanvas measure(QSize(std::max(1, e.width), std::max(1, e.height)));
        measure.setFont(font());
        ::GenEndDrag(e, measure, 1, renderEnv(e));
    }
    ImageCanvas canvas(QSize(std::max(1, e.width), std::max(1, e.height)));
    canvas.setFont(font());
    if (IsTextElement(e) || IsChartElement(e)) {
        ::GenEndDrag(e, canvas, 0, renderEnv(e));
    } else {
        ElementFrame frame;
        frame.title = Tra(GetFieldNameInBody(e.value(QStringLiteral("Título")), false, false, m_state.EsInBody), false);
        PintaElementoBasico(canvas, frame);
    }
    return canvas.takeImage();
}

bool TChdScroll::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_9:
            m_page.ModoCompacto = !m_page.ModoCompacto;
            if (!m_page.ModoCompacto) {
                // Tiles and capped charts get their design sizes back, the tiles their buttons.
                for (PageElement& e : m_page.elements()) {
                    if (!e.iconTile)
                        continue;
                    m_page.restoreDesignSize(e);
                    untile(e);
                }
                m_page.restoreDesignSizes();
            }
            Rellenar(false);
            FormShow();
            Rellenar(false);
            NewPosHisScroll = 0;
            RecolocaBandejas(true, true);
            SetOffset(0);
            return false;
        case Qt::Key_E: TogglePanel(PnlEvolutivo); return true;
        case Qt::Key_H: TogglePanel(PnlHistorico); return true;
        case Qt::Key_D: TogglePanel(PnlScroll); return true;
        default: break;
        }
    }
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    std::vector<PageTabState> tabs;
    for (const Tab& t : Tabs) {
        PaintedImageButton* b = tab(S(t.name));
        if (b && b->isVisibleTo(this))
            tabs.push_back({b->objectName(), b->BtnState});
    }
    const PageKeyMove move = MovimientoDeTecla(key, m_page.SbxOfsetY, height() / 2, tabs);
    if (!move.handled)
        return false;
    if (!move.tab.isEmpty()) {
        for (const Tab& t : Tabs)
            if (S(t.name) == move.tab)
                ShowTitle(S(t.header));
        return true;
    }
    // A short wait lets pending paints through before the scroll starts.
    m_objetivoTeclado = move.target;
    m_esperaTeclado.start();
    return true;
}

void TChdScroll::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key(), event->modifiers()))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TChdScroll::ImaScrollMouse(int y, int stripWidth)
{
    NewPosImaScroll = ObjetivoDeTira(y, stripWidth, Sbx->width(), Sbx->height(), std::max(0, m_page.SbxOfsetYMax));
    TimImaScroll.start();
}

void TChdScroll::untile(const PageElement& e)
{
    for (const SheetButtons& s : Sheets) {
        if (S(s.sheet) != e.name)
            continue;
        int right = e.width - 2;
        for (const char16_t* name : {s.edit, s.add}) {
            PageButton* b = name ? button(S(name)) : nullptr;
            if (!b)
                continue;
            right -= 22;
            b->Tile = false;
            b->HelpKeyword = name == s.edit ? QStringLiteral("Editar") : QStringLiteral("SignoMas");
            b->setGeometry(right, 2, 20, 20);
            b->show();
            b->render(0);
        }
    }
}

MarginPanels TChdScroll::margenes() const
{
    MarginPanels p;
    p.evolutivo = PnlEvolutivo->isVisibleTo(this);
    p.historico = PnlHistorico->isVisibleTo(this);
    p.historicoWidth = PnlHistorico->width();
    p.scroll = PnlScroll->isVisibleTo(this);
    p.scrollLeft = PnlScroll->geometry().left();
    p.pestanas = PnlPestanas->isVisibleTo(this);
    p.pestanasHeight = PnlPestanas->height();
    p.evolutivoColour = p.historicoColour = p.scrollColour = p.pestanasColour = PanelColour();
    return p;
}

void TChdScroll::RepintarMargenes()
{
    static_cast<MarginStrip*>(MargenW11_Inf)->repaintStrip();
    static_cast<MarginStrip*>(MargenW11_Der)->repaintStrip();
}

QColor TChdScroll::ColorSegunElElCampo(const QColor& cl, const QString& campo) const
{
    return ::ColorSegunElElCampo(cl, campo, UsarColoresPorCampo);
}

void TChdScroll::FormShow()
{
    RepintarMargenes();
    // The cash entries are edited by users without the agenda-only letter.
    if (PageButton* caja = button(QStringLiteral("BtnEditApuntesCaja"))) {
        caja->Tag = m_context.session().TienePrivilegios(QStringLiteral("S")) ? -1 : 0;
        caja->render(0);
    }
    PageElement* compo = m_page.find(QStringLiteral("PtCompo"));
    PageElement* estado = m_page.find(QStringLiteral("PtEstado"));
    if (compo && estado && compo->width < 500 && !m_ampliado) {
        m_ampliado = true;
        compo->width = int(std::lround(compo->width * 1.3));
        estado->width = int(std::lround(estado->width * 0.7));
    }
    const QString idioma = m_context.dictionary().Idioma;
    if (!m_primeraMuestra && idioma == m_ultimoIdioma)
        return;
    m_primeraMuestra = false;
    m_ultimoIdioma = idioma;
    ++m_traducciones;
    PnlCambiosEnRegistro->setToolTip(m_context.dictionary().Tra(
        QStringLiteral("492"), QStringLiteral("Hay cambios en este registro,\r\nclique aqui o pulse F5 para actualizarlo."),
        true));
    static const std::pair<const char16_t*, const char16_t*> hints[] = {
        {u"BtnVRPestaña1", u"Gestión Paciente"},
        {u"BtnVRPestaña2", u"Control de Peso"},
        {u"BtnVRPestaña3", u"Composición Corporal por BIA"},
        {u"BtnVRPestaña4", u"Composición Corporal Segmental por BIA"},
        {u"BtnVRPestaña5", u"Percentiles Pediátricos"},
        {u"BtnVRPestaña6", u"Plan de Objetivos"},
        {u"BtnVRPestaña7", u"Antropometría"},
        {u"BtnVRPestaña8", u"Riesgo CardioVascular"},
        {u"BtnVRPestaña10", u"Plan de Ejercicios"},
        {u"BtnVRPestaña11", u"Valores de Control"},
        {u"BtnVRPestaña12", u"Tabla de Datos"},
    };
    for (const auto& [name, hint] : hints)
        if (PaintedImageButton* b = tab(S(name)))
            b->SetHint(Tra(S(hint)));
    for (const auto& [name, b] : m_buttons)
        if (name.startsWith(QStringLiteral("BtnIcoEvo")) || name.startsWith(QStringLiteral("BtnIcoRpt")))
            traduceBotonDeSeccion(*b);
    if (FrameHistorico1) {
        FrameHistorico1->MnuCambiarNombre->setText(Tra(QStringLiteral("Cambiar Nombre...")));
        FrameHistorico1->MnuEliminar->setText(Tra(QStringLiteral("Eliminar")));
    }
}

void TChdScroll::ShowTitleDelRegistro(const QString& reg)
{
    const double dia = std::floor(GetRegImporte(reg, QStringLiteral("Fecha")));
    if (dia > 0) {
        m_state.setFechaRegistroSel(dia);
        followSelectedDayInEvolutionChart();
    }
    static const std::pair<const char16_t*, const char16_t*> sections[] = {
        {u"BioImpedancia", u"TitCC1"},         {u"Paciente", u"TiFichaPaciente"},
        {u"PesoIdeal", u"TiControlDePeso"},    {u"PlanDeObjetivos", u"TiPlanDeObjetivos"},
        {u"Antropometria", u"TiAntropometria"}, {u"PlanEjercicios", u"TiPlanDeEjercicios"},
        {u"Riesgo", u"TiRiesgo"},              {u"Valores", u"TiValoresDeControl"},
        {u"Percentiles", u"TiPercentiles"},
    };
    const QString tabla = GetRegStr(reg, QStringLiteral("Tabla"));
    for (const auto& [kind, header] : sections)
        if (tabla.compare(S(kind), Qt::CaseInsensitive) == 0)
            ShowTitle(S(header));
}

void TChdScroll::placeResizeBars()
{
    const int bar = 5;
    BtnResizeHistorico->setGeometry(PnlHistorico->width() - bar, 0, bar, PnlHistorico->height());
    BtnResize->setGeometry(0, 0, bar, PnlScroll->height());
    BtnResizeEvo->setGeometry(0, 0, PnlEvolutivo->width(), bar);
    for (QWidget* b : {BtnResizeHistorico, BtnResize, BtnResizeEvo})
        b->raise();
}

bool TChdScroll::eventFilter(QObject* watched, QEvent* event)
{
    // The evolution panel's arrows pan while held.
    if ((watched == BtnVREvoIzquierda || watched == BtnVREvoDerecha) && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_panDerecha = watched == BtnVREvoDerecha;
        PanEvolutivo(m_panDerecha);
        m_panTimer.start();
        return true;
    }
    if (watched == PnlPestanas && event->type() == QEvent::Resize)
        PnlPestanasResize();
    if (watched == PnlCambiosEnRegistro && event->type() == QEvent::MouseButtonRelease) {
        PnlCambiosEnRegistroClick();
        return true;
    }
    if (event->type() == QEvent::Resize
        && (watched == PnlHistorico || watched == PnlScroll || watched == PnlEvolutivo))
        placeResizeBars();
    return QWidget::eventFilter(watched, event);
}

void TChdScroll::BtnResizeMouseDown(const QString&)
{
    m_anchoHistoricoInicial = PnlHistorico->width();
    m_anchoScrollInicial = PnlScroll->width();
    m_alturaEvolutivoInicial = PnlEvolutivo->height();
}

void TChdScroll::BtnResizeMouseMove(const QString& bar, const QPoint& moved)
{
    if (bar == QStringLiteral("BtnResize")) {
        // Dragging left widens the strip.
        PnlScroll->setFixedWidth(std::clamp(m_anchoScrollInicial - moved.x(), 50, 200));
    } else if (bar == QStringLiteral("BtnResizeHistorico")) {
        PnlHistorico->setFixedWidth(std::clamp(m_anchoHistoricoInicial + moved.x(), 100, 300));
    } else if (bar == QStringLiteral("BtnResizeEvo")) {
        // Dragging up heightens the evolution panel.
        m_alturaEvolutivo = std::max(185, m_alturaEvolutivoInicial - moved.y());
        LimitaPanelEvolutivo();
    }
    RepintarMargenes();
}

void TChdScroll::BtnResizeMouseUp(const QString&)
{
    if (layout())
        layout()->activate();
    m_alturaEvolutivo = PnlEvolutivo->height();
    RecolocaBandejas(true, true);
    RepintarMargenes();
    savePanelsOrLog();
}
