#include "patients/UnitModBio.h"

#include "core/ClinicalFormulas.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "patients/PhysiqueSilhouettes.h"
#include "platform/dataset/Field.h"
#include "platform/ini/IniFile.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int EdadNinoDesde = 5;
constexpr int EdadNinoHasta = 18;
constexpr int EdadAdultoJoven = 19;
constexpr double MusculoBajoHasta = 8.6;
constexpr double MusculoMedioHasta = 16.6;

// Children's body-fat percentiles (McCarthy et al. 2006 reference curves),
// ages 5 to 18: the 2nd, 85th and 95th percentiles read by the cut-offs.
struct PercentilesGrasa
{
    double p2, p85, p95;
};
constexpr std::array<PercentilesGrasa, 14> GrasaNinos = {{
    {12.2, 18.6, 21.4}, {12.4, 19.5, 22.7}, {12.6, 20.4, 24.1}, {12.7, 21.3, 25.5}, {12.8, 22.2, 26.8},
    {12.8, 22.8, 27.9}, {12.6, 23.0, 28.3}, {12.1, 22.7, 27.9}, {11.5, 22.0, 27.0}, {10.9, 21.3, 25.9},
    {10.4, 20.7, 25.0}, {10.1, 20.3, 24.3}, {9.8, 20.1, 23.9}, {9.6, 20.1, 23.6},
}};
constexpr std::array<PercentilesGrasa, 14> GrasaNinas = {{
    {13.8, 21.5, 24.3}, {14.4, 23.0, 26.2}, {14.9, 24.5, 28.0}, {15.3, 26.0, 29.7}, {15.7, 27.2, 31.2},
    {16.0, 28.2, 32.2}, {16.1, 28.8, 32.8}, {16.1, 29.1, 33.1}, {16.1, 29.4, 33.3}, {16.0, 29.6, 33.6},
    {15.7, 29.9, 33.8}, {15.5, 30.1, 34.1}, {15.1, 30.4, 34.4}, {14.7, 30.8, 34.8},
}};

// Fat cut-offs at 19 years (low, healthy, high), between the children's
// percentiles and the adult cut points.
constexpr std::array<int, 3> GrasaHombre19 = {8, 19, 23};
constexpr std::array<int, 3> GrasaMujer19 = {18, 31, 36};

// Sport-nutrition fat bands for adults by age up to 30, 31 to 50, above 50:
// low and ideal limits; the high limit is always 50.
struct BandaDeporte
{
    int edadHasta, bajoHombre, idealHombre, bajoMujer, idealMujer;
};
constexpr std::array<BandaDeporte, 3> GrasaDeporte = {{
    {30, 9, 15, 14, 21},
    {50, 11, 17, 15, 23},
    {std::numeric_limits<int>::max(), 12, 19, 16, 25},
}};
constexpr int GrasaDeporteAlto = 50;

// Muscle-quality score limits (low L, ideal I) by highest age of the band.
struct CalidadMuscular
{
    int edadHasta, bajoHombre, idealHombre, bajoMujer, idealMujer;
};
constexpr std::array<CalidadMuscular, 7> CalidadMuscularTabla = {{
    {29, 48, 73, 47, 67},
    {39, 47, 73, 47, 69},
    {49, 43, 69, 44, 68},
    {59, 38, 63, 40, 66},
    {69, 32, 55, 33, 60},
    {79, 24, 45, 25, 53},
    {199, 20, 38, 21, 49},
}};
constexpr int EdadCalidadMuscular = 18;

// Normal phase angle at 50 kHz (degrees) by highest age of the band: men's
// start and end, women's start and end.
struct FaseNormal
{
    int edadHasta;
    double inicioHombre, finHombre, inicioMujer, finMujer;
};
constexpr std::array<FaseNormal, 12> AnguloDeFaseNormal = {{
    {2, 3.0, 4.1, 3.2, 4.3},
    {5, 5.5, 5.6, 5.3, 5.4},
    {12, 5.7, 6.3, 5.7, 6.13},
    {15, 6.1, 6.6, 6.0, 6.6},
    {18, 7.0, 7.5, 6.1, 6.8},
    {28, 6.6, 7.2, 5.9, 6.3},
    {38, 6.9, 7.4, 6.0, 6.4},
    {48, 6.7, 7.4, 6.0, 6.6},
    {58, 6.0, 6.9, 5.4, 6.3},
    {69, 6.2, 6.8, 5.4, 5.8},
    {80, 4.8, 6.4, 4.7, 5.5},
    {999, 4.5, 6.6, 5.3, 5.6},
}};

