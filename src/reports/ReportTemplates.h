#pragma once
// Report templates: named INI files that keep every setting of the diet
// report dialog (report kinds, options, rounding step, style name, cover
// texts, logo switches, image quality and the advice-sheet switches).

#include "platform/ini/IniFile.h"
#include "reports/DietReportOptions.h"
#include "reports/DietReportRun.h"

#include <QString>

#include <utility>
#include <vector>

namespace dietreport {

struct PlantillaInforme
{
    DietReportChoices choices = DietReportChoices::Defaults();
    QString estilo;
    TextosPortada portada;
    bool usarLogo = false;
    bool logoALaDerecha = false;
    int calidadImagenes = 2; // 1 to 4
    // The advice-sheet switches by sheet name, in switch order.
    std::vector<std::pair<QString, bool>> premisas;
};

void GuardarPlantilla(ini::IniFile& ini, const PlantillaInforme& plantilla);
// Reads a template; the advice-sheet switches are read for the sheets named
// (those that exist now): keys of sheets that no longer exist are ignored.
PlantillaInforme LeerPlantilla(const ini::IniFile& ini, const QStringList& hojas);

} // namespace dietreport
