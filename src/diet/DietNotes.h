#pragma once
// The note of a diet cell: how the note editor reads and stores it (the
// footnote mark), how a chosen alternative recipe is added to or removed
// from the text, and the ranking of the alternatives of a cell's recipe.

#include <QList>
#include <QString>

#include <functional>

class DietGridBank;

namespace DietNotes {
inline const QString MarcaAlPie = QStringLiteral("<NotaAlPie>");

// The memo text and the footnote box of a stored note.
struct Edicion
{
    QString texto;
    bool alPie = false;
};
Edicion Abrir(const QString& nota);
// The stored note: the trimmed text, with the footnote mark in front when
// asked and the text is not empty; empty text gives an empty note.
QString Guardar(const QString& texto, bool alPie);

// Adds the recipe entry (" " + name + ";") under the heading (the
// translated "Recetas Alternativas" + ":") when the memo lacks it, or
// removes every occurrence when present. Presence and removal both ignore
// letter case. A memo left with the heading alone becomes empty.
QString AlternarAlternativa(const QString& memo, const QString& tituloTraducido, const QString& nombre);

struct Alternativa
{
    int id = 0;
    QString nombre;
    double error = 0;
};
// The recipes of the group that the bank holds, that are not excluded and
// whose main ingredient differs from that of the recipe (the recipe itself
// always left out), ordered by the summed absolute differences of protein,
// carbohydrate, fat and the three fat kinds per 100 g, closest first (ties
// by id); at most 9915. Empty when the recipe is not in the bank.
QList<Alternativa> Alternativas(const DietGridBank& bank, int receta, int grupo,
                                const std::function<bool(int idReceta)>& excluida);
} // namespace DietNotes
