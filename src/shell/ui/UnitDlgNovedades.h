#pragma once
// TDlgNovedades ("Novedades en el Programa"): the novelties of the current
// version in two passes, the unseen ones first and then the seen ones; a click
// opens an item (web addresses and the quick guide only) and marks it seen.
// The list and its flags are NewsList's.

#include "shell/NewsList.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <functional>

class QCheckBox;
class ShellContext;
class TFramePaint32;
class FramePaint32Page;

class TDlgNovedades : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgNovedades(ShellContext& context, QWidget* parent = nullptr);

    TFramePaint32* Fpt = nullptr;
    QCheckBox* CbxNoMostrarMas = nullptr;
    NewsList Lista;
    // Where the items are; read from the settings at every filling unless set.
    std::function<NewsSources()> Fuentes;
    // Opens a checked address or file (the desktop's default program).
    std::function<bool(const QString& link)> AbrirEnlace;

    void LlenarListaDeNovedades();
    bool HayNovedadesSinVer() const { return Lista.HayNovedadesSinVer; }
    // The click on an item as the frame reports it.
    void AbrirNovedad(int index);

public slots:
    void BtnCancelarClick() override;

protected:
    void TraducirSiCambioIdioma() override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Pintar(FramePaint32Page& page);

    ShellContext& m_context;
};

// The what's-new window of the run, made on first use as a child of `owner`.
TDlgNovedades& DlgNovedadesOf(ShellContext& context, QWidget* owner);
// `MuestraNovedadesAlIniciar`: nothing when the show-at-start setting is off;
// otherwise fills the window and, when it has unseen items, shows it modally
// in the middle of the screen. True when it was shown.
bool MuestraNovedadesAlIniciar(ShellContext& context, QWidget* owner);
// The menu's "Ver Novedades": the window next to `button`, filled, from the top.
void VerNovedades(ShellContext& context, QWidget* owner, QWidget* button);
