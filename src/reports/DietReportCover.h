#pragma once
// The cover of the diet report: its texts, the logo switches and the image
// quality as the "Portada" tab keeps them, stored in the application INI, in
// the linked user's or patient's own "Recursos\<id>_EstiloDieta.INI" or in a
// report template; the style link decided from the user's and the patient's
// records ("EstiloVinculado"); and the colour names the style buttons show.

#include "platform/ini/IniFile.h"
#include "reports/DietReportRun.h"

#include <QString>

namespace dietreport {

struct PortadaDieta
{
    TextosPortada textos;
    bool usarLogo = false;
    bool logoALaDerecha = false;
    int calidadIndex = 3; // item of "1".."4"
};

// Reads the cover keys, each with the current value as default. The logo
// switch comes on only when the logo is available; the image quality's
// index is held to 0..3.
void LeerPortada(const ini::IniFile& ini, PortadaDieta& portada, bool logoDisponible);
void GuardarPortada(ini::IniFile& ini, const PortadaDieta& portada);
// `FactorCalidadImagenes` of an item index: 1..4.
int FactorCalidad(int indice);

// The link prefix: the patient's id + "_" when the patient's record carries
// "EstiloVinculado", else the user's when the user's does, else empty.
QString PrefijoVinculo(const QString& regUsuario, qint64 idUsuario, const QString& regPaciente, qint64 idPaciente);

// The files under "Recursos" that follow the prefix.
QString FicheroPortadaVinculada(const QString& dataRoot, const QString& prefijo); // prefix + "EstiloDieta.INI"
QString FicheroLogoDietas(const QString& dataRoot, const QString& prefijo);      // prefix + "LogoDietas.JPG"

// A Windows colour value ($BBGGRR) as the style buttons name it: the
// standard colour's name without "cl", else "$" and six hex digits.
QString NombreColor(int bgr);

} // namespace dietreport
