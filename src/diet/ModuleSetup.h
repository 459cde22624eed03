#pragma once
// Registers the diet module into the context: the diet window behind the
// shell's DietWindowHook.

class ShellContext;

void SetupDiet(ShellContext& context);
