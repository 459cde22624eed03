#pragma once
// The configurable list window: the common machinery of the cash book and
// the contact list. Records are loaded into an in-memory table `Cds` shown
// in the grid `Dbg`; the user chooses, orders, sizes, sorts and filters the
// columns, keeps that arrangement as named layouts ("Recursos\<name>.<ext>"),
// prints the list, opens the patient of a row and messages the patient.
// A derived window gives its fields, titles, loader and extras.

#include "platform/dataset/DataSet.h"
#include "practice/ListWindowRules.h"
#include "uikit/ui/UnitPatronDlgConEstilos.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

class QLabel;
class QHBoxLayout;
class QTableView;
class QTimer;
class QVBoxLayout;
class ShellContext;
namespace report {
class Report;
}

// The grid's model: the columns are fields of the table, each shown in its
// field's format (amounts "#,##0.00", dates as short dates).
class CdsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    CdsGridModel(dataset::DataSet& cds, QObject* parent = nullptr);
    ~CdsGridModel() override;

    void setColumns(const QStringList& fields);
    const QStringList& columns() const { return m_fields; }
    void setSort(const QString& sortList);
    std::function<QString(const QString& field)> title;
    // The text of a field's value (the window's own formats).
    std::function<QString(const QString& field, const QVariant& value)> format;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The text of a cell as shown.
    QString cellText(int row, int column) const;
    void reset();

private:
    dataset::DataSet& m_cds;
    QStringList m_fields;
    QList<int> m_index;
    QString m_sort;
    int m_listener = 0;
};

class TDlgListaConfigurable : public TPatronDlgConEstilos
{
    Q_OBJECT
public:
    TDlgListaConfigurable(ShellContext& context, const QString& extension, QWidget* parent = nullptr);
    ~TDlgListaConfigurable() override;

    dataset::DataSet Cds;
    QTableView* Dbg = nullptr;
    CdsGridModel* Model = nullptr;
    QLabel* Lbl = nullptr;
    QLabel* LbCount = nullptr;
    PaintedImageButton* BtnColumnas = nullptr;
    PaintedImageButton* BtnFiltrar = nullptr;
    PaintedImageButton* BtnListado = nullptr;
    PaintedImageButton* BtnVrCargar = nullptr;
    PaintedImageButton* BtnVrGuardar = nullptr;
    PaintedImageButton* BtnVrBorrar = nullptr;
    PaintedImageButton* BtnVrExportar = nullptr;
    PaintedImageButton* BtnVrWhatsApp = nullptr;

    QString FiltroActual;
    QString sortList() const { return m_sort; }

    // Shows the window modally beside the anchor.
    void Execute(QWidget* anchor);

    // ---- the layout
    QString BuildLayoutText();
    void ApplyLayoutText(const QString& text);
    void ActualizarBotonesDeEstilos();

    // ---- columns, sorting, filtering
    QStringList visibleFields() const; // the fields offered as columns, in field order
    void SetColumns(const QList<listwin::LayoutColumn>& columns);
    QList<listwin::LayoutColumn> Columns() const;
    // The column chooser's OK: the chosen fields, in field order.
    void ApplyChosenColumns(const QStringList& fields);
    // What the chooser's OK does (the contact list also loads the columns it computes).
    virtual void ColumnsChosen(const QStringList& fields) { ApplyChosenColumns(fields); }
    void SortBy(const QString& field, bool ctrl);
    // The column filter menu's items for a column and the selected row.
    struct FilterMenu
    {
        QString title;
        QStringList items;
        QList<bool> enabled;
        // The conditions of the four comparison items, on the field's name.
        QList<listwin::FilterTerm> terms;
    };
    FilterMenu FilterMenuFor(int column) const;
    // Choice 1..6 of that menu.
    void FilterMenuChoice(int column, int choice);
    void AplicarFiltro();
    QString StatusLabelText() const;

    // ---- listing
    // The listing report as the preview shows it.
    std::unique_ptr<report::Report> BuildListing();
    // The page layout of the last listing built.
    listwin::ListingLayout LastListingLayout() const { return m_listing; }

    // ---- rows
    QString PatientIdOfRow() const;
    void OpenPatientOfRow();
    void UpdateCounter();

    // Loads the data again (F5).
    virtual void Reload() = 0;

    // Seams for tests: what the column chooser and the menus answer.
    std::function<int(const QString& title, const QStringList& items, const QList<bool>& enabled)> ChooseFromMenu;

protected:
    virtual QString FieldTitle(const QString& field) const = 0;
    virtual QStringList HiddenFields() const = 0;
    virtual QString DefaultSort() const = 0;
    virtual QString WindowTitle() const = 0;
    virtual QString RefField() const = 0;
    // Fields' default widths (characters) when a layout gives none.
    virtual int DefaultWidth(const QString& field) const;
    // The cash book keeps its menu indexes in the layout.
    virtual void ReadLayoutExtras(const listwin::Layout&) {}
    virtual void WriteLayoutExtras(listwin::Layout&) const {}
    virtual bool LayoutHasCashBookIndexes() const { return false; }
    // The column filter menu removes a field's conditions, or all of them.
    virtual void FieldFilterRemoved(const QString&) {}
    virtual void AllFiltersRemoved() {}
    // Called after the filter is set, before the current row is selected again.
    virtual void AfterFilter() {}
    // A summary band for the listing (the cash book's totals).
    virtual void AddListingSummary(report::Report&, qreal) {}
    // What a rejected filter does.
    virtual void FilterProblems(const QStringList& problems);
    virtual QString FormatValue(const QString& field, const QVariant& value) const;
    // The column's text alignment in grid and listing.
    Qt::Alignment FieldAlignment(const QString& field) const;

    QHBoxLayout* ToolRow() const { return m_tools; }
    QVBoxLayout* ClientColumn() const { return m_column; }
    ShellContext& Context() const { return m_context; }
    void NotAvailable(const QString& what);
    PaintedImageButton* ToolButton(const QString& name, const QString& icon, const QString& hint);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool ControlKeyDown(QObject* receiver, QKeyEvent* key) override;
    void TraducirSiCambioIdioma() override;
    // Builds the working layout and saves it (the close rules).
    void SaveWorkingLayout();
    bool m_started = false;
    // Set by a loader that filled the table again: the next filter sorts it.
    bool m_rowsReloaded = true;

private:
    void start();
    QList<PaintedImageButton*> ListBarButtons() const;
    void FitBottomBar();
    void ColumnChooser();
    void ShowFilterMenu();
    void ShowListing();
    void Exportar();
    void WhatsApp();
    void CargarEstilo();
    void GuardarEstilo();
    void BorrarEstilo();
    void selectRowById(const QVariant& id);
    void updateRowButtons();

    ShellContext& m_context;
    QWidget* m_listBar = nullptr;
    QHBoxLayout* m_barRows[2] = {nullptr, nullptr};
    QVBoxLayout* m_column = nullptr;
    QHBoxLayout* m_tools = nullptr;
    QString m_sort;
    QString m_appliedSort, m_appliedIndex;
    listwin::ListingLayout m_listing;
};
