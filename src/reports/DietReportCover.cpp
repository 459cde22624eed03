/*
 * Loads and saves the cover settings of the diet report in an INI file, and derives the file names
 * and colour names that go with them. LeerPortada and GuardarPortada share sections and keys, so a
 * key changed in one must change in the other. PrefijoVinculo chooses a prefix that the two file
 * functions put before their names, which lets patient, user and common styles lie side by side in
 * Recursos.
 */
#include "reports/DietReportCover.h"

#include "core/RecordText.h"
#include "reports/DietReportOptions.h"

#include <QDir>

namespace dietreport {

namespace {

QString Portada() { return QStringLiteral("Portada"); }
// Keys count from 1: index 0 is "TxtLinea1" and index 7 "TxtLinea8".
QString Linea(int i) { return QStringLiteral("TxtLinea%1").arg(i + 1); }

} // namespace

void LeerPortada(const ini::IniFile& ini, PortadaDieta& p, bool logoDisponible)
{
    // The value already in p is the default, so a missing key leaves it unchanged; defaults must
    // be set before the call.
    for (int i = 0; i < 8; ++i)
        p.textos.lineas[i] = ini.ReadString(Portada(), Linea(i), p.textos.lineas[i]);
    const QString d = SeccionDialogo();
    // Without an available logo the option is off whatever the INI says.
    p.usarLogo = logoDisponible && ini.ReadBool(d, QStringLiteral("BtnChkUsarLogotipo"), false);
    p.logoALaDerecha = ini.ReadBool(d, QStringLiteral("BtnChkLogoALaDerecha"), false);
    p.textos.textoAlternativoAPaciente =
        ini.ReadString(d, QStringLiteral("TxtTextoAlternativoAPaciente"), p.textos.textoAlternativoAPaciente);
    p.textos.textoAPieDePagina = ini.ReadString(d, QStringLiteral("TxtTextoAPieDePagina"), p.textos.textoAPieDePagina);
    p.textos.linkMenzora = ini.ReadString(d, QStringLiteral("TxtLinkMenzora"), p.textos.linkMenzora);
    // A missing key gives 3, the top of the range, and stored values outside 0 to 3 are pulled
    // back into it.
    p.calidadIndex = qBound(0, ini.ReadInteger(d, QStringLiteral("CbxImageQuality"), 3), 3);
}

void GuardarPortada(ini::IniFile& ini, const PortadaDieta& p)
{
    for (int i = 0; i < 8; ++i)
        ini.WriteString(Portada(), Linea(i), p.textos.lineas[i]);
    const QString d = SeccionDialogo();
    ini.WriteBool(d, QStringLiteral("BtnChkUsarLogotipo"), p.usarLogo);
    ini.WriteBool(d, QStringLiteral("BtnChkLogoALaDerecha"), p.logoALaDerecha);
    ini.WriteString(d, QStringLiteral("TxtTextoAlternativoAPaciente"), p.textos.textoAlternativoAPaciente);
    ini.WriteString(d, QStringLiteral("TxtTextoAPieDePagina"), p.textos.textoAPieDePagina);
    ini.WriteString(d, QStringLiteral("TxtLinkMenzora"), p.textos.linkMenzora);
    ini.WriteInteger(d, QStringLiteral("CbxImageQuality"), qBound(0, p.calidadIndex, 3));
}

// Index 0 to 3 gives factor 1 to 4; an index of 9 still gives 4 and a negative one 1.
int FactorCalidad(int indice) { return qBound(1, indice + 1, 4); }

QString PrefijoVinculo(const QString& regUsuario, qint64 idUsuario, const QString& regPaciente, qint64 idPaciente)
{
    const QString clave = QStringLiteral("EstiloVinculado");
    // The patient's link wins over the user's: with both set, patient 12 and user 5 give "12_".
    // Ids of zero or less are passed over, and no link gives an empty prefix, hence the common
    // files.
    if (idPaciente > 0 && GetRegBool(regPaciente, clave, false))
        return QString::number(idPaciente) + u'_';
    if (idUsuario > 0 && GetRegBool(regUsuario, clave, false))
        return QString::number(idUsuario) + u'_';
    return {};
}

QString FicheroPortadaVinculada(const QString& dataRoot, const QString& prefijo)
{
    return QDir(dataRoot).filePath(QStringLiteral("Recursos/") + prefijo + QStringLiteral("EstiloDieta.INI"));
}

QString FicheroLogoDietas(const QString& dataRoot, const QString& prefijo)
{
    return QDir(dataRoot).filePath(QStringLiteral("Recursos/") + prefijo + QStringLiteral("LogoDietas.JPG"));
}

QString NombreColor(int bgr)
{
    struct Nombre
    {
        int valor;
        const char* nombre;
    };
    // Red is the lowest byte and blue the highest, so 0x0000FF is "Red".
    static const Nombre kNombres[] = {
        {0x000000, "Black"},  {0x000080, "Maroon"},     {0x008000, "Green"},   {0x008080, "Olive"},  {0x800000, "Navy"},
        {0x800080, "Purple"}, {0x808000, "Teal"},       {0x808080, "Gray"},    {0xC0C0C0, "Silver"}, {0x0000FF, "Red"},
        {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},     {0xFF0000, "Blue"},    {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},
        {0xFFFFFF, "White"},  {0xC0DCC0, "MoneyGreen"}, {0xF0CAA6, "SkyBlue"}, {0xF0FBFF, "Cream"},  {0xA4A0A0, "MedGray"},
    };
    for (const Nombre& n : kNombres)
        if (n.valor == bgr)
            return QString::fromLatin1(n.nombre);
    // Other colours become six upper-case hex digits in the same byte order, padded with zeros:
    // 0x00ABCD gives "$00ABCD". The mask drops anything above 24 bits.
    return u'$' + QStringLiteral("%1").arg(bgr & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace dietreport
