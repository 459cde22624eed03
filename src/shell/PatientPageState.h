#pragma once
// The current patient state kept by the patient file page: for the patient
// loaded in `Registros` and one selected date, the patient card, the latest
// record text of each measured kind up to that date, the birth date and sex,
// the medicines, the analyser's raw line and model, and the cash balance.
// The file page fills it whole on every rebuild; other windows (the record
// editor, the diet window, the reports, the cash-entry editor, the evolution
// chart) read it through `ModuleHooks::patientState` when they need it.
// User-interface thread only.

#include "core/DateTimeTypes.h"

#include <QString>

#include <cmath>

struct PatientPageState
{
    bool EsEmpresa = false;
    // Item "Serial" of the latest reading; for the InBody 230 model its
    // protein and mineral fields read "0".
    QString SerialBioimpedancia;
    int TipoEquipo = 0; // analyser model ordinal (`tTipoTanita`), 0 none
    bool EsInBody = false;
    // Record texts with ";" turned into "|" (RegValores as found).
    QString RegControlDePeso;
    QString RegViScan;
    QString RegRiesgo;
    QString RegFichaPaciente;
    QString ListaMedicamentos; // medicine ids, "|"-separated
    QString RegBioimpedancia;
    QString RegValores;
    QString RegPlanDeEjercicios; // followed by "|Id:<id>|"; empty when the section is hidden
    QString RegCalorimetria;
    QString RegAntropometria;
    QString RegOrigenPercentiles;
    QString RegPlanDeObjetivos;
    TDateTime FechaRegistroSel = 0; // always the end of a day
    TDateTime Ficha_FechaEnQueNacio = 0;
    bool Ficha_EsMasculino = false;
    double Caja_Saldo = 0;

    // Stores the end of the given date's day.
    void setFechaRegistroSel(TDateTime day) { FechaRegistroSel = std::floor(day) + 0.99999; }
};
