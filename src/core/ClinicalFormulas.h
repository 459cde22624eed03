#pragma once
// The basic clinical rules of the program. Pure functions; their constants,
// cut-offs and rounding are the product's clinical rules, and the class names
// are Spanish texts that records store. Units: kg, cm, years, mm (skinfolds),
// percent (body fat), kcal, grams.

#include "core/DateTimeTypes.h"

#include <QString>

#include <array>

// Criteria of IMCClasificacionTexto.
enum IMCCriterio { IMCCriterioOMS = 0, IMCCriterioSEEDO2000 = 1, IMCCriterioNIH = 2 };

// One body-mass class: the band holds the indexes from the previous row's
// limit up to, not including, `hasta`. `color` is $00BBGGRR.
struct ClaseIMC
{
    double hasta;
    const char* texto;
    int color;
};
// The classes of a criterion in ascending order, eight rows; rows past the
// last class have `hasta` 0, the last class ends at 999. Every module that
// classes a body-mass index (the body-composition reference, the charts, the
// statistics) reads these rows. An unknown criterion gives eight empty rows.
const std::array<ClaseIMC, 8>& ClasesIMC(int criterio);

// weight / (height / 100)^2; 0 for a zero height.
double CalculaIMC(double peso, double alturaCm);
// The class of a body-mass index under criterion 0 "OMS/WHO", 1 "SEEDO 2000"
// or 2 "NIH": the first class whose limit lies above the index. Empty text
// for a negative index, an index of 999 or more, or another criterion.
QString IMCClasificacionTexto(int criterio, double imc);
QString IMCCriterioNombre(int criterio);
// The weight pulled into the index range 18.6 .. 24.9.
double PesoEnRangoIMC(double peso, double alturaCm);
// The desired weight: above index 30, the top of the normal range plus a
// quarter of the excess; above 24.9 the top; below 18.6 the bottom.
double PesoDeseadoSegunIMC(double peso, double alturaCm);
// Harris-Benedict basal energy in kcal, rounded half to even.
int HarrisBenedict(bool hombre, double peso, double alturaCm, double edad);
// The same equations unrounded.
double HarrisBenedictUnrounded(bool hombre, double peso, double alturaCm, double edad);
// The largest portion for an energy target: smallest + the share kcal/3500 of
// the span, never below the smallest nor above the largest; 0 kcal gives the
// largest.
int GramosMaxSegunKcal(int gramosMax, int gramosMin, int kcal);
// Whole years from the birth date to the date: a year is complete on the same
// month and day (born on 29 February: on 1 March). 0 when either date is 0 or
// cannot be decoded, or the date lies before the birth date. This is the one
// age rule of the program: every other age routine calls it.
int CalculaEdad(TDateTime nacimiento, TDateTime fecha);
// "Bajo", "Normal" or "Alto" for the waist rounded half to even to whole cm.
QString RiesgoCinturaTexto(bool hombre, double cinturaCm);
// Muscle estimated from fat-free mass.
double MusculoDesdeMLG(double masaLibreDeGrasa);
// Ideal body fat in percent for the sex and age.
double FatIdealRatioPorEdad(bool hombre, int edad);
// The adult body-fat classes (Gallagher et al., 2000), the one table of every
// caller: for ages from 20 on (a negative age counts as 60 and over), the
// highest whole percent of "Bajo", "Saludable" and "Alto" (a man of 20 to 39:
// 7, 19 and 24); "Obesidad" lies above the third.
constexpr int EdadAdultoGrasa = 20;
std::array<int, 3> CortesGrasaAdulto(bool hombre, int edad);
// "Bajo", "Saludable", "Alto" or "Obesidad"; empty text for a body fat of 0.
// An adult's class changes at the whole percent above each cut-off of
// CortesGrasaAdulto ("Bajo" below 8 for a man of 30); the patient windows'
// classes (TBio) change right above the cut-off itself, so the two agree on
// every whole percent and differ between 7 and 8.
QString FatRatioEstadoPorEdad(bool hombre, int edad, double grasa);
// The body fat in percent of a body-composition record, the value every
// place classes: the record's own "PorFAT" (what the reading gave or the user
// typed, what the record shows) when set, else the fat mass over the weight.
// Deriving it from the rounded fat mass put a typed 33 % at 33.007 %, in the
// class above its cut-off.
double PorcentajeGrasaDeRegistro(const QString& reg);
// Body fat in percent from four skinfolds: Durnin-Womersley with Siri from
// 16 years on, Slaughter below; rounded to two decimals half to even.
double GrasaPorPliegues(bool hombre, double edad, double triceps, double subescapular, double biceps,
                        double suprailiaco);
