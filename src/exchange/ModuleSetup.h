#pragma once
// Registers the data exchange module (export of records and lists, purge of
// old data) into the context.

class ShellContext;

void SetupExchange(ShellContext& context);
