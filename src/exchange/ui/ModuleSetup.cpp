/*
 * Connects the exchange windows to the shell through three hook objects, which the context keeps
 * and other modules reach through moduleHooks. Some dialogs are made at first use and kept, so
 * that their state lasts between openings, while others are built anew for each call. The kept
 * ones are deleted by their hook object.
 */
#include "exchange/ModuleSetup.h"

#include "exchange/ui/UnitDlgExportar_Q11.h"
#include "exchange/ui/UnitDlgImportar.h"
#include "exchange/ui/UnitDlgImportarDe71.h"
#include "exchange/ui/ImportarDeOtros.h"
#include "exchange/ui/UnitDlgLimpiar.h"
#include "shell/ModuleHooks.h"
#include "shell/ShellContext.h"
#include "shell/StartupModules.h"

#include <QPointer>
#include <QTableView>

namespace {

// Keeps the patient export dialog between calls, but makes a fresh one for each grid export and
// each purge.
class ExchangeWindows : public ExchangeHook
{
public:
    explicit ExchangeWindows(ShellContext& context) : m_context(context) {}
    // The QPointer turns null if the dialog was destroyed elsewhere, and deleting null does
    // nothing.
    ~ExchangeWindows() override { delete m_export; }

    void openExport(QWidget* anchor) override
    {
        // The patient-mode dialog is made once and kept for the run.
        if (!m_export)
            m_export = new TDlgExportar_Q11(m_context);
        m_export->ColocaSegunControl(anchor, TAlign::alRight);
        m_export->exec();
    }

    void exportGrid(QTableView* grid) override
    {
        // A new dialog is needed each time because the embedded mode, once set, is not undone.
        // SetModoIncrustado also copies the grid, so it has to come before exec.
        TDlgExportar_Q11 dialog(m_context, grid ? grid->window() : nullptr);
        dialog.SetModoIncrustado(grid);
        dialog.ColocaSegunControl(grid, TAlign::alRight);
        dialog.exec();
    }

    void openPurge(QWidget* anchor) override
    {
        TDlgLimpiar dialog(m_context, anchor ? anchor->window() : nullptr);
        dialog.ColocaSegunControl(anchor, TAlign::alRight);
        dialog.exec();
    }

private:
    ShellContext& m_context;
    QPointer<TDlgExportar_Q11> m_export;
};

class LegacyImports : public LegacyImportHook
{
public:
    explicit LegacyImports(ShellContext& context) : m_context(context) {}
    ~LegacyImports() override { delete m_from71; }

    void openImportFrom71(QWidget* anchor) override
    {
        // Made once and kept for the run, as its rows and last file are.
        if (!m_from71)
            m_from71 = new TDlgImportarDe71(m_context);
        m_from71->ColocaSegunControl(anchor, TAlign::alRight);
        m_from71->exec();
    }

    bool importFromOthers(QWidget* anchor) override
    {
        ImportarDeOtros(m_context, anchor ? anchor->window() : nullptr);
        // Tells that the request was handled, not that data came in: a cancelled file dialog gives
        // true as well.
        return true;
    }

private:
    ShellContext& m_context;
    QPointer<TDlgImportarDe71> m_from71;
};

// The import of older data, kept with its loaded source for the run.
class ImportWindow : public ImportSuggestionHook
{
public:
    explicit ImportWindow(ShellContext& context) : m_context(context) {}
    ~ImportWindow() override { delete m_dialog; }

    // Runs the search without showing the window and reads its outcome from the dialog's result
    // member, so the order of the two lines matters.
    QString automaticSearch() override
    {
        dialog().BtnAutomaticoClick(false);
        return dialog().LastBtnAutomaticoClickResult;
    }
    void showWithSearch() override
    {
        // Has to be set before exec, which does not return until the window closes.
        dialog().HacerBusquedaAutomaticaAlAbrir = true;
        dialog().exec();
    }

private:
    // Both calls share this one dialog, so what the silent search leaves in it is still there when
    // the window is shown.
    TDlgImportar& dialog()
    {
        if (!m_dialog)
            m_dialog = new TDlgImportar(m_context);
        return *m_dialog;
    }
    ShellContext& m_context;
    QPointer<TDlgImportar> m_dialog;
};

} // namespace

void SetupExchange(ShellContext& context)
{
    // The context owns the objects and the hooks only point to them, so they stay valid for as
    // long as the context keeps them.
    context.moduleHooks().exchange = &context.keep(std::make_unique<ExchangeWindows>(context));
    context.moduleHooks().legacyImport = &context.keep(std::make_unique<LegacyImports>(context));
    context.moduleHooks().importData = &context.keep(std::make_unique<ImportWindow>(context));
}
