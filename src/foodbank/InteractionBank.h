#pragma once
// The food-drug interaction bank: drugs (CdsF), foods (CdsA), interactions
// (CdsI) and the relations that tie one drug, one food and one interaction
// (CdsR), held in four in-memory tables and kept in one text file,
// "BancoTresmo_2022.Tresmo" in the folder Bancos.
//
// The file is Windows-1252 text with CR LF line ends. Each line is one row as
// a tagged record text whose item `Tabla` names its table; a line that starts
// with the byte 0x80 carries the record text scrambled by ScrambleStr with its
// built-in key. That scrambling only hides the text from a casual look; it
// protects nothing. Every line written is scrambled. Rows are written table by
// table (drugs, relations, foods, interactions); lines naming no known table
// are kept and written back as they were read.

#include "diet/InteractionBankRows.h"
#include "platform/dataset/DataSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace Tresmo {
// The bank's file name and folder under the data root.
inline const QString NombreFichero = QStringLiteral("BancoTresmo_2022.Tresmo");
inline const QString Carpeta = QStringLiteral("Bancos");
// The message of a failing relation check.
inline const QString ErrorRelaciones = QStringLiteral("E123: No Corresponden las relaciones!!");
} // namespace Tresmo

class InteractionBank
{
public:
    InteractionBank();
    InteractionBank(const InteractionBank&) = delete;
    InteractionBank& operator=(const InteractionBank&) = delete;

    dataset::DataSet CdsF; // Id, Nombre, Medicamentos
    dataset::DataSet CdsA; // Id, Alimento, Lista, Exclusiones, Implicitas
    dataset::DataSet CdsI; // Id, Interaccion, Recomendacion
    dataset::DataSet CdsR; // IdF, IdA, IdI

    // Progress of a long load or check: a text for the wait panel; true asks
    // to stop (Escape).
    using Progreso = std::function<bool(const QString& texto)>;

    // `Cargar`: the file's rows into the tables (emptied first). A missing
    // file gives four empty tables.
    void Cargar(const QString& path, const Progreso& progreso = {});
    void CargarBytes(const QByteArray& bytes, const Progreso& progreso = {});
    // The file's text as `Guardar` writes it.
    QByteArray Serializar();

    // The relation check: -1 when every drug's relations name as many
    // distinct existing foods as it has relations; else the position (0-based,
    // in the drug table's current order) of the first drug that fails. The
    // drug cursor is left on it. nullopt-like -2: stopped by the progress.
    static constexpr int Detenido = -2;
    int RevisarRelaciones(const Progreso& progreso = {});

    // `Guardar`: the check (a failure raises ErrorRelaciones and writes
    // nothing; a stop raises AbortError), then the file is copied to the
    // first free "name (n).Tresmo" and the new text written over it.
    // Returns the copy's path (empty when there was no file).
    QString Guardar(const QString& path, const Progreso& progreso = {});

    // The four tables by key, as the diet's interaction alerts read them.
    InteractionBankRows Filas();

    // Lines whose `Tabla` names none of the four tables, as read.
    const QList<QByteArray>& lineasAjenas() const { return m_ajenas; }

    // The largest id of CdsF, CdsA or CdsI (0 when empty).
    static int MaxId(const dataset::DataSet& tabla);
    // Drugs, foods, interactions by id; -1 when missing (position in the
    // table's stored rows, independent of cursor and filter).
    int filaDe(const dataset::DataSet& tabla, int id) const;

    // ---- Browsing as the maintenance window links the lists

    bool HayCambios = false;
    // The drug whose relations the relation list shows; 0 for none.
    int farmacoActual() const;
    // Moving in the drug list: the relation list shows only that drug's
    // relations, the food and interaction lists are filtered again: with an
    // empty box the elements the drug's relations name, with text those whose
    // id or texts contain it (case ignored).
    void VerFarmaco();
    void SetFiltroAlimentos(const QString& texto);
    void SetFiltroInteracciones(const QString& texto);
    // Drugs whose name or medicines contain the text; blank shows all.
    void SetFiltroFarmacos(const QString& texto);
    // "Quitar Filtros": every relation, food and interaction.
    void QuitarFiltros();
    bool filtrosQuitados() const { return m_sinFiltros; }
    // Moving in the relation list: the food and interaction cursors follow.
    void SeguirRelacion();
    // "Verifica...": the cursor to the next food whose Exclusiones is empty;
    // false when there is none. While the filters are on they are removed
    // and the search starts at the first food; else after the current one.
    bool Verifica();

    // ---- The search and link panel

    struct Encontrado
    {
        int Id = 0;
        QString Texto;
    };
    // `CdsFind`: every food (alimentos) or interaction, `Texto` being every
    // further field's text followed by three spaces, ordered by Texto, those
    // containing the text (case ignored).
    std::vector<Encontrado> Buscar(bool alimentos, const QString& texto);
    // The id a new element of the table gets: the largest plus one.
    int SiguienteId(bool alimentos);
    // Appends a food or interaction named as typed.
    void AnadirElemento(bool alimentos, int id, const QString& nombre);
    // The relation at 1-based position recNo of the relation list takes the
    // id in column IdA (alimentos) or IdI: a column that already holds an id
    // gets a new relation of the current drug with only that column set.
    void Enlazar(int recNo, bool alimentos, int id);

private:
    void crearTablas();
    void filtrarRelacionados();
    void cargarLinea(const QByteArray& linea);

    QList<QByteArray> m_ajenas;
    QString m_filtroA, m_filtroI, m_filtroF;
    bool m_sinFiltros = false;
};

// A record text line of a row: "|Tabla:CdsF|" then the fields whose value is
// not empty in reverse field order; line breaks written "<13><10>".
QString LineaDeFila(const QString& tabla, const dataset::DataSet& ds, int posicion);
// A line as the file holds it: 0x80 and the scrambled ANSI form.
QByteArray LineaCodificada(const QString& texto);
// A line of the file back to its record text (plain or scrambled).
QString LineaDecodificada(const QByteArray& linea);
