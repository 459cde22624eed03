#pragma once
// The two-week fitness plan: the catalogue of training kinds with their
// grams per kilogram by body-fat band, the plan's days (three training
// slots, the protein source and the day's targets), a training dropped on a
// day, removing a day, the completeness check and the template file
// (PVMF11). Also what the fitness diet reads of a day: its filter code and
// the training word and duration of a slot.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace Fitness {

struct Banda
{
    int PorFatMaxIncluido = 0;
    double GrKgDiaProtidos = 0, GrKgDiaGlucidos = 0, GrKgDiaLipidos = 0;
};

struct Formato
{
    QString Nombre;      // Spanish source name without "Entrenamiento (de) "
    QString VectorIcon;  // icon keyword, also the kind's identity in the plan
    std::vector<Banda> Rangos;
};

// The 33 kinds in their fixed order.
const std::vector<Formato>& FormatosFitness();
// A kind's name as shown: its words ("Mixto Fuerza+Resistencia", ...,
// "Descanso", "Min.") replaced, in a fixed order, by their translations. The
// table keeps the Spanish names, which the plan's rules read.
QString NombreTraducido(const QString& nombre, const std::function<QString(const QString&)>& tra);
constexpr int KindDescanso = 32;

struct Gramos
{
    int protidos = 0, glucidos = 0, lipidos = 0;
};
// The day's grams for kind k of a patient (weight and body fat rounded half
// to even first); nothing when the body fat is above every band.
std::optional<Gramos> GramosDe(int kind, double peso, double porFat);
int Kcal(int protidos, int glucidos, int lipidos);

inline const QString Vacio = QStringLiteral("Vacio");
inline const QString Alerta = QStringLiteral("Dieta_Alerta");
inline const QString SinEntreno = QStringLiteral("TresPuntos+Fade");
inline const QString Descanso = QStringLiteral("FitnessDescanso");
inline const QString Preview = QStringLiteral("FitnessEstrella+Fade+");

constexpr int Dias = 14;

struct Dia
{
    std::array<QString, 3> Ejercicio{Vacio, Vacio, Vacio};
    QString Contenido = Vacio;
    QString Almuerzo = Vacio, Cena = Vacio;
    int Protidos = 0, Glucidos = 0, Lipidos = 0, Calorias = 0;
    int Tipo = -1; // index of the day's training kind
    bool operator==(const Dia&) const = default;
};

struct Plan
{
    std::array<Dia, Dias> dias;
    std::array<QString, 3> NombresFilas; // empty: the translation of "ENTRENAMIENTO"
    QString NombrePlantillaActual;
    bool operator==(const Plan&) const = default;
};

// The three slots' keywords a kind gives when dropped on slot `slot` (0..2).
std::array<QString, 3> EjerciciosAlSoltar(int kind, int slot);
// A kind dropped on slot `slot` of day `dia`: its slots, its index and grams.
void Soltar(Plan& plan, int dia, int slot, int kind, double peso, double porFat, const QString& personalizada);
// The kinds whose icon contains the chosen keyword (the cell menu's second menu).
QList<int> TiposConIcono(const QString& icono);
// Removes day d: the later days move left; the last one becomes empty.
void QuitaDia(Plan& plan, int dia);
// The protein source chosen for a day, with its lunch and dinner.
void PonContenido(Plan& plan, int dia, const QString& icono);
void CalculaCaloriasDias(Plan& plan);
// Clears the incomplete marks and, unless onlyClear, marks the unfilled
// cells of every day up to the last used one; true when a day was incomplete.
bool CompruebaDiasCompletos(Plan& plan, bool onlyClear);
// A day counts for the diet unless its protein source and three slots are all empty.
bool DiaLleno(const Dia& d);

// The template file: an INI text with every key in the section without name.
QString EscribePVMF11(const Plan& plan);
// Reads a template; an empty text is an empty plan. The days with a kind get
// their grams from it again; the kcal are recomputed.
Plan LeePVMF11(const QString& texto, double peso, double porFat);

// ---- What the fitness diet reads

// The day's filter code: three letters (F, R, D) and the protein suffix.
// Raises E649 / E636 (d is the 0-based plan day).
QString CodigoFiltro(const Dia& dia, int d);
// The training word and duration of a slot keyword, as training recipes are named.
struct Entreno
{
    QString palabra, duracion;
};
Entreno PalabraYDuracion(const QString& keyword);

} // namespace Fitness
