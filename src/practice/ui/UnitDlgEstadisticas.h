#pragma once
// The clinical statistics window (`TDlgEstadisticas`): a tree of styles
// (counts by month, differences per patient, classes of patients), a period
// with its arrows, and one or two chart frames (`TFrameGrafico`) drawn from
// the extracts kept in the statistics cache file.

#include "practice/ClinicalStatistics.h"
#include "practice/StatisticsFrame.h"
#include "uikit/ui/UnitPatronDlg2.h"

#include <QHash>
#include <QWidget>

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QTextDocument;
class QWheelEvent;
class ShellContext;
class TBio;
namespace report {
class Report;
}

// One chart frame on screen: the painted image, hover hints at once, clicks.
class FrameGraficoWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FrameGraficoWidget(QWidget* parent = nullptr);
    stats::TFrameGrafico frame;
    // Repaints with both resets (style or data changed).
    void Repintar();
    // The drawing at a size (the report's captures).
    QImage Capturar(int width, int height, int definicion);
    std::function<void(FrameGraficoWidget*)> onClick;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    // The chart takes the wheel and keeps its view (it has no scrolling or zoom).
    void wheelEvent(QWheelEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    void paintImage(bool resetZonas, bool resetOffset);
    QImage m_image;
    QImage m_base; // the chart without the hover glow
};

class TDlgEstadisticas : public TPatronDlg2
{
    Q_OBJECT
public:
    explicit TDlgEstadisticas(ShellContext& context, QWidget* parent = nullptr);
    ~TDlgEstadisticas() override;

    QTreeWidget* TvwEstilos = nullptr;
    QComboBox* CbxPeriodo = nullptr;
    QPushButton* BtnPeriodoMenos = nullptr;
    QPushButton* BtnPeriodoMas = nullptr;
    QLabel* LblPeriodo = nullptr;
    QCheckBox* CbxOcultarMonoCitas = nullptr;
    QPushButton* BtnActualizarDatos = nullptr;
    QLabel* LblFechaDatos = nullptr;
    QLabel* LblStatus = nullptr;
    QWidget* Area = nullptr;

    clinical::Extracts Datos;
    stats::FrameTable Cds;
    TDateTime FechaFiltro = 0;
    clinical::Period Periodo;
    int IdEstilo = 0;
    int NumProceso = 0;

    void CargarDatos(bool refresh);
    // Selects the first node of a style and recomputes.
    void SetEstiloId(int estilo);
    void CbxPeriodoChange(int step = 0);
    void Calcular();
    void ColocarGraficos();
    FrameGraficoWidget* Grafico(const QString& name) const;
    void Execute(QWidget* anchor);

    // One row of the statistics report: its rich text (headings of 14
    // points in bold, body of 10) and the chart captured at twice its size
    // (null when the step has none).
    struct PasoInforme
    {
        std::shared_ptr<const QTextDocument> texto;
        QImage grafico;
    };
    // The sixteen rows of the report, each computing its style and taking
    // its chart; the selected style is selected again afterwards.
    std::vector<PasoInforme> PasosInforme();
    // The statistics report: one data band printed sixteen times, row k
    // showing step k's rich text and, in its child band, its chart.
    std::unique_ptr<report::Report> GenerarInforme();
    void Informe();
    // The texts of a chart frame's hover zones (leaving out those at 0 %).
    QString AgregarLeyenda(const QString& frameName) const;
    QPushButton* BtnInforme = nullptr;
    // The file page's name of the muscle mass ("Masa Muscular Total" or
    // "Masa Magra"), translated; read when the window shows.
    QString NombreMasaMuscular;
    // The wheel over the window goes to the chart under the mouse.
    bool FormMouseWheel(QWheelEvent* wheel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

public slots:
    void BtnOKClick() override;

private:
    void buildTree();
    // The muscle-mass nodes named as the file page names that measure.
    void NombrarNodosMasaMuscular();
    void CrearGrafico(const QString& name, int x0, int x1, int y0, int y1, const QStringList& lines);
    QString nodeGroupText(QTreeWidgetItem* item) const;
    ShellContext& m_context;
    std::unique_ptr<TBio> m_bio;
    bool m_restored = false;
    // A rebuild of the extracts is under way; Escape on the window stops it
    // (and does not close the window).
    bool m_cargando = false;
    bool m_escapeEnCarga = false;
    // Patients' names for the arrows' hints, read once per set of extracts.
    QHash<qint64, QString> m_nombres;
};
