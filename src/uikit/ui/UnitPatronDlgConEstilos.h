#pragma once
// TPatronDlgConEstilos: the base of the dialogs that keep named "styles" of
// their settings as small text files ("Recursos\<name>.<extension>"), with
// the menus that load, save and delete them. The derived dialog alone knows
// what a style holds: it writes its settings into Estilo_Estilo before saving
// and applies Estilo_Estilo after loading. The files themselves are kept by
// StyleFiles through the data-folder file operations.
//
// The menus answer through a callback: `done(true)` after a style was loaded,
// saved or deleted, `done(false)` when the user closed a menu, answered No or
// cancelled the name, so the caller's action ends without a change.

#include "uikit/StyleFiles.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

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

    QString Estilo_ObtenerLista() const;
    QString Estilo_ObtenerListaConCR() const;
    QString Estilo_CargarEnString(const QString& sName) const;

    using Done = std::function<void(bool changed)>;
    // Sender: none for the unnamed style, the dialog itself for the current
    // style, a control for a menu of the styles beside it.
    void Estilo_MenuCargar(QObject* Sender, Done done = {});
    void Estilo_MenuGuardar(QObject* Sender, Done done = {});
    // Any Sender but none shows the menu of the styles.
    void Estilo_MenuBorrar(QObject* Sender, Done done = {});

private:
    StyleFiles files() const;
    void cargar(const QString& name);
    void guardarConConfirmacion(QWidget* control, const QString& name, const Done& done);
    void pedirNombreNuevo(QWidget* control, const Done& done);
    void borrarConConfirmacion(QObject* sender, const QString& name, const Done& done);
};
