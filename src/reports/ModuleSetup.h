#pragma once
// Registers the reports module (the diet report dialog) into the context.

class ShellContext;

void SetupReports(ShellContext& context);
