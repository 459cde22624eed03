// The mouse on the file page's data table: a row's variable put on the
// evolution chart (alone, or added with Ctrl), hidden from or shown in the
// reports (right button), and the table dragged sideways right of its fixed
// first column.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/ProcessHooks.h"
#include "filepage/DataTable.h"
#include "filepage/EvolutionPanelRules.h"
#include "filepage/ui/PageSheets.h"
#include "filepage/ui/UnitChdScroll.h"
#include "platform/ini/IniFile.h"
#include "shell/RecordFacade.h"
#include "shell/ShellContext.h"

#include <QMouseEvent>
#include <QRandomGenerator>

void TChdScroll::PtTablaDeDatosMouseDown(PageImage& im, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                         const QPoint& p)
{
    // Kept before the zone is known, because a drag starting on this press measures its first
    // movement from here.
    m_posxTDD = p.x();
    if (p.x() > m_hojas->AnchoFijoTDD) {
        // Right of the fixed column: a sideways drag begins.
        im.setCursor(Qt::SplitHCursor);
        m_arrastreTDD = true;
        return;
    }
    PageElement* e = elementOf(im);
    const DataTable& tabla = m_hojas->CdsTablaDeDatos();
    if (!e || !tabla.open)
        return;
    const int zone = m_page.ZonaEnPunto(p.x(), p.y(), false, m_page.tabOrderOf(e->name));
    if (zone < 0)
        return;
    // Id is the row's one-based number, so Id 1 reads filas[0]; zones with an Id outside the
    // table's rows are ignored.
    const int fila = m_page.Zonas[size_t(zone)].Id;
    if (fila < 1 || fila > int(tabla.filas.size()))
        return;
    // Campo packs caption, variable and unit as "caption|variable|unit"; value() gives an empty
    // string for a part that is absent.
    const QStringList partes = tabla.filas[size_t(fila - 1)].Campo.split(u'|');
    const QString texto = partes.value(0), campo = partes.value(1), unidad = partes.value(2);
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;

    if (button == Qt::RightButton) {
        ini::IniFile& ini = m_context.appIni();
        const QString key = QStringLiteral("Ocultar_") + campo;
        // A variable with no entry yet counts as shown, so the first use of the menu offers to
        // hide it.
        const bool oculto = ini.ReadBool(QStringLiteral("TDD"), key, false);
        const QString item = oculto ? QStringLiteral("Mostrar en Informe") : QStringLiteral("Ocultar en Informe");
        if (ElegirOpcion(QString(), {item}, {}, nullptr) != 1)
            return;
        ini.WriteBool(QStringLiteral("TDD"), key, !oculto);
        render(*e, 0);
        return;
    }
    if (button != Qt::LeftButton)
        return;
    QString nombre;
    QString estilo;
    if (modifiers & Qt::ControlModifier) {
        QRandomGenerator* r = QRandomGenerator::global();
        const QColor color =
            ColorAleatorio ? ColorAleatorio() : QColor(int(r->bounded(255)), int(r->bounded(255)), int(r->bounded(255)));
        // An empty result is the signal that the variable was not added; the chart then keeps its
        // style and name.
        estilo = AnadirVariableAlEstilo(g.EstiloEnString, texto, campo, unidad, color);
        if (estilo.isEmpty()) {
            // Already on the chart.
            CallBeep();
            return;
        }
        nombre = g.NombreEstilo + QStringLiteral(" + ") + texto;
    } else {
        estilo = EstiloDeVariable(texto, campo, unidad);
        nombre = texto;
    }
    // isVisibleTo ignores whether the page itself is on screen, so the panel is toggled just when
    // it is hidden within the page.
    if (!PnlEvolutivo->isVisibleTo(this))
        TogglePanel(PnlEvolutivo);
    g.show();
    showEvolutionChart(QString::number(m_context.facade().IdPacienteActual()), nombre, estilo);
}

void TChdScroll::PtTablaDeDatosMouseMove(PageImage& im, QMouseEvent* event)
{
    if (!m_arrastreTDD) {
        GenMouseMove(im, event);
        return;
    }
    const int x = int(event->position().x());
    // With an offset of 100, a press at x 300 and a move to 280, the offset becomes 100 + 300 -
    // 280 = 120. Dragging to the right lowers it, down to 0 at the first column.
    m_hojas->OffsetXTDD = std::max(0, m_hojas->OffsetXTDD + m_posxTDD - x);
    // Each move is measured from the previous one, so after the offset stops at 0 a move back to
    // the left scrolls at once.
    m_posxTDD = x;
    if (PageElement* e = elementOf(im))
        render(*e, 0);
}

void TChdScroll::PtTablaDeDatosMouseUp(PageImage& im)
{
    im.unsetCursor();
    m_arrastreTDD = false;
}
