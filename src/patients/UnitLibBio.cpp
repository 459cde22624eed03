#include "patients/UnitLibBio.h"

#include "core/ClinicalFormulas.h"
#include "core/NumberText.h"

#include <algorithm>

namespace {

constexpr std::array<const char*, 5> NombresActividad = {"Sin Actividad", "Actividad Sedentaria",
                                                         "Actividad Ligera", "Actividad Moderada",
                                                         "Actividad Pesada"};

// Share of the basal energy spent by each activity level: men, women. The
// sedentary share counts only in ConsumoPorActividad2.
struct FactorActividad
{
    double hombre, mujer;
};
constexpr std::array<FactorActividad, 5> FactoresActividad = {{
    {0, 0},
    {0.30, 0.30},
    {0.55, 0.56},
    {0.78, 0.64},
    {1.10, 0.82},
}};

int consumo(bool esHombre, int nivel, int basal, bool conSedentaria)
{
    if (nivel < ActividadSedentaria || nivel > ActividadPesada || (nivel == ActividadSedentaria && !conSedentaria))
        return 0;
    const FactorActividad& f = FactoresActividad[size_t(nivel)];
    return int(RoundHalfEvenInt(basal * (esHombre ? f.hombre : f.mujer)));
}

// Framingham point scores (Wilson et al. 1998, total-cholesterol version):
// each band starts at its limit and runs to the next; the first band has no
// lower limit.
struct Banda
{
    double desde;
    int hombre, mujer;
};

constexpr double SinLimite = -1e300;

// Age in years.
constexpr std::array<Banda, 9> PuntosEdad = {{
    {SinLimite, -1, -9}, {35, 0, -4}, {40, 1, 0}, {45, 2, 3}, {50, 3, 6},
    {55, 4, 7}, {60, 5, 8}, {65, 6, 8}, {70, 7, 8},
}};
// Total cholesterol, mg/dl.
constexpr std::array<Banda, 5> PuntosColesterol = {{
    {SinLimite, -3, -2}, {160, 0, 0}, {200, 1, 1}, {240, 2, 1}, {280, 3, 3},
}};
// HDL cholesterol, mg/dl.
constexpr std::array<Banda, 5> PuntosHDL = {{
    {SinLimite, 2, 5}, {35, 1, 2}, {45, 0, 1}, {50, 0, 0}, {60, -2, -3},
}};
// Blood pressure classes (optimal, normal, high normal, stage 1, stage 2):
// systolic and diastolic limits of each class from the second on, and points.
constexpr std::array<double, 4> SistolicaDesde = {120, 130, 140, 160};
constexpr std::array<double, 4> DiastolicaDesde = {80, 85, 90, 100};
constexpr std::array<int, 5> PuntosPresionHombre = {0, 0, 1, 2, 3};
constexpr std::array<int, 5> PuntosPresionMujer = {-3, 0, 0, 2, 3};
constexpr int PuntosDiabetesHombre = 2;
constexpr int PuntosDiabetesMujer = 4;
constexpr int PuntosFumador = 2;

// Ten-year risk in percent by total points, from the lowest total listed
// (men -1 or less, women -2 or less) to the highest (men 14, women 17 or more).
constexpr int RiesgoHombreDesde = -1;
constexpr std::array<int, 16> RiesgoHombre = {2, 3, 3, 4, 5, 7, 8, 10, 13, 16, 20, 25, 31, 37, 45, 53};
constexpr int RiesgoMujerDesde = -2;
constexpr std::array<int, 20> RiesgoMujer = {1, 2, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 10, 11, 13, 15, 18, 20, 24, 27};

template <size_t N>
int puntos(const std::array<Banda, N>& bandas, bool hombre, double valor)
{
    const Banda* banda = &bandas[0];
    for (const Banda& b : bandas)
        if (valor >= b.desde)
            banda = &b;
    return hombre ? banda->hombre : banda->mujer;
}

int clasePresion(const std::array<double, 4>& limites, double valor)
{
    return int(std::count_if(limites.begin(), limites.end(), [valor](double l) { return valor >= l; }));
}

template <size_t N>
int riesgoPorPuntos(const std::array<int, N>& tabla, int desde, int total)
{
    return tabla[size_t(std::clamp(total - desde, 0, int(N) - 1))];
}

// Relative mortality risk at the body-mass indexes 15, 20, ... 40.
constexpr double IMCPrimerNudo = 15;
constexpr double IMCPasoNudos = 5;
constexpr std::array<double, 6> MortalidadHombre = {1.5, 1.0, 1.1, 1.25, 1.7, 2.5};
constexpr std::array<double, 6> MortalidadMujer = {1.5, 1.0, 0.95, 1.15, 1.5, 2.3};

} // namespace

