#include "charts/ModuleSetup.h"

void SetupCharts(ShellContext&)
{
    // No chart is built yet: the windows that would show one do without it.
}
