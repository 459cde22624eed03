#pragma once
// The file page's analyser helpers: the name under which a body-composition
// measurement is shown (the practice's wording of the lean mass and the
// InBody names), and the readers of the raw result line of the latest
// reading held in the current patient state.

#include <QString>

struct PatientPageState;

// The display name of the measurement `s`. `usarMasaMuscularTotal`: the
// practice calls the lean mass "Masa Muscular Total"; `esInBody`: the latest
// reading comes from an InBody analyser; `corto` asks for the short form.
// Names are compared ignoring the case of the letters A to Z only. Callers
// translate the result.
QString GetFieldNameInBody(const QString& s, bool corto, bool usarMasaMuscularTotal, bool esInBody);

// The value of the code `tf` in the raw line `s`, or in the state's
// `SerialBioimpedancia` when `s` is empty; 0 when absent.
double GetTanitaFieldFromSerial(const PatientPageState& state, const QString& tf, const QString& s = QString());
// Field n (from 1) of the state's `SerialBioimpedancia` when it is an InBody
// line by position, else 0. The record text callers pass is not read: the
// line is always the state's.
double GetTanitaFieldByIndex(const PatientPageState& state, const QString& registro, int n);
