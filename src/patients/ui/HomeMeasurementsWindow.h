#pragma once
// The shell's hook for the home measurements: the pending count behind the
// utilities button's alert mark, and the list window (`TFrmFerlune`),
// created on first use and kept for the run.

#include "patients/HomeMeasurements.h"

#include <QPointer>

#include <functional>

class ShellContext;
class TFrmFerlune;

class HomeMeasurementsWindow : public HomeMeasurementsPending
{
public:
    explicit HomeMeasurementsWindow(ShellContext& context);
    ~HomeMeasurementsWindow() override;
    bool openList(QWidget* anchor, ClientRedrawLock* redrawLock) override;
    // The window once made (null before).
    TFrmFerlune* window() const;
    // Shows the window (modally by default; tests replace it).
    std::function<void(TFrmFerlune&)> Mostrar;

private:
    ShellContext& m_context;
    QPointer<TFrmFerlune> m_window;
};
