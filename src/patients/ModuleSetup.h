#pragma once
// Registers the patient-records module into the context: the patient list
// frames (closed by the record store after a patient is written) and the
// main window's own list of its patient bar.

class ShellContext;

void SetupPatients(ShellContext& context);
