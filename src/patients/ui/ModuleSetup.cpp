#include "patients/ModuleSetup.h"

#include "foodbank/InteractionBank.h"
#include "foodbank/ModuleSetup.h"
#include "patients/HomeMeasurements.h"
#include "patients/MedicinesSelection.h"
#include "patients/ui/HomeMeasurementsWindow.h"
#include "patients/ui/PatientListHooks.h"
#include "patients/ui/RecordEditorService.h"
#include "patients/ui/UnitFrmCorvista.h"
#include "patients/ui/UnitFramePacientes.h"
#include "patients/ui/UnitDlgPacientesSelect.h"
#include "shell/PostStartLinks.h"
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
    // The medicines come from the interaction bank's drugs.
    context.moduleTable<InteractionDrugsLink>().drugs = [&context] {
        std::vector<InteractionDrug> drugs;
        InteractionBank& bank = BancoDeInteracciones(context);
        const int id = bank.CdsF.fieldByName(u"Id").index();
        const int nombre = bank.CdsF.fieldByName(u"Nombre").index();
        const bool filtrado = bank.CdsF.filtered();
        bank.CdsF.setFiltered(false);
        for (int r = 0; r < bank.CdsF.recordCount(); ++r)
            drugs.push_back({bank.CdsF.rowAt(r).at(id).toInt(), bank.CdsF.rowAt(r).at(nombre).toString()});
        bank.CdsF.setFiltered(filtrado);
        return drugs;
    };
    // The photo library: the utilities menu's patient photos, the bank editor's recipe photos.
    RegisterPhotoLibrary(context);
#ifdef Q11_DEVELOPER_TOOLS
    // The post-start command "DlgPacientes": the patient chooser beside the patients button.
    context.moduleTable<PostStartLinks>().choosePatient = [&context](QWidget* anchor) {
        TDlgPacientesSelect chooser(context, anchor ? anchor->window() : nullptr);
        if (anchor)
            chooser.ColocaSegunControl(anchor, TAlign::alRight);
        chooser.exec();
    };
#endif
}
