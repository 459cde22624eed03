#pragma once
// The tables of excluded ingredients (CeI) and recipes (CeR), each row with
// the causes of its exclusion, and the recipes of each group that no exclusion
// removes (RecGruMEM), which the automatic generator draws from. They are
// built from the exclusion tokens of three levels (patient, diet, "always"),
// the recipes' seasons and active marks, the inactive groups and, on request,
// the recipes without a value for a premise's nutrient; then kept until
// something that can change them closes them.
//
// A cause is a dot followed by up to three "/"-separated elements, each a
// letter and an id: ".F3" (family 3), ".S12/F3/I45" (ingredient 45 of family
// 3 named by situation 12), ".E" (out of season), ".RI" (inactive recipe).

#include "diet/DietModel.h"
#include "diet/Exclusions.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

class TVM_Q11;

namespace Exclusion {

// The settings of the configuration page that the build reads, read by the
// caller at the moment of the build.
struct ExclusionSettings
{
    bool BtnChkExcluyeIngPrin = false;       // an ingredient excludes only the recipes it is the main one of
    bool BtnChkExcPorEstacionalidad = true;  // out-of-season recipes are excluded
    bool BtnChkExcPorFaltaNutriente = false; // recipes without a premise's nutrient value are excluded
    bool BtnChkExcluirBloqueadas = false;    // removing excluded recipes also empties locked cells
};

// The text evaluated: the patient's item "Exclusiones", the diet's own text
// and the "always" record's item, in that order.
QString TextoDeExclusiones(const QString& paciente, const QString& dieta, const QString& siempre);

// What the build reads of a bank beyond the lookups of the expansion.
class ExclusionRows
{
public:
    struct Receta
    {
        int id = 0;
        int mesInicial = 0; // 0 when empty
        int mesFinal = 0;
        int idActivo = 0;
        QList<bool> sinValor; // per requested nutrient column: the value is null
    };
    virtual ~ExclusionRows() = default;
    // Every recipe in id order, with the null marks of the given columns.
    virtual void recetas(const QStringList& columnasNutriente, const std::function<void(const Receta&)>& each) = 0;
    // Groups whose `IdActivo` is 2, in id order.
    virtual QList<int> gruposInactivos() = 0;
    // Every (IdReceta, IdGrupo) row of the recipe-group links, by group then recipe.
    virtual QList<QPair<int, int>> recetasEnGrupos() = 0;
};

// The built tables.
struct ExclusionTables
{
    QMap<int, QString> CeR; // IdReceta -> Causas
    QMap<int, QString> CeI; // IdIngrediente -> Causas
    // Admissible recipes per group, each list in recipe-id order.
    std::map<int, std::vector<int>> RecGruMEM;

    bool recetaExcluida(int idReceta) const { return CeR.contains(idReceta); }
    // The admissible recipes of a group; empty when none.
    const std::vector<int>& recetasDeGrupo(int idGrupo) const;
};

// Shows a progress text; an empty text hides the panel.
using ProgressFn = std::function<void(const QString&)>;
// Translates a fixed text of the system.
using TranslateFn = std::function<QString(const QString&)>;

struct ExclusionRequest
{
    QString tokens;           // the concatenated text of the three levels
    TDateTime fechaInicio = 0; // gives the month of the season test; 0 = today
    const tArrayCCa* premisas = nullptr; // for the missing-value test
    ExclusionSettings settings;
    ProgressFn progress;      // none: no progress shown
    TranslateFn tra;          // none: the Spanish text
};

// The month the season test uses for a start date (0 = today).
int MesDeExclusion(TDateTime fechaInicio);
// The season test: out of season for month m with the recipe's first and last month.
bool FueraDeTemporada(int mesInicial, int mesFinal, int m);

// The whole build. A token whose id is no whole number stops it with the
// conversion error; CeR and CeI then keep what was filled and RecGruMEM is
// left as it was (recGruAbierta stays false).
class ExclusionBuild
{
public:
    ExclusionBuild(ExclusionLookup& lookup, ExclusionRows& rows, ExclusionTables& tables);
    // Returns normally only when every table was rebuilt.
    void run(const ExclusionRequest& request);

private:
    void AnotaRecetaExcluida(int idReceta, const QString& causa);
    void AnotaIngredienteExcluido(int idIngrediente, const QString& causa);
    void ExcluyeFamilia(int idFamilia, const QString& causa);
    void ExcluyeAlergeno(int idAlergeno, const QString& causa);
    void ExcluyeGrupo(int idGrupo, const QString& causa);
    void ExcluyeTipologia(int idPalabra, const QString& causa);
    void ingredientTokens();
    void recipePass();
    void groupPass();
    void recipeAndGroupTokens();
    void wordTypeTokens();
    void propagate();
    void fillRecGru();
    QList<int> tokensOf(QChar kind) const;
    QList<QPair<QChar, int>> itemsOfSituation(int idSituacion);
    void showCount(const char* text, qsizetype count);