// Reference phase angle of the vector analysis by age limit (the value of the
// last limit the age exceeds): men and women.
constexpr std::array<int, 7> BivaEdades = {18, 20, 30, 40, 50, 60, 70};
constexpr std::array<double, 7> BivaFaseHombres = {6.82, 6.89, 6.66, 6.46, 6.24, 5.77, 5.11};
constexpr std::array<double, 7> BivaFaseMujeres = {5.93, 5.98, 6.03, 5.96, 5.73, 5.51, 5.12};

// Normal intracellular water, % of total body water, for ages 15-24, 25-34,
// ... 75-84 and 85-120: men and women.
constexpr int AicEdadDesde = 15;
constexpr int AicEdadHasta = 120;
constexpr std::array<int, 8> AicEdadesHasta = {24, 34, 44, 54, 64, 74, 84, 120};
constexpr std::array<double, 8> AicHombres = {61.0, 60.5, 59.1, 58.5, 56.1, 53.8, 51.2, 48.3};
constexpr std::array<double, 8> AicMujeres = {55.6, 54.5, 54.3, 52.9, 50.0, 47.3, 45.1, 43.7};

// Reference bone mass (kg) by body weight: men below 65, below 95, from 95;
// women below 50, below 75, from 75.
struct MasaOsea
{
    double pesoBajo, pesoAlto, bajo, medio, alto;
};
constexpr MasaOsea MasaOseaHombre = {65, 95, 2.66, 3.29, 3.69};
constexpr MasaOsea MasaOseaMujer = {50, 75, 1.95, 2.40, 2.95};

// Muscle mass for height: limits = height in cm squared times these factors.
constexpr double MusculoAlturaBajoHombre = 0.001694;
constexpr double MusculoAlturaAltoHombre = 0.002147;
constexpr double MusculoAlturaBajoMujer = 0.00138;
constexpr double MusculoAlturaAltoMujer = 0.001747;

// The nine physique classes: names, names with line marks, medium texts and
// long texts, entry 0 for class 1.
constexpr std::array<const char*, 9> ComplexionNombres = {
    "Obesidad Oculta", "Obesidad",       "Obesidad de Constitución Fuerte",
    "Falta de Ejercicio", "Estándar",    "Estándar Musculado",
    "Delgado",         "Delgado y Musculado", "Muy Musculado",
};
constexpr std::array<const char*, 9> ComplexionConMarcas = {
    "Obesidad<13>Oculta", "Obesidad",  "Obesidad de<13>Constitución<13>Fuerte",
    "Falta de<13>Ejercicio", "Estándar", "Estándar<13>Musculado",
    "Delgado",            "Delgado y<13>Musculado", "Muy Musculado",
};
constexpr std::array<const char*, 9> ComplexionTextoMedio = {
    "Elevada grasa y baja masa muscular",
    "Elevada grasa y moderada masa muscular",
    "Físico robusto, elevada grasa y masa muscular",
    "Nivel medio de grasa y baja masa muscular",
    "Niveles medios de grasa y masa muscular",
    "Nivel medio de grasa y elevada masa muscular",
    "Baja grasa y baja masa muscular",
    "Baja grasa y adecuada masa muscular",
    "Baja grasa y elevada masa muscular",
};
constexpr std::array<const char*, 9> ComplexionTextoLargo = {
    "A juzgar por la apariencia, los individuos de esta tipología no parecen obesos, sin embargo tienen un alto "
    "índice de grasa y una masa muscular baja.",
    "A juzgar por la apariencia los individuos de esta tipología no parecen obesos, sin embargo tienen un alto "
    "índice de grasa y masa muscular baja.",
    "Los individuos con esta tipología tienen alto tanto el porcentaje de masa grasa como el de muscular.",
    "Los individuos con esta tipología tienen un índice de grasa corporal promedio pero la muscular es baja",
    "Los individuos de esta tipología tienen los índices de la masa grasa y la masa muscular adecuados.",
    "Los individuos de esta tipología tienen una masa muscular mas alta mientras los índices de la masa grasa "
    "están en la media.",
    "Los individuos de esta tipología tienen una masa muscular baja y una masa grasa baja.",
    "Los individuos de esta tipología tienen una masa muscular alta y la masa grasa baja.",
    "Los individuos de esta tipología tienen los índices de masa grasa muy bajos y la masa muscular muy alta "
    "comparada con la tipología media.",
};
const QString NoClasificado = QStringLiteral("N.C.");
const QString SinValor = QStringLiteral("- - -");

