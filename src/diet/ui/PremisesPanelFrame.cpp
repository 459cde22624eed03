/*
 * Shows the diet's conditions and distributions, the rows of the engine's CCA list, on a painted
 * page and lets the user change them by click, drag and menu; it also saves, loads and deletes
 * named condition sets. Zone ids link picture and action: id / 1000 is the row and id % 1000 the
 * part. The mouse handlers pass them to LeftPress, RightPress or DragStep. An edit passes the
 * read-only check, takes an undo step before the rows change and then has the window recalculate
 * and repaint. Premises fixed through the menus go into records, from which CargarRepartosFijos
 * merges them into a diet.
 */
#include "diet/ui/PremisesPanelFrame.h"

#include "diet/MealSlots.h"
#include "diet/PremiseRows.h"
#include "diet/PremiseRules.h"
#include "diet/PremisesPanelPainter.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgCondicion4ABS.h"
#include "uikit/ui/UnitDlgValor.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/Errors.h"
#include "core/NumberText.h"
#include "core/ProcessHooks.h"
#include "core/RecordText.h"
#include "core/UnitModDic.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "shell/ModuleHooks.h"
#include "shell/RecordFacade.h"
#include "shell/RecordKinds.h"
#include "shell/ShellContext.h"

#include "platform/text/AnsiCodec.h"
#include "uikit/ui/UnitDlgEdit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

bool isMealRow(const tCcaRegQ11& r) { return r.EsRepartoComidas(); }

// The name of day d (0-based) as the diet shows it.
QString dayName(const TDieta_Q11& dieta, int d, const std::function<QString(const QString&)>& tra)
{
    return MealSlots::GetNombreDia(d, dieta.FechaInicio, tra(QStringLiteral("Día")),
                                   [](TDateTime t) { return ModDic().TraFecha(QStringLiteral("dddd"), t); });
}

} // namespace

PremisesPanelFrame::PremisesPanelFrame(TFrmMainABS& window, QWidget* parent) : TFramePaint32(parent), m_window(window)
{
    setObjectName(QStringLiteral("FptPremisas"));
    MargenDerecho = PremisesPanel::RightMargin;
    OnPaint = [this](FramePaint32Page& page) { paintPanel(page); };
    OnMouseDown = [this](TFramePaint32&, QMouseEvent* event) {
        // No zone under the pointer counts as id -1. The position, id and slot are stored even so,
        // because mouseMoveEvent uses them if the press turns into a drag.
        const tZona* zona = HoveredZone();
        const int id = zona ? zona->Id : -1;
        m_ini = event->position().toPoint();
        Ni2Resize = id;
        // The slot is the number after the last bar in the zone's text: a text ending in "|3"
        // gives 3, and one without a bar gives -1.
        Ni2ResizeNcom = zona && zona->Tx.contains(u'|') ? zona->Tx.section(u'|', -1).toInt() : -1;
        if (id < 0)
            return;
        if (event->button() == Qt::LeftButton) {
            LeftPress(id);
        } else if (event->button() == Qt::RightButton) {
            // Qt reports the second press of a double click as an event type of its own, which is
            // how the two gestures are told apart here.
            RightPress(id, event->type() == QEvent::MouseButtonDblClick);
        }
    };
    // The title menu waits for the double-click time: a right double click
    // edits without it.
    m_menuTimer = new QTimer(this);
    m_menuTimer->setSingleShot(true);
    // m_menuRow holds the row of the waiting menu; -1 means none is waiting, so a late timeout
    // opens nothing.
    connect(m_menuTimer, &QTimer::timeout, this, [this] {
        if (m_menuRow >= 0)
            MenuNutriente(m_menuRow);
        m_menuRow = -1;
    });
}

void PremisesPanelFrame::RightPress(int zone, bool doubleClick)
{
    if (zone < 0 || zone >= 999000)
        return;
    // Zone 3205, for example, is row 3, part 205.
    const int q = zone / 1000;
    const int part = zone % 1000;
    if (part == PremisesPanel::PartTitle) {
        if (doubleClick) {
            // The first press of the double click has already started the timer, so the waiting
            // menu is dropped before the editor opens.
            m_menuTimer->stop();
            m_menuRow = -1;
            LeftPress(q * 1000);
        } else {
            m_menuRow = q;
            m_menuTimer->start(QApplication::doubleClickInterval());
        }
    } else if (part >= 201 && part <= 299 && !doubleClick) {
        MenuReparto(q, part - PremisesPanel::PartTarget);
    }
}

bool PremisesPanelFrame::TitleMenuPending() const
{
    return m_menuTimer->isActive();
}

// Runs an edit once the read-only check has let it pass. An AbortError from the check or from the
// edit itself ends here; other exceptions go on to the caller.
void PremisesPanelFrame::guarded(const std::function<void()>& edit)
{
    try {
        m_window.ModoReadOnly_Verifica();
        edit();
    } catch (const AbortError&) {
        // A refused or cancelled gesture changes nothing.
    }
}

