#pragma once
// The totals strip (`FlaPremisasTotales`) under the premises panel: the
// hit-rate gauge on the left and the energy-distribution ring on the right,
// both for the day or the average the panel shows. A right click offers to
// add the premises that feed the ring.

#include "uikit/ui/UnitFramePaint32.h"

class TFrmMainABS;

class TotalsStripFrame : public TFramePaint32
{
    Q_OBJECT
public:
    explicit TotalsStripFrame(TFrmMainABS& window, QWidget* parent = nullptr);

    // The hit rate the gauge shows: the day's in day view, else the diet's.
    double HitRate() const;
    // The right-click menu: adds range rows of the chosen nutrients (one
    // undo step when rows are added), reorders and recalculates.
    void MenuAnadir();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintStrip(FramePaint32Page& page);

    TFrmMainABS& m_window;
};
