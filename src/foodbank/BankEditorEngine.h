#pragma once
// The bank editor's engine: one food bank at a time, edited on a working copy
// held by the editor's own bank module, with the opening request of its
// callers and the results they read afterwards, and one write path for every
// change of a bank table. Every post goes through Post(): it stamps the row's
// change time, recomputes a recipe from its lines (a supplement keeps its
// values and joins the supplements group), carries an ingredient's change to
// every recipe that uses it, and marks the bank modified. Deletions are
// recorded in the bank's deletion register.
//
// The recalculation reads the bank with queries of its own, never through a
// grid's filter or a shared cursor, so a filtered grid cannot hide a recipe
// from it.

#include "diet/UnitVelmora_Q11.h"
#include "foodbank/BankEditorTables.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace BankEditor {

// The group of recipes made from a single ingredient.
constexpr int IdGrupoIngredientes = 136;

// What a caller asks of the editor when it opens it.
struct PeticionDeApertura
{
    QString banco;     // `BancoACargarAlAbrir`: file name or path; empty keeps the bank loaded
    int idReceta = 0;  // `IdRecetaAMostrar`
    int idGrupo = 0;   // `IdGrupoAMostrar`; 20000000 stands for the supplements view
};

// What the caller reads afterwards.
struct ResultadoDelEditor
{
    bool seHanEfectuadoCambios = false;  // `SeHanEfectuadoCambios_ParaVerRecetayGrupo`
    int ultimaRecetaDuplicada = 0;       // `UltimaRecetaDuplicadaYEditada_ParaVerRecetayGrupo`
};

// The tab the editor shows first and the row it places there.
struct VistaInicial
{
    Pestana pestana = Pestana::Sit;
    int id = 0; // 0: the first row
};

// The built-in dictionary texts ("Crear"): key and text, in order.
struct TextoDeDiccionario
{
    QString key;
    QString texto;
};
const QList<TextoDeDiccionario>& DiccionarioIncorporado();

class Motor
{
public:
    // dataRoot: the folder holding "Bancos" and "Temp".
    explicit Motor(const QString& dataRoot);
    ~Motor();
    Motor(const Motor&) = delete;
    Motor& operator=(const Motor&) = delete;

    TVM_Q11& vm() { return *m_vm; }
    QString dataRoot() const { return m_dataRoot; }
    QString dirBancos() const;

    // Translation of the texts the engine writes into the bank (default: as given).
    std::function<QString(const QString&)> tra;
    // Told whenever the modified flag is set (the window's save button).
    std::function<void(bool)> alCambiarModificado;
    // Told before each recipe that an ingredient change recalculates: (line,
    // count, recipe id), line from 1; once more with line 0 when the run ends.
    std::function<void(int linea, int total, int idReceta)> alRecalcularReceta;
    // The progress text of that run: "Recalculando receta 3 de 12", a line
    // break and the recipe's name.
    QString TextoRecalculandoReceta(int linea, int total, int idReceta) const;
    // Called between steps of a long run: (step, total, text); false stops it.
    using Progreso = std::function<bool(qint64 paso, qint64 total, const QString& texto)>;

    // ---- State shared with the window
    QString UltimoBancoCargado;
    PeticionDeApertura peticion;
    ResultadoDelEditor resultado;
    bool EditarSinActualizarRecetas = false;
    bool ModoProteinasVegetales = false;

    bool bancoCargado() const { return m_vm->estaAbierta(); }
    bool Modificado() const { return m_vm->Modificado; }
    void SetModificado(bool on);

    // ---- Banks
    // Opens the bank file as the working copy (`OpenBDAComoTemporal` without
    // creation); the modified flag is cleared.
    void CargarBanco(const QString& path);
    // Closes the working copy without saving; the editor then has no bank.
    void CerrarBanco();
    // The loaded bank now lives under another path (renamed on disk): saving
    // writes there.
    void CambiarRutaDelBanco(const QString& nuevaRuta);
    // Writes the working copy over `destino` (the bank file when empty) with
    // SQLite's backup API, owner-only; the working copy stays open.
    void GuardarCopiaDeTrabajo(const QString& destino = {});

    // Where the editor opens: after loading the requested bank, which tab and
    // row show first.
    VistaInicial VistaDeApertura(bool debug);

    // ---- Reading
    QList<Fila> Filas(Tabla t);
    // The row's values by field name; empty when there is no such row.
    QVariantMap Registro(Tabla t, int id);
    QVariant Valor(Tabla t, int id, const QString& campo);
    bool Existe(Tabla t, int id);
    bool EsSuplemento(int idReceta);
    // `BuscaNombrePorId`: the result field of the row whose key field holds
    // the value; "(" + key + ":" + value + ") 1" when none does.
    QString BuscaNombrePorId(const QString& tabla, const QString& campoClave, const QVariant& valor,
                             const QString& campoResultado);
    // The nutrient fields: `Nut.Campo` values that name a field of both `Rec` and `Ing`.
    QStringList CamposNutrientes();