// Creates the dialog on first use and sets its callbacks once. The facts that change with the diet
// (meals in use, number of days and names) are set again on each call.
TDlgCondicion4ABS* PremisesPanelFrame::editor()
{
    if (!m_editor) {
        m_editor = new TDlgCondicion4ABS(this);
        // The callbacks keep this reference for as long as the dialog is kept, so the engine
        // object has to outlive it.
        TVM_Q11& vm = *m_window.VM_Q11;
        m_editor->cargaNutriente = [&vm](tRegNut& n) { CargaNutriente(vm.database(), n); };
        m_editor->ajustaValor = [](double vMin, double vMax, double& v, const QString& caption) {
            return AjustaValor(vMin, vMax, v, caption, QStringLiteral("0"));
        };
        m_editor->elegirNutriente = [this, &vm]() -> std::optional<int> {
            QStringList names;
            QList<int> ids;
            // Without an open bank or its nutrient table the lists stay empty and no nutrient can
            // be chosen.
            if (vm.database().isOpen() && vm.database().tableExists(QStringLiteral("Nut"))) {
                db::Query q(vm.database(), QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Nut\" ORDER BY \"Id\""));
                while (q.next()) {
                    ids << int(q.real(0));
                    names << q.text(1);
                }
            }
            // Menu choices count from 1, so choice 1 is ids[0]. A value outside the list means
            // nothing was chosen.
            const int chosen = m_window.ElegirEnMenu(m_window.Tra(QStringLiteral("Nutrientes")), names);
            if (chosen < 1 || chosen > ids.size())
                return std::nullopt;
            return ids[chosen - 1];
        };
    }
    const TDieta_Q11& dieta = m_window.VM_Q11->Dieta;
    m_editor->comidasEnUso = MealSlots::ComidasEnUso(dieta);
    m_editor->dias = dieta.GetNumDias();
    auto tra = [this](const QString& s) { return m_window.Tra(s); };
    m_editor->nombreComida = [&dieta, tra](int k) { return MealSlots::GetNombreComida(dieta.ComidasTextos, k, tra); };
    m_editor->nombreDia = [&dieta, tra](int d) { return dayName(dieta, d, tra); };
    return m_editor;
}

// The row goes in and comes back edited. It is overwritten even when the dialog is cancelled, so
// callers pass a copy and look at the result before using it.
int PremisesPanelFrame::abrirEditor(tCcaRegQ11& row)
{
    // The generator stops and its caches go before the editor opens.
    m_window.ReleaseAutomata();
    m_window.caches->CerrarExclusionesYBorrarCaches();
    // If this callback is set it takes the place of the dialog, with the same result codes.
    if (editar)
        return editar(row);
    TDlgCondicion4ABS* dlg = editor();
    dlg->LocalCCA = row;
    dlg->ColocaSegunRaton();
    const int result = dlg->exec();
    row = dlg->LocalCCA;
    return result;
}

// Handles a click by zone: a link adds a row, a title opens the editor, and a limit or a
// distribution cell asks for a new value. The undo step is taken only after the user has accepted,
// so a cancelled dialog leaves none behind.
void PremisesPanelFrame::LeftPress(int zone)
{
    guarded([&] {
        TVM_Q11& vm = *m_window.VM_Q11;
        tArrayCCa& cca = vm.CCA;
        if (zone == PremisesPanel::LinkCondicion || zone == PremisesPanel::LinkRepartoComidas
            || zone == PremisesPanel::LinkRepartoDias) {
            tCcaRegQ11 row;
            // No nutrient yet: the editor has to supply it before the row is added.
            row.Nut.Id = -1;
            if (zone == PremisesPanel::LinkCondicion) {
                // A new condition starts as the widest range, from 0 with no maximum; a new
                // distribution gets its kind from SetTipo.
                row.Min = 0;
                row.Max = CcaMarker::SinMaximo;
                row.Hora = 0;
            } else {
                row.Max = 0;
                row.SetTipo(zone == PremisesPanel::LinkRepartoComidas ? tcRepartoComidas_Q11 : tcRepartoDias_Q11);
            }
            if (abrirEditor(row) != QDialog::Accepted)
                return;
            const char* caption = zone == PremisesPanel::LinkCondicion        ? "Nueva Condición"
                                  : zone == PremisesPanel::LinkRepartoComidas ? "Nuevo Reparto Comidas"
                                                                              : "Nuevo Reparto Días";
            m_window.DownUndo(m_window.Tra(QString::fromUtf8(caption)));
            // CcaAdd takes only the nutrient, the hour and the two limits, so the distribution
            // values are copied into the new row afterwards.
            const int i = CcaAdd(vm.database(), cca, row.Nut.Id, row.Hora, row.Min, row.Max);
            cca[size_t(i)].RepCom = row.RepCom;
            cca[size_t(i)].RepDia = row.RepDia;
            m_window.CalculaYRepinta();
            return;
        }
        if (zone >= 999000)
            return;
        const int q = zone / 1000;
        const int part = zone % 1000;
        // The zone comes from the last painting, so the row index is checked against the list as
        // it is now.
        if (q < 0 || q >= int(cca.size()))
            return;
        tCcaRegQ11& r = cca[size_t(q)];
        if (part == PremisesPanel::PartTitle) {
            // The editor works on a copy; the diet's row stays as it was until the result is
            // accepted.
            tCcaRegQ11 copy = r;
            const int result = abrirEditor(copy);
            if (result == QDialog::Accepted) {
                m_window.DownUndo(m_window.Tra(QStringLiteral("Editar Condición")));
                cca[size_t(q)] = copy;
            } else if (result == TDlgCondicion4ABS::ModalQuitar) {
                m_window.DownUndo(m_window.Tra(QStringLiteral("Borrar Condición")));
                CcaKill(cca, q);
            }
        } else if ((part == PremisesPanel::PartMinText || part == PremisesPanel::PartMaxText) && r.EsRangoNutriente()) {
            const bool isMin = part == PremisesPanel::PartMinText;
            // The value is asked for in a local copy, from 0 to the end of the nutrient's scale.
            // The frame's own ajustaValor goes first if it is set; otherwise the editor's is used.
            double v = isMin ? r.Min : r.Max;
            if (ajustaValor ? ajustaValor(0, r.Nut.FinEscala, v, r.Nut.Nombre)
                            : editor()->ajustaValor(0, r.Nut.FinEscala, v, r.Nut.Nombre)) {
                m_window.DownUndo(m_window.Tra(isMin ? QStringLiteral("Editar Mínimo") : QStringLiteral("Editar Máximo")));
                // Fetched again by index, so the write does not depend on a reference taken before
                // DownUndo.
                tCcaRegQ11& row = vm.CCA[size_t(q)];
                if (isMin)
                    Premises::SetEditedMinimum(row, v);
                else
                    Premises::SetEditedMaximum(row, v);
            }
        } else if (part >= PremisesPanel::PartCell && part < PremisesPanel::PartCell + DistributionDayCount
                   && !r.EsRangoNutriente()) {
            // The offset within the cell parts is the day for a day distribution and the meal for
            // a meal distribution.
            const int i = part - PremisesPanel::PartCell;
            const bool days = r.EsRepartoDias();
            const TDieta_Q11& dieta = vm.Dieta;
            auto tra = [this](const QString& s) { return m_window.Tra(s); };
            const QString name = days ? dayName(dieta, i, tra) : MealSlots::GetNombreComida(dieta.ComidasTextos, i, tra);
            const QString caption = (days ? r.Nut.Formato + u' ' : QStringLiteral("% ")) + r.Nut.Nombre
                                    + QStringLiteral(" en ") + name;
            // Cells are accepted up to the day count, but a meal row has only MealSlotCount values
            // to index.
            if (!days && i >= MealSlotCount)
                return;
            double v = days ? r.RepDia[size_t(i)] : r.RepCom[size_t(i)];
            // A day target is an amount of the nutrient, up to 5000; a meal target is a
            // percentage, up to 99.
            const double top = days ? 5000 : 99;
            if (ajustaValor ? ajustaValor(0, top, v, caption) : editor()->ajustaValor(0, top, v, caption)) {
                m_window.DownUndo(m_window.Tra(QStringLiteral("Editar ")) + caption);
                tCcaRegQ11& row = vm.CCA[size_t(q)];
                (days ? row.RepDia[size_t(i)] : row.RepCom[size_t(i)]) = v;
            }
        }
        // A cancelled title edit gets here too; abrirEditor has by then released the generator and
        // closed the caches.
        m_window.CalculaYRepinta();
    });
}

