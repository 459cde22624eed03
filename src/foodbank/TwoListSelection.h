#pragma once
// The rules of the two-list selector (TDlgSelectCds): the included list
// `CdsI` (left) and the excluded list `CdsE` (right), each of rows `Id`,
// `Nombre` and `Hint`, the moves between them, the filter typed over both and
// the OK rule. The window shows the two lists and calls these.
//
// A row moves alone (double click or Enter) only when its `Id` is above 0;
// ">>" and "<<" move every row that passes the filter, whatever its `Id`.
// A moved row carries its `Id` and `Nombre`; its `Hint` stays behind.

#include "platform/dataset/DataSet.h"

#include <QString>

class TwoListSelection
{
public:
    TwoListSelection();

    static constexpr int NameSize = 199;

    dataset::DataSet CdsI;
    dataset::DataSet CdsE;
    // The text typed over the lists; empty is no filter.
    QString Filtro;

    // Empties and recreates both lists, sorted by Nombre, and clears the filter.
    void ResetDlgSelectCds();
    // Appends a row to a list (callers fill the lists this way or through the
    // datasets' own fields).
    static void AppendRow(dataset::DataSet& list, int id, const QString& nombre, const QString& hint = QString());

    // Moves the current row of `from` to the other list; false when the list
    // has no current row or the row's Id is 0 or less.
    bool MoverElemento(dataset::DataSet& from);
    // ">>": every row of CdsI that passes the filter goes to CdsE.
    void BtnNadaClick() { moveAll(CdsI, CdsE); }
    // "<<": every row of CdsE that passes the filter goes to CdsI.
    void BtnTodoClick() { moveAll(CdsE, CdsI); }

    // Sets or clears the filter of both lists.
    void AplicaFiltro(const QString& text);

    // What a typed key does to the filter.
    enum class TypedKey { Ignored, Appended, Beep };
    // A character the filter takes: lower-cased and without accents, a space,
    // a ".", a digit, one of the 26 plain letters, "ç" or "ñ" (a field name
    // such as "Paciente.Nombre" is filtered with its point).
    static bool IsFilterCharacter(QChar c);
    // Appends the character (when both lists are empty: a beep and nothing changes).
    TypedKey TypeCharacter(QChar c);
    // Backspace: the filter without its last character.
    void RemoveLastCharacter();
    // Delete: no filter.
    void ClearFilter() { AplicaFiltro(QString()); }

    // OK: with a filter set the dialog stays open and the filter is cleared
    // (the user sees the whole lists before confirming); true when it closes.
    bool OkCloses();

    // The filter label: the filter in force or the hint to type.
    QString FilterLabelText(const QString& filtrandoTra, const QString& useTecladoTra) const;
    // A row counter: the rows of the list's filtered view, "#,##0".
    static QString CountText(const dataset::DataSet& list);

    // Whether a name passes the filter.
    bool Passes(const QString& nombre) const;

private:
    void moveAll(dataset::DataSet& from, dataset::DataSet& to);
    void setUpList(dataset::DataSet& list);

    QString m_filtroSinAcentos;   // Filtro without accents, lower case
};
