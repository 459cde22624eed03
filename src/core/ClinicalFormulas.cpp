#include "core/ClinicalFormulas.h"

#include "core/ColourValues.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "core/RecordText.h"

#include <array>
#include <cmath>

namespace {

constexpr double IMCNormalMin = 18.6;
constexpr double IMCNormalMax = 24.9;
constexpr double IMCObesidad = 30;
constexpr double ExcesoConservado = 0.25;
constexpr int KcalReferencia = 3500;
constexpr double MusculoPorMLG = 0.7386;
constexpr double CorreccionInfantil = 0.9375;

double alturaMetros(double alturaCm) { return alturaCm / 100; }

// Colours of the body-mass classes ($00BBGGRR): the same class has the same
// colour under every criterion.
constexpr int Naranja = RgbColour(204, 102, 0);
constexpr int Negro = RgbColour(0, 0, 0);
constexpr int ColorBajoPeso = RgbColour(0, 0, 128);
constexpr int ColorNormoPeso = RgbColour(0, 128, 0);
constexpr int ColorSobrepeso = MixColor(Naranja, 20, Negro);
constexpr int ColorSobrepesoII = MixColor(MixColor(Naranja, 50, RgbColour(255, 0, 0)), 10, Negro);
constexpr int ColorObesidadI = RgbColour(255, 0, 0);
constexpr int ColorObesidadII = MixColor(RgbColour(255, 0, 255), 30, Negro);
constexpr int ColorObesidadIII = RgbColour(128, 128, 128);
constexpr int ColorObesidadIV = Negro;
constexpr double IMCFinal = 999;

// WHO body-mass classes (also the NIH 1998 classes, which are the same bands):
// underweight below 18.5, normal to 25, overweight to 30, obesity I, II, III.
constexpr std::array<ClaseIMC, 8> ClasesIMCOms = {{
    {18.5, "Bajo Peso", ColorBajoPeso},
    {25, "Normo Peso", ColorNormoPeso},
    {30, "Sobrepeso", ColorSobrepeso},
    {35, "Obesidad I", ColorObesidadI},
    {40, "Obesidad II", ColorObesidadII},
    {IMCFinal, "Obesidad III", ColorObesidadIII},
    {0, "", 0},
    {0, "", 0},
}};

// SEEDO 2000 consensus body-mass classes: overweight in two grades (25, 27)
// and obesity in four types (30, 35, 40, 50).
constexpr std::array<ClaseIMC, 8> ClasesIMCSeedo = {{
    {18.5, "Bajo Peso", ColorBajoPeso},
    {25, "Normo Peso", ColorNormoPeso},
    {27, "Sobrepeso I", ColorSobrepeso},
    {30, "Sobrepeso II", ColorSobrepesoII},
    {35, "Obesidad I", ColorObesidadI},
    {40, "Obesidad II", ColorObesidadII},
    {50, "Obesidad III", ColorObesidadIII},
    {IMCFinal, "Obesidad IV (Extrema)", ColorObesidadIV},
}};

constexpr std::array<ClaseIMC, 8> ClasesIMCNinguna = {};

// Durnin-Womersley density D = c - m * log10(sum of four skinfolds), by age
// from `desde` years on.
struct Densidad
{
    int desde;
    double cHombre, mHombre, cMujer, mMujer;
};

constexpr std::array<Densidad, 5> DensidadDurnin = {{
    {16, 1.1620, 0.0630, 1.1549, 0.0678},
    {20, 1.1631, 0.0632, 1.1599, 0.0717},
    {30, 1.1422, 0.0544, 1.1423, 0.0632},
    {40, 1.1620, 0.0700, 1.1333, 0.0612},
    {50, 1.1715, 0.0779, 1.1339, 0.0645},
}};
constexpr int EdadAdultoPliegues = 16;

// Ideal body fat by age: rows 0 .. 18 by exact age, then 19-39, 40-59, 60+.
constexpr std::array<double, 19> IdealHombreNino = {14.5, 14.5, 14.5, 14.5, 14.5, 15, 15.5, 16, 16.5, 16.5,
                                                    17,   16.5, 16,   15,   14.5, 14.5, 14.5, 14, 13.5};
constexpr std::array<double, 19> IdealMujerNina = {17, 17, 17, 17, 17, 17.5, 19, 19.5, 20.5, 21,
                                                   21, 21, 21.5, 21.5, 21.5, 22, 22, 23, 24.5};

// Adult body-fat classes (Gallagher et al., 2000): the highest whole
// percent of Bajo, Saludable and Alto; Obesidad above.
struct LimitesAdulto
{
    int desde;
    std::array<int, 3> hombre;
    std::array<int, 3> mujer;
};
constexpr std::array<LimitesAdulto, 3> GrasaAdulto = {{
    {20, {7, 19, 24}, {20, 32, 38}},
    {40, {10, 21, 27}, {22, 33, 39}},
    {60, {12, 24, 29}, {23, 35, 41}},
}};

// Children 0 .. 19: base values b1, b2 (boys then girls); the limits are
// b / 0.9375. Row 0 holds ages 0 to 5.
struct LimitesNino
{
    double hombre[2];
    double mujer[2];
};
constexpr std::array<LimitesNino, 15> GrasaNino = {{
    {{6.75, 18.5}, {8.25, 21.5}},  // 0-5
    {{7, 20.5}, {9.25, 24}},       // 6
    {{7.25, 22.5}, {10, 26.75}},   // 7
    {{7.75, 25}, {10.75, 29.25}},  // 8
    {{8, 27.5}, {11.5, 31.75}},    // 9
    {{8.25, 29.5}, {12, 33.5}},    // 10
    {{8, 30.5}, {12.125, 34.25}},  // 11
    {{7.5, 30}, {12.25, 34.5}},    // 12
    {{7, 28.75}, {12.25, 34.75}},  // 13
    {{6.25, 27.25}, {12, 35}},     // 14
    {{5.75, 25.75}, {12, 35.25}},  // 15
    {{5.5, 24.75}, {11.5, 35.5}},  // 16
    {{5.25, 23.75}, {11.25, 35.5}},// 17
    {{5, 23.25}, {10.5, 35.75}},   // 18
    {{4.75, 22.5}, {10.25, 36.25}},// 19
}};
constexpr int EdadMayor = 60;

} // namespace

