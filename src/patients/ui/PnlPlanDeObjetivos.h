#pragma once
// The objectives plan section of the record editor (`PnlPlanDeObjetivos`):
// one plan record of the current patient (kind 13, "Tabla"
// "PlanDeObjetivos", or the earlier "PlanDieta4" it replaces when saved).
// The plan is held as one typed row; every change posts the row, which
// fills the missing current values from the patient's other records,
// derives the dependent values and the week-by-week weights, and refreshes
// the editor's record text. A new plan needs a current weight and height.
// The panel shows two target charts (weight and fat percentage) whose
// current and target markers are dragged sideways, and the three summaries
// (current state, objective, plan) whose editable values open small editors
// when clicked; the markers blink while the section is open.

#include "patients/ObjectivesPlan.h"
#include "patients/PlanClicks.h"
#include "patients/PlanSummaries.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QImage>
#include <QWidget>

#include <functional>

class QScrollArea;
class TFrameBioText;

// A target chart of the panel (`PtPdoPeso`, `PtPdoMG`): a painted image of
// a page element, its hidden label lines kept as `Label`.
class TPlanChartImage : public QWidget
{
    Q_OBJECT
public:
    TPlanChartImage(PlanChart chart, const QStringList& label, QWidget* parent);

    PlanChart Chart;
    QStringList Label;
    QImage Bitmap;
    // Asked for the bitmap at the widget's size (on every resize).
    std::function<void(TPlanChartImage&)> PaintBitmap;
    std::function<void(TPlanChartImage&, QMouseEvent*)> MouseDown, MouseMove;
    // Paints the bitmap again and shows it.
    void Repaint();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

class TPnlPlanDeObjetivos : public QWidget, public EditorSection
{
    Q_OBJECT
public:
    explicit TPnlPlanDeObjetivos(TDlgEditComun& editor);

    QWidget* Panel() override { return this; }
    void Load(TDlgEditComun& editor) override;
    void Validate(TDlgEditComun& editor) override;
    void Store(TDlgEditComun& editor) override;

    // The row being edited, as last computed.
    const PlanDeObjetivos& Row() const { return m_row; }
    // Changes the row, posts it (the whole plan is computed again), and
    // refreshes the editor's record text and the summary.
    void PostRow(const std::function<void(PlanDeObjetivos&)>& change);

    // The editor's side of a frame's message: "Click:" + line edits the
    // line's value and posts the row; "Hint:" + line gives how the line's
    // value was obtained (a null text: the editor's own hint).
    QString FrameMessage(PlanFrame frame, const QString& message);
    // The dialogs of the clicks (the real ones unless a test sets its own).
    PlanClickDialogs Dialogs;

    // The charts and the summaries.
    TPlanChartImage* PtPdoPeso = nullptr;
    TPlanChartImage* PtPdoMG = nullptr;
    QScrollArea* SbxPDO = nullptr;
    TFrameBioText* FbtActual = nullptr;
    TFrameBioText* FbtObj = nullptr;
    TFrameBioText* FbtPlan = nullptr;

    // The drag (`IniX`, `LastZonaEnPdo`), the markers the charts gave and
    // their blinking colour (`Pdo_ColorZonas`).
    int IniX = 0;
    int LastZonaEnPdo = 0;
    PlanChartMarks Marks;
    QColor Pdo_ColorZonas = QColor(255, 0, 0);

    void PtPdoPesoMouseDown(TPlanChartImage& chart, int x, int y);
    void PtPdoPesoMouseMove(TPlanChartImage& chart, int x, int y, Qt::MouseButtons buttons,
                            Qt::KeyboardModifiers modifiers);
    // One blink: the markers' colour swaps between red and white and both
    // charts are painted again.
    void Parpadeo();
    // The three frames and the two charts painted again.
    void RepaintAll();
    PlanSummaryLook Look() const;

private:
    PlanContext planContext(FacadePlanSources& sources) const;
    void refresh();
    void paintChart(TPlanChartImage& chart);

    TDlgEditComun& m_editor;
    PlanDeObjetivos m_row;
};
