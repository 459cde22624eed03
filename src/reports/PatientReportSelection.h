#pragma once
// `AplicarCambios` as a pure decision: from the content tree, the report
// options and the file page's elements (their `available` flags) and latest
// body-composition record, which report pages and bands print, the
// orientation of the evolution page, which pages may continue on the page
// before, and the evolution charts chosen. The dialog applies the result to
// the report.

#include "reports/PatientReportContent.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace patientreport {

// The report's pages in printing order (ViScan, Pliegues, Tendencias and
// ModeloCC never print and are not built).
extern const char* const ReportPages[];
extern const int ReportPageCount;

struct SelectionInput
{
    const ContentTree* tree = nullptr;
    ElementIndex page;
    bool saltoDePagina = false;     // "Salto de Página"
    bool evolutivosVertical = false; // "Mostrar Evolutivos en Vertical"
    bool esInBody = false;
    QString regBioimpedancia;
};

struct Selection
{
    // Page name -> shown.
    QHash<QString, bool> pages;
    // Page name -> may continue on the page before (not a new sheet).
    QHash<QString, bool> continues;
    bool evolutivosApaisado = true;
    // Band or object name -> shown (only the ones the selection decides).
    QHash<QString, bool> bands;
    // "|"-list of the chosen evolution charts' captions, each followed by "|".
    QString listaDeGraficosEvolutivos;
    int filasEvolutivos = 0;
    // `Child3` stretches (not an InBody analyser).
    bool child3Stretch = true;
    // `Child34` stretches (typology or somatotype shown).
    bool child34Stretch = false;
    // The objectives pictures must be rendered before the report (the
    // objectives page shows and `PtEstadoActual` is not on the page).
    bool renderObjetivos = false;

    bool page(const QString& name) const { return pages.value(name, false); }
    // No page prints: every entry of the tree is excluded or not available.
    bool empty() const
    {
        for (auto it = pages.cbegin(); it != pages.cend(); ++it)
            if (it.value())
                return false;
        return true;
    }
    bool band(const QString& name, bool otherwise = true) const { return bands.value(name, otherwise); }
};

Selection AplicarCambios(const SelectionInput& input);

} // namespace patientreport
