// The evolution chart's pop-up menu: over a plotted day it lists that day's
// records of the patient (and its control values) to open in the record
// editor; a double click opens the day's only record at once.

#include "charts/ui/UnitFrameGraficoEvolutivo.h"
#include "core/DateText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "filepage/DataTable.h"
#include "filepage/ui/PageSheets.h"
#include "filepage/ui/UnitChdScroll.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitDlgEditComun.h"
#include "platform/dataset/DataSet.h"
#include "shell/RecordFacade.h"
#include "shell/PatientPageState.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"

#include <QCursor>
#include <QMenu>

#include <cmath>

namespace {

// Returns the one-based position of the chosen entry, or 0 when the menu is dismissed. The title
// counts as position 1 although it is disabled, so the result lines up with the items vector.
int ShowMenu(const std::vector<TChdScroll::EvoMenuItem>& items, const QPoint& at)
{
    QMenu menu;
    QList<QAction*> actions;
    for (size_t i = 0; i < items.size(); ++i) {
        QAction* a = menu.addAction(items[i].caption);
        a->setObjectName(items[i].name);
        // The first item is the panel's caption.
        a->setEnabled(i > 0);
        actions << a;
        if (i == 0 && items.size() > 1)
            menu.addSeparator();
    }
    QAction* chosen = menu.exec(at);
    return chosen ? int(actions.indexOf(chosen)) + 1 : 0;
}

} // namespace

// Builds the entries without showing them, so the menu and the double click work from the same
// list. Entry 0 is the title with tag 0, and the entries after it carry a record id in their tag.
// With no plotted day under the mouse the title is returned alone.
std::vector<TChdScroll::EvoMenuItem> TChdScroll::PumPnlEvolutivoPopup()
{
    std::vector<EvoMenuItem> items;
    items.push_back({Tra(QStringLiteral("Barra Evolutivos")), QStringLiteral("MnuEvoTitulo"), 0});
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    if (!g.ZonaBajoElRatonDentroDelRango() || g.Zonas.empty())
        return items;
    TModDic& dic = m_context.dictionary();
    const TDateTime fecha = g.Zonas[size_t(g.ZonaBajoElRaton)].Fecha;
    // A TDateTime holds the day in its whole part and the time in its fraction: 45000.75 is 18:00
    // on day 45000. Comparing the floors therefore matches records of the same day at any hour.
    const double dia = std::floor(fecha);
    items[0].caption += u' ' + Tra(QString::fromUtf8("Del día")) + u' ' + dic.TraFecha(QStringLiteral("ddddd"), fecha);
    const auto caption = [&](const QString& nombre, const QString& hora) {
        return Tra(QStringLiteral("Editar")) + QStringLiteral(" \"") + nombre + QStringLiteral("\" ") + Tra(QStringLiteral("de"))
               + u' ' + hora;
    };

    // The patient's records of that day, newest first.
    RecordFacade& facade = m_context.facade();
    dataset::DataSet& registros = facade.Registros();
    if (registros.active()) {
        dataset::DataSet c;
        // The walk runs on a clone, so the code that shares the facade's dataset is not left on
        // another record.
        c.cloneCursor(registros);
        for (c.last(); !c.bof(); c.prior()) {
            QString campos = c.fieldByName(u"Campos").asString();
            // The stored fields are separated by semicolons, while the GetReg functions are given
            // text separated by bars.
            campos.replace(u';', u'|');
            const QString f = GetRegStr(campos, QStringLiteral("Fecha"));
            // The text is tested first because a record without a date has no day to compare.
            if (f.isEmpty() || std::floor(GetRegFloat(campos, QStringLiteral("Fecha"))) != dia)
                continue;
            const QString tabla = GetRegStr(campos, QStringLiteral("Tabla"));
            const QString nombre = RecordKinds::CaptionOfTabla(tabla);
            // A table without a caption of its own is listed under its raw name, so the record can
            // still be opened.
            items.push_back({caption(Tra(nombre.isEmpty() ? tabla : nombre),
                                     dic.TraFecha(QStringLiteral("hh:nn"), GetRegFloat(campos, QStringLiteral("Fecha")))),
                             QStringLiteral("MnuEvoElement") + QString::number(c.recNo()),
                             c.fieldByName(u"LineId").asLargeInt()});
            // Stops at the first record by its number as well, without waiting for bof to be
            // reported after another step back.
            if (c.recNo() <= 1)
                break;
        }
    }
    // The control values of that day kept apart (kind 18); the newer sets
    // are the patient's "Valores" records, listed above.
    const QString con = QStringLiteral("<124>Ref:") + QString::number(facade.IdPacienteActual()) + QStringLiteral("<124>");
    const QString ids = facade.GetList(RecordKinds::FirstIdOfKind(RecordKinds::ValoresAnaliticas),
                                       RecordKinds::LastIdOfKind(RecordKinds::ValoresAnaliticas), con,
                                       QStringLiteral("Fecha"), {});
    // The ids come as one bar-separated string; skipping empty parts makes an empty list run the
    // loop zero times.
    for (const QString& id : ids.split(u'|', Qt::SkipEmptyParts)) {
        const QString reg = facade.GetReg(id);
        if (reg.isEmpty() || std::floor(GetRegFloat(reg, QStringLiteral("Fecha"))) != dia)
            continue;
        items.push_back({caption(Tra(QStringLiteral("Valores de Control")),
                                 FormatDateTime(QStringLiteral("hh:nn"), GetRegFloat(reg, QStringLiteral("Fecha")))),
                         QStringLiteral("MnuEvoElement") + id, id.toLongLong()});
    }
    return items;
}

