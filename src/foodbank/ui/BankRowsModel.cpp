#include "foodbank/ui/BankRowsModel.h"

#include <QColor>

using namespace BankEditor;

BankRowsModel::BankRowsModel(Tabla tabla, QObject* parent) : QAbstractTableModel(parent), m_tabla(tabla)
{
    m_filtro.esRec = tabla == Tabla::Rec;
    m_filtro.esGru = tabla == Tabla::Gru;
}

void BankRowsModel::setRows(QList<Fila> rows)
{
    beginResetModel();
    m_all = std::move(rows);
    refilter();
    endResetModel();
}

void BankRowsModel::setFiltro(const Filtro& filtro)
{
    beginResetModel();
    m_filtro = filtro;
    m_filtro.esRec = m_tabla == Tabla::Rec;
    m_filtro.esGru = m_tabla == Tabla::Gru;
    refilter();
    endResetModel();
}

void BankRowsModel::refilter()
{
    m_shown.clear();
    for (int i = 0; i < m_all.size(); ++i)
        if (m_filtro.pasa(m_all[i]))
            m_shown << i;
}

int BankRowsModel::idAt(int row) const
{
    const Fila* f = filaAt(row);
    return f ? f->id : 0;
}

const Fila* BankRowsModel::filaAt(int row) const
{
    return row >= 0 && row < m_shown.size() ? &m_all[m_shown[row]] : nullptr;
}

int BankRowsModel::rowOfId(int id) const
{
    for (int r = 0; r < m_shown.size(); ++r)
        if (m_all[m_shown[r]].id == id)
            return r;
    return -1;
}

int BankRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

int BankRowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_tabla == Tabla::Dic ? 2 : 1);
}

QVariant BankRowsModel::data(const QModelIndex& index, int role) const
{
    const Fila* f = filaAt(index.row());
    if (!f)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return index.column() == 0 ? f->nombre : f->texto;
    if (role == Qt::ForegroundRole) {
        switch (ColorDeFila(*f)) {
        case ColorFila::Rojo: return QColor(255, 0, 0);
        case ColorFila::Verde: return QColor(0, 128, 0);
        case ColorFila::Normal: break;
        }
    }
    return {};
}

QVariant BankRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (m_tabla == Tabla::Dic)
        return section == 0 ? QStringLiteral("Key") : QStringLiteral("Texto");
    return QStringLiteral("Nombre");
}