// Stores one premise in a record, either the current patient's or the one shared by all diets.
// Without a shell or a positive record id it does nothing.
void PremisesPanelFrame::fijar(qint64 record, const QString& key, const QString& token)
{
    ShellContext* context = m_window.context();
    if (!context || record <= 0)
        return;
    RecordFacade& facade = context->facade();
    // The whole record is read, one field changed and the record posted back, so its other fields
    // keep their values.
    QString reg = facade.GetReg(record);
    SetRegStr(reg, QStringLiteral("Condiciones"),
              Premises::WriteFixedToken(GetRegStr(reg, QStringLiteral("Condiciones")), key, token));
    facade.PostReg(QString::number(record), reg, false);
}

// Builds the menu of one row from three parallel lists: texts, enabled flags and tags. An entry
// added to one of them has to be added to the others at the same position.
void PremisesPanelFrame::MenuNutriente(int q)
{
    guarded([&] {
        tArrayCCa& cca = m_window.VM_Q11->CCA;
        if (q < 0 || q >= int(cca.size()))
            return;
        // A copy, so the values stay those of the chosen row while the cases below move and insert
        // rows.
        const tCcaRegQ11 r = cca[size_t(q)];
        ShellContext* context = m_window.context();
        const qint64 paciente = context ? context->facade().IdPacienteActual() : 0;
        auto tra = [this](const QString& s) { return m_window.Tra(s); };
        QStringList items{tra(QStringLiteral("Editar")), tra(QStringLiteral("Subir un nivel")),
                          tra(QStringLiteral("Bajar un nivel")), tra(QStringLiteral("Reordenar"))};
        // The first row cannot go up nor the last one down: with three rows, row 0 fails q > 0 and
        // row 2 fails 3 < 3.
        QList<bool> enabled{false, q > 0, q + 1 < int(cca.size()), true};
        QList<int> tags{1, 2, 3, 11};
        // Only a range can be fixed from this menu; a meal target is fixed from MenuReparto. The
        // first entry needs a current patient, the second only the shell's records.
        if (r.EsRangoNutriente()) {
            const QString text = Premises::CCA_CondicionToStr(r, tra);
            items << tra(QStringLiteral("Fijar para Paciente")) + QStringLiteral(": ") + text
                  << tra(QStringLiteral("Fijar para Siempre")) + QStringLiteral(": ") + text;
            enabled << (paciente > 0) << (context != nullptr);
            tags << 8 << 9;
        }
        items << tra(QStringLiteral("Ver Avendra..."));
        enabled << !m_window.EsPlantilla;
        tags << 12;
        items << tra(QStringLiteral("Añadir Reparto de")) + u' ' + r.Nut.Nombre;
        // Offered only while the nutrient has no meal distribution, so this menu does not add a
        // second one.
        enabled << (CcaFind(cca, r.Nut.Id, tcRepartoComidas_Q11) < 0);
        tags << 10;
        const int chosen = m_window.ElegirEnMenu(QStringLiteral("PumNutriente"), items, enabled);
        // A disabled entry is refused even if the menu returns it, except tag 1, which is accepted
        // although its flag is false.
        if (chosen < 1 || chosen > tags.size() || (!enabled[chosen - 1] && tags[chosen - 1] != 1))
            return;
        TVM_Q11& vm = *m_window.VM_Q11;
        // The tag selects the action because positions shift with the kind of row: the fifth entry
        // has tag 8 for a range and tag 12 for a distribution.
        switch (tags[chosen - 1]) {
        case 1:
            // LeftPress has its own guard, undo step and repaint, so nothing is left to do here.
            LeftPress(q * 1000);
            return;
        case 2:
            m_window.DownUndo(tra(QStringLiteral("Subir condición un nivel")));
            // The row above exists: the flag q > 0 was tested before the switch. The case below
            // relies on q + 1 < size in the same way.
            std::swap(vm.CCA[size_t(q)], vm.CCA[size_t(q - 1)]);
            break;
        case 3:
            m_window.DownUndo(tra(QStringLiteral("Bajar condición un nivel")));
            std::swap(vm.CCA[size_t(q)], vm.CCA[size_t(q + 1)]);
            break;
        case 8:
        case 9:
            // Writes to a record and leaves the diet's rows alone, hence no undo step. Tag 8 goes
            // to the patient's record, tag 9 to the shared one.
            fijar(tags[chosen - 1] == 8 ? paciente : RecordKinds::IdExclusionesYCondiciones,
                  Premises::NTokenKey(r.Nut.Id), Premises::MakeNToken(r.Nut.Id, r.Min, r.Max));
            break;
        case 10: {
            // Adding a distribution changes the diet: it gets an undo step too.
            m_window.DownUndo(tra(QStringLiteral("Añadir Reparto de")) + u' ' + r.Nut.Nombre);
            CcaAdd(vm.database(), vm.CCA, r.Nut.Id, CcaMarker::HoraRepartoComidas, CcaMarker::RepartoComidas, 0);
            // This relies on CcaAdd putting the new row last. It is taken off the end and inserted
            // just below the chosen row: with four rows and q = 1, the new row leaves index 4 and
            // lands at index 2.
            tCcaRegQ11 added = vm.CCA.back();
            vm.CCA.pop_back();
            vm.CCA.insert(vm.CCA.begin() + std::min<qsizetype>(q + 1, qsizetype(vm.CCA.size())), added);
            break;
        }
        case 11:
            m_window.DownUndo(tra(QStringLiteral("Ordenar CCA")));
            CcaReorden(vm.database(), vm.CCA);
            break;
        case 12:
            // Returns without the recalculation below, since no row was changed here.
            m_window.ActAvendraExecute();
            return;
        }
        m_window.CalculaYRepinta();
    });
}