// Analysers that report the muscle score from -4 to 4, and the 1-24 score
// each value stands for.
constexpr std::array<const char*, 5> ModelosPuntuacionMuscular = {"MC-190", "MC-780", "MC-580", "MC-980",
                                                                   "MC-180"};
constexpr std::array<int, 9> PuntuacionMuscular = {1, 4, 7, 10, 12, 15, 18, 21, 24};

double alturaCuadrada(double alturaCm) { return (alturaCm / 100) * (alturaCm / 100); }

int redondeo(double value) { return int(RoundHalfEvenInt(value)); }

QString texto(const char* utf8) { return QString::fromUtf8(utf8); }

// The children's cut-offs of ages 5 to 18: P2, P85 and P95 rounded; false
// for other ages, the outputs left alone.
bool cortesNino(bool hombre, int edad, int& bajo, int& saludable, int& alto)
{
    if (edad < EdadNinoDesde || edad > EdadNinoHasta)
        return false;
    const PercentilesGrasa& p = (hombre ? GrasaNinos : GrasaNinas)[size_t(edad - EdadNinoDesde)];
    bajo = redondeo(p.p2);
    saludable = redondeo(p.p85);
    alto = redondeo(p.p95);
    return true;
}

// "Bajo", "Saludable", "Alto", "Obesidad" for levels 0 to 3.
QString textoNivelGrasa(int nivel)
{
    static const std::array<QString, 4> textos = {QStringLiteral("Bajo"), QStringLiteral("Saludable"),
                                                   QStringLiteral("Alto"), QStringLiteral("Obesidad")};
    return nivel < 0 ? NoClasificado : textos[size_t(nivel)];
}

// The level of a value against three limits, each band holding its limit.
int nivelHasta(double valor, int bajo, int saludable, int alto)
{
    return valor <= bajo ? 0 : valor <= saludable ? 1 : valor <= alto ? 2 : 3;
}

} // namespace

double PhaseAngleDegrees(double resistance, double reactance)
{
    if (resistance == 0 || reactance == 0)
        return 0;
    return std::atan(reactance / resistance) * 180 / std::numbers::pi;
}

const std::array<const char*, 9>& NombresComplexionConMarcas() { return ComplexionConMarcas; }

// ---------------------------------------------------------------- phase angle

void tAnguloDeFase50_2023::LlenarCortesTRV()
{
    if (!CortesHombres.empty())
        return;
    CortesMujeres.clear();
    for (const FaseNormal& f : AnguloDeFaseNormal) {
        CortesHombres.push_back({f.edadHasta, f.inicioHombre, f.finHombre});
        CortesMujeres.push_back({f.edadHasta, f.inicioMujer, f.finMujer});
    }
}

void tAnguloDeFase50_2023::RangoSegunEdadySexo(bool EsHombre, int Edad, double& RangoMin, double& RangoMax)
{
    LlenarCortesTRV();
    RangoMin = 0;
    RangoMax = 0;
    for (const tCortesAF& c : EsHombre ? CortesHombres : CortesMujeres)
        if (c.EdadMaxIncluida >= Edad) {
            RangoMin = c.RangoInicialAF;
            RangoMax = c.RangoFinalAF;
            return;
        }
}

