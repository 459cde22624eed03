#pragma once
// Clinical scores from measurements: the energy of physical activity, whole
// years between dates, the Framingham ten-year coronary risk and the texts
// grading cardiovascular risk, mortality risk by body-mass index and a risk
// ratio. Plain functions without state; units kg, cm, years, mg/dl, mmHg.

#include "core/DateTimeTypes.h"

#include <QString>

#include <array>

// Activity levels 0 to 4, in the order of `NombresNivelesActividad`.
enum NivelActividad { SinActividad = 0, ActividadSedentaria, ActividadLigera, ActividadModerada, ActividadPesada };
// "Sin Actividad", "Actividad Sedentaria", "Actividad Ligera",
// "Actividad Moderada", "Actividad Pesada".
const std::array<const char*, 5>& NombresNivelesActividad();

// Extra kcal per day of an activity level for a basal energy, rounded half to
// even; the sedentary level adds nothing.
int ConsumoPorActividad(bool EsHombre, int Nivel, int Basal);
// The same, with the sedentary level adding 30 %.
int ConsumoPorActividad2(bool EsHombre, int Nivel, int Basal);

// Whole years from `Desde` to `Hasta` by the program's one age rule
// (CalculaEdad): pass the birth date first to get an age.
int AnyosEntreFechas(TDateTime Desde, TDateTime Hasta);

// Ten-year coronary heart disease risk in percent from the Framingham point
// scores (Wilson et al. 1998, total-cholesterol version).
int RiesgoFramingham(bool Hombre, bool Diabetes, bool Fumador, double Edad, double ColesterolTotal,
                     double ColesterolHDL, double Sistolica, double Diastolica);
// "Bajo" up to 4 %, "Medio" up to 14, "Alto" up to 24, "Máximo" above.
QString RiesgoCardiovascularTexto(int Riesgo);

// Relative mortality risk for a body-mass index (1 = lowest), linear between
// knots every 5 units from 15 to 40; 0 for an index of 0.
double RiesgoMortalidadIMC(bool EsHombre, double IMC);
// The grade of that risk by the index rounded half to even.
QString RiesgoMortalidadIMCTexto(double IMC);
// "Bajo" up to 1, "Medio" up to 2, "Alto" above.
QString RiesgoIMCTexto(double Ratio);