// The menu of one meal target in a meal distribution; any other row, or a slot out of range, is
// ignored.
void PremisesPanelFrame::MenuReparto(int q, int slot)
{
    guarded([&] {
        const tArrayCCa& cca = m_window.VM_Q11->CCA;
        if (q < 0 || q >= int(cca.size()) || !isMealRow(cca[size_t(q)]) || slot < 0 || slot >= MealSlotCount)
            return;
        const tCcaRegQ11& r = cca[size_t(q)];
        // A target of 0 means the meal has none, so there is nothing to fix.
        if (r.RepCom[size_t(slot)] == 0)
            return;
        auto tra = [this](const QString& s) { return m_window.Tra(s); };
        const QString meal = MealSlots::GetNombreComida(m_window.VM_Q11->Dieta.ComidasTextos, slot, tra);
        // The text shows the target without decimals: 25 gives "25% de", then the nutrient and the
        // meal.
        const QString what = QString::asprintf("%.0f%% de ", r.RepCom[size_t(slot)]) + r.Nut.Nombre
                             + QStringLiteral(" en ") + meal;
        ShellContext* context = m_window.context();
        const qint64 paciente = context ? context->facade().IdPacienteActual() : 0;
        // The first entry only heads the menu: it is disabled and no branch below handles it.
        const int chosen = m_window.ElegirEnMenu(
            QStringLiteral("PumReparto"),
            {tra(QStringLiteral("Fijar Reparto")), tra(QStringLiteral("Fijar para Paciente")) + QStringLiteral(": ") + what,
             tra(QStringLiteral("Fijar para Siempre")) + QStringLiteral(": ") + what, tra(QStringLiteral("Ver Avendra..."))},
            {false, paciente > 0, context != nullptr, !m_window.EsPlantilla});
        // The tests repeat the enabled flags, so a disabled entry has no effect even if it is
        // returned.
        if ((chosen == 2 && paciente > 0) || (chosen == 3 && context))
            fijar(chosen == 2 ? paciente : RecordKinds::IdExclusionesYCondiciones, Premises::JTokenKey(r.Nut.Id, meal),
                  Premises::MakeJToken(r.Nut.Id, meal, r.RepCom[size_t(slot)]));
        if (chosen == 4 && !m_window.EsPlantilla) {
            // The target's menu: the dialog leaves out the active cell's recipe.
            m_window.ActAvendraExecute(true);
            return;
        }
        m_window.CalculaYRepinta();
    });
}

