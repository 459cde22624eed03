#pragma once
// The body-composition reference of the program: formulas, classifications,
// reference tables and the texts that go with them, for the record editor,
// the file page, the charts, the reports and the statistics. One instance
// (`Bio()`) lives for the run; it keeps no patient data. Units: kg, cm
// (`tBIVA` takes metres), whole years unless a parameter is a date, percent
// 0-100, ohms, kg/m². A value that cannot be computed gives 0, an empty text
// or the text stated. Used from the user-interface thread.

#include "core/ColourGeometry.h"
#include "core/DateTimeTypes.h"

#include <QString>

#include <array>
#include <vector>

namespace dataset {
class Field;
}

// The body-mass classification criterion; the settings keep the user's choice.
enum tCriterioImc { CimcOMS = 0, CimcSEEDO = 1, CimcNIH = 2 };

// A band of a classification: the values below `ValorHasta` (from the
// previous row's limit on). A row whose `ValorHasta` is 0 is empty.
struct tCorte
{
    double ValorHasta = 0;
    QString TextoOriginal;
    int ColorPuro = 0; // $00BBGGRR
};

// The normal phase angle at 50 kHz, in degrees, up to an age included.
struct tCortesAF
{
    int EdadMaxIncluida = 0;
    double RangoInicialAF = 0;
    double RangoFinalAF = 0;
};

struct tAnguloDeFase50_2023
{
    std::vector<tCortesAF> CortesHombres;
    std::vector<tCortesAF> CortesMujeres;

    // Fills both tables, unless the men's table already holds rows.
    void LlenarCortesTRV();
    // The normal range of the first band whose highest age is at least `Edad`;
    // both 0 past the last band.
    void RangoSegunEdadySexo(bool EsHombre, int Edad, double& RangoMin, double& RangoMax);
    // "Bajo" below the range, "Alto" above it, else "Estándar".
    QString EstadoSegunAnguloDeFase50(bool EsHombre, int Edad, double vAF50);
};

// Fat-percentage bands for sport nutrition.
struct tFatRatioSportNutrition
{
    void CortesSegunSexoyEdad(bool Masculino, int Anyos, int& Bajo, int& Ideal, int& Alto) const;
    // (Bajo + Ideal) div 2; the bands are left in the outputs.
    int IdealSegunSexoyEdad(bool Masculino, int Anyos, int& Bajo, int& Ideal, int& Alto) const;
    // "Bajo", "Saludable", "Alto" or "Obesidad" (each band holds its limit);
    // "N.C." without bands.
    QString TextoSegunSexoyEdad(double FATRatio, bool Hombre, int Edad) const;
};

// Muscle quality score (0-100) by sex and age, from 18 years on.
struct tMuscleQuality
{
    void CortesSegunSexoyEdad(bool Masculino, int Anyos, int& Bajo, int& Ideal) const;
    QString TextoSegunSexoyEdad(double MmRatio, bool Hombre, int Edad) const;
};

// Muscle mass for height.
struct tMasaMuscularIdeal
{
    void CortesSegunSexoyAltura(bool Masculino, double Centimetros, double& Bajo, double& Alto) const;
    QString TextoSegunSexoyAltura(double MmKg, bool Masculino, double Centimetros) const;
};

// Helpers of the bio-impedance vector analysis.
struct tBIVA
{
    double CalculaResAltura(double vRes50, double vMetros) const;
    double CalculaReaAltura(double vRea50, double vMetros) const;
    double Ref_AF_SegunSexoyEdad(bool bEsHombre, int vEdad) const;
};

// The phase angle in degrees of a resistance and a reactance measured at the
// same frequency: arctan(X / R). Analysers that report the reactance as a
// negative number get a negative angle. 0 when either value is 0.
double PhaseAngleDegrees(double resistance, double reactance);

class Canvas;

class TBio
{
public:
    TBio();

    tAnguloDeFase50_2023 AnguloDeFase50_2023;
    tFatRatioSportNutrition FatRatioSportNutrition;
    tMuscleQuality MuscleQuality;
    tMasaMuscularIdeal MasaMuscularIdeal;
    tBIVA BIVA;
    // The body-mass classes of each criterion, eight rows each.
    std::array<std::array<tCorte, 8>, 3> CortesImc;
    QString txtanyo, txtanyos, txty, txtmes, txtmeses, txtreciennacido;

