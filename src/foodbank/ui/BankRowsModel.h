#pragma once
// The rows of one bank table as a grid shows them: read once from the bank,
// filtered in memory as the user types, coloured by the row rules.

#include "foodbank/BankEditorTables.h"

#include <QAbstractTableModel>
#include <QList>

class BankRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    BankRowsModel(BankEditor::Tabla tabla, QObject* parent = nullptr);

    BankEditor::Tabla tabla() const { return m_tabla; }
    void setRows(QList<BankEditor::Fila> rows);
    void setFiltro(const BankEditor::Filtro& filtro);
    const BankEditor::Filtro& filtro() const { return m_filtro; }

    // The id of a shown row; 0 outside the rows.
    int idAt(int row) const;
    const BankEditor::Fila* filaAt(int row) const;
    // The shown row of an id; -1 when it is not shown.
    int rowOfId(int id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void refilter();

    BankEditor::Tabla m_tabla;
    QList<BankEditor::Fila> m_all;
    QList<int> m_shown;
    BankEditor::Filtro m_filtro;
};