QString tAnguloDeFase50_2023::EstadoSegunAnguloDeFase50(bool EsHombre, int Edad, double vAF50)
{
    double minimo = 0, maximo = 0;
    RangoSegunEdadySexo(EsHombre, Edad, minimo, maximo);
    if (vAF50 < minimo)
        return QStringLiteral("Bajo");
    if (vAF50 > maximo)
        return QStringLiteral("Alto");
    return texto("Estándar");
}

// ------------------------------------------------------------ sport nutrition

void tFatRatioSportNutrition::CortesSegunSexoyEdad(bool Masculino, int Anyos, int& Bajo, int& Ideal,
                                                   int& Alto) const
{
    if (Anyos == 0) {
        Bajo = Ideal = Alto = 0;
        return;
    }
    if (cortesNino(Masculino, Anyos, Bajo, Ideal, Alto))
        return;
    for (const BandaDeporte& b : GrasaDeporte)
        if (Anyos <= b.edadHasta) {
            Bajo = Masculino ? b.bajoHombre : b.bajoMujer;
            Ideal = Masculino ? b.idealHombre : b.idealMujer;
            break;
        }
    Alto = GrasaDeporteAlto;
}

int tFatRatioSportNutrition::IdealSegunSexoyEdad(bool Masculino, int Anyos, int& Bajo, int& Ideal, int& Alto) const
{
    CortesSegunSexoyEdad(Masculino, Anyos, Bajo, Ideal, Alto);
    return (Bajo + Ideal) / 2;
}

QString tFatRatioSportNutrition::TextoSegunSexoyEdad(double FATRatio, bool Hombre, int Edad) const
{
    int bajo = 0, ideal = 0, alto = 0;
    CortesSegunSexoyEdad(Hombre, Edad, bajo, ideal, alto);
    if (alto == 0)
        return NoClasificado;
    return textoNivelGrasa(nivelHasta(FATRatio, bajo, ideal, alto));
}

// -------------------------------------------------------------- muscle quality

void tMuscleQuality::CortesSegunSexoyEdad(bool Masculino, int Anyos, int& Bajo, int& Ideal) const
{
    if (Anyos < EdadCalidadMuscular) {
        Bajo = Ideal = 0;
        return;
    }
    for (const CalidadMuscular& c : CalidadMuscularTabla)
        if (c.edadHasta >= Anyos) {
            Bajo = (Masculino ? c.bajoHombre : c.bajoMujer) + 1;
            Ideal = Masculino ? c.idealHombre : c.idealMujer;
            return;
        }
}

QString tMuscleQuality::TextoSegunSexoyEdad(double MmRatio, bool Hombre, int Edad) const
{
    if (Edad < EdadCalidadMuscular)
        return QString();
    for (const CalidadMuscular& c : CalidadMuscularTabla)
        if (c.edadHasta >= Edad) {
            if (MmRatio <= (Hombre ? c.bajoHombre : c.bajoMujer))
                return QStringLiteral("Bajo");
            if (MmRatio <= (Hombre ? c.idealHombre : c.idealMujer))
                return texto("Estándar");
            return QStringLiteral("Alto");
        }
    return QString();
}

// ------------------------------------------------------ muscle mass for height

void tMasaMuscularIdeal::CortesSegunSexoyAltura(bool Masculino, double Centimetros, double& Bajo, double& Alto) const
{
    const double h2 = Centimetros * Centimetros;
    Bajo = h2 * (Masculino ? MusculoAlturaBajoHombre : MusculoAlturaBajoMujer);
    Alto = h2 * (Masculino ? MusculoAlturaAltoHombre : MusculoAlturaAltoMujer);
}

QString tMasaMuscularIdeal::TextoSegunSexoyAltura(double MmKg, bool Masculino, double Centimetros) const
{
    double bajo = 0, alto = 0;
    CortesSegunSexoyAltura(Masculino, Centimetros, bajo, alto);
    if (MmKg < bajo)
        return QStringLiteral("Bajo");
    if (MmKg < alto)
        return texto("Estándar");
    return QStringLiteral("Alto");
}

// ------------------------------------------------------------------- vectors

