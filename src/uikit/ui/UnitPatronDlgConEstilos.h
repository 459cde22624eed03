#pragma once
// TPatronDlgConEstilos: the base of the dialogs that keep named "styles" of
// their settings. It holds the style's name, file extension, content and
// changed flag that the derived dialogs read and write; the style files and
// their load, save and delete menus are built on these fields.

#include "uikit/ui/UnitPatronDlg2.h"

class TPatronDlgConEstilos : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TPatronDlgConEstilos(QWidget* parent = nullptr);

    // Name of the current style; empty for the dialog's unnamed style.
    QString Estilo_NombreActual;
    // Extension of this dialog's style files, without the dot.
    QString Estilo_ExtensionActual;
    // The style's content, in a form that the derived dialog defines.
    QString Estilo_Estilo;
    // Set by the derived dialog when something belonging to the style changes.
    bool Estilo_HayCambios = false;
};
