#pragma once
// The changes the bank editor's detail panels make: links between two bank
// tables chosen in the two-list selector (carried by id, so two candidates
// of one name stay apart), the lines of equivalences and recipes, the codes
// of a situation, and single fields. Every change goes through the editor's
// write path: stamped, recipes recomputed, the bank marked modified.

#include "foodbank/BankEditorTables.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace BankEditor {

class Motor;

// A many-to-many relation seen from one of its sides.
struct Relacion
{
    QString tabla;          // "IngAle"
    QString campoPropio;    // the field holding the current record's id
    QString campoCandidato; // the field holding the candidate's id
    QString tablaCandidata; // "Ing"
};

// The relations the panels edit.
namespace Relaciones {
Relacion IngredientesDeAlergeno();
Relacion FamiliasDeIngrediente();
Relacion AlergenosDeIngrediente();
Relacion IngredientesDeFamilia();
Relacion GruposDeReceta();
Relacion TipologiasDeReceta();
Relacion RecetasDeTipologia();
Relacion RecetasDeGrupo();
} // namespace Relaciones

struct CandidatoEnlace
{
    int id = 0;
    QString nombre;
    bool enlazado = false;
    QString hint; // the recipe selector's: its ingredient lines
};

// Every candidate in id order, and whether it is linked to the record.
QList<CandidatoEnlace> CandidatosDeEnlace(Motor& m, const Relacion& r, int idActual);

// The hints of the recipe selector of a group: "Ingredientes:" and one line
// per ingredient line of the recipe, largest quantity first ("12,5 g de
// Arroz"), lines separated by CR LF; empty for a recipe without lines.
void PonHintsDeRecetas(Motor& m, QList<CandidatoEnlace>& recetas);

// Links the chosen candidates and unlinks the others given; the bank is
// marked modified only when a row was added or deleted. True on a change.
bool AplicaEnlaces(Motor& m, const Relacion& r, int idActual, const QSet<int>& incluidos, const QSet<int>& excluidos);

// A value of one field of a row, through the write path.
void GuardaCampo(Motor& m, Tabla t, int id, const QString& campo, const QVariant& valor);

// An equivalence line of an ingredient (`IngEqu`): the line of the old
// equivalence (0: a new line) takes the new one and its grams.
void GuardaLineaEquivalencia(Motor& m, int idIngrediente, int idEquAnterior, int idEquivalencia, double gramos);
void EliminaLineaEquivalencia(Motor& m, int idIngrediente, int idEquivalencia);

// An ingredient line of a recipe (`RecIng`); the recipe is computed again.
void GuardaLineaReceta(Motor& m, int idReceta, int idIngAnterior, int idIngrediente, double gramos);
void EliminaLineaReceta(Motor& m, int idReceta, int idIngrediente);

} // namespace BankEditor
