#pragma once
// What the patient windows (the record editor and its sections) use of the
// modules built above patients. Each link is a small interface that the later
// module fills in from its ModuleSetup (the file page: filepage/ModuleSetup.h);
// the table is the context's (`ShellContext::moduleTable<PatientsLinks>()`).
// Until a link is filled in, the windows do without it.

#include "patients/PlanSummaries.h"

#include <QColor>
#include <functional>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class ShellContext;

// The patient file page (`TChdScroll`) as the record editor reaches it.
class FilePageLink
{
public:
    virtual ~FilePageLink() = default;
    // Lays the page out again (`RecolocaBandejas`), keeping its scroll
    // position; with `repaint` every element is painted again.
    virtual void relayout(bool repaint) = 0;
    // Brings the section of that header into view, expanded (after a new
    // record of the section was stored). Nothing happens for a header the
    // page does not show.
    virtual void showSection(const QString& header) = 0;
    // One page element painted apart (`GenEndDrag`) from its label lines
    // ("Título=...") at the size given: the objectives plan's charts beside
    // its frames. A null image while the page does not exist.
    virtual QImage paintElement(const QStringList& label, const QSize& size) = 0;
    // One of the objectives plan's target charts (a thermometer element from
    // its label lines) painted apart at the size given, for the plan text
    // `plan` in place of the page's own plan (which is left alone), with its
    // drag markers in `colorZonas` and always in the layout that has them.
    // `marks` receives the markers' rectangles and the units per pixel. A
    // null image while the page does not exist.
    virtual QImage paintPlanChart(const QStringList& label, const QSize& size, const QString& plan,
                                  const QColor& colorZonas, PlanChartMarks& marks)
    {
        (void)label, (void)size, (void)plan, (void)colorZonas, (void)marks;
        return {};
    }
};

struct PatientsLinks
{
    FilePageLink* filePage = nullptr;
    // The record editor's exclusions form button: the form of the current
    // food bank in the preview (the reports module fills it in).
    std::function<void()> formularioExclusiones;
};

// The context's table of the patient windows' links.
PatientsLinks& PatientsLinksOf(ShellContext& context);
