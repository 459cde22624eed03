#pragma once
// The recipe finder's engine: the candidate list of one diet cell, its states
// (usable, repeated, excluded, without group), the portion that best fits the
// day's premise rows or the amount of one nutrient in a standard portion, the
// three orders, the "+"/"-" filter terms, and the texts of the details pane.
//
// A pass never touches the diet module: it copies what it reads when it
// starts (FinderSources: the diet, the premise rows, the nutrient matrix, the
// exclusion tables, the recipe facts) and tries every candidate in its own
// copy of the cell with its own evaluator. The window drives a pass from a
// timer, a few rows per step; a newer pass or a cancellation replaces the
// token (SesionGlobal), and the old pass stops at its next step.

#include "diet/DietModel.h"
#include "diet/ExclusionRules.h"
#include "diet/NutrientMatrix.h"
#include "diet/PremiseEvaluation.h"
#include "diet/RecipeFacts.h"
#include "diet/RepetitionRules.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class TVM_Q11;
class DietCaches;
struct DietSettings;

namespace RecipeFinderIds {
// `Estado` of a candidate.
constexpr int Util = 0;
constexpr int Repetida = 1;
constexpr int Excluida = 2;
constexpr int SinGrupo = 3;
// Portion steps of the fit order.
constexpr int PasosDeRacion = 16;
} // namespace RecipeFinderIds

// One row of the candidate list "CdsAbs222".
struct FinderRow
{
    int Id = 0;
    QString Nombre;
    double Acierto = 100;
    int Estado = RecipeFinderIds::Util;
    double Gramos = 0;
    double Nutriente = 0;
    bool operator==(const FinderRow&) const = default;
};

// The mode buttons and the check button of the window.
struct FinderModes
{
    int BtnVisibles = 1; // 0 "Todas", 1 "No Excluidas"
    int BtnOrden = 1;    // 0 "Nombre", 1 "% de Acierto", 2 "Nutriente"
    int BtnGrupo = 1;    // 0 "Todos", 1 "Actual"
    int BtnDetalles = 1; // 0..5
    bool BtnChkRecetaRepetida = true;
    int TxtNutriente = 1; // nutrient id of the nutrient order

    // Ordering, the repetition check and the nutrient box work only in
    // current-group mode.
    bool ordenHabilitado() const { return BtnGrupo != 0; }
    int ordenEfectivo() const { return ordenHabilitado() ? BtnOrden : 0; }
};

// What a pass reads, copied from the diet module when the pass starts.
struct FinderSources
{
    TDieta_Q11 dieta;
    tArrayCCa cca;
    NutrientMatrix matriz;
    EvaluationOptions opciones;
    Exclusion::ExclusionTables exclusiones;
    RecipeFacts recetas;
    RepetitionSettings repeticiones;
    bool BtnChkGramosBase = false;
    QHash<int, QString> nombres;               // recipe names
    std::vector<int> idsRecetas;               // every recipe, ascending
    std::map<int, std::vector<int>> recGru;    // group -> its recipes in RecGru order
    QSet<int> conGrupo;                        // recipes with a RecGru row
    QSet<int> admisibles;                      // recipes of "RecGruMEM"
    QHash<int, QString> grupos;                // group names
    struct Nutriente
    {
        QString Nombre, Campo, Formato;
    };
    QHash<int, Nutriente> nutrientes;          // the catalogue `Nut`

    // Fills the sets above from recGru and the exclusion tables.
    void indexar();
    // Reads the module's open bank, diet and premise rows and the window's
    // caches (exclusions built when not current).
    static std::shared_ptr<FinderSources> desdeModulo(TVM_Q11& vm, DietCaches& caches, const DietSettings& settings,
                                                      bool gramosBase);
};

// "+"/"-" filter terms (`PxFiltros`): each a sign followed by the term in
// upper case without accents.
QStringList TerminosDeFiltro(const QString& texto);
// A name passes when it holds every "+" term and no "-" term.
bool PasaTerminos(const QString& nombre, const QStringList& terminos);

// The top portion step for an energy target: GrMin + Trunc(kcal / 3500 x
// (GrMax - GrMin)), never below GrMin; GrMax for 0 kcal.
int RacionMaximaSegunKcal(int grMin, int grMax, int kcObjetivo);

