#pragma once
// Registers the food-bank module's windows that the shell uses (the generic
// finder as the shell's list picker) into the context.

class ShellContext;

void SetupFoodbank(ShellContext& context);
