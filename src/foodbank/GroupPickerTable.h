#pragma once
// The rows of the recipe-group picker (TFrmFFGrupos): the groups table `Gru`
// of the diet window's bank module, in name order, narrowed by the filter
// box. A group passes when the filter text, without accents and in upper
// case, occurs anywhere in its name taken to upper case without accents;
// inactive groups are listed like the others.
//
// The bank table is opened on the first filter change and kept for the run;
// every change of the filter reads it again, so a bank loaded later into the
// module is seen through the same table.

#include "platform/dataset/DataSet.h"

#include <memory>

class TVM_Q11;
namespace db {
class Cursor;
}

class GroupPickerTable
{
public:
    explicit GroupPickerTable(TVM_Q11& vm);
    ~GroupPickerTable();
    GroupPickerTable(const GroupPickerTable&) = delete;
    GroupPickerTable& operator=(const GroupPickerTable&) = delete;

    static constexpr int NameSize = 50;

    // The groups shown (ID, Nombre, IdActivo), sorted by Nombre.
    dataset::DataSet TbGru;
    // The filter text in upper case without accents; empty is no filter.
    QString StrFiltroSinAcentos;
    // The number of groups in the bank table.
    int NumRec = 0;

    int TbGruID() const;
    QString TbGruNombre() const;
    bool isOpen() const { return m_gru != nullptr; }

    // Applies the filter box's text (opening the bank table on first use).
    void TxtFiltroChange(const QString& typed);
    // The row filter.
    bool TbGruFilterRecord(const QString& nombre) const;

    // The count label's text with the translation of "de".
    QString CountText(const QString& de = QStringLiteral("de")) const;

private:
    void reload();

    TVM_Q11& m_vm;
    std::unique_ptr<db::Cursor> m_gru;
};
