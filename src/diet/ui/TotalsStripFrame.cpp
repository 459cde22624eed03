#include "diet/ui/TotalsStripFrame.h"

#include "diet/EnergyRing.h"
#include "diet/PremiseRows.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "core/Errors.h"
#include "platform/canvas/Canvas.h"

#include <QMouseEvent>

TotalsStripFrame::TotalsStripFrame(TFrmMainABS& window, QWidget* parent) : TFramePaint32(parent), m_window(window)
{
    setObjectName(QStringLiteral("FlaPremisasTotales"));
    OnPaint = [this](FramePaint32Page& page) { paintStrip(page); };
    OnMouseDown = [this](TFramePaint32&, QMouseEvent* event) {
        if (event->button() == Qt::RightButton)
            MenuAnadir();
    };
}

double TotalsStripFrame::HitRate() const
{
    const TVM_Q11& vm = *m_window.VM_Q11;
    if (m_window.VistaDia()) {
        const int dia = std::max(1, m_window.DiaTotales);
        if (dia <= DiasDeErrorDia)
            return EnergyRing::HitRate(vm.UltErrorDia[size_t(dia - 1)]);
    }
    return EnergyRing::HitRate(vm.UltErrorMax());
}

void TotalsStripFrame::resizeEvent(QResizeEvent* event)
{
    // The ring's box stays square: the strip is as high as it is wide less the gauge.
    const int h = std::max(60, width() - 60);
    if (height() != h)
        setFixedHeight(h);
    TFramePaint32::resizeEvent(event);
}

void TotalsStripFrame::paintStrip(FramePaint32Page& page)
{
    Canvas* canvas = page.CurrentCanvas();
    if (!canvas || !m_window.VM_Q11)
        return;
    const TVM_Q11& vm = *m_window.VM_Q11;
    const int h = page.Height();
    EnergyRing::PintaTotal(*canvas, QRectF(5, 40, 50, h - 45), HitRate(), &page.Focos);
    QFont f = canvas->font();
    f.setPointSize(8);
    canvas->setFont(f);
    const double side = std::max(10, std::min(h - 12, page.Width() - 69));
    EnergyRing::PintaPGL(*canvas, QRectF(67, 5, side, side),
                         EnergyRing::FromRows(vm.CCA, vm.LastDia() == 0, vm.Dieta.DiasEnUso()), false, &page.Focos,
                         m_window.PnlDerecha->palette().color(QPalette::Window));
}

void TotalsStripFrame::MenuAnadir()
{
    try {
        m_window.ModoReadOnly_Verifica();
        TVM_Q11& vm = *m_window.VM_Q11;
        const auto entries = EnergyRing::AddMenuEntries(vm.CCA, vm.ElBancoTieneValoresDeProteinasAVS);
        QStringList items;
        QList<bool> enabled;
        for (const auto& e : entries) {
            items << m_window.Tra(e.text);
            enabled << e.enabled;
        }
        const int chosen = m_window.ElegirEnMenu(QString(), items, enabled);
        if (chosen < 1 || chosen > int(entries.size()) || !enabled[chosen - 1])
            return;
        const auto& entry = entries[size_t(chosen - 1)];
        bool missing = false;
        for (int id : entry.nutrients)
            missing = missing || CcaFind(vm.CCA, id, tcRangoNutriente_Q11) < 0;
        if (!missing)
            return;
        // Adding premises changes the diet: one undo step like every other edit.
        m_window.DownUndo(items[chosen - 1]);
        for (int id : entry.nutrients)
            CcaFindOrCreate(vm.database(), vm.CCA, id, tcRangoNutriente_Q11);
        vm.Modificado = true;
        CcaReorden(vm.database(), vm.CCA);
        m_window.CalculaYRepinta();
    } catch (const AbortError&) {
        // A closed diet refuses.
    }
}