void TChdScroll::MnuEvoElementClick(qint64 recordId)
{
    // The title's tag is 0, so passing it here opens nothing.
    if (recordId <= 0)
        return;
    EditRecordAtPointer(m_context, this, recordId);
}

void TChdScroll::EvolutivoMenu(const QPoint& globalPos)
{
    const std::vector<EvoMenuItem> items = PumPnlEvolutivoPopup();
    // A chooser set in ElegirEnMenuEvolutivo replaces the pop-up and has to answer with the same
    // one-based position.
    const int chosen = ElegirEnMenuEvolutivo ? ElegirEnMenuEvolutivo(items, globalPos) : ShowMenu(items, globalPos);
    // Position 1 is the title, so records start at 2: a choice of 3 opens items[2]. A dismissed
    // menu gives 0 and falls out here too.
    if (chosen >= 2 && chosen <= int(items.size()))
        MnuEvoElementClick(items[size_t(chosen - 1)].tag);
}

void TChdScroll::EvolutivoDobleClick()
{
    if (!FrameGraficoEvolutivo1->ZonaBajoElRatonDentroDelRango())
        return;
    const std::vector<EvoMenuItem> items = PumPnlEvolutivoPopup();
    // Two entries mean the title and a single record. Any other count goes to the menu, which
    // builds its list again; a day without records shows just the title.
    if (items.size() == 2) {
        MnuEvoElementClick(items[1].tag);
        return;
    }
    EvolutivoMenu(QCursor::pos());
}

void TChdScroll::FrameGraficoEvolutivo1ImaMouseDown(Qt::MouseButton button, int x, int y)
{
    TFrameGraficoEvolutivo& g = *FrameGraficoEvolutivo1;
    // Read before the page is filled again, since the new scroll position below starts from where
    // the user had the table.
    const int kept = m_hojas->OffsetXTDD;
    // Runs the chart's move handler at the pressed point first, so that the zone tested next
    // belongs to this press and not to an earlier mouse position.
    g.ImaMouseMove(Qt::NoButton, Qt::NoModifier, x, y);
    if (!g.ZonaBajoElRatonDentroDelRango())
        return;
    // Mapped to the screen before the trays are laid out again, so the menu opens at the press
    // even if the chart moves.
    const QPoint at = g.Ima->mapToGlobal(QPoint(x, y));
    // The plotted day becomes the page's selected day.
    m_state.setFechaRegistroSel(g.Zonas[size_t(g.ZonaBajoElRaton)].Fecha);
    g.SelectedDay = m_state.FechaRegistroSel;
    g.Repintar();
    Rellenar(true);
    RecolocaBandejas(true, true);
    // The data table brings that day's column into view.
    const PageElement* seccion = m_page.find(QStringLiteral("TiTablaDeDatos"));
    const DataTable& tabla = m_hojas->CdsTablaDeDatos();
    if (seccion && seccion->available && tabla.open) {
        // Columns are looked up by their day written as ddmmyyyy. A day without a column leaves
        // the table's scroll alone, but the right button still gets its menu.
        const int i = int(tabla.columnas.indexOf(FormatDateTime(QStringLiteral("ddmmyyyy"), m_state.FechaRegistroSel)));
        if (i < 0) {
            if (button == Qt::RightButton)
                EvolutivoMenu(at);
            return;
        }
        // The position among all the table's fields: the caption and the
        // variable come first; a fixed column wider than its narrowest moves
        // the columns right by what it adds.
        const int X = 80 * (i + 2);
        // Starts from the old offset and changes it as little as needed: lowered if the column
        // would lie hidden at the left, then raised if it would pass the right edge. For i = 5, X
        // is 560; with a fixed column of 200 and a section 700 wide, derecha is 560 + 200 - 700 =
        // 60, so an old offset of 0 becomes 60. The right edge is applied last and wins when both
        // cannot be met.
        int offset = kept;
        if (X - (FixedXTDD + 40) < offset)
            offset = X - (FixedXTDD + 40);
        const int derecha = std::max(0, X + m_hojas->AnchoFijoTDD - seccion->width);
        if (offset < derecha)
            offset = derecha;
        m_hojas->OffsetXTDD = std::max(0, offset);
        if (PageElement* e = m_page.find(QStringLiteral("PtTablaDeDatos")))
            render(*e, 0);
    }
    if (button == Qt::RightButton)
        EvolutivoMenu(at);
}