    double IMC(double PesoKg, double AlturaCm) const;
    double PesoIdeal(double AlturaCm) const;
    double PesoMinRec(double AlturaCm) const;
    double PesoMaxRec(double AlturaCm) const;
    double PesoIdealSegunPorGrasa(double peso, double mgkg, double FatIdealRatio) const;
    double MB(bool Hombre, double PesoKg, double AlturaCm, double EdadAnyos) const;
    double ECW_by_R5(double Res5, double AlturaCm, double PesoKg) const;
    double ECW_by_R50_X50(double Res50, double Rea50, double AlturaCm) const;
    double SkeletalMuscleMassKg(double AlturaCm, double Res50, double Edad, bool EsHombre) const;
    float IMLG(float MLG, float AlturaCm) const;
    double IndiceMM(double MasaMuscularKg, double AlturaCm) const;
    double MasaOseaDeReferencia(bool Hombre, double Peso) const;
    void TBWRatioCortes(bool Hombre, double& LimiteBajo, double& LimiteSaludable) const;
    double AICNormalReferenceValue(bool Hombre, int Edad) const;
    double AECNormalReferenceValue(bool Hombre, int Edad) const;

    // The fat-percentage cut-offs in whole percent: the class is "Bajo" up to
    // FRBajo, "Saludable" up to FRSaludable, "Alto" up to FRAlto, "Obesidad"
    // above; all 0 below 5 years.
    void FATRatio2EstadoCortes(bool Hombre, int Edad, int& FRBajo, int& FRSaludable, int& FRAlto) const;
    QString FATRatio2EstadoTexto(double FATRatio, bool Hombre, int Edad) const;
    // The cut-offs and class of a patient's fat percentage wherever it is
    // shown (sections, charts, reports, statistics): with `Deportiva` (the
    // installation's option "UsarGrasaDir") the sport-nutrition bands, their
    // Bajo, Ideal and Alto in the roles of FRBajo, FRSaludable and FRAlto;
    // otherwise the general cut-offs above. One rule for both: a value equal
    // to a cut-off lies in the lower class.
    void CortesGrasa(bool Deportiva, bool Hombre, int Edad, int& Bajo, int& Saludable, int& Alto) const;
    QString TextoGrasa(bool Deportiva, double FATRatio, bool Hombre, int Edad) const;
    // The physique class takes its fat level from the same cut-offs.
    QString ComplexionFisica(bool Hombre, int Edad, double IndiceMuscular, double FatRatio, bool TextoLargo,
                             bool Numero, bool Deportiva = false) const;
    QString EstadoFisiologico(bool Hombre, int Edad, double IndiceMuscular, double FatRatio, bool TextoLargo,
                              bool TextoMedio, bool Deportiva = false) const;
    QString EstadoFisiologicoxIndex(int index, bool TextoLargo) const;
    QString IMC2EstadoTexto(double IMC, tCriterioImc CriterioIMC) const;
    QString IMCCriterioTexto(int CriterioIMC) const;
    int Im2mc180(const QString& CadenaSerie, int im) const;

    // The small figure of the physique class `Modelo` (1 to 9) with its
    // head's first point at (x, y), `escala` x 0.027 pixels per drawing unit:
    // head and inner shape in c1, outline in c2. Any other class draws
    // nothing. `Especial` is not used.
    void PintaHombrecilloEstadoFisiologico(Canvas& bm, int Modelo, int x, int y, double escala, TColor c1,
                                           TColor c2, bool Especial = false) const;

    // Whole years; a positive age is also written into `CampoEdad` when given.
    int Edad(TDateTime Nacio, TDateTime Ahora, dataset::Field* CampoEdad = nullptr) const;
    // "2 años y 3 meses", "5 meses", "recién nacido"; years only from 18 on;
    // "- - -" for a reference date before the birth or a missing date.
    QString EdadTxt(TDateTime Nacio, TDateTime Ahora) const;

private:
    // 0 low, 1 healthy, 2 high, 3 obese; -1 when the sex and age have no cut-offs.
    int fatLevel(double fatRatio, bool hombre, int edad, bool deportiva) const;
    // The physique class 1-9, or 0 when the fat cannot be classed.
    int physiqueClass(bool hombre, int edad, double indiceMuscular, double fatRatio, bool deportiva) const;
};

// The program's one body-composition reference.
TBio& Bio();

namespace ini {
class IniFile;
}
// The installation's option "UsarGrasaDir" (application file, section
// "Instalacion"; off when absent): the sport-nutrition fat cut-offs replace
// the general ones in every place that classes a patient's fat.
bool UsarGrasaDeportiva(const ini::IniFile& appIni);

// The names with line marks ("<13>") of the nine physique classes, entry 0 for
// class 1; the file page reads them directly.
const std::array<const char*, 9>& NombresComplexionConMarcas();
