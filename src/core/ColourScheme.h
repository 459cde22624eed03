#pragma once
// The shared palette: every window takes its background, button, line, text
// and grid colours from here. The palette starts with the values below
// (StartPalette) and the main window's creation puts the colour scheme in
// force (AplicaColores) before any other window exists.

#include <QColor>
#include <QString>

struct TPalette
{
    QColor ColorFondo;
    QColor ColorBoton;
    QColor ColorBotonInactivo;
    QColor ColorLinea;
    QColor ColorRelleno;
    QColor ColorFondoSombra;
    QColor ColorFijoRejilla;
    QColor ColorTexto;
    QColor ColorTextoBoton;
    QColor ColorTextoBotonInactivo;
    QColor ColorDialogo;
    QColor ColorEdicion;
    QColor ColorTextoControles;
    QColor ColorTextoEtiquetas;
    QColor ColorTextoSecundario;
    QColor ColorAviso;
    QColor ColorEnlace;
    QColor ColorCabecera;
    QColor ColorFoco;
    QColor ColorContorno;
    QColor ColorPrincipal;
    // The two main colours of the vector icons, kept by the main window.
    QColor ColorIconMain1;
    QColor ColorIconMain2;
};

// The values the palette holds before the colour scheme is applied.
TPalette StartPalette();
// The colour scheme in force for the whole run.
TPalette SchemePalette();

// The palette of the run (starts as StartPalette()).
TPalette& Palette();
// Puts the colour scheme in force.
void AplicaColores();

// The design font of windows and dialogs: a setting of the installation,
// by default the free font that the install script installs.
QString DesignFontFamily();
void SetDesignFontFamily(const QString& family);

// The main window's chrome under the colour scheme.
namespace MainWindowScheme {
constexpr int FontSize = 10;
QColor BarraTitulo();
QColor BarraMenu();
} // namespace MainWindowScheme
