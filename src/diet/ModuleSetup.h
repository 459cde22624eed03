#pragma once
// Registers the diet module into the context. The diet engine needs nothing
// from the shell yet; the diet window registers its command here.

class ShellContext;

void SetupDiet(ShellContext& context);