// Applies one step of a drag, where delta is the travel since the previous step. Vertical travel
// changes a distribution target and horizontal travel a range. A zone that cannot be dragged
// returns before the undo step and the repaint.
void PremisesPanelFrame::DragStep(int zone, int slot, const QPoint& delta)
{
    TVM_Q11& vm = *m_window.VM_Q11;
    tArrayCCa& cca = vm.CCA;
    const int q = zone / 1000;
    const int part = zone % 1000;
    if (zone < 0 || zone >= 999000 || q >= int(cca.size()))
        return;
    // The divisor that turns pixels into target units below. It grows with the font, so a step
    // fits the size painted: font size 10 gives 4 * 10 - 13 = 27.
    const int s = 4 * PremisesPanel::FontSizeForWidth(m_window.PnlDerecha->width(), TFrmMainABS::PnlDerechaMin, TFrmMainABS::PnlDerechaMax) - 13;
    tCcaRegQ11& r = cca[size_t(q)];
    if (!r.EsRangoNutriente() && part >= 200 && part < 400 && slot >= 0) {
        // A target drag changes the diet: one undo step for the whole drag,
        // like the range drags.
        auto firstStep = [&] {
            if (!EstaMoviendoElRango)
                m_window.DownUndo(m_window.Tra(QStringLiteral("Ajustar Reparto")));
        };
        auto tra = [this](const QString& t) { return m_window.Tra(t); };
        double target = 0;
        double achieved = 0;
        QString name;
        QString targetText, achievedText;
        if (r.EsRepartoDias() && slot < DistributionDayCount) {
            firstStep();
            // The scale is at least 5000 and widens to the largest target or total among the days.
            // With span 5000 and s = 27, one pixel is worth 5000 / 108, about 46.
            double span = 5000;
            const auto& ev = vm.evaluador();
            for (int d = 0; d < std::min(ev.diasTotales(), DistributionDayCount); ++d) {
                span = std::max({span, r.RepDia[size_t(d)], q < int(vm.Tot().size()) ? vm.TotDia(q, d) : 0.0});
            }
            const double change = span / (4.0 * s) * delta.y();
            // Days beyond those calculated, and rows without totals yet, count as 0 instead of
            // being read out of range.
            achieved = q < int(vm.Tot().size()) && slot < ev.diasTotales() ? vm.TotDia(q, slot) : 0.0;
            double start = r.RepDia[size_t(slot)];
            // With no target set, a drag on parts from 300 up starts from the amount achieved
            // rather than from 0.
            if (start == 0 && part >= 300)
                start = achieved;
            vm.CCA[size_t(q)].RepDia[size_t(slot)] = Premises::DragDayTarget(start, change);
            target = vm.CCA[size_t(q)].RepDia[size_t(slot)];
            name = dayName(vm.Dieta, slot, tra);
            const QString mask = PremisesPanel::ValueMask(vm.CCA[size_t(q)], m_window.debugOption);
            targetText = FormatFloat(mask, target);
            achievedText = FormatFloat(mask, achieved);
        } else if (r.EsRepartoComidas() && slot < MealSlotCount && part < 300) {
            firstStep();
            std::vector<double> values;
            // A day total of 0 would make the percentages below divide by zero, so they are left
            // out in that case.
            const bool totals = q < int(vm.Tot().size()) && vm.Tot()[size_t(q)].Dia != 0;
            if (totals)
                for (int k = 0; k < MealSlotCount; ++k)
                    values.push_back(100 * vm.Tot()[size_t(q)].Horas[size_t(k)] / vm.Tot()[size_t(q)].Dia);
            for (double g : vm.CCA[size_t(q)].RepCom)
                if (g > 0)
                    values.push_back(g);
            // The scale covers the achieved shares and the targets set, and never falls below 12.
            // With C = 54 and s = 27, one pixel is 2 percentage points.
            const double C = std::max(12.0, PremisesPanel::StripScale(values, 0, 12));
            tCcaRegQ11& row = vm.CCA[size_t(q)];
            row.RepCom[size_t(slot)] = Premises::DragMealTarget(row.RepCom[size_t(slot)], C / s * delta.y());
            target = row.RepCom[size_t(slot)];
            achieved = totals ? 100 * vm.Tot()[size_t(q)].Horas[size_t(slot)] / vm.Tot()[size_t(q)].Dia : 0.0;
            name = MealSlots::GetNombreComida(vm.Dieta.ComidasTextos, slot, tra);
            targetText = FormatFloat(QStringLiteral("0%"), target);
            achievedText = FormatFloat(QStringLiteral("0.00%"), achieved);
        } else {
            // A slot or part with nothing to drag: no undo step has been taken yet, and none is
            // needed.
            return;
        }
        EstaMoviendoElRango = target != 0;
        if (EstaMoviendoElRango) {
            DragHint = name + QStringLiteral("\r\n") + tra(QStringLiteral("Objetivo=")) + targetText
                       + QStringLiteral("\r\n") + achievedText + QStringLiteral(" de ") + vm.CCA[size_t(q)].Nut.Nombre;
            // DragHint keeps its carriage returns; only the copy for the tooltip has plain line
            // feeds.
            QString shown = DragHint;
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QToolTip::showText(QCursor::pos(), shown, this);
        } else {
            // At 0 the drag ends.
            DragHint.clear();
            QToolTip::hideText();
            unsetCursor();
            // With no zone held, mouseMoveEvent sends no further steps, even if the button stays
            // down.
            Ni2Resize = -1;
        }
    } else if (r.EsRangoNutriente() && part >= PremisesPanel::PartMinHandle && part <= PremisesPanel::PartMaxHandle) {
        if (!EstaMoviendoElRango) {
            m_window.DownUndo(m_window.Tra(QStringLiteral("Ajustar Rango de Condición")));
            EstaMoviendoElRango = true;
        }
        // The panel's width stands for the whole scale: at FinEscala 300 and width 600, a move of
        // 10 pixels changes the limit by 5. The minimum of 1 avoids a division by zero.
        const double change = r.Nut.FinEscala / std::max(1, width()) * delta.x();
        Premises::DragRange(vm.CCA[size_t(q)], part, change);
    } else {
        return;
    }
    // The percentages are checked again after each step, before the recalculation uses them.
    Premises::VerificaPorcentajesTotales(vm.CCA, m_window.settings.BtnChkVerificaPorcentajesTotales,
                                         m_window.settings.BtnChkGrasasPMSxKcal);
    m_window.CalculaYRepinta();
    ImaBitmapResize();
    PintaFocoTrasArrastre();
}

void PremisesPanelFrame::wheelEvent(QWheelEvent* event)
{
    // No zone stays under the pointer while the page scrolls; hover is
    // ignored meanwhile.
    PnlAutoRight_EnScroll = true;
    // The zone held would no longer be the one under the pointer after scrolling, so a drag must
    // not go on with it.
    Ni2Resize = -1;
    m_window.CalculaYRepinta();
    TFramePaint32::wheelEvent(event);
    PnlAutoRight_EnScroll = false;
}

void PremisesPanelFrame::mousePressEvent(QMouseEvent* event)
{
    // Each press begins a new gesture, so its first drag step takes its own undo step.
    EstaMoviendoElRango = false;
    TFramePaint32::mousePressEvent(event);
}