double tBIVA::CalculaResAltura(double vRes50, double vMetros) const
{
    return vRes50 == 0 || vMetros == 0 ? 0 : vRes50 / vMetros;
}

double tBIVA::CalculaReaAltura(double vRea50, double vMetros) const
{
    return vRea50 == 0 || vMetros == 0 ? 0 : vRea50 / vMetros;
}

double tBIVA::Ref_AF_SegunSexoyEdad(bool bEsHombre, int vEdad) const
{
    double referencia = 0;
    for (size_t i = 0; i < BivaEdades.size(); ++i)
        if (vEdad > BivaEdades[i])
            referencia = bEsHombre ? BivaFaseHombres[i] : BivaFaseMujeres[i];
    return referencia;
}

// ----------------------------------------------------------------------- TBio

TBio::TBio()
    : txtanyo(texto("año")), txtanyos(texto("años")), txty(QStringLiteral("y")), txtmes(QStringLiteral("mes")),
      txtmeses(QStringLiteral("meses")), txtreciennacido(texto("recién nacido"))
{
    for (int criterio = CimcOMS; criterio <= CimcNIH; ++criterio) {
        const std::array<ClaseIMC, 8>& clases = ClasesIMC(criterio);
        for (size_t i = 0; i < clases.size(); ++i)
            CortesImc[size_t(criterio)][i] = {clases[i].hasta, texto(clases[i].texto), clases[i].color};
    }
}

double TBio::IMC(double PesoKg, double AlturaCm) const { return AlturaCm > 0 ? CalculaIMC(PesoKg, AlturaCm) : 0; }

double TBio::PesoIdeal(double AlturaCm) const { return 21.8 * alturaCuadrada(AlturaCm); }

double TBio::PesoMinRec(double AlturaCm) const { return 18.6 * alturaCuadrada(AlturaCm); }

double TBio::PesoMaxRec(double AlturaCm) const { return 25 * alturaCuadrada(AlturaCm); }

double TBio::PesoIdealSegunPorGrasa(double peso, double mgkg, double FatIdealRatio) const
{
    if (!(peso > 0 && mgkg > 0 && FatIdealRatio > 0))
        return 0;
    return SafeDiv(100 * (peso - mgkg), 100 - FatIdealRatio);
}

double TBio::MB(bool Hombre, double PesoKg, double AlturaCm, double EdadAnyos) const
{
    return HarrisBenedictUnrounded(Hombre, PesoKg, AlturaCm, EdadAnyos);
}

double TBio::ECW_by_R5(double Res5, double AlturaCm, double PesoKg) const
{
    if (Res5 == 0 || AlturaCm == 0 || PesoKg == 0)
        return 0;
    return 0.284 * AlturaCm * AlturaCm / Res5 + 0.112 * PesoKg - 6.115;
}

double TBio::ECW_by_R50_X50(double Res50, double Rea50, double AlturaCm) const
{
    if (Res50 == 0 || Rea50 == 0 || AlturaCm == 0)
        return 0;
    const double h2 = AlturaCm * AlturaCm;
    return 0.174 * h2 / std::abs(Res50) + 0.0068 * h2 / std::abs(Rea50) + 2.196;
}

double TBio::SkeletalMuscleMassKg(double AlturaCm, double Res50, double Edad, bool EsHombre) const
{
    if (Res50 == 0 || Edad < 1 || AlturaCm < 100)
        return 0;
    return 0.401 * (AlturaCm * AlturaCm / Res50) + (EsHombre ? 3.825 : 0) - 0.071 * Edad + 5.102;
}

float TBio::IMLG(float MLG, float AlturaCm) const
{
    if (MLG == 0 || AlturaCm == 0)
        return 0;
    const float metros = AlturaCm / 100;
    return MLG / (metros * metros);
}

double TBio::IndiceMM(double MasaMuscularKg, double AlturaCm) const
{
    if (MasaMuscularKg == 0)
        return 0;
    return SafeDiv(MasaMuscularKg, alturaCuadrada(AlturaCm));
}

