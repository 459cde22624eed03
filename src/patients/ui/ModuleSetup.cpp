#include "patients/ModuleSetup.h"

#include "patients/ui/PatientListHooks.h"
#include "patients/ui/UnitFramePacientes.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"

#include <memory>

void SetupPatients(ShellContext& context)
{
    auto& frames = context.keep(std::make_unique<PatientListFrames>());
    context.moduleHooks().patientList = &frames;
    context.moduleHooks().patientListFrame = &context.keep(std::make_unique<MainPatientListFrame>(context, frames));
}
