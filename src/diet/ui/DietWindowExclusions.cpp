// The diet window's use of the exclusions editor.
#include "diet/ui/UnitFrmMainABS.h"

#include "diet/DietWorkspace.h"
#include "diet/UnitVelmora_Q11.h"
#include "diet/ui/UnitDlgExclusiones3ABS.h"

#include "core/ProcessHooks.h"
#include "shell/SettingsStore.h"
#include "shell/ShellContext.h"

// Gathers the diet's own exclusions and the patient and permanent ones, opens the editor on them
// and passes an accepted text to AplicarExclusiones; a cancelled edit changes nothing. The sources
// are loaded first because the request copies the lists held in the caches. The second method is a
// gate that the save and report commands ask before they go on.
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

// True means the caller may go on. The question appears only when cells are marked with alerts and
// its setting is on.
bool TFrmMainABS::AvisaDeAlertasTRV()
{
    if (!m_context || ListaUltimoMarcaAlertas.isEmpty())
        return true;
    TSettingsStore& store = m_context->settings();
    if (!store.Live().Velmora.BtnChkAvisoRecetasExcluidas)
        return true;
    const int choice = CallMessageDlgChoice(
        Tra(QStringLiteral("Atención")),
        Tra(QStringLiteral("337"),
            QStringLiteral("Hay recetas en la dieta que son incompatibles con las exclusiones actuales (Marcadas con "
                           "un triangulo amarillo). ¿Desea continuar de todos modos?")),
        Tra(QStringLiteral("338"),
            QStringLiteral("Sí=Continua con la operación|Si (sin avisos)=Continua con el proceso y desactiva los "
                           "avisos. Pueden volver a activarse en Utilidades >> Configurar >> Velmora.|No=Cancela el "
                           "proceso")),
        1, true);
    if (choice == 1)
        return true;
    // The second answer also goes on, but stores the setting as off, so later calls return true
    // without asking.
    if (choice == 2) {
        store.Live().Velmora.BtnChkAvisoRecetasExcluidas = false;
        store.Grabar();
        return true;
    }
    return false;
}
