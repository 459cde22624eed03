// The diet window's use of the exclusions editor.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DietWorkspace.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"

#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"

void TFrmMainABS::EditarExclusionesDeLaDieta()
{
    if (!VM_Q11)
        return;
    CargarFuentesDeExclusion();
    ExclusionEditRequest request;
    request.vm = VM_Q11.get();
    request.explicitas = VM_Q11->Dieta.Exclusiones;
    request.adicionales = caches->exclusionesPaciente + caches->exclusionesSiempre;
    request.primero = ExclusionEditor::Tipo::SIT;
    if (ShellContext* context = m_context)
        request.mejorarVisibilidad = [context] { return context->settings().Live().Ajustes.BtnChkMejorarVisibilidadDeColores; };
    if (const std::optional<QString> exclusiones = EditarExclusiones(request))
        AplicarExclusiones(*exclusiones);
}
