#pragma once
// Registers the food-bank module's windows that the shell uses (the generic
// finder as the shell's list picker) into the context.

class InteractionBank;
class ShellContext;

void SetupFoodbank(ShellContext& context);

// The interaction bank of the run (drugs, foods, interactions, relations),
// loaded on first use; the medicines of the patient module and the diet's
// interaction alerts read it.
InteractionBank& BancoDeInteracciones(ShellContext& context);
