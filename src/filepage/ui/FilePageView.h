#pragma once
// What the report windows (the patient report customiser, the diet report's
// technical sheet) use of the patient file page (`TChdScroll`): its elements,
// their pictures at a report's size, the text sheets' rows, the exercise plan
// and the evolution chart's style; and the page's commands that their tests
// and the benchmarks drive. They build on this interface, never on the
// page's class, so the page can change without rebuilding them. The
// file page module gives the page of the run (`CurrentFilePage`), null until
// the page exists.

#include "filepage/PageModel.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class PageSheets;
class QWidget;
class ShellContext;
struct ExercisePlanRow;

class FilePageView
{
public:
    virtual ~FilePageView() = default;

    // The page's elements as the page laid them out.
    virtual PageModel& page() = 0;
    // Runs a pass of the element's renderer again (2: the quality of a report).
    virtual void render(PageElement& element, int pass) = 0;
    // The element named painted at a size and chart scale of its own
    // (`RenderZoom`) for the report picture named graficoEnInforme; the
    // page's own picture stays as it was. Null for a name the page lacks.
    virtual QImage RenderZoom(const QString& name, const QSize& size, int escala, const QString& graficoEnInforme) = 0;
    // The text sheets' loaded rows, the data table and the diet conditions' text.
    virtual PageSheets& hojas() = 0;
    // The rows of the patient's exercise plan as the page shows them.
    virtual const std::vector<ExercisePlanRow>& exerciseRows() const = 0;
    // The evolution chart's style as text (`EstiloEnString`); empty without the chart.
    virtual QString evolutionChartStyle() const = 0;

    // ---- The page's commands
    // The page itself.
    virtual QWidget* widget() = 0;
    // Fills the page again from the patient (keeping the scroll offset when
    // asked), lays its trays out again, and scrolls it to an offset.
    virtual void Rellenar(bool MantenerOffset) = 0;
    virtual void RecolocaBandejas(bool MantenerPosicion, bool Repintar) = 0;
    virtual void SetOffset(int offset) = 0;
    // A help or explanatory text kept apart from the page, painted with the
    // patient's values (width 0: its own).
    virtual QImage PintaElementoOculto(const QString& name, int width = 0, const QString& graficoEnInforme = QString()) = 0;
    // The report button of that name on the page, as a click runs it.
    virtual void BtnIcoRptClick(const QString& boton) = 0;
};

// The file page of the run, filled in by the file page module.
struct FilePageViewLink
{
    std::function<FilePageView*()> current;
};

FilePageView* CurrentFilePage(ShellContext& context);
