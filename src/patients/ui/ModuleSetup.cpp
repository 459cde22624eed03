#include "patients/ModuleSetup.h"

#include "patients/HomeMeasurements.h"
#include "patients/ui/HomeMeasurementsWindow.h"
#include "patients/ui/PatientListHooks.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitFramePacientes.h"
#include "shell/ModuleHooks.h"
#include "shell/PatientPageState.h"
#include "shell/ShellContext.h"

#include <memory>

void SetupPatients(ShellContext& context)
{
    // The count of home measurements to review, behind the utilities
    // button's alert mark, and their list window.
    context.moduleHooks().homeMeasurements = &context.keep(std::make_unique<HomeMeasurementsWindow>(context));
    auto& frames = context.keep(std::make_unique<PatientListFrames>());
    context.moduleHooks().patientList = &frames;
    context.moduleHooks().patientListFrame = &context.keep(std::make_unique<MainPatientListFrame>(context, frames));
    // One record editor for the run: the start-up creates it, the Add menu
    // and the other windows open records in it.
    auto& editor = context.keep(std::make_unique<RecordEditorService>(context));
    context.moduleHooks().recordEditor = &editor;
    context.moduleHooks().recordEditorWindow = &editor;
    // The current patient state: the file page (a later module) fills it,
    // the patient windows and the others read it.
    context.moduleHooks().patientState = &context.keep(std::make_unique<PatientPageState>());
}
