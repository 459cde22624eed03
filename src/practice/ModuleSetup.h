#pragma once
// Registers the practice module (the agenda, the contact list, the cash book
// and the cash-entry editor) into the context.

class ShellContext;

void SetupPractice(ShellContext& context);
