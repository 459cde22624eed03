#include "diet/ui/DietLinks.h"

#include "shell/ShellContext.h"

DietLinks& DietLinksOf(ShellContext& context)
{
    return context.moduleTable<DietLinks>();
}
