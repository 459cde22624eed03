#pragma once
// Element import between two food banks: the model of the import window and
// its analysis. Every chosen element of the source bank is compared with the
// destination bank (the one open in the bank editor), given suggested actions
// with their explanations, and the elements it depends on are followed and
// analysed in turn. Nothing is written to either bank here.
//
// Both banks are reached through their databases only; both have the current
// bank layout, so a table has the same columns in both.

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QHash>

#include <functional>
#include <memory>
#include <set>
#include <utility>

namespace AdquirirABS {

enum tTipoElemento {
    teCero = 0,
    teReceta = 1,
    teIngrediente = 2,
    teGrupo = 3,
    teFamilia = 4,
    teSit = 5,
    teEquivalencia = 6,
    tePalabra = 7,
    teFormato = 8,
    teAlergenico = 9,
    teTodo = 10,
    teNovedades = 11,
};

enum tTipoAccion {
    taCero = 0,
    taAnadir = 1,
    taAnadirConOtroNombre = 2,
    taSobreescribirExistente = 3,
    taUsarElExistente = 4,
    taNoHacerNada = 5,
    taCambiarNombre = 6,
};

// "0RIGFSETPL": the letter of kind k at position k.
inline const QString LetrasTipo = QStringLiteral("0RIGFSETPL");
QChar LetraDeTipo(tTipoElemento t);
// teCero for a letter outside the list.
tTipoElemento TipoDeLetra(QChar letra);
// The bank table of a kind (empty for teCero and the two modes).
QString TablaDeTipo(tTipoElemento t);
// The message with each "%s" filled in turn with the next argument.
QString Llena(QString mensaje, const QStringList& args);
// Untranslated captions.
QString CaptionTipo(tTipoElemento t);
QString CaptionAccion(tTipoAccion a);

struct tAccion
{
    tTipoAccion TipoAccion = taCero;
    QString NombreFinal;
    // The destination row the action works on (0 when none is known yet);
    // for "No hacer nada" of a matched element, the row kept, so that the
    // links of other imported elements point at it.
    int IdFinal = 0;
    bool Seleccionada = false;
    QString Hint;
    QString MotDifExt;
};

struct tElemento
{
    tTipoElemento TipoElemento = teCero;
    int IdO = 0;
    QString NombreO;
    tAccion Accion;
    QList<tAccion> Sugerencias;
    int Offset = -999;

    // The suggestion of that action, or nullptr.
    tAccion* Sugerencia(tTipoAccion a);
    const tAccion* Sugerencia(tTipoAccion a) const;
    // Selects the suggestion of that action alone and makes it the action;
    // false when the element has no such suggestion.
    bool Elegir(tTipoAccion a);
    // `Accion` from the selected suggestion (the last one when several are).
    void RecalculaAccion();
};

// The list filters: 1 all, 2 new, 3 modified, 4 same. Undecided elements
// show under every filter.
bool Visible(int filtro, const tElemento& e);
// Click zones of the suggestions in the painted list.
constexpr int ZonaSugerencia(int elemento, int sugerencia) { return 2000000 + 1000 * elemento + sugerencia; }
// false for a zone outside 2,000,000..2,999,999.
bool ZonaDeSugerencia(int zona, int& elemento, int& sugerencia);
// The action caption, then the final name in double quotes when not empty.
QString TextoSugerencia(const tAccion& s, const std::function<QString(const QString&)>& tra = {});

// (kind letter, source id), ordered by letter then id.
using Clave = std::pair<char16_t, int>;
using ConjuntoClaves = std::set<Clave>;

class Analisis
{
public:
    // origen: the source bank's working copy; destino: the editor's bank.
    // ficheroOrigen: the source file's name, for the whole-bank new-only mode.
    Analisis(db::Database& origen, db::Database& destino, const QString& ficheroOrigen = {});