const std::array<const char*, 5>& NombresNivelesActividad() { return NombresActividad; }

int ConsumoPorActividad(bool EsHombre, int Nivel, int Basal) { return consumo(EsHombre, Nivel, Basal, false); }

int ConsumoPorActividad2(bool EsHombre, int Nivel, int Basal) { return consumo(EsHombre, Nivel, Basal, true); }

int AnyosEntreFechas(TDateTime Desde, TDateTime Hasta) { return CalculaEdad(Desde, Hasta); }

int RiesgoFramingham(bool Hombre, bool Diabetes, bool Fumador, double Edad, double ColesterolTotal,
                     double ColesterolHDL, double Sistolica, double Diastolica)
{
    int total = puntos(PuntosEdad, Hombre, Edad) + puntos(PuntosColesterol, Hombre, ColesterolTotal)
              + puntos(PuntosHDL, Hombre, ColesterolHDL);
    if (Diabetes)
        total += Hombre ? PuntosDiabetesHombre : PuntosDiabetesMujer;
    if (Fumador)
        total += PuntosFumador;
    const int presion = std::max(clasePresion(SistolicaDesde, Sistolica), clasePresion(DiastolicaDesde, Diastolica));
    total += (Hombre ? PuntosPresionHombre : PuntosPresionMujer)[size_t(presion)];
    return Hombre ? riesgoPorPuntos(RiesgoHombre, RiesgoHombreDesde, total)
                  : riesgoPorPuntos(RiesgoMujer, RiesgoMujerDesde, total);
}

QString RiesgoCardiovascularTexto(int Riesgo)
{
    if (Riesgo <= 4)
        return QStringLiteral("Bajo");
    if (Riesgo <= 14)
        return QStringLiteral("Medio");
    if (Riesgo <= 24)
        return QStringLiteral("Alto");
    return QString::fromUtf8("Máximo");
}

double RiesgoMortalidadIMC(bool EsHombre, double IMC)
{
    if (IMC == 0)
        return 0;
    const std::array<double, 6>& nudos = EsHombre ? MortalidadHombre : MortalidadMujer;
    if (IMC < IMCPrimerNudo)
        return nudos.front();
    const double posicion = (IMC - IMCPrimerNudo) / IMCPasoNudos;
    const size_t tramo = size_t(posicion);
    if (tramo >= nudos.size() - 1)
        return nudos.back();
    const double inferior = IMCPrimerNudo + IMCPasoNudos * double(tramo);
    return nudos[tramo] + (nudos[tramo + 1] - nudos[tramo]) / IMCPasoNudos * (IMC - inferior);
}

QString RiesgoMortalidadIMCTexto(double IMC)
{
    const double i = RoundHalfEven(IMC);
    if (!(i >= 15))
        return QString();
    if (i <= 19)
        return QStringLiteral("Moderado");
    if (i <= 24)
        return QStringLiteral("Muy Bajo");
    if (i <= 29)
        return QStringLiteral("Bajo");
    if (i <= 34)
        return QStringLiteral("Moderado");
    if (i <= 40)
        return QStringLiteral("Alto");
    return QStringLiteral("Muy Alto");
}

QString RiesgoIMCTexto(double Ratio)
{
    if (Ratio <= 1)
        return QStringLiteral("Bajo");
    if (Ratio <= 2)
        return QStringLiteral("Medio");
    return QStringLiteral("Alto");
}
