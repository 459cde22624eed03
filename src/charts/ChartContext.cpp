/*
 * Supplies the chart interface's label lookup and default text colours, and gathers the chart
 * settings into one plain struct from two sources, the settings store and the application's ini
 * file.
 */
#include "charts/ChartContext.h"

#include "core/ColourScheme.h"
#include "core/TextRoutines.h"
#include "patients/UnitModBio.h"
#include "platform/ini/IniFile.h"
#include "shell/SettingsModel.h"
#include "shell/SettingsStore.h"

QString ChartContext::LabelValue(const QString& line) const
{
    return ValueFromText(LabelText(), line);
}

QColor ChartContext::ColorTexto() const
{
    // A default-constructed QColor is invalid, so a palette entry that was not set falls back to
    // black here and to dark blue for titles.
    const QColor c = Palette().ColorTexto;
    return c.isValid() ? c : QColor(Qt::black);
}

QColor ChartContext::ColorTitulo() const
{
    const QColor c = Palette().ColorTextoEtiquetas;
    return c.isValid() ? c : QColor(24, 62, 104);
}

ChartSettings ReadChartSettings(const TSettingsStore& settings, const ini::IniFile& appIni, bool debug)
{
    ChartSettings s;
    s.criterioObesidad = settings.GetCriterioObesidad();
    s.imcEnKg = settings.Live().Ajustes.BtnChkGraficoIMCenKG;
    const QString section = QString::fromUtf16(settings::SectionInstalacion);
    s.usarGrasaDir = UsarGrasaDeportiva(appIni);
    // Absent keys read as false or an empty name, leaving the club criterion off.
    s.usarCriterioClub = appIni.ReadBool(section, QStringLiteral("UsarCriterioClub"), false);
    s.nombreCriterioClub = appIni.ReadString(section, QStringLiteral("NombreCriterioClub"), QString());
    s.usarColoresPorCampo = appIni.ReadBool(section, QStringLiteral("UsarColoresPorCampo"), false);
    s.debug = debug;
    return s;
}