double TBio::MasaOseaDeReferencia(bool Hombre, double Peso) const
{
    const MasaOsea& m = Hombre ? MasaOseaHombre : MasaOseaMujer;
    return Peso < m.pesoBajo ? m.bajo : Peso < m.pesoAlto ? m.medio : m.alto;
}

void TBio::TBWRatioCortes(bool Hombre, double& LimiteBajo, double& LimiteSaludable) const
{
    LimiteBajo = Hombre ? 50 : 45;
    LimiteSaludable = Hombre ? 65 : 60;
}

double TBio::AICNormalReferenceValue(bool Hombre, int Edad) const
{
    if (Edad < AicEdadDesde || Edad > AicEdadHasta)
        return 0;
    for (size_t i = 0; i < AicEdadesHasta.size(); ++i)
        if (Edad <= AicEdadesHasta[i])
            return Hombre ? AicHombres[i] : AicMujeres[i];
    return 0;
}

double TBio::AECNormalReferenceValue(bool Hombre, int Edad) const
{
    const double aic = AICNormalReferenceValue(Hombre, Edad);
    return aic == 0 ? 0 : 100 - aic;
}

void TBio::FATRatio2EstadoCortes(bool Hombre, int Edad, int& FRBajo, int& FRSaludable, int& FRAlto) const
{
    FRBajo = FRSaludable = FRAlto = 0;
    if (Edad < EdadNinoDesde)
        return;
    if (cortesNino(Hombre, Edad, FRBajo, FRSaludable, FRAlto))
        return;
    if (Edad == EdadAdultoJoven) {
        const std::array<int, 3>& c = Hombre ? GrasaHombre19 : GrasaMujer19;
        FRBajo = c[0];
        FRSaludable = c[1];
        FRAlto = c[2];
        return;
    }
    // Adults: the program's one adult table.
    const std::array<int, 3> c = CortesGrasaAdulto(Hombre, Edad);
    FRBajo = c[0];
    FRSaludable = c[1];
    FRAlto = c[2];
}

void TBio::CortesGrasa(bool Deportiva, bool Hombre, int Edad, int& Bajo, int& Saludable, int& Alto) const
{
    if (Deportiva)
        FatRatioSportNutrition.CortesSegunSexoyEdad(Hombre, Edad, Bajo, Saludable, Alto);
    else
        FATRatio2EstadoCortes(Hombre, Edad, Bajo, Saludable, Alto);
}

QString TBio::TextoGrasa(bool Deportiva, double FATRatio, bool Hombre, int Edad) const
{
    return textoNivelGrasa(fatLevel(FATRatio, Hombre, Edad, Deportiva));
}

int TBio::fatLevel(double fatRatio, bool hombre, int edad, bool deportiva) const
{
    // Every age by its cut-offs, a value equal to one in the lower class: the
    // texts, the physique class and the charts all class by these.
    // No body fat (no reading yet) has no class, not the lowest one.
    if (!(fatRatio > 0))
        return -1;
    int bajo = 0, saludable = 0, alto = 0;
    CortesGrasa(deportiva, hombre, edad, bajo, saludable, alto);
    if (alto == 0)
        return -1;
    return nivelHasta(fatRatio, bajo, saludable, alto);
}

QString TBio::FATRatio2EstadoTexto(double FATRatio, bool Hombre, int Edad) const
{
    return textoNivelGrasa(fatLevel(FATRatio, Hombre, Edad, false));
}

int TBio::physiqueClass(bool hombre, int edad, double indiceMuscular, double fatRatio, bool deportiva) const
{
    const int grasa = fatLevel(fatRatio, hombre, edad, deportiva);
    if (grasa < 0)
        return 0;
    const int musculo = indiceMuscular <= MusculoBajoHasta ? 0 : indiceMuscular <= MusculoMedioHasta ? 1 : 2;
    const int fila = grasa == 0 ? 7 : grasa == 1 ? 4 : 1;
    return fila + musculo;
}