    // ---- The one write path
    // Adds or changes the row whose key the values hold; see the file comment.
    void Post(Tabla t, const TVM_Q11::Valores& valores);
    // Deletes the row (recorded in `Borrados`) and repairs the bank's relations.
    void Eliminar(Tabla t, int id);
    // Recomputes one recipe from its lines (not a supplement).
    void RecalculaReceta(int idReceta);
    // Recomputes the recipes that use the ingredients.
    void RecalculaRecetasDeIngredientes(const QSet<int>& idsIngrediente);
    // Ends a bulk change (`EditarSinActualizarRecetas`): the recipes of the
    // ingredients changed meanwhile are recomputed once.
    void TerminaEdicionMasiva();
    // While on, the recipes written through Post share the ingredient values
    // read to compute them, instead of each reading its own: for a run that
    // writes ingredients only through Post, which drops the values of the
    // ingredient it writes. Turning it on or off drops every value kept.
    void CompartirValoresDeIngredientes(bool compartir);

    // ---- Commands of the tables
    int NuevoId(Tabla t);
    QString NombrePropuestoNuevo(const QString& tipo, int id) const;
    QString NombrePropuestoCopia(const QString& nombre, int id) const;
    // A new row; a recipe takes the new-recipe defaults, a supplement its mark.
    void Anadir(Tabla t, int id, const QString& nombre, bool suplemento = false);
    // Copies every field after `Id` and `Nombre` and the relations of the
    // row; a recipe's relations are copied before it is computed.
    void Duplicar(Tabla t, int idOrigen, int idNuevo, const QString& nombre);
    void Renombrar(Tabla t, int id, const QString& nombre);
    // Every recipe re-posted, in name order; false when the progress stopped it.
    bool RecalcularTodas(const Progreso& progreso = {});
    // The same in steps: the recipes in name order (id, supplement) after the
    // bank is marked modified and its relations repaired, then the recipes
    // [desde, hasta) of that list in one transaction.
    QList<QPair<int, bool>> RecetasParaRecalcular();
    void RecalculaLote(const QList<QPair<int, bool>>& recetas, qsizetype desde, qsizetype hasta);
    // A new ingredient from a recipe's per-100 g values; its id.
    int RecetaAIngrediente(int idReceta, const QString& nombre);
    // A new recipe of one 100 g line of the ingredient, in group 136; 0 when
    // a recipe of that name (letter case ignored) exists already.
    int IngredienteAReceta(int idIngrediente);

    // ---- Dictionary
    // Adds every built-in text whose key is missing; the number added.
    int CrearDiccionario();
    // A new text; false when the key exists already.
    bool AnadirTextoDiccionario(const QString& key, const QString& texto);
    void EditarTextoDiccionario(int id, const QString& texto);

    // ---- Export
    // One CSV line per row, the name as a quoted cell, in name order.
    QString CsvDeNombres(Tabla t);
    // The proposed CSV file name: the bank's name + " - " + the table in upper case.
    QString NombreCsv(Tabla t) const;

#ifdef Q11_DEVELOPER_TOOLS
    // ---- Maintenance (developer builds)
    // `Sal` := `Sodio` * 2.5 wherever it differs, as one bulk change; the
    // number of ingredients changed.
    int SalDesdeSodio();
    // n + 1 ingredients with random names; their ids.
    QList<int> AnadirIngredientesAleatorios(int n, const Progreso& progreso = {});
    // The protein origin of every ingredient of a family: the chosen field
    // (0 `ProteinasAnimales`, 1 `ProteinasVegetales`, 2 `ProteinasSinDeterminar`)
    // takes the ingredient's `Protidos`, the other two 0. The number changed.
    int AsignaProteinasDeFamilia(int idFamilia, int opcion);
#endif

    // ---- Numeric value entry (`PideValorDeCampo`)
    // The typed text read as a value: blank or "0" give 0, -1 is a value like
    // any other; a text that is no number gives nothing. A whole-number field
    // rounds; a floating-point field keeps its decimals.
    static std::optional<double> LeeValorTecleado(const QString& text, bool campoDecimal);
    // Stores the value in the field of the row, limited to min..max; posts
    // through the write path.
    void PonValorDeCampo(Tabla t, int id, const QString& campo, double valor, double minimo, double maximo);
    bool CampoDecimal(Tabla t, const QString& campo) const;

private:
    struct ValoresIngrediente
    {
        QList<double> nutrientes;
        double precio = 0;
    };
    const ValoresIngrediente* ingrediente(int id);
    void recalculaSinTransaccion(int idReceta);
    void aseguraGrupo(int idReceta, int idGrupo);
    void marca();
    QString t(const QString& s) const { return tra ? tra(s) : s; }

    QString m_dataRoot;
    std::unique_ptr<TVM_Q11> m_vm;
    QSet<int> m_ingredientesPendientes;
    QStringList m_camposNut;
    bool m_camposLeidos = false;
    QString m_sqlIngrediente; // an ingredient's nutrient columns and price
    QString m_sqlTotales;     // writes a recipe's totals
    // Ingredient values read during one recalculation pass.
    QHash<int, ValoresIngrediente> m_cacheIng;
    bool m_compartirCache = false;
};

} // namespace BankEditor
