#pragma once
// What the file page's report buttons need of the report customiser
// (`TDlgPersonalizarInformes`), which the reports module registers in the
// context's table (`context.moduleTable<SectionReportLink>()`) from its
// ModuleSetup. Until it does, the buttons say that reports are not
// available.

#include <QString>

#include <functional>

struct SectionReportLink
{
    // Fills the customiser's contents, loads the style saved for the current
    // link, takes the section's style text (settings from the style), applies
    // it and prints it to the full-screen preview with the page-break check
    // off for that print. Keys the customiser does not know are left to it.
    std::function<void(const QString& estilo)> imprimirSeccion;
};
