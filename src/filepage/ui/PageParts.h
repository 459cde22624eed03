/*
 * Holds the tables, small helpers and widgets the file page's sources share. The tables join
 * names: a header to its expand button, a sheet to its buttons, a tab to the header it shows. The
 * widgets keep little state and hand input to the page: the surface passes on resizes and wheel
 * turns, the miniature strip turns mouse heights into scrolling, and resize bars report the
 * distance dragged. Margin strips cache a bitmap, which has to be renewed through repaintStrip()
 * when the panels change.
 */
#pragma once
// Shared by the file page's sources (UnitChdScroll.cpp and the Page*.cpp
// files beside it): the page's tables of buttons, sheets and tabs, its small
// helpers and the small widgets it is built from.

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
#include "shell/AccessRights.h"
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

namespace ChdScrollParts {

// Section of the ini file under which the page keeps its panel settings.
inline const QString Section = QStringLiteral("ChdScroll");

// Each header's expand button.
inline const std::pair<const char16_t*, const char16_t*> ExpandButtons[] = {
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
// Names are compared exactly with element and object names, accents and case included. A null
// pointer means that the sheet has no such button or icon, and S() turns it into an empty string.
inline const SheetButtons Sheets[] = {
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
// The order matters, as keyboard navigation receives the visible tabs in this order. TiViScan,
// TiCalorimetría and TiTendencias have expand buttons but no tab, so no tab is pressed while one
// of them is the current section.
inline const Tab Tabs[] = {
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

// Null gives a null QString, so optional table entries can be passed without a test and then
// checked with isEmpty().
inline QString S(const char16_t* text)
{
    return text ? QString::fromUtf16(text) : QString();
}

// The photo is named separately from the compact mode list, and both count as management sheets;
// render() uses this to choose the frame.
inline bool IsManagementSheet(const QString& name)
{
    return name == QStringLiteral("PtFotoPaciente") || CompactModeSheets().contains(name);
}

// Chart elements that show no zone hints while the mouse moves over them.
inline bool ShowsZoneHints(const PageElement& e)
{
    // Elements of another type are turned down first, so the list below needs to name charts only.
    if (e.value(QStringLiteral("Tipo")).compare(QStringLiteral("Gráfico"), Qt::CaseInsensitive) != 0)
        return false;
    // Built once, at the first call. The lookup is case-sensitive, so the mixed spellings must
    // match the element names exactly.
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

inline QColor PanelColour()
{
    // The fallback serves a palette without a dialogue colour. Panels and resize bars copy the
    // colour when they are created, while the miniature strip asks for it at every paint.
    return Palette().ColorDialogo.isValid() ? Palette().ColorDialogo : QColor(246, 249, 252);
}

// The parent owns the new widget. Without autoFillBackground a plain child widget would not paint
// the Window colour set here.
inline QWidget* panel(const QString& name, QWidget* parent)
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
        // During a running scroll the new target is counted from the old target, not from the
        // position reached, so quick turns add up. From -100, two notches of -120 lead to -340
        // even if the page has only got to -150 by the second. ScrollTo applies the limits.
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
        // A surface that is missing or has no width yet would make the scale below a division by
        // zero.
        if (!sbx || sbx->width() <= 0)
            return;
        // One scale serves both directions and keeps proportions: a strip 80 wide for a page 800
        // wide gives 0.1.
        const double k = double(width()) / sbx->width();
        const int offset = m_page.page().SbxOfsetY;
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const PageElement& e : m_page.page().elements()) {
            const PageImage* image = m_page.image(e.name);
            // Hidden elements and those not painted so far have nothing to draw.
            if (!e.visible || !image || image->bitmap().isNull())
                continue;
            const int left = qRound(e.left * k);
            // An element's top already includes the scroll offset, so the offset is taken out
            // again to get its place on the page. With top -200, offset -500 and scale 0.1 the
            // element is drawn at 30, wherever the page is scrolled.
            const int top = qRound((e.top - offset) * k);
            const QRect target(left, top, qRound(e.width * k), qRound(e.height * k));
            const QImage* source = &image->bitmap();
            // A data sheet shown as a tile draws its edit button.
            for (const QObject* child : image->children()) {
                const auto* b = qobject_cast<const PageButton*>(child);
                // A tile's own bitmap is just white, since render() only clears it; the picture is
                // on the edit button. The button's bitmap is stretched to the whole element.
                if (b && e.iconTile && b->objectName().startsWith(QStringLiteral("BtnEdit")) && !b->bitmap().isNull())
                    source = &b->bitmap();
            }
            painter.drawImage(target, *source);
        }
        // The part of the page in view, framed by four one-pixel shapes.
        const QColor line = Palette().ColorLinea.isValid() ? Palette().ColorLinea : QColor(80, 138, 178);
        // The offset is passed as well, so the frame moves along the strip as the page scrolls.
        for (const QRect& shape : MarcoDeTira(width(), sbx->width(), sbx->height(), offset))
            painter.fillRect(shape, line);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        setCursor(Qt::SizeVerCursor);
        // A click already scrolls, without waiting for a move; dragging then repeats the call with
        // the new height.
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
    // The vertical flag tells the direction of the drag, not the shape of the bar, and only picks
    // the cursor. The object name matters more: BtnResizeMouseMove uses it to choose the panel.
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
        // Global coordinates are needed because the bar moves along with the edge it drags; local
        // ones would shift under the mouse and make the size jump.
        m_inicio = event->globalPosition().toPoint();
        m_page.BtnResizeMouseDown(objectName());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // Passes the total distance since the press, not the step since the last move, matching
        // the initial sizes the page noted.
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
    // The paint function is kept for the widget's lifetime, so whatever it captures must live as
    // long.
    MarginStrip(const QString& name, std::function<void(Canvas&)> paint, QWidget* parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setObjectName(name);
    }
    void repaintStrip()
    {
        // A strip can be zero pixels wide or high; the canvas is kept at one pixel at least so
        // that the paint function has something to draw on.
        ImageCanvas canvas(size().expandedTo(QSize(1, 1)));
        m_paint(canvas);
        m_bitmap = canvas.takeImage();
        // Only schedules the repaint; paintEvent then copies the finished bitmap and does not run
        // the paint function again.
        update();
    }
    const QImage& bitmap() const { return m_bitmap; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The bitmap has the size of the widget, so a new size needs a new one; otherwise the old
        // picture would be cut off or leave a gap.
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

} // namespace ChdScrollParts
