#pragma once
// Registers the charts module into the context: the chart painters, the
// thermometers and the evolution chart of the file page and of the patient
// windows. The charts fill in the links that the modules below them declare.

class ShellContext;

void SetupCharts(ShellContext& context);
