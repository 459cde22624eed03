#pragma once
// The practice statistics window (`TDlgEstadisticasABS`): four selectors
// along the bottom (statistic, period, grouping, consulting room), the
// result shown as a grid, bars, lines or a donut pie, exported as CSV,
// copied as an image and printed as a one-page report.

#include "platform/dataset/DataSet.h"
#include "practice/Statistics.h"
#include "practice/StatisticsChart.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QImage>

#include <atomic>
#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class ShellContext;
class TFramePaint32;
namespace report {
class Report;
}

class TDlgEstadisticasABS : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEstadisticasABS(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgEstadisticasABS() override;

    PaintedImageButton* BtnTipoEstadistica = nullptr;
    PaintedImageButton* BtnPeriodo = nullptr;
    PaintedImageButton* BtnVrPeriodoMenos = nullptr;
    PaintedImageButton* BtnVrPeriodoMas = nullptr;
    PaintedImageButton* BtnAgrupado = nullptr;
    PaintedImageButton* BtnConsulta = nullptr;
    PaintedImageButton* BtnVrTabla = nullptr;
    PaintedImageButton* BtnVrLineas = nullptr;
    PaintedImageButton* BtnVrBarras = nullptr;
    PaintedImageButton* BtnVrPastel = nullptr;
    PaintedImageButton* BtnExportarCSV = nullptr;
    PaintedImageButton* BtnCopiar = nullptr;
    PaintedImageButton* BtnInforme = nullptr;
    QLabel* LbPeriodo = nullptr;
    QTableView* Dbg = nullptr;
    TFramePaint32* FrGrafico = nullptr;

    dataset::DataSet Cds;
    stats::CacheConsultas CacheConsultas;
    stats::Result LastResult;
    // The cancel token: every computation raises it; closing sets it to 0.
    std::atomic<int> NumProceso{0};
    QString StrTitulo;
    TDateTime FechaFiltro = 0;
    stats::PeriodBounds Periodo;
    std::vector<tCorte> CortesIMC;
    int LastX = -1, LastY = -1;

    // The selectors' chosen items (0-based) and whether each is enabled.
    int Tipo() const { return BtnTipoEstadistica->HelpContext; }
    int PeriodoIndex() const { return BtnPeriodo->HelpContext; }
    int Agrupado() const { return BtnAgrupado->HelpContext; }
    int Consulta() const { return BtnConsulta->HelpContext; }
    bool Enabled(const PaintedImageButton* b) const;

    // What the selector menus and arrows do (the menus call these).
    void ChooseTipo(int index);
    void ChoosePeriodo(int index);
    void StepPeriodo(int direction);
    void ChooseAgrupado(int index);
    void ChooseConsulta(int index);
    void ChooseView(PaintedImageButton* view);
    stats::ChartKind ViewKind() const;

    // Recomputes the period bounds and the title.
    void RecalculaPeriodo();
    // Runs the computation and shows the result; false when it was stopped.
    bool CalcularEstadistica();
    // Draws the chart on a canvas at a scale (zones on screen only).
    void Pintar(Canvas& canvas, int scale, tFocos* zones);
    // The chart at 2000 x 1500 px, scale 3 (clipboard) or 2 (report).
    QImage ChartImage(int scale);
    // The CSV text of the table as the grid shows it.
    QString CsvText() const;
    // CSV export, clipboard copy and report, as their buttons do.
    void ExportarCSV();
    void CopiarImagen();
    std::unique_ptr<report::Report> BuildReport();
    void Informe();

    // Shows the window modally beside the anchor.
    void Execute(QWidget* anchor);

    // Seams for tests: the item chosen from a selector menu (1-based, 0
    // none), the file chosen in the save dialog (empty: cancelled), the wait
    // panel's answer after a page (false: Escape), the end-of-export choice.
    std::function<int(const QStringList& items)> ChooseFromMenu;
    std::function<QString(const QString& title, const QString& folder, const QString& proposed)> AskCsvFile;
    std::function<bool(int done, int total)> Progress;
    std::function<int(const QString& title, const QString& text, const QString& buttons)> AskChoice;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void TraducirSiCambioIdioma();

public slots:
    void BtnOKClick() override;

private:
    PaintedImageButton* selector(const QString& name, QWidget* panel);
    PaintedImageButton* barButton(const QString& name, const QString& icon);
    void setSelector(PaintedImageButton* b, int index, const QStringList& items);
    void setEnabled(PaintedImageButton* b, bool enabled);
    void reglaAgrupado(bool userChanged);
    void updateArrows();
    QStringList roomItems() const;
    int menu(PaintedImageButton* at, const QStringList& items);
    void showResult();
    void readSettings();
    void writeSettings();

    ShellContext& m_context;
    QStackedWidget* m_stack = nullptr;
    QStandardItemModel* m_model = nullptr;
    bool m_restored = false;
    bool m_chartCleared = false;
};