double CalculaIMC(double peso, double alturaCm)
{
    const double h = alturaMetros(alturaCm);
    return SafeDiv(peso, h * h);
}

QString IMCCriterioNombre(int criterio)
{
    switch (criterio) {
    case IMCCriterioOMS: return QStringLiteral("OMS/WHO");
    case IMCCriterioSEEDO2000: return QStringLiteral("SEEDO 2000");
    case IMCCriterioNIH: return QStringLiteral("NIH");
    default: return QString();
    }
}

const std::array<ClaseIMC, 8>& ClasesIMC(int criterio)
{
    switch (criterio) {
    case IMCCriterioOMS:
    case IMCCriterioNIH: return ClasesIMCOms;
    case IMCCriterioSEEDO2000: return ClasesIMCSeedo;
    default: return ClasesIMCNinguna;
    }
}

QString IMCClasificacionTexto(int criterio, double imc)
{
    if (!(imc >= 0))
        return QString();
    for (const ClaseIMC& clase : ClasesIMC(criterio))
        if (clase.hasta > imc)
            return QString::fromUtf8(clase.texto);
    return QString();
}

double PesoEnRangoIMC(double peso, double alturaCm)
{
    const double h2 = std::pow(alturaMetros(alturaCm), 2);
    const double imc = CalculaIMC(peso, alturaCm);
    if (imc > IMCNormalMax)
        return IMCNormalMax * h2;
    if (imc < IMCNormalMin)
        return IMCNormalMin * h2;
    return peso;
}

double PesoDeseadoSegunIMC(double peso, double alturaCm)
{
    const double h2 = std::pow(alturaMetros(alturaCm), 2);
    const double imc = CalculaIMC(peso, alturaCm);
    const double tope = IMCNormalMax * h2;
    if (imc > IMCObesidad)
        return tope + ExcesoConservado * (peso - tope);
    if (imc > IMCNormalMax)
        return tope;
    if (imc < IMCNormalMin)
        return IMCNormalMin * h2;
    return peso;
}

double HarrisBenedictUnrounded(bool hombre, double peso, double alturaCm, double edad)
{
    return hombre ? 66.4 + 13.7 * peso + 5 * alturaCm - 6.8 * edad : 655 + 9.6 * peso + 1.8 * alturaCm - 4.7 * edad;
}

int HarrisBenedict(bool hombre, double peso, double alturaCm, double edad)
{
    return int(RoundHalfEvenInt(HarrisBenedictUnrounded(hombre, peso, alturaCm, edad)));
}

int GramosMaxSegunKcal(int gramosMax, int gramosMin, int kcal)
{
    if (kcal == 0)
        return gramosMax;
    const long double share = static_cast<long double>(kcal) * (1.0L / KcalReferencia);
    const long double extra = std::trunc(share * static_cast<long double>(gramosMax - gramosMin));
    const long long gramos = gramosMin + static_cast<long long>(extra);
    // An energy target above the reference gives the largest portion, not more.
    return int(std::clamp<long long>(gramos, gramosMin, std::max(gramosMin, gramosMax)));
}

int CalculaEdad(TDateTime nacimiento, TDateTime fecha)
{
    const auto decodable = [](TDateTime d) { return d >= DateTimeRange::Min && d <= DateTimeRange::Max; };
    if (nacimiento == 0 || fecha == 0 || !decodable(nacimiento) || !decodable(fecha) || fecha < nacimiento)
        return 0;
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(nacimiento, y1, m1, d1);
    DecodeDate(fecha, y2, m2, d2);
    int edad = y2 - y1;
    if (m2 < m1 || (m2 == m1 && d2 < d1))
        --edad;
    return std::max(edad, 0);
}

