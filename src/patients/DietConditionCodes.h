#pragma once
// The coded diet conditions of a patient: codes separated by "." whose first
// letter is the kind (S, F, A, I, G, P, R, N, J). The file page's sheet and
// the record editor's conditions section show them in one canonical order.

#include <QString>
#include <QStringList>

// The codes ordered by kind in the order "SFAIGPRNJ" (the list's own order
// kept within a kind), each followed by ".", after a leading "." ("N3.F12.S1.
// F7" gives ".S1.F12.F7.N3."). Codes of another kind are dropped; an empty
// list gives ".".
QString OrdenarListaDeCondicionesDieta(const QString& lista);

#include "core/DateTimeTypes.h"

#include <functional>
#include <memory>

class TVM_Q11;

// The name of a bank row: table ("Sit", "Fam", ... "Nut") and id; a row
// that is not in the table gives "<" table id ">".
using BankRowName = std::function<QString(const QString& table, int id)>;
using Translate = std::function<QString(const QString&)>;

// The kind names in the order of the letters "SFAIGPRNJ" (untranslated).
const QStringList& NombresDeTiposDeCondicion();

// The readable line of one code: kind, blank and the row's name; a nutrient
// limit "libre", "menor a" hi, "entre" lo "y" hi or "mayor a" lo with the
// bounds as written; a meal share "en" meal "a" share "%". An empty code, a
// letter outside "SFAIGPRNJ" (case counts) or an id that is not a whole
// number comes back unchanged.
QString InterpretaCondicionDieta(const QString& code, const BankRowName& rowName, const Translate& tra);

// The text of the patient's conditions that the reports print
// (`CondicionesDietaStr`): the items "Exclusiones" and "Condiciones" in kind
// order, one line per heading in capitals followed by ": " and the
// descriptions separated by ", ", each line ending in ".". Empty without codes.
QString TextoDeCondicionesDieta(const QString& exclusiones, const QString& condiciones, const BankRowName& rowName,
                                const Translate& tra);
// Whether the two items hold at least one code.
bool TieneCondicionesDieta(const QString& exclusiones, const QString& condiciones);

// The food bank the page reads the conditions' names from (`Vm_q11_UCS`):
// a working copy of the current bank, opened on first use and again only when
// the bank file or its date changed since.
class ConditionsBank
{
public:
    // bankFile gives the current bank's path (asking the user when none is
    // set); programFolder holds "Temp" for the working copy.
    ConditionsBank(std::function<QString()> bankFile, QString programFolder, QString ownerName);
    ~ConditionsBank();

    // `AbrirBancoDeCondiciones`. Raises the bank's own error when it cannot
    // be opened.
    void Abrir();
    // The module; null before the first opening.
    TVM_Q11* modulo() const { return m_vm.get(); }
    int aperturas() const { return m_aperturas; }
    QString nombreDeFila(const QString& table, int id);

private:
    std::function<QString()> m_bankFile;
    QString m_programFolder;
    QString m_ownerName;
    std::unique_ptr<TVM_Q11> m_vm;
    QString m_abierto;
    TDateTime m_fechaAbierto = 0;
    int m_aperturas = 0;
};
