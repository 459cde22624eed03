#include "diet/ModuleSetup.h"

void SetupDiet(ShellContext&) {}
