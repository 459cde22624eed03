/*
 * Stores the report dialog's settings in an INI file and reads them back. Report choices handle
 * their own keys, cover lines go to a section of their own, and the rest shares the dialog
 * section. Writer and reader spell the same key names separately, so a key must be changed in
 * both.
 */
#include "reports/ReportTemplates.h"

namespace dietreport {

namespace {

QString Portada() { return QStringLiteral("Portada"); }
QString Premisa(const QString& name) { return QStringLiteral("Premisa_") + name; }

} // namespace

void GuardarPlantilla(ini::IniFile& ini, const PlantillaInforme& p)
{
    p.choices.Guardar(ini);
    const QString d = SeccionDialogo();
    ini.WriteString(d, QStringLiteral("EstiloInforme"), p.estilo);
    // Keys count from 1 and the array from 0: lineas[0] is stored as "TxtLinea1".
    for (int i = 0; i < 8; ++i)
        ini.WriteString(Portada(), QStringLiteral("TxtLinea%1").arg(i + 1), p.portada.lineas[i]);
    ini.WriteBool(d, QStringLiteral("BtnChkUsarLogotipo"), p.usarLogo);
    ini.WriteBool(d, QStringLiteral("BtnChkLogoALaDerecha"), p.logoALaDerecha);
    ini.WriteString(d, QStringLiteral("TxtTextoAlternativoAPaciente"), p.portada.textoAlternativoAPaciente);
    ini.WriteString(d, QStringLiteral("TxtTextoAPieDePagina"), p.portada.textoAPieDePagina);
    ini.WriteString(d, QStringLiteral("TxtLinkMenzora"), p.portada.linkMenzora);
    // The image quality is stored as the item index of its list ("1" to "4").
    ini.WriteInteger(d, QStringLiteral("CbxImageQuality"), qBound(1, p.calidadImagenes, 4) - 1);
    // Written as a constant; the reader below does not look at it.
    ini.WriteBool(d, QStringLiteral("BtnMiniaturas"), true);
    for (const auto& [name, on] : p.premisas)
        ini.WriteBool(d, Premisa(name), on);
}

// Absent texts become empty and absent logo switches off. An absent image quality gives index 3,
// hence 4, not the struct's initial 2.
PlantillaInforme LeerPlantilla(const ini::IniFile& ini, const QStringList& hojas)
{
    PlantillaInforme p;
    p.choices.Cargar(ini);
    const QString d = SeccionDialogo();
    p.estilo = ini.ReadString(d, QStringLiteral("EstiloInforme"), QString());
    for (int i = 0; i < 8; ++i)
        p.portada.lineas[i] = ini.ReadString(Portada(), QStringLiteral("TxtLinea%1").arg(i + 1), QString());
    p.usarLogo = ini.ReadBool(d, QStringLiteral("BtnChkUsarLogotipo"), false);
    p.logoALaDerecha = ini.ReadBool(d, QStringLiteral("BtnChkLogoALaDerecha"), false);
    p.portada.textoAlternativoAPaciente = ini.ReadString(d, QStringLiteral("TxtTextoAlternativoAPaciente"), QString());
    p.portada.textoAPieDePagina = ini.ReadString(d, QStringLiteral("TxtTextoAPieDePagina"), QString());
    p.portada.linkMenzora = ini.ReadString(d, QStringLiteral("TxtLinkMenzora"), QString());
    // The image quality is held to 1..4 whatever the file holds.
    p.calidadImagenes = qBound(1, ini.ReadInteger(d, QStringLiteral("CbxImageQuality"), 3) + 1, 4);
    // The result follows the order of the names passed in, with one entry per name even when the
    // file has no key for it.
    for (const QString& name : hojas) {
        // These two sheets are on unless the template says otherwise; other sheets start off.
        const bool base = name == QLatin1String("Base 1") || name == QLatin1String("Base 2");
        p.premisas.emplace_back(name, ini.ReadBool(d, Premisa(name), base));
    }
    return p;
}

} // namespace dietreport
