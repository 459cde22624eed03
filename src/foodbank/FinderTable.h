#pragma once
// The rows of the generic bank finder (TFrmFF_ABS): the in-memory table `Tb`
// of ids, names and names without accents, filled from any table with the
// fields `id` and `nombre` or from a "|"-separated list, and narrowed by the
// filter box's grammar (FinderFilter). The finder window shows Tb; callers
// read TbID and TbNombre of its current row after the dialog closes.

#include "foodbank/FinderFilter.h"
#include "platform/dataset/DataSet.h"

#include <functional>

namespace db {
class Cursor;
}

class FinderTable
{
public:
    // tableName: the window's name followed by "_Tb".
    explicit FinderTable(const QString& tableName = QStringLiteral("FrmFF_ABS_Tb"));

    static constexpr int NameSize = 50;

    dataset::DataSet Tb;
    QString TableName;
    // Rows after the last fill: the total of the count label.
    int NumRec = 0;

    // The current row's values (0 and empty when there is none).
    int TbID() const;
    QString TbNombre() const;
    QString TbNombreSA() const;

    // Progress of a fill from a table: position and maximum (twice the rows).
    std::function<void(int position, int maximum)> progress;

    // Fills Tb from a table with the fields `id` and `nombre` (any case),
    // sorted by NombreSA, on the first row, filter off. A table without one
    // of them raises the data layer's error and leaves Tb empty.
    void LlenarTabla(db::Cursor& table);
    void LlenarTabla(dataset::DataSet& table);
    // Fills Tb from "|"-separated items; an item's ID is its 1-based position.
    void LlenarTablaDesdeString(const QString& items);

    // Applies the typed text of the filter box.
    void TxtFiltroChange(const QString& typed);
    const FinderFilter& filter() const { return m_filter; }

    // The count label's text with the translation of "de".
    QString CountText(const QString& de = QStringLiteral("de")) const;

private:
    void recreate();
    void appendRow(qint64 id, const QString& name);
    void finishFill();
    void reportProgress(int position, int rows);

    FinderFilter m_filter;
    int m_idField = 0;
    int m_nameField = 1;
    int m_nameSAField = 2;
};
