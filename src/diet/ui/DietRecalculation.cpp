#include "diet/ui/DietRecalculation.h"

#include "diet/DietWorkspace.h"
#include "diet/UnitVelmora_Q11.h"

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
