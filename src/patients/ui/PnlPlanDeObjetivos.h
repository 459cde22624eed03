#pragma once
// The objectives plan section of the record editor (`PnlPlanDeObjetivos`):
// one plan record of the current patient (kind 13, "Tabla"
// "PlanDeObjetivos", or the earlier "PlanDieta4" it replaces when saved).
// The plan is held as one typed row; every change posts the row, which
// fills the missing current values from the patient's other records,
// derives the dependent values and the week-by-week weights, and refreshes
// the editor's record text. A new plan needs a current weight and height.

#include "patients/ObjectivesPlan.h"
#include "patients/PlanClicks.h"
#include "patients/ui/UnitDlgEditComun.h"

#include <QWidget>

#include <functional>

class QLabel;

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

    // A plain summary of the plan: current and desired weight, diet kcal,
    // pace and the estimated weight at the end of each week.
    QLabel* LblResumen = nullptr;

private:
    PlanContext planContext(FacadePlanSources& sources) const;
    void refresh();

    TDlgEditComun& m_editor;
    PlanDeObjetivos m_row;
};
