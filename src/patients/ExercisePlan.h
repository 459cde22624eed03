#pragma once
// The exercise-plan record (kind 13, "Tabla" "PlanEjercicios") as the record
// editor keeps it: its rows (exercise, minutes, week days), the plan's
// average daily consumption written into the record after every change of
// the rows, and the items a save derives (the rows as "Detalles", the age and
// the heart-rate zone).

#include "core/DateTimeTypes.h"
#include "patients/ExerciseCatalogue.h"

#include <QString>

#include <vector>

// The number of days a days field counts: its characters other than "-" and
// blanks ("L-X-V--" counts 3).
int DiasDeEjercicio(const QString& dias);

// A row as posted: its consumption per minute from the catalogue (0 when the
// exercise is not there).
void ConsumoDeFila(ExercisePlanRow& row, const ExerciseCatalogue& catalogue);

// The average kcal per day of the week: every row's kcal for the plan weight
// times its days, over 7, summed in single precision.
float ConsumoDelPlan(const std::vector<ExercisePlanRow>& rows, double peso);
// Writes that sum into the record as "Consumo", with the weight read from the
// record's "Peso" (0 when missing).
void ActualizaConsumoDelPlan(QString& reg, const std::vector<ExercisePlanRow>& rows);

// "Detalles": "|" then each row's id, minutes and days each followed by "|",
// with every "|" then written "<126>".
QString DetallesDelPlan(const std::vector<ExercisePlanRow>& rows);

// The save's items: "Detalles", "Edad" (whole years from the birth date to
// the plan's "Fecha"), "FCM" = 220 - age, "FCES" and "FCEI" (70 % and 60 % of
// it, halves to even) and "FCE", the text `fceTemplate` ("Entre %.0f y %.0f
// p.p.m.", translated) with the 60 % and 70 % rounded halves up.
void DerivaPlanDeEjercicios(QString& reg, const std::vector<ExercisePlanRow>& rows, TDateTime nacimiento,
                            const QString& fceTemplate);
