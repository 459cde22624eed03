#include "charts/ModuleSetup.h"

#include "charts/ui/UnitDlgPersonalizarGraficos.h"

void SetupCharts(ShellContext& context)
{
    // The saved styles of the evolution chart, which the file page lists.
    RegisterChartStyles(context);
}