void PremisesPanelFrame::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Only the left button alone drags; pressing another one with it stops the steps.
    if (event->buttons() == Qt::LeftButton && Ni2Resize >= 0) {
        const QPoint delta = pos - m_ini;
        // The reference moves on so that each step carries only the new travel, as DragStep
        // expects.
        m_ini = pos;
        try {
            // Drag steps do not run through guarded(), so the check is made here for each one. A
            // refusal lets go of the zone, and the following moves do not ask again.
            m_window.ModoReadOnly_Verifica();
            DragStep(Ni2Resize, Ni2ResizeNcom, delta);
        } catch (const AbortError&) {
            Ni2Resize = -1;
        }
        // The base class does not see moves during a drag, so the zone held stays the one that was
        // pressed.
        return;
    }
    if (PnlAutoRight_EnScroll || EnScroll)
        return;
    TFramePaint32::mouseMoveEvent(event);
    if (event->buttons() == Qt::NoButton) {
        EstaMoviendoElRango = false;
        // Read after the base class has handled the move. The zone found here decides what a drag
        // would act on and which cursor shows it.
        const tZona* zona = HoveredZone();
        // Ids from 999000 up belong to no row and cannot be dragged; they still get the pointing
        // hand below.
        Ni2Resize = zona && zona->Id < 999000 ? zona->Id : -1;
        Ni2ResizeNcom = zona && zona->Tx.contains(u'|') ? zona->Tx.section(u'|', -1).toInt() : -1;
        const int part = Ni2Resize >= 0 ? Ni2Resize % 1000 : -1;
        if (part == PremisesPanel::PartBody)
            setCursor(Qt::SizeHorCursor);
        else if (part == PremisesPanel::PartMinHandle || part == PremisesPanel::PartMaxHandle)
            setCursor(Qt::SplitHCursor);
        else if (part >= 200 && part < 300)
            setCursor(Qt::SplitVCursor);
        else if (zona)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

// Brings percentages and totals up to date before painting, so the picture matches the rows. In
// the day view the day shown is calculated, at least day 1; otherwise 0 is passed for the whole
// diet.
void PremisesPanelFrame::paintPanel(FramePaint32Page& page)
{
    TVM_Q11& vm = *m_window.VM_Q11;
    Premises::VerificaPorcentajesTotales(vm.CCA, m_window.settings.BtnChkVerificaPorcentajesTotales,
                                         m_window.settings.BtnChkGrasasPMSxKcal);
    // The totals of the day shown, or of the whole diet.
    if (vm.estaAbierta())
        vm.Calcula(tafTodo, m_window.VistaDia() ? std::max(1, m_window.DiaTotales) : 0, -1, -1);
    PremisesPanel::Input in;
    in.cca = vm.CCA;
    in.tot = vm.Tot();
    const PremiseEvaluator& ev = vm.evaluador();
    in.dias = vm.Dieta.GetNumDias();
    // A row or day without calculated totals reads as 0, which lets the painter ask for days
    // beyond the calculation.
    in.totDia = [&vm, &ev](int row, int day) {
        return row < int(vm.Tot().size()) && day < ev.diasTotales() ? vm.TotDia(row, day) : 0.0;
    };
    in.enUso = MealSlots::ComidasEnUso(vm.Dieta);
    auto tra = [this](const QString& s) { return m_window.Tra(s); };
    in.tra = tra;
    const TDieta_Q11& dieta = vm.Dieta;
    in.mealName = [&dieta, tra](int k) { return MealSlots::GetNombreComida(dieta.ComidasTextos, k, tra); };
    in.dayName = [&dieta, tra](int d) { return dayName(dieta, d, tra); };
    in.fontSize = PremisesPanel::FontSizeForWidth(m_window.PnlDerecha->width(), TFrmMainABS::PnlDerechaMin, TFrmMainABS::PnlDerechaMax);
    in.debug = m_window.debugOption;
    // Day 0 is what the calculation above receives for the whole diet, so a last day of 0 means
    // the totals cover all days.
    in.allDays = vm.LastDia() == 0;
    in.diasEnUso = std::max(1, dieta.DiasEnUso());
    in.textColour = FontColour.isValid() ? FontColour : QColor(Qt::black);
    PremisesPanel::Paint(page, in);
}

// ------------------------------------------------------------ condition sets

QString PremisesPanelFrame::CarpetaCondiciones() const
{
    ShellContext* context = m_window.context();
    // Without a shell the sets live below the program's own folder.
    const QString root = context ? context->dataRoot() : m_window.programFolder();
    return QDir(root).filePath(QStringLiteral("Recursos"));
}

namespace {

// A set's file as the data folder names it.
QString setFile(const QString& name)
{
    // A path relative to the data folder, for the file hook and the facade; direct disk access
    // builds its path from CarpetaCondiciones() instead.
    return QStringLiteral("Recursos\\") + name + QStringLiteral(".VM8C");
}

} // namespace

// Null tells the callers to work on the disk themselves.
DataFolderFilesHook* PremisesPanelFrame::ficherosDeDatos() const
{
    ShellContext* context = m_window.context();
    return context ? context->moduleHooks().dataFolderFiles : nullptr;
}

QStringList PremisesPanelFrame::NombresCondiciones() const
{
    DataFolderFilesHook* files = ficherosDeDatos();
    if (!files)
        return Premises::ListSetNames(CarpetaCondiciones());
    // The non-empty sets: an emptied file is a deleted set.
    QStringList names;
    // The hook returns one string with the names separated by bars. The extension has five
    // characters with its dot, so "Base.VM8C" becomes "Base".
    for (const QString& file : files->hacerDir(QStringLiteral("Recursos\\*.VM8C"), true).split(u'|', Qt::SkipEmptyParts))
        if (file.endsWith(QStringLiteral(".VM8C"), Qt::CaseInsensitive))
            names << file.chopped(5);
    // Sorted without regard to case, so the menus show one alphabetical order.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

// Writes the diet's exclusions and its rows as one set, replacing a file of the same name.
void PremisesPanelFrame::GuardarFicheroCondiciones(const QString& name)
{
    TVM_Q11& vm = *m_window.VM_Q11;
    // The file holds ANSI text; CargarFicheroCondiciones decodes it with the matching call.
    const QByteArray bytes = UnicodeToAnsi(Premises::CondicionesFileText(vm.Dieta.Exclusiones, vm.CCA));
    if (DataFolderFilesHook* files = ficherosDeDatos()) {
        files->grabaFicheroBytes(setFile(name), bytes);
    } else {
        QDir().mkpath(CarpetaCondiciones());
        QFile file(QDir(CarpetaCondiciones()).filePath(name + QStringLiteral(".VM8C")));
        // A short write counts as a failure too. The exception leaves before the file is
        // registered for synchronisation.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw AppError(QStringLiteral("Cannot write \"%1\": %2").arg(file.fileName(), file.errorString()));
    }
    if (ShellContext* context = m_window.context())
        context->facade().RegistrarFicheroParaSincro(setFile(name));
}

// Reads the set twice: first into throwaway variables to see whether it can be used, then into the
// diet. A set that fails the trial leaves the diet unchanged and adds no undo step.
bool PremisesPanelFrame::CargarFicheroCondiciones(const QString& name)
{
    TVM_Q11& vm = *m_window.VM_Q11;
    QByteArray bytes;
    if (DataFolderFilesHook* files = ficherosDeDatos()) {
        files->cargaFicheroBytes(setFile(name), bytes);
    } else {
        QFile file(QDir(CarpetaCondiciones()).filePath(name + QStringLiteral(".VM8C")));
        // A file that cannot be opened leaves the bytes empty, and the trial read below has to
        // reject it.
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    const QString text = AnsiToUnicode(bytes);
    auto load = [&vm](tRegNut& n) { CargaNutriente(vm.database(), n); };
    const auto enUso = MealSlots::ComidasEnUso(vm.Dieta);
    QString exclusiones;
    tArrayCCa prueba;
    if (!Premises::ReadCondicionesText(text, exclusiones, prueba, load, enUso)) {
        // A missing set must not wipe the diet's exclusions (allergies included).
        CallMessageDlgChoice(m_window.Tra(QStringLiteral("Carga Condiciones")),
                             m_window.Tra(QStringLiteral("No se encuentra el fichero de condiciones")) + QStringLiteral(" \"")
                                 + name + QStringLiteral("\"."),
                             m_window.Tra(QStringLiteral("Aceptar")), 1, true);
        return false;
    }
    m_window.DownUndo(m_window.Tra(QStringLiteral("Carga Condiciones")) + QStringLiteral(" \"") + name + u'"');
    // The rows go through the same reset as "Vaciar" before the set is read into them, so the set
    // does not build on the old conditions.
    Premises::CondicionesSoloKcal(vm.CCA, load);
    Premises::ReadCondicionesText(text, vm.Dieta.Exclusiones, vm.CCA, load, enUso);
    return true;
}

void PremisesPanelFrame::BorrarFicheroCondiciones(const QString& name)
{
    // A deleted set is an empty file, registered so the deletion travels.
    if (ShellContext* context = m_window.context()) {
        context->facade().BorrarFichero_CeroBytes(setFile(name));
        context->facade().RegistrarFicheroParaSincro(setFile(name));
        return;
    }
    // Without a shell the file is truncated in place, which gives the same empty file.
    QFile f(QDir(CarpetaCondiciones()).filePath(name + QStringLiteral(".VM8C")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

// Offers the built-in sets, the saved ones and the commands to save and delete. The refresh at the
// end runs whatever was chosen, including nothing.
void PremisesPanelFrame::MenuCondiciones()
{
    guarded([&] {
        TVM_Q11& vm = *m_window.VM_Q11;
        auto tra = [this](const QString& s) { return m_window.Tra(s); };
        auto load = [&vm](tRegNut& n) { CargaNutriente(vm.database(), n); };
        const QStringList sets = NombresCondiciones();
        const std::vector<Premises::MenuEntry> entries = Premises::ConditionsMenuEntries(sets, tra);
        QStringList items;
        QList<bool> enabled;
        for (const Premises::MenuEntry& e : entries) {
            items << e.text;
            enabled << e.enabled;
        }
        const int chosen = m_window.ElegirEnMenu(tra(QStringLiteral("Menú: Condiciones...")), items, enabled,
                                                 m_window.boton(QStringLiteral("BtnVRPlantillasPremisas")),
                                                 TAlign::alBottom);
        // A closed menu gives an empty text, which matches none of the branches below.
        const QString item = chosen >= 1 && chosen <= items.size() ? items[chosen - 1] : QString();
        // Entries are recognised by their translated text. Saved sets carry the prefix "Cargar: ",
        // so a set named "Vaciar" is not taken for the command.
        if (item == tra(QStringLiteral("Condiciones Base"))) {
            m_window.DownUndo(tra(QStringLiteral("Carga Condiciones \"Estándar\"")));
            Premises::CondicionesBase(vm.CCA, load);
        } else if (item == tra(QStringLiteral("Vaciar"))) {
            m_window.DownUndo(tra(QStringLiteral("Carga Condiciones \"SoloKcal\"")));
            Premises::CondicionesSoloKcal(vm.CCA, load);
        } else if (item == tra(QStringLiteral("Eliminar..."))) {
            const int k = m_window.ElegirEnMenu(tra(QStringLiteral("Menú: Eliminar Condición...")), sets);
            if (k >= 1 && k <= sets.size()) {
                const QString name = sets[k - 1];
                const int answer = CallMessageDlgChoice(
                    tra(QStringLiteral("Eliminar Condición...")),
                    m_window.Tra(QStringLiteral("211"),
                                 QStringLiteral("Se procede a eliminar el fichero de condiciones \"%s\". ¿Confirma la operación?"))
                        .replace(QStringLiteral("%s"), name),
                    m_window.Tra(QStringLiteral("212"), QStringLiteral("Sí=Se elimina el fichero|No=Cancela la operación")),
                    1, true);
                // The first answer is "Sí"; any other answer keeps the file.
                if (answer == 1)
                    BorrarFicheroCondiciones(name);
            }
        } else if (item == tra(QStringLiteral("Guardar..."))) {
            // The list ends with a separator and "Nuevo...". With two sets that entry is 4, and
            // the separator at 3 matches neither branch; with no sets there is no separator and
            // "Nuevo..." is 1.
            QStringList names = sets;
            if (!names.isEmpty())
                names << QStringLiteral("-");
            names << tra(QStringLiteral("Nuevo..."));
            const int k = m_window.ElegirEnMenu(tra(QStringLiteral("Menú: Guardar Condición...")), names);
            if (k >= 1 && k <= sets.size()) {
                const int answer = CallMessageDlgChoice(
                    tra(QStringLiteral("Guardar Condiciones...")),
                    m_window.Tra(QStringLiteral("213"), QStringLiteral("Se procede a sobreescribir el fichero de condiciones "
                                                                       "\"%s\". ¿Confirma la operación?"))
                        .replace(QStringLiteral("%s"), sets[k - 1]),
                    m_window.Tra(QStringLiteral("214"),
                                 QStringLiteral("Sí=Se guardar el fichero sobre el ya existente|No=Cancela la operación")),
                    1, true);
                if (answer == 1)
                    GuardarFicheroCondiciones(sets[k - 1]);
            } else if (k == names.size()) {
                QString name;
                const QString titulo = tra(QStringLiteral("Guardar Condición..."));
                const bool ok = m_window.pedirNombre
                                    ? m_window.pedirNombre(titulo, name)
                                    : DlgEdit()->Texto(titulo, tra(QStringLiteral("Escriba el nombre de las condiciones...")), name);
                // Cleaning can leave nothing of the name typed. That case beeps and saves nothing,
                // while a cancelled question ends silently.
                name = Premises::CleanSetName(name);
                if (ok && name.isEmpty())
                    CallBeep();
                else if (ok)
                    GuardarFicheroCondiciones(name);
            }
        } else if (!item.isEmpty() && item != QStringLiteral("-")) {
            const QString prefix = tra(QStringLiteral("Cargar")) + QStringLiteral(": ");
            if (item.startsWith(prefix))
                CargarFicheroCondiciones(item.mid(prefix.size()));
        }
        // Loading a set can replace both rows and exclusions, so the rows are refreshed and the
        // exclusion caches closed before the recalculation.
        CcaRefresh(vm.database(), vm.CCA);
        m_window.caches->CerrarExclusionesYBorrarCaches();
        if (m_window.Celdas_Reiniciar)
            m_window.Celdas_Reiniciar();
        // Back to the top, since the old scroll position may lie beyond a shorter list.
        SetOffset(0);
        m_window.CalculaYRepinta();
    });
}

// ------------------------------------------------------------ fixed premises

void PremisesPanelFrame::CargarRepartosFijos()
{
    // Collects premise tokens from the shared record, the current patient's record and the
    // situations among the exclusions, then merges them into the diet's rows in one call. Without
    // a shell only the situations implied by the diet's own exclusions count.
    TVM_Q11& vm = *m_window.VM_Q11;
    QString tokens;
    // A local copy: the exclusions added from the records serve to find situations and are not
    // written into the diet.
    QString explicitas = vm.Dieta.Exclusiones;
    if (ShellContext* context = m_window.context()) {
        RecordFacade& facade = context->facade();
        const QString siempre = facade.GetReg(RecordKinds::IdExclusionesYCondiciones);
        tokens = GetRegStr(siempre, QStringLiteral("Condiciones"));
        explicitas += GetRegStr(siempre, QStringLiteral("Exclusiones"));
        const qint64 paciente = facade.IdPacienteActual();
        if (paciente > 0) {
            const QString reg = facade.GetReg(paciente);
            // Appended as it stands; no separator is added between the shared and the patient's
            // tokens.
            tokens += GetRegStr(reg, QStringLiteral("Condiciones"));
            explicitas += GetRegStr(reg, QStringLiteral("Exclusiones"));
        }
    }
    db::Database& database = vm.database();
    if (database.isOpen() && database.tableExists(QStringLiteral("Sit"))) {
        // Elements are separated by points, and only those made of S and a number name a
        // situation: "S12" looks up row 12 of the table.
        for (const QString& element : vm.GetExclusionesImplicitas(explicitas).split(u'.')) {
            if (!element.startsWith(u'S'))
                continue;
            bool ok = false;
            const int id = element.mid(1).toInt(&ok);
            if (!ok)
                continue;
            db::Query q(database, QStringLiteral("SELECT \"Condiciones\" FROM \"Sit\" WHERE \"Id\" = ?"), {id});
            // A situation the open bank does not have is skipped.
            if (!q.next())
                continue;
            for (const QString& item : q.text(0).split(u'.', Qt::SkipEmptyParts)) {
                // An empty token means the item gives no premise. The others get a closing point
                // so that the next one stays separate.
                const QString token = Premises::SituationItemToken(item);
                if (!token.isEmpty())
                    tokens += token + u'.';
            }
        }
    }
    Premises::MergeContext merge;
    merge.loadNutrient = [&database](tRegNut& n) { CargaNutriente(database, n); };
    const TDieta_Q11& dieta = vm.Dieta;
    auto tra = [this](const QString& s) { return m_window.Tra(s); };
    merge.mealName = [&dieta, tra](int k) { return MealSlots::GetNombreComida(dieta.ComidasTextos, k, tra); };
    // A count of the meals in use, where the editor and the painter receive the full list.
    merge.mealsInUse = MealSlots::NumComidasEnUso(MealSlots::ComidasEnUso(dieta));
    Premises::CargarRepartosFijos(vm.CCA, tokens, merge);
}
