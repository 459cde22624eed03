#pragma once
// What the diet window uses of the modules built above the diet module. Each
// link is a small interface that the later module fills in from its
// ModuleSetup; the table is the context's (`ShellContext::moduleTable<DietLinks>()`).
// Until a link is filled in, the window says the feature is not available.

class ShellContext;
class TFrmMainABS;

// The diet report dialog as the diet window starts it.
class DietReportLink
{
public:
    enum class Output { Dialog, Printer, Preview, Pdf, Email, WebWhatsApp, WebEmail };
    virtual ~DietReportLink() = default;
    // Shows the report dialog for the window's diet (Output::Dialog), or runs
    // that one output at once without showing it. kCal is the diet's energy
    // (the first condition row's computed value, 0 without one).
    virtual void run(TFrmMainABS& window, Output output, double kCal) = 0;
};

struct DietLinks
{
    DietReportLink* report = nullptr;
};

DietLinks& DietLinksOf(ShellContext& context);