QString RiesgoCinturaTexto(bool hombre, double cinturaCm)
{
    const double cintura = RoundHalfEven(cinturaCm);
    const double bajo = hombre ? 96 : 83;
    const double alto = hombre ? 102 : 90;
    if (cintura < bajo)
        return QStringLiteral("Bajo");
    if (cintura <= alto)
        return QStringLiteral("Normal");
    return QStringLiteral("Alto");
}

double MusculoDesdeMLG(double masaLibreDeGrasa) { return masaLibreDeGrasa * MusculoPorMLG; }

double FatIdealRatioPorEdad(bool hombre, int edad)
{
    if (edad >= 0 && edad < int(IdealHombreNino.size()))
        return hombre ? IdealHombreNino[size_t(edad)] : IdealMujerNina[size_t(edad)];
    if (edad >= 19 && edad <= 39)
        return hombre ? 14 : 27;
    if (edad >= 40 && edad <= 59)
        return hombre ? 16 : 28.5;
    return hombre ? 19 : 30;
}

std::array<int, 3> CortesGrasaAdulto(bool hombre, int edad)
{
    if (edad < 0)
        edad = EdadMayor;
    const LimitesAdulto* fila = &GrasaAdulto[0];
    for (const LimitesAdulto& f : GrasaAdulto)
        if (edad >= f.desde)
            fila = &f;
    return hombre ? fila->hombre : fila->mujer;
}

QString FatRatioEstadoPorEdad(bool hombre, int edad, double grasa)
{
    if (grasa == 0)
        return QString();
    if (edad < 0)
        edad = EdadMayor;
    if (edad < EdadAdultoGrasa) {
        const LimitesNino& fila = GrasaNino[size_t(std::max(edad - 5, 0))];
        const double* b = hombre ? fila.hombre : fila.mujer;
        const long double g = grasa;
        if (g < static_cast<long double>(b[0]) / CorreccionInfantil)
            return QStringLiteral("Bajo");
        if (g < static_cast<long double>(b[1]) / CorreccionInfantil)
            return QStringLiteral("Saludable");
        return QStringLiteral("Obesidad");
    }
    // Each class reaches up to (not including) the whole percent above its cut-off.
    const std::array<int, 3> l = CortesGrasaAdulto(hombre, edad);
    if (grasa < l[0] + 1)
        return QStringLiteral("Bajo");
    if (grasa < l[1] + 1)
        return QStringLiteral("Saludable");
    if (grasa < l[2] + 1)
        return QStringLiteral("Alto");
    return QStringLiteral("Obesidad");
}

double PorcentajeGrasaDeRegistro(const QString& reg)
{
    const double own = GetRegFloat(reg, QStringLiteral("PorFAT"));
    if (own > 0)
        return own;
    return SafeDiv(GetRegFloat(reg, QStringLiteral("MG")) * 100, GetRegFloat(reg, QStringLiteral("Peso")));
}

namespace {

double grasaDurninSiri(bool hombre, double edad, double sumaPliegues)
{
    const double L = std::log10(sumaPliegues);
    if (!(L > 0))
        return 0;
    const double a = RoundHalfEven(edad);
    const Densidad* fila = &DensidadDurnin[0];
    for (const Densidad& d : DensidadDurnin)
        if (a >= d.desde)
            fila = &d;
    const double D = hombre ? fila->cHombre - fila->mHombre * L : fila->cMujer - fila->mMujer * L;
    if (!(D > 0))
        return 0;
    return (4.95 / D - 4.5) * 100;
}

double grasaSlaughter(bool hombre, double edad, double triceps, double subescapular)
{
    const double S = triceps + subescapular;
    if (S > 35)
        return hombre ? 0.783 * S + 1.6 : 0.546 * S + 9.7;
    if (!hombre)
        return 1.33 * S - 0.013 * S * S - 2.5;
    const double a = RoundHalfEven(edad);
    const double k = a < 12 ? 1.7 : a < 15 ? 3.4 : 5.5;
    return 1.21 * S - 0.008 * S * S - k;
}

} // namespace

double GrasaPorPliegues(bool hombre, double edad, double triceps, double subescapular, double biceps,
                        double suprailiaco)
{
    if (triceps == 0 || subescapular == 0 || biceps == 0 || suprailiaco == 0 || edad < 1)
        return 0;
    const double grasa = edad >= EdadAdultoPliegues
                           ? grasaDurninSiri(hombre, edad, triceps + subescapular + biceps + suprailiaco)
                           : grasaSlaughter(hombre, edad, triceps, subescapular);
    return RoundToDigits(grasa, -2);
}
