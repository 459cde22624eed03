#pragma once
// Registers the patient file page module into the context: the page window
// (`TChdScroll`) the shell creates at start-up, shows and brings to front,
// its panels' view toggles, and the page's side of the patient windows'
// links (patients/ui/PatientsLinks.h). The current patient state it shows is
// the patients module's (ModuleHooks::patientState), set up before it.

class ShellContext;

void SetupFilePage(ShellContext& context);
