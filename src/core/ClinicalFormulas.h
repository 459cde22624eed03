#pragma once
// The basic clinical rules of the program. Pure functions; their constants,
// cut-offs and rounding are the product's clinical rules, and the class names
// are Spanish texts that records store. Units: kg, cm, years, mm (skinfolds),
// percent (body fat), kcal, grams.

#include "core/DateTimeTypes.h"

#include <QString>

// Criteria of IMCClasificacionTexto.
enum IMCCriterio { IMCCriterioOMS = 0, IMCCriterioSEEDO2000 = 1, IMCCriterioNIH = 2 };

// weight / (height / 100)^2; 0 for a zero height.
double CalculaIMC(double peso, double alturaCm);
// The class of a body-mass index under criterion 0 "OMS/WHO", 1 "SEEDO 2000"
// or 2 "NIH"; empty text outside 0 .. 99.9 or for another criterion.
QString IMCClasificacionTexto(int criterio, double imc);
QString IMCCriterioNombre(int criterio);
// The weight pulled into the index range 18.6 .. 24.9.
double PesoEnRangoIMC(double peso, double alturaCm);
// The desired weight: above index 30, the top of the normal range plus a
// quarter of the excess; above 24.9 the top; below 18.6 the bottom.
double PesoDeseadoSegunIMC(double peso, double alturaCm);
// Harris-Benedict basal energy in kcal, rounded half to even.
int HarrisBenedict(bool hombre, double peso, double alturaCm, double edad);
// The largest portion for an energy target: smallest + the share kcal/3500 of
// the span, never below the smallest nor above the largest; 0 kcal gives the
// largest.
int GramosMaxSegunKcal(int gramosMax, int gramosMin, int kcal);
// Whole years from the birth date to the date; 0 without a birth date or for
// a date before it.
int CalculaEdad(TDateTime nacimiento, TDateTime fecha);
// "Bajo", "Normal" or "Alto" for the waist rounded half to even to whole cm.
QString RiesgoCinturaTexto(bool hombre, double cinturaCm);
// Muscle estimated from fat-free mass.
double MusculoDesdeMLG(double masaLibreDeGrasa);
// Ideal body fat in percent for the sex and age.
double FatIdealRatioPorEdad(bool hombre, int edad);
// "Bajo", "Saludable", "Alto" or "Obesidad"; empty text for a body fat of 0.
QString FatRatioEstadoPorEdad(bool hombre, int edad, double grasa);
// Body fat in percent from four skinfolds: Durnin-Womersley with Siri from
// 16 years on, Slaughter below; rounded to two decimals half to even.
double GrasaPorPliegues(bool hombre, double edad, double triceps, double subescapular, double biceps,
                        double suprailiaco);
