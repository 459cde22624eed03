/*
 * Hands out the context's own link table, looked up by type.
 */
#include "patients/ui/PatientsLinks.h"

#include "shell/ShellContext.h"

PatientsLinks& PatientsLinksOf(ShellContext& context)
{
    return context.moduleTable<PatientsLinks>();
}
