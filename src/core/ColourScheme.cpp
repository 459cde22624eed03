#include "core/ColourScheme.h"

namespace {

const QColor White(255, 255, 255);
const QColor Black(0, 0, 0);

} // namespace

TPalette StartPalette()
{
    TPalette p = SchemePalette();
    p.ColorFondo = White;
    p.ColorBoton = White;
    // Disabled buttons keep the scheme's button grey: their icons are drawn
    // in silver, which on a silver fill would leave a blank box.
    p.ColorBotonInactivo = QColor(229, 229, 229);
    p.ColorLinea = QColor(168, 203, 255);
    p.ColorRelleno = QColor(189, 216, 255);     // ColorFondo blended 75 % towards ColorLinea
    p.ColorFondoSombra = QColor(229, 229, 229); // ColorFondo blended 10 % towards black
    p.ColorFijoRejilla = QColor(229, 229, 229); // white blended 10 % towards black
    p.ColorTexto = QColor(117, 122, 191);
    p.ColorTextoBoton = QColor(0, 0, 128);
    p.ColorTextoBotonInactivo = QColor(128, 128, 128);
    p.ColorFoco = QColor(127, 127, 191);        // white blended 50 % towards navy, the drawing helpers' first value
    return p;
}

TPalette SchemePalette()
{
    TPalette p;
    p.ColorPrincipal = QColor(165, 198, 234);
    p.ColorFondo = White;
    p.ColorBoton = QColor(229, 229, 229);              // white blended 10 % towards black
    p.ColorBotonInactivo = p.ColorBoton;
    p.ColorRelleno = QColor(232, 196, 215);            // (245, 207, 227) blended 5 % towards black
    p.ColorFondoSombra = QColor(246, 211, 229);        // (245, 207, 227) blended 10 % towards white
    p.ColorFijoRejilla = QColor(229, 229, 229);        // not part of the scheme: keeps its start value
    p.ColorDialogo = QColor(246, 249, 252);            // ColorPrincipal blended 90 % towards white
    p.ColorEdicion = QColor(246, 246, 246);
    p.ColorLinea = QColor(80, 138, 178);               // white blended 75 % towards (22, 100, 153)
    p.ColorTexto = Black;
    p.ColorTextoControles = p.ColorTexto;
    p.ColorTextoEtiquetas = QColor(24, 62, 104);       // ColorPrincipal with the lightness of (128, 0, 0)
    p.ColorTextoBoton = Black;
    p.ColorTextoBotonInactivo = QColor(89, 89, 89);    // white blended 65 % towards black
    p.ColorTextoSecundario = QColor(128, 128, 128);
    p.ColorAviso = QColor(255, 128, 0);
    p.ColorEnlace = QColor(255, 51, 51);               // red blended 20 % towards white
    p.ColorCabecera = p.ColorPrincipal;
    p.ColorFoco = QColor(138, 177, 204);               // white blended 50 % towards (22, 100, 153)
    p.ColorContorno = QColor(132, 158, 187);           // ColorPrincipal blended 20 % towards black
    p.ColorIconMain1 = QColor(25, 25, 25);             // black blended 10 % towards white
    p.ColorIconMain2 = QColor(51, 51, 51);             // black blended 20 % towards white
    return p;
}

namespace {
QString& DesignFont()
{
    static QString family = QStringLiteral("DejaVu Sans");
    return family;
}
} // namespace

QString DesignFontFamily()
{
    return DesignFont();
}

void SetDesignFontFamily(const QString& family)
{
    if (!family.trimmed().isEmpty())
        DesignFont() = family.trimmed();
}

TPalette& Palette()
{
    static TPalette palette = StartPalette();
    return palette;
}

void AplicaColores()
{
    Palette() = SchemePalette();
}

QColor MainWindowScheme::BarraTitulo()
{
    return White;
}

QColor MainWindowScheme::BarraMenu()
{
    return QColor(217, 226, 137);
}