    // Translation of the texts shown (default: as given), and of the numbered
    // messages by their key (default: the text given with the key).
    std::function<QString(const QString&)> tra;
    std::function<QString(const QString& clave, const QString& texto)> traClave;
    // Progress at most every 250 ms with the text to show; returns true when
    // the user asks to stop (Escape). The analysis then ends with an AppError
    // "Cancelado por el usuario".
    std::function<bool(const QString& texto)> progreso;

    // ---- State
    QList<tElemento> Elementos;
    tTipoElemento TipoSeleccionado = teCero;
    QList<int> Seleccionados;
    ConjuntoClaves CdsExp;
    ConjuntoClaves CdsImp;
    QString MotivoDiferencia;
    bool IgualesBidireccional = true;

    // ---- Interfaces
    void ActualizarElementos();
    void AdquirirTodo(bool borrar, bool novedades);
    // Every source recipe in name order, as recipes.
    void CargarTodasLasRecetas();
    void ReiniciarListas();
    static bool AgregarSiNuevo(ConjuntoClaves& cds, QChar letra, int id);
    static bool EstaEnLista(const ConjuntoClaves& cds, QChar letra, int id);

    // A left click on a suggestion not yet selected: it becomes the
    // element's action and the choice is analysed again. False when nothing changed.
    bool ElegirSugerencia(int elemento, int sugerencia);
    // "Marcar Todas...": every element of that element's kind whose suggestion
    // at the same position has the same action takes it; then re-analysis.
    void MarcarTodas(int elemento, int sugerencia);

    // ---- Pieces of the analysis, public for the processing and for tests
    void AnalizarElemento(QChar letra, int idO);
    // Compares the destination row idD with the source row idO of the table.
    bool MismoContenido(const QString& tabla, int idD, int idO);
    // Membership of a group, typology, family, equivalence or allergen.
    bool MismosMiembros(tTipoElemento t, int idD, int idO);
    // The similar destination element of an unmatched source element: the
    // first destination row in id order with the same members (groups,
    // families, typologies, equivalences) or the same contents (recipes,
    // ingredients); 0 when none, and for the kinds never searched. Looks in
    // indexes of the destination rows, built once per state of the
    // destination, and confirms each candidate with the full comparison.
    int BuscaParecido(tTipoElemento tipo, int idO);
    // The same search walking every destination row (the reference the
    // indexed search must agree with).
    int BuscaParecidoLineal(tTipoElemento tipo, int idO);
    // The first destination row in id order whose `Nombre` is `nombre`, case ignored; 0 when none.
    int BuscaPorNombre(const QString& tabla, const QString& nombre);

    // Index of the element of that kind and source id, or -1.
    int IndiceElemento(tTipoElemento t, int idO) const;
    const tElemento* Elemento(tTipoElemento t, int idO) const;

    bool modoNovedades() const { return TipoSeleccionado == teNovedades; }
    bool modoTodo() const { return TipoSeleccionado == teTodo || TipoSeleccionado == teNovedades; }

    db::Database& origen() { return m_org; }
    db::Database& destino() { return m_dst; }
    QString ficheroOrigen() const { return m_fichero; }

    // Member ids of `id` in a link table: (table, key column, member column).
    static QList<int> Miembros(db::Database& db, const QString& tabla, const QString& clave,
                               const QString& miembro, int id);

private:
    QString t(const QString& s) const { return tra ? tra(s) : s; }
    QString tk(const QString& clave, const QString& s) const { return traClave ? traClave(clave, s) : s; }
    void analizarClaves(const ConjuntoClaves& claves);
    void ordenar(bool conTipoElegidoPrimero);
    void sigueDependencias(const tElemento& e);
    void sigueAlergenos(const QString& exclusiones);
    void sigue(QChar letra, int id);
    void avisaProgreso(const QString& nombre);
    QString siguienteNombreLibre(tTipoElemento tipo, const QString& tabla, const QString& nombre, int yo);
    struct Indices;
    Indices& indices();

    db::Database& m_org;
    db::Database& m_dst;
    QString m_fichero;
    qint64 m_ultimoAviso = 0;
    std::shared_ptr<Indices> m_indices;
};

} // namespace AdquirirABS
