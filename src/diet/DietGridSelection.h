#pragma once
// Selection and placement rules of the diet grid, over the diet model: the
// selection is the Selected flag of each plate; the active cell or line is
// kept by the caller in screen coordinates. Pure rules: the grid frame adds
// the repaints, the undo steps and the calls into the diet window.

#include "diet/DietGridGeometry.h"
#include "diet/DietModel.h"

#include <QPoint>
#include <functional>
#include <vector>

// The day and meal actions the header icons run.
enum class DietGridAction { InsertarDia, EliminarDia, InsertarComida, EliminarComida };

// Cells (model coordinates) whose Selected flag changed, to repaint.
using CeldasCambiadas = std::vector<QPoint>;

namespace DietGridSel {
// Clears every Selected flag; returns the cells that were selected.
CeldasCambiadas Vaciar(TDieta_Q11& dieta);
// Bounding box of the selection (X = day, Y = meal). False when nothing is
// selected; otherwise true when the selection is one cell or fills the box.
bool Rectangular(const TDieta_Q11& dieta, QPoint& selStart, QPoint& selEnd);

// A left press on a screen cell without placement. Without Shift or Ctrl
// the caller has cleared the selection first. Shift with another active
// cell selects the rectangle (Activa ends at its lower-right corner);
// otherwise the cell toggles and Activa follows it. Returns the changed
// cells; seleccionada tells whether a toggled cell became selected.
CeldasCambiadas ClickCelda(TDieta_Q11& dieta, const DietGridGeometry& g, const QPoint& screen, bool shift,
                           QPoint& activa, bool& seleccionada);
// Select-all toggle of the corner: when every cell is selected or lies on
// a free day, all become unselected, else all selected.
CeldasCambiadas SeleccionarTodo(TDieta_Q11& dieta);
// A day header press: Shift with a day line active selects the days
// between; otherwise the day toggles. Activa becomes (day, -1) or (-1, -1).
CeldasCambiadas ClickDia(TDieta_Q11& dieta, int dia, bool shift, QPoint& activa);
// A meal row press (horizontal layout): Shift with a slot row active
// selects the rows between; otherwise the row toggles.
CeldasCambiadas ClickFilaComida(TDieta_Q11& dieta, int comida, bool shift, QPoint& activa);
// Selects every cell of a slot (no toggling): the vertical meal header.
CeldasCambiadas SeleccionaComida(TDieta_Q11& dieta, int comida);
// The run of consecutive slots with the meal type of the slot: [first, last].
QPoint RachaComidas(const TDieta_Q11& dieta, int comida);

// True when RecGru links the recipe to the group.
using EnGrupo = std::function<bool(int idGrupo, int idReceta)>;
// Puts the armed group (Grupo > 0) or recipe (Receta > 0, Grupo <= 0)
// into the plate: the undo caption it needs ("Asigna Grupo" or "Asigna
// Receta"), or empty when nothing is armed.
QString CaptionColocar(const tPlato& armado);
void Colocar(tPlato& plato, const tPlato& armado, const EnGrupo& enGrupo);
// Whether a placement click keeps the tool armed: exactly Ctrl + left.
bool MantieneArmado(Qt::KeyboardModifiers modifiers);
} // namespace DietGridSel
