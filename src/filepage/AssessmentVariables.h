#pragma once
// The variables of the file page's help and assessment texts: a name written
// between "[" and "]" in a marked-up text ("[PorFat]", "[EstadoIMC]") stands
// for a value of the current patient state up to the selected date, a
// classification word or a phrase. CalculaVariable works the value out as a
// pure function of the page state and the options below; SustituyeVariables
// puts the values into a text.

#include <QString>

#include <functional>

struct PatientPageState;

struct VariableContext
{
    const PatientPageState* state = nullptr;
    // The sport-nutrition fat cut-offs replace the general ones.
    bool UsarGrasaDir = false;
    // The obesity criterion of the settings (0 OMS/WHO, 1 SEEDO 2000, 2 NIH).
    int criterioObesidad = 0;
    // The patient's latest height in cm (the "Altura" search of the records).
    double alturaCm = 0;
    // The element whose text is being rendered (`ControlPtEnRender`).
    QString elementoEnRender;
    // Translation of the words and phrases shown; identity when not set.
    std::function<QString(const QString&)> tra;
};

// The text that takes the place of "[s]". A name the table does not know,
// or a value that cannot be given, comes back as "<red>s?</red>".
QString CalculaVariable(const QString& s, const VariableContext& context);

// Replaces every "[name]" of the text by calc(name) in one pass from left to
// right. The values put in are never scanned again (a value holding "[IMC]"
// stays as it is), and a "[" without a "]" after it ends the substitution:
// the rest of the text from that "[" on is kept unchanged.
QString SustituyeVariables(const QString& text, const std::function<QString(const QString&)>& calc);
