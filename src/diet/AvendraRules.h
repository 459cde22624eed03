#pragma once
// The diet-adjustment dialog's rules apart from its window: the rows it lists
// (suggestions from the active cell's recipe, then the exclusions and fixed
// conditions stored for the diet, the patient and "always"), the level menu's
// enabling, the page's layout and the five texts its save writes back.

#include <QList>
#include <QString>

#include <functional>
#include <vector>

namespace Avendra {

// Sections by origin.
constexpr int OrigenReceta = 1;
constexpr int OrigenDieta = 2;
constexpr int OrigenPaciente = 3;
constexpr int OrigenSiempre = 4;

struct Fila
{
    int origen = OrigenReceta;
    QString texto;
    // Kind letter and id ("R123"); for a fixed condition the whole stored
    // token, however long.
    QString tipoId;
    QString tipo;
    int id = 0;
    bool enDieta = false;
    bool enPaciente = false;
    bool enSiempre = false;

    bool activa() const { return enDieta || enPaciente || enSiempre; }
    bool esCondicion() const { return tipoId.startsWith(u'N') || tipoId.startsWith(u'J'); }
};

struct Nombrado
{
    int id = 0;
    QString nombre;
};

struct IngredienteDeReceta
{
    int id = 0;
    QString nombre;
    double gramos = 0;
    std::vector<Nombrado> familias; // in the order the bank lists them
};

// The active cell's recipe as the suggestions need it; id 0 for none.
struct RecetaActiva
{
    int id = 0;
    QString nombre;
    // In the bank's order of the recipe's lines; the suggestions go from the
    // largest grams down (the later line first among equal grams).
    std::vector<IngredienteDeReceta> ingredientes;
    std::vector<Nombrado> tipologias;
};

// The stored texts of the three levels.
struct Niveles
{
    QString exclusionesDieta;
    QString exclusionesPaciente;
    QString condicionesPaciente;
    QString exclusionesSiempre;
    QString condicionesSiempre;
};

struct Textos
{
    std::function<QString(const QString&)> tra;
    // The name of a bank row by kind letter (R, I, F, P, S, A, G) and id.
    std::function<QString(QChar tipo, int id)> nombre;
    // The sentence of a fixed range premise of the nutrient (min..max).
    std::function<QString(int idNutriente, double min, double max)> frasePremisa;
    std::function<QString(int idNutriente)> nombreNutriente;
};

// The id of a stored item: the number after its letter (up to 9 characters),
// or else its second "~"-separated field; 0 when neither is a number.
int IdDeItem(const QString& item);

// The sentence of a stored item by its first letter.
QString FraseDeItem(const QString& item, int id, const Textos& t);

// The rows in order: the suggestions of the recipe (unless `sinReceta`), then
// the stored items of the diet, of the patient (only with a patient) and of
// "always". A stored item equal to a suggestion replaces it.
std::vector<Fila> LlenarAjustes(const RecetaActiva& receta, bool sinReceta, const Niveles& niveles,
                                bool hayPaciente, const Textos& t);

// The level menu of a row: "Desactivar", "En Dieta", "En Paciente", "Siempre".
struct MenuNivel
{
    bool desactivar = false;
    bool enDieta = false;
    bool enPaciente = false;
    bool siempre = false;
};
MenuNivel EstadoMenu(const Fila& fila, bool hayPaciente);
// Entry 1..4 of the menu chosen: the row's level becomes that entry's (none for 1).
void ElegirNivel(Fila& fila, int entrada);

// The five texts a save writes: exclusions start as ".", conditions empty;
// every active row adds its key (`tipoId` + ".") once to its level's text,
// the "N" and "J" keys to the conditions.
Niveles Reconstruir(const std::vector<Fila>& filas);

// The page of the dialog as a list of pieces to write.
struct Pieza
{
    enum class Tipo { Titulo, Nivel, Separador, Texto, Linea };
    Tipo tipo = Tipo::Texto;
    QString texto;
    int zona = -1;       // titles 1000 + origin, levels the row's number
    bool activo = false; // a level: red when set, green otherwise
    double linea = 1;    // Linea: the space in lines
};
// contraidas: collapsed state by origin (index 1..4).
QList<Pieza> Pagina(const std::vector<Fila>& filas, const bool (&contraidas)[5],
                    const std::function<QString(const QString&)>& tra);

} // namespace Avendra
