#include "diet/ui/DietLinks.h"

#include "diet/ui/DietWindowView.h"
#include "shell/ShellContext.h"

DietLinks& DietLinksOf(ShellContext& context)
{
    return context.moduleTable<DietLinks>();
}

DietWindowView* CurrentDietWindow(ShellContext& context)
{
    const DietWindowLink& link = context.moduleTable<DietWindowLink>();
    return link.current ? link.current() : nullptr;
}
