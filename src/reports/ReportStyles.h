#pragma once
// Diet report styles: the nineteen values of a style (colours as Windows
// colour values $BBGGRR, alignments 0 centre / 1 left, sizes in points, two
// font names), their style file ("Recursos\<name>.QBE": one tagged record
// text in the ANSI code page), the style chosen at load, the size menus, and
// the style as the report run applies it.

#include "reports/DietReportRun.h"

#include <QString>
#include <QStringList>

namespace dietreport {

struct EstiloDieta
{
    int cfp = 0x800000, ctp = 0xFFFFFF, ap = 0, ttp = 32; // cover band
    int cft = 0x800000, ctt = 0xFFFFFF, at = 0, ttt = 28; // page title band
    QString fuentes;                                     // font of cover and titles
    int cfs = 0x0080FF, cts = 0x000080, tts = 14;         // subtitles
    int ctn = 0x000000, ttn = 14;                         // normal texts
    int ctm = 0x800000, ttm = 8;                          // mini texts
    int ctd = 0x000000, ttd = 20;                         // menu of the day
    QString fuentes2;                                    // font of the menu of the day

    // The defaults, the fonts being the dialog's font.
    static EstiloDieta Defaults(const QString& fuenteDialogo);
    bool operator==(const EstiloDieta&) const = default;
};

// The style file's record text: the nineteen keys in the table's order, each
// new item in front, so the text lists them in reverse.
QString TextoEstilo(const EstiloDieta& estilo);
// A style file's text: keys found by name ("|Cbo" of older files read as
// "|Btn"), a missing key takes its default.
EstiloDieta LeerEstilo(const QString& texto, const QString& fuenteDialogo);
// Reads the style file; the defaults when it is missing or empty.
EstiloDieta CargarEstiloDieta(const QString& file, const QString& fuenteDialogo);
// Writes the style file (ANSI), creating its folder; false when it cannot be written.
bool GuardarEstiloDieta(const QString& file, const EstiloDieta& estilo);
// The style chosen when the dialog starts: the INI's name when its file in
// the folder is not empty, else the first non-empty ".QBE" file, else none.
QString EstiloAlCargar(const QString& folder, const QString& nombreIni);
// A style name names a file inside "Recursos": no folder separators, not
// "." or ".." nor any name starting with a dot.
bool NombreDeEstiloValido(const QString& nombre);
// The sizes the size menu of a style button offers, by the button's name.
QStringList TamanosDe(const QString& boton);
// The nineteen keys (the style buttons' names) in the table's order.
QStringList ClavesEstilo();
// The number a key holds (colour, alignment or size); null for the font keys and unknown keys.
int* ValorEstilo(EstiloDieta& estilo, const QString& clave);
// The font name a font key holds; null for the other keys.
QString* FuenteEstilo(EstiloDieta& estilo, const QString& clave);
// The style as the report run applies it.
EstiloInforme AEstiloInforme(const EstiloDieta& estilo);

} // namespace dietreport
