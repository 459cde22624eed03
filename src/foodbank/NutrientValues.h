#pragma once
// The rows of the nutrient-value editor: one per nutrient of the bank in
// name order (those with a column), with the element's value, and the commit
// of one typed value through the editor's write path, so that the change is
// stamped, the recipes using an ingredient are computed again and the bank
// is marked modified at once.

#include "foodbank/BankEditorTables.h"

#include <QList>
#include <QString>

#include <optional>

namespace BankEditor {

class Motor;

struct FilaNutriente
{
    QString nombre;
    QString campo;
    QString valor;  // formatted with the first word of the nutrient's format; empty for null
    QString unidad;
    int idUsa = 0;
};

QList<FilaNutriente> FilasDeNutrientes(Motor& m, Tabla t, int id);
// An ingredient or a supplement takes typed values; a recipe's are computed.
bool NutrientesEditables(Motor& m, Tabla t, int id);
// The typed text read as a value: empty is null; nothing when it is no number
// (a value of -1 counts as unreadable).
std::optional<std::optional<double>> LeeValorNutriente(const QString& texto);
// Stores the value (null for an empty text) in the element's column.
void GuardaValorNutriente(Motor& m, Tabla t, int id, const QString& campo, const QString& texto);
// The first row from `desde` (0-based) whose name holds the text, accents and
// letter case ignored; -1 when none.
int BuscaFilaNutriente(const QList<FilaNutriente>& filas, const QString& texto, int desde = 0);
// A cell's text as shown: a number "#,##0.####", anything else as it is.
QString TextoDeCeldaNutriente(const QString& valor);

} // namespace BankEditor
