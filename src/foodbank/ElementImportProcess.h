#pragma once
// Carries out the actions chosen in the element import's list: writes the
// chosen source elements into the bank editor's bank through its write path,
// gives added elements their ids, rebuilds their links and reports what was
// done. The whole copy runs in one transaction of the editor's working copy,
// so an error or a cancel leaves the destination as it was.

#include "foodbank/BankEditorEngine.h"
#include "foodbank/ElementImport.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

namespace AdquirirABS {

// The family and group that receive every added ingredient and recipe.
constexpr int IdImportados = 2999999;

class Proceso
{
public:
    Proceso(Analisis& analisis, BankEditor::Motor& editor);

    // Translation of the texts shown (default: as given).
    std::function<QString(const QString&)> tra;
    // Progress at most every 250 ms; true when the user asks to stop.
    std::function<bool(const QString& texto)> progreso;
    // Told true before and false after each element is written (the editor
    // leaves its panels unpainted meanwhile), and the kind of each copy pass
    // that writes something, before its first element (templates aside), so
    // that the editor shows that table.
    std::function<void(bool editando)> alEditar;
    std::function<void(tTipoElemento tipo)> alEmpezarTabla;

    // Undecided elements (action 0), in list order.
    QList<int> Indecisos() const;
    // The text asking for a decision (upper case names of the first four).
    QString MensajeIndecisos() const;
    // The choices of that message ("Mostrar=...|Añadir Todos=...|...").
    QString BotonesIndecisos() const;
    // Button 2 "Añadir Todos", 3 "Sobreescribir Todos", 4 "No Hacer Nada":
    // every undecided element takes that suggestion when it has one; the
    // list is analysed again.
    void DecidirTodos(int boton);

    struct Fallo
    {
        int indice = -1;   // element to show
        QString mensaje;
    };
    // The first element whose dependencies the import would not cover.
    std::optional<Fallo> CompruebaDependencias() const;

    struct Resultado
    {
        QString titulo;    // "Importar de "file""
        QString texto;     // the summary and its note, or nothing to import
        bool escrito = false;
    };
    // The nine copy passes and the summary. Throws AppError (a missing row,
    // "Canceled by user") after rolling the whole copy back.
    Resultado Copiar();

private:
    QString t(const QString& s) const { return tra ? tra(s) : s; }
    bool cubierto(tTipoElemento tipo, int idO) const;
    void copiaElemento(tElemento& e);
    // A source row as the table's fields in order; empty when missing.
    QVariantList filaOrigen(const BankSchema::Table& def, int id);
    void enlaces(const tElemento& e);
    void mezclaSit(const tElemento& e, QVariantMap& destino, const QVariantMap& origen);
    // Allergen tokens of an exclusion list ("A" or "L" + id) and the
    // destination's allergens: the destination row standing for a source
    // allergen (0 when none), the name of the first allergen of a list that
    // the import leaves out of the destination (empty when none), and the
    // list with each allergen token naming the destination's row.
    int alergenoDestino(int idO) const;
    QString alergenoSinCubrir(const QString& exclusiones) const;
    QString alergenosAlDestino(const QString& exclusiones) const;
    int idMiembro(tTipoElemento tipo, int idO, bool soloComo) const;
    void avisa(const QString& nombre);
    // The element of that kind and source id during the copy (indexed once).
    const tElemento* elemento(tTipoElemento tipo, int idO) const;

    Analisis& m_a;
    BankEditor::Motor& m_ed;
    int m_contador[10][7] = {};
    mutable QHash<qint64, int> m_indice;
    QHash<QString, QList<int>> m_columnasOrigen;
    void indexa() const;
    qint64 m_ultimoAviso = 0;
};

} // namespace AdquirirABS
