#pragma once
// The rules of the exclusions editor: the six kinds of element it lists, the
// state of each element against the explicit and the implied tokens, the
// toggle of an element, the counters of the kind buttons and the filtered
// list of a kind. The editor's window only draws what these return.

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace db {
class Database;
}

namespace ExclusionEditor {

// The kinds in the order of their buttons.
enum class Tipo { SIT, FAM, ING, PAL, REC, ALE };
constexpr std::array<Tipo, 6> Tipos{Tipo::SIT, Tipo::FAM, Tipo::ING, Tipo::PAL, Tipo::REC, Tipo::ALE};

// "SIT", "FAM", ... (the button's name after "Btn").
QString Prefijo(Tipo tipo);
// S, F, I, P, R, A.
QChar Letra(Tipo tipo);
// The bank table of the kind: "Sit", "Fam", ...
QString Tabla(Tipo tipo);
// The kind of a prefix; SIT for an unknown one.
Tipo TipoDePrefijo(const QString& prefijo);

// ".F12.": the token of an element with its dots.
QString Token(QChar letra, int id);
// The item of a list: name, "|" and the token.
QString Item(const QString& nombre, const QString& token);
// The parts of an item (the token is what follows the last "|").
QString NombreDeItem(const QString& item);
QString TokenDeItem(const QString& item);

// How an element is drawn: for S.I.N. 1 chosen, 4 reached by reference, 2
// free; for the other kinds 3 excluded, 4 excluded by reference, 5 in use.
enum Estado { SinElegido = 1, SinLibre = 2, Excluido = 3, PorReferencia = 4, EnUso = 5 };
int EstadoDe(Tipo tipo, const QString& token, const QString& explicitas, const QString& implicitas);

// Whether the element belongs in the list of chosen ones: for S.I.N. when
// explicit or implied, for the other kinds only when explicit.
bool EsElegido(Tipo tipo, const QString& token, const QString& explicitas, const QString& implicitas);

// The explicit text after a double click on the element: an explicit token
// is removed, a free one appended, one reached only by reference stays as it
// is. The result holds no "..".
QString Alterna(const QString& explicitas, const QString& implicitas, const QString& token);

// Number of dot-separated items of the text that start with the letter
// (letter case ignored).
int Cuenta(const QString& implicitas, QChar letra);

// One row of a kind's table, with its name prepared for the filter.
struct Elemento
{
    int id = 0;
    QString nombre;
    QString clave; // the name without accents, in upper case
};

// The filter text as names are compared with it.
QString ClaveDeFiltro(const QString& texto);

// The rows of the kind's table in name order.
std::vector<Elemento> LeerElementos(db::Database& database, Tipo tipo);

// The items of the element list: the rows whose name holds the filter (any
// accents and case), recipes named "> ..." left out in a fitness bank.
QStringList Filtrar(const std::vector<Elemento>& elementos, Tipo tipo, const QString& filtro, bool bancoFitness);

// The items of the chosen list, in name order.
QStringList Elegidos(const std::vector<Elemento>& elementos, Tipo tipo, const QString& explicitas,
                     const QString& implicitas);

// Removes every "..", leaving single dots.
QString SinPuntosDobles(QString texto);

} // namespace ExclusionEditor