class RecipeFinder
{
public:
    RecipeFinder();
    ~RecipeFinder();
    RecipeFinder(const RecipeFinder&) = delete;
    RecipeFinder& operator=(const RecipeFinder&) = delete;

    // The candidate list and whether it is open; closing makes the next pass
    // refill it.
    std::vector<FinderRow> Tb;
    bool abierta() const { return m_abierta; }
    void Cerrar();

    // Set by the caller before showing.
    int Grupo_Mostrar = 0;
    int Receta_Mostrar = 0;
    int KcObjetivo = 3500;
    FinderModes modos;

    QString SesionGlobal;
    int UltimoGrupoCargado = -1;
    int NumRecGrupo = 0;
    QStringList PxFiltros;

    // `CboChange` and Cancel: a new token, so a running pass stops.
    void NuevoToken();

    // Starts a pass on cell (d, h) of the sources' diet (`LlenarTabla` up to
    // the evaluation): a fresh token, the list refilled when it was closed or
    // the group mode changed, the day's base totals without the cell.
    void Iniciar(std::shared_ptr<const FinderSources> sources, int d, int h);
    // Evaluates up to `filas` rows. parar() is asked before every row (the
    // window: Escape held or the window hidden). False once the pass is over,
    // whether it ended or stopped.
    bool Paso(int filas, const std::function<bool()>& parar = {});
    // Runs the pass to its end in one go.
    void Completar();
    bool enCurso() const { return m_pass != nullptr; }
    // True when the last pass reached its end.
    bool completa() const { return m_completa; }
    // Progress of the pass: position and maximum.
    int progreso() const { return m_progreso; }
    int progresoMaximo() const { return m_progresoMax; }
    // Portion steps evaluated by the last pass (for tests and benchmarks).
    long long evaluaciones() const { return m_evaluaciones; }

    // The filter text (`TxtFiltroChange`): the terms.
    void SetFiltro(const QString& texto) { PxFiltros = TerminosDeFiltro(texto); }
    // `Tb_FilterRecord`: excluded rows hidden in "No Excluidas"; the terms.
    bool filaVisible(const FinderRow& row) const;
    // The rows shown, in the list's order (name, fit, or nutrient descending),
    // as indexes into Tb.
    std::vector<int> Visibles() const;
    int indiceDeId(int id) const;

private:
    struct Pass;
    void terminar(bool completa);
    void evaluar(FinderRow& row);

    bool m_abierta = false;
    bool m_completa = false;
    int m_orden = 0; // order of the list after the last complete pass
    int m_progreso = 0;
    int m_progresoMax = 0;
    long long m_evaluaciones = 0;
    std::unique_ptr<Pass> m_pass;
};

// ---- Details pane

// Bank names by table and id; nullopt when the row is missing.
using NombreDeTabla = std::function<std::optional<QString>(const QString& tabla, int id)>;
using Traduce = std::function<QString(const QString&)>;
// Translation of a numbered message by its key; texto is the default text.
using TraduceClave = std::function<QString(const QString& clave, const QString& texto)>;

// Mode 4: the exclusion causes of a recipe ("Causas de Exclusión"). causas is
// the recipe's `CeR.Causas`, nullopt without a row; estado the row's state;
// mes the month (1..12) of the diet's start date or of today. The numbered
// messages go through traClave by their key, the other texts through tra.
QString TextoDeCausas(const std::optional<QString>& causas, int estado, int mes, const NombreDeTabla& nombre,
                      const Traduce& tra, const TraduceClave& traClave = {});

// One row of the comparison grid ("Diferencias").
struct FilaDeDiferencia
{
    QString nutriente;
    QString antes, despues, dif;
};
// The day's premise rows before and after recipe idReceta with gramos is put
// in cell (d, h), on copies; the diet is not changed.
std::vector<FilaDeDiferencia> Diferencias(const FinderSources& sources, int d, int h, int idReceta, int gramos,
                                          const Traduce& tra);

// Modes 1 to 3 read the module's bank: nutrients of the portion, the
// ingredients from the largest, the preparation text.
QString TextoDeDetalles(TVM_Q11& vm, int modo, const FinderRow& row, const Traduce& tra);
// The module's bank names for TextoDeCausas.
NombreDeTabla NombresDelBanco(TVM_Q11& vm);
