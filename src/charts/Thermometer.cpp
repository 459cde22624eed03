#include "charts/Thermometer.h"

void PintarTermometro(ChartContext&, Canvas&, const ChartFrame&)
{
}
