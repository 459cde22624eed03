#pragma once
// What the diet window uses of the modules built above the diet module. Each
// link is a small interface that the later module fills in from its
// ModuleSetup; the table is the context's (`ShellContext::moduleTable<DietLinks>()`).
// Until a link is filled in, the window says the feature is not available.

#include "diet/InteractionBankRows.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DietWindowView;
class ShellContext;
struct DietGridRecipeChoice;
struct DietGridRecipeRequest;

// The diet report dialog as the diet window starts it.
class DietReportLink
{
public:
    enum class Output { Dialog, Printer, Preview, Pdf, Email, WebWhatsApp, WebEmail };
    virtual ~DietReportLink() = default;
    // Shows the report dialog for the window's diet (Output::Dialog), or runs
    // that one output at once without showing it. kCal is the diet's energy
    // (the first condition row's computed value, 0 without one).
    virtual void run(DietWindowView& window, Output output, double kCal) = 0;
};

// The food-bank module's pickers for one cell of the grid: the recipe finder
// and the recipe-group picker, both modal, both kept for the run.
class DietPickerLink
{
public:
    virtual ~DietPickerLink() = default;
    // The recipe finder at the window's active cell; nullopt on Cancel.
    virtual std::optional<DietGridRecipeChoice> ElegirReceta(DietWindowView& window, const DietGridRecipeRequest& request) = 0;
    // The group picker filtered by the typed text; nullopt on Cancel.
    virtual std::optional<int> ElegirGrupo(DietWindowView& window, const QString& filtro, const QPoint& puntoPantalla) = 0;
};

struct DietLinks
{
    DietReportLink* report = nullptr;
    DietPickerLink* pickers = nullptr;
    // The interaction bank for the interaction alerts, read from its file on
    // first use and kept (null when the food-bank module is not there).
    std::function<std::shared_ptr<const InteractionBankRows>()> bancoDeInteracciones;
};

DietLinks& DietLinksOf(ShellContext& context);
