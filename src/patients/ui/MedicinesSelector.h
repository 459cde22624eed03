#pragma once
// The medicines selector of the patient's file: the two-list selector over
// the interaction bank's drugs, the patient's own in the included list. On
// OK a changed list is written into the patient's card and the patient is
// loaded again; an unchanged one writes nothing.

#include <QString>

#include <functional>

class QWidget;
class ShellContext;
class TDlgSelectCds;

// True when the medicines changed and were written. `mostrar` shows the
// dialog (tests answer for the user); by default it runs modally.
bool SeleccionarMedicamentos(ShellContext& context, QWidget* anchor, const QString& patientId,
                             const std::function<bool(TDlgSelectCds&)>& mostrar = {});
