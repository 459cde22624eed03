#pragma once
// The cash book (`TDlgGestionDeCaja`): every cash entry of every patient in
// a configurable list, narrowed by period and entry type, with the totals of
// what is listed under the grid and in the listing. It shows what the data
// file holds when it opens and follows the entries written while it shows.

#include "practice/CashBook.h"
#include "practice/ui/ListWindow.h"

class QTableWidget;
class QTimer;

class TDlgGestionDeCaja : public TDlgListaConfigurable
{
    Q_OBJECT
public:
    explicit TDlgGestionDeCaja(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgGestionDeCaja() override;

    PaintedImageButton* BtnPeriodo = nullptr;
    PaintedImageButton* BtnVrPeriodoMenos = nullptr;
    PaintedImageButton* BtnVrPeriodoMas = nullptr;
    PaintedImageButton* BtnTipoApunte = nullptr;
    PaintedImageButton* BtnVrActualizar = nullptr;
    QTableWidget* DbgTotales = nullptr;

    TDateTime FechaInicial = 0;
    cash::Period Periodo = cash::Period::Todo;
    cash::EntryType TipoApunte = cash::EntryType::Cualquiera;
    cash::CashTotals Totales;
    cash::LoadResult LastLoad;

    // The menus' choices (0-based indexes).
    void ChoosePeriod(int index);
    void StepPeriod(int direction);
    void ChooseEntryType(int index);
    void Reload() override;
    QString StatusLabelText() const;
    // Loads the entries again when the data file's entries changed since the
    // last load: at every opening after the first, and every second while
    // the window shows (`TimerSeguirApuntes`).
    void SeguirApuntes();
    bool Loaded() const { return m_loaded; }
    QTimer* TimerSeguirApuntes = nullptr;

    // Seam for tests: the answer of the wait panel's Escape (true stops the load).
    std::function<bool(int done, int total)> LoadProgress;

protected:
    QString FieldTitle(const QString& field) const override;
    QStringList HiddenFields() const override;
    QString DefaultSort() const override { return QStringLiteral("Fecha"); }
    int DefaultWidth(const QString& field) const override;
    QString WindowTitle() const override;
    QString RefField() const override { return QStringLiteral("Ref"); }
    void ReadLayoutExtras(const listwin::Layout& l) override;
    void WriteLayoutExtras(listwin::Layout& l) const override;
    bool LayoutHasCashBookIndexes() const override { return true; }
    void AfterFilter() override;
    void FieldFilterRemoved(const QString& field) override;
    void AllFiltersRemoved() override;
    void FilterProblems(const QStringList& problems) override;
    void AddListingSummary(report::Report& rep, qreal width) override;
    void TraducirSiCambioIdioma() override;
    void BtnOKClick() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePeriodButtons();
    void showTotals();
    QStringList totalTitles() const;
    int chooseFrom(QWidget* at, const QStringList& names);

    cash::EntriesWatch m_watch;
    bool m_loaded = false;
    bool m_reloading = false;
};
