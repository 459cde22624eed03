#pragma once
// Changing the shape of a diet (days and meal rows added or removed, a week
// duplicated or removed) and the commands on the selected cells (free day,
// lock, highlight, delete). Pure functions over the diet record and the
// working premise rows: the diet window adds the read-only guard, the undo
// step, the repaint and the recalculation around each of them.

#include "diet/DietModel.h"

#include <QPoint>
#include <QString>

class TVM_Q11;

namespace DietStructure {

enum tdeOp { deAddDay, deAddFood, deKillDay, deKillFood, deSetStartDay };

// ---- Size limits: at most 42 days by 5 rows or 31 days by 30 rows.
bool PuedeAnadirDia(const TDieta_Q11& dieta);
bool PuedeAnadirSemana(const TDieta_Q11& dieta);
bool PuedeAnadirComida(const TDieta_Q11& dieta);
bool PuedeEliminarDia(const TDieta_Q11& dieta);
bool PuedeEliminarSemana(const TDieta_Q11& dieta);
bool PuedeEliminarComida(const TDieta_Q11& dieta);

// Reshapes the diet around day or row N (clamped to the diet): deAddDay
// inserts a copy of day N after it, deKillDay removes day N, deAddFood
// inserts a copy of row N after it, deKillFood removes row N. The working
// premise rows are copied into the diet first and back at the end; the
// per-day distribution values move with their days. A diet without days or
// rows, or the removal of its only day or row, is left as it is. Copied
// plates take their contents and lose their alerts. Always true.
bool DietaEdit(TDieta_Q11& dieta, tArrayCCa& cca, tdeOp op, int N);
// The same on the diet module, which then recomputes its meal slots in use.
bool DietaEdit(TVM_Q11& vm, tdeOp op, int N);

// Empties what a duplicated day must not repeat: every unlocked plate of
// the day loses its recipe, grams, note and highlight.
void VaciarDiaNuevo(TDieta_Q11& dieta, int dia);

// The commands; each returns the index of the day or row to make active.
int DuplicaDia(TDieta_Q11& dieta, tArrayCCa& cca, int dia);
int DuplicaComida(TDieta_Q11& dieta, tArrayCCa& cca, int comida);
int EliminarDia(TDieta_Q11& dieta, tArrayCCa& cca, int dia);
int EliminarComida(TDieta_Q11& dieta, tArrayCCa& cca, int comida);
// Appends seven days copied from the last seven (the first day repeats
// while the diet is shorter), each with its unlocked plates emptied as a
// duplicated day. Copies in memory: the clipboard is not touched.
void DuplicarSemana(TDieta_Q11& dieta, tArrayCCa& cca);
void EliminarSemana(TDieta_Q11& dieta, tArrayCCa& cca);

// Flips the free-day mark of the day (taken from its first row); a day
// that becomes free has every plate emptied. Unmarking keeps it empty.
void DiaLibre(TDieta_Q11& dieta, int dia);

// What a command on the selected plates will do.
enum class Cambio { Nada, Activar, Desactivar };
Cambio PlanBloquear(const TDieta_Q11& dieta);
void AplicarBloquear(TDieta_Q11& dieta, bool bloquear);
Cambio PlanResaltar(const TDieta_Q11& dieta);
void AplicarResaltar(TDieta_Q11& dieta, bool resaltar);
// Delete: the recipes when a selected unlocked plate holds one, else the
// groups when one holds a group.
enum class Borrado { Nada, Recetas, Grupos };
Borrado PlanBorrar(const TDieta_Q11& dieta);
void AplicarBorrar(TDieta_Q11& dieta, Borrado modo);
// Any selected plate, and whether one of them is locked.
bool HaySeleccion(const TDieta_Q11& dieta);
bool HayBloqueadaSeleccionada(const TDieta_Q11& dieta);

// Empties a plate as delete and cut do (keeping or clearing its group).
void VaciarPlato(tPlato& p, bool tambienGrupo);

} // namespace DietStructure