    ExclusionLookup& m_lookup;
    ExclusionRows& m_rows;
    ExclusionTables& m_tables;
    const ExclusionRequest* m_request = nullptr;
};

// The module's exclusion tables with their cache rule: built on first use,
// kept until closed; every reader calls HacerExclusionesTRV first.
class ExclusionCache
{
public:
    // The bank readers of a module; a test may give its own.
    struct Sources
    {
        ExclusionLookup* lookup = nullptr;
        ExclusionRows* rows = nullptr;
    };

    bool actuales() const { return m_cerAbierta && m_recGruAbierta; }
    const ExclusionTables& tablas() const { return m_tables; }
    int construcciones() const { return m_builds; }

    // Full build of CeI, CeR and RecGruMEM.
    void HacerExclusiones(const Sources& sources, const ExclusionRequest& request);
    void HacerExclusiones(TVM_Q11& vm, const ExclusionRequest& request);
    // Builds only when the tables are not current.
    void HacerExclusionesTRV(TVM_Q11& vm, const ExclusionRequest& request);
    void HacerExclusionesTRV(const Sources& sources, const ExclusionRequest& request);
    // Closes the tables and runs the registered hooks (caches of other
    // windows built from them); the next reader rebuilds.
    void CerrarExclusionesYBorrarCaches();
    void alCerrar(std::function<void()> hook) { m_hooks.push_back(std::move(hook)); }

private:
    ExclusionTables m_tables;
    bool m_cerAbierta = false;
    bool m_recGruAbierta = false;
    int m_builds = 0;
    std::vector<std::function<void()>> m_hooks;
};

// The bank rows of an open module.
class BankExclusionRows : public ExclusionRows
{
public:
    explicit BankExclusionRows(TVM_Q11& vm) : m_vm(vm) {}
    void recetas(const QStringList& columnasNutriente, const std::function<void(const Receta&)>& each) override;
    QList<int> gruposInactivos() override;
    QList<QPair<int, int>> recetasEnGrupos() override;

private:
    TVM_Q11& m_vm;
};

// Removes the excluded recipes from the cells: every cell whose recipe is an
// R token of the expansion, and that is not locked unless incluirBloqueadas,
// is emptied (unlocked, recipe and grams 0) and selected. Returns the number
// of cells emptied.
int QuitarRecetasExcluidas(TDieta_Q11& dieta, const QString& expansion, bool incluirBloqueadas);

// "Excluir Receta" applies: the cell (day, meal) lies in the diet and holds a
// recipe.
bool PuedeExcluirReceta(const TDieta_Q11& dieta, int dia, int comida);

// "Excluir Receta": the recipe becomes an R token of the diet's own text and
// every cell holding it loses it (group and grams stay) and is selected.
void ExcluirRecetaDeLaDieta(TDieta_Q11& dieta, int idReceta);

} // namespace Exclusion
