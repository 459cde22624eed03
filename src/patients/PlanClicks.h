#pragma once
// The clickable lines of the objectives plan's three text frames (current
// state, objectives, plan): which line edits which value of the plan's row,
// with which dialog and limits, and the hint that tells how a value was
// obtained. The dialogs are seams, so the table is tested without windows.

#include "patients/ObjectivesPlan.h"

#include <functional>

enum class PlanFrame
{
    Actual,    // `FbtActual`
    Objetivos, // `FbtObj`
    Plan,      // `FbtPlan`
};

struct PlanClickDialogs
{
    // The date dialog on the text given; false when cancelled.
    std::function<bool(QString& text)> askDate;
    // The number dialog within the limits, captioned; false when cancelled.
    std::function<bool(const QString& caption, double min, double max, double& value)> askNumber;
    // A choice among captions, titled; the 0-based index, or -1 for none.
    std::function<int(const QString& title, const QStringList& items)> choose;
    // The weeks menu; the 1-based item, 0 for none.
    std::function<int(const QStringList& items)> chooseWeeks;
    std::function<void()> beep;
};

// The exercise plan the special situation 3 stands for: its consumption and
// date (consumption 0: no plan).
struct PlanDeEjerciciosActual
{
    double consumo = 0;
    TDateTime fecha = 0;
};

// The text "Entrada del Usuario" marks a value typed by the user.
QString EntradaDelUsuario(const TranslateWithDefault& tra);

// Edits the value of the clicked line (nothing for a line that is not
// clickable). False when the click was abandoned (an unreadable date); a
// cancelled dialog changes nothing but still counts as handled.
bool EditaLineaDelPlan(PlanDeObjetivos& row, PlanFrame frame, int line, const PlanClickDialogs& dialogs,
                       const PlanContext& context, const PlanDeEjerciciosActual& ejercicio, TDateTime hoy);

// The hint of a line: how its value was obtained; a null text for the
// lines whose hint is the editor's own.
QString ComoSeObtuvoLinea(const PlanDeObjetivos& row, PlanFrame frame, int line);

// The captions of the five activity levels ("caption=kcal") and of the
// special situations (three, or four with an exercise plan).
QStringList OpcionesDeActividad(bool hombre, double kcBasal, const TranslateWithDefault& tra);
QStringList OpcionesDeSituacionEspecial(const PlanDeEjerciciosActual& ejercicio, const TranslateWithDefault& tra);
