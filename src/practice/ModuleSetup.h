#pragma once
// Registers the practice module (the agenda) into the context.

class ShellContext;

void SetupPractice(ShellContext& context);