QString TBio::ComplexionFisica(bool Hombre, int Edad, double IndiceMuscular, double FatRatio, bool TextoLargo,
                               bool Numero, bool Deportiva) const
{
    const int clase = physiqueClass(Hombre, Edad, IndiceMuscular, FatRatio, Deportiva);
    if (Numero)
        return NumToText(99, false, clase);
    if (clase == 0)
        return NoClasificado;
    return texto(TextoLargo ? ComplexionTextoLargo[size_t(clase - 1)] : ComplexionNombres[size_t(clase - 1)]);
}

QString TBio::EstadoFisiologico(bool Hombre, int Edad, double IndiceMuscular, double FatRatio, bool TextoLargo,
                                bool TextoMedio, bool Deportiva) const
{
    if (!TextoMedio)
        return ComplexionFisica(Hombre, Edad, IndiceMuscular, FatRatio, TextoLargo, false, Deportiva);
    const int clase = physiqueClass(Hombre, Edad, IndiceMuscular, FatRatio, Deportiva);
    return clase == 0 ? NoClasificado : texto(ComplexionTextoMedio[size_t(clase - 1)]);
}

QString TBio::EstadoFisiologicoxIndex(int index, bool) const
{
    if (index < 1 || index > int(ComplexionConMarcas.size()))
        return SinValor;
    return texto(ComplexionConMarcas[size_t(index - 1)]);
}

QString TBio::IMC2EstadoTexto(double IMC, tCriterioImc CriterioIMC) const
{
    return IMCClasificacionTexto(CriterioIMC, IMC);
}

QString TBio::IMCCriterioTexto(int CriterioIMC) const
{
    if (CriterioIMC >= CimcOMS && CriterioIMC <= CimcNIH)
        return IMCCriterioNombre(CriterioIMC);
    return u'<' + QString::number(CriterioIMC) + u'>';
}

int TBio::Im2mc180(const QString& CadenaSerie, int im) const
{
    bool modelo = false;
    for (const char* m : ModelosPuntuacionMuscular)
        modelo = modelo || CadenaSerie.contains(QLatin1String(m), Qt::CaseSensitive);
    const int primero = -4;
    if (!modelo || im < primero || im >= primero + int(PuntuacionMuscular.size()))
        return im;
    return PuntuacionMuscular[size_t(im - primero)];
}

int TBio::Edad(TDateTime Nacio, TDateTime Ahora, dataset::Field* CampoEdad) const
{
    const int edad = CalculaEdad(Nacio, Ahora);
    if (CampoEdad && edad > 0)
        CampoEdad->setAsFloat(edad);
    return edad;
}

QString TBio::EdadTxt(TDateTime Nacio, TDateTime Ahora) const
{
    // Without a birth date the age would count from 1899: no age at all.
    if (Nacio == 0 || Ahora == 0 || Ahora < Nacio)
        return SinValor;
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(Nacio, y1, m1, d1);
    DecodeDate(Ahora, y2, m2, d2);
    int meses = (y2 - y1) * 12 + (m2 - m1);
    if (d2 < d1)
        --meses;
    const int anyos = meses / 12;
    meses %= 12;

    QString resultado;
    if (anyos == 1)
        resultado = QStringLiteral("1 ") + txtanyo;
    else if (anyos > 1)
        resultado = QString::number(anyos) + u' ' + txtanyos;
    if (anyos >= 18)
        return resultado;
    if (anyos > 0 && meses > 0)
        resultado += u' ' + txty + u' ';
    if (meses == 1)
        resultado += QStringLiteral("1 ") + txtmes;
    else if (meses > 1)
        resultado += QString::number(meses) + u' ' + txtmeses;
    return resultado.isEmpty() ? txtreciennacido : resultado;
}

TBio& Bio()
{
    static TBio bio;
    return bio;
}

bool UsarGrasaDeportiva(const ini::IniFile& appIni)
{
    return appIni.ReadBool(QStringLiteral("Instalacion"), QStringLiteral("UsarGrasaDir"), false);
}

void TBio::PintaHombrecilloEstadoFisiologico(Canvas& bm, int Modelo, int x, int y, double escala, TColor c1,
                                             TColor c2, bool Especial) const
{
    Q_UNUSED(Especial);
    ::PintaHombrecilloEstadoFisiologico(bm, Modelo, x, y, escala, c1, c2);
}
