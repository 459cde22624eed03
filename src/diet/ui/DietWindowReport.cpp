// The diet window's report action: the diet report dialog of the report
// module, shown or run for one output at once.
#include "diet/ui/DietLinks.h"
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/UnitVelmora_Q11.h"

void TFrmMainABS::ActReportExecute(int output)
{
    if (EsPlantilla)
        return;
    ReleaseAutomata();
    if (!AvisaDeAlertasTRV())
        return;
    DietReportLink* link = m_context ? DietLinksOf(*m_context).report : nullptr;
    if (!link) {
        NoDisponible(QStringLiteral("Informes"));
        return;
    }
    const double kCal = VM_Q11 && !VM_Q11->Dieta.CCA.empty() ? VM_Q11->Dieta.CCA.front().Real : 0;
    link->run(*this, static_cast<DietReportLink::Output>(output), kCal);
}
