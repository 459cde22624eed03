#pragma once
// The styles the section buttons of the file page hand on: the evolution
// chart style each section's evolution button shows, the report style each
// report button prints, and the data-folder file that overrides a section's
// built-in chart style.

#include <QString>

#include <functional>
#include <vector>

// A control-value thermometer of the page: its parameter's unit, name and id.
struct ControlValueSeries
{
    QString unidad;
    QString nombre;
    QString campo;
};

struct SectionStyleInput
{
    std::function<QString(const QString&)> tra;
    // The display name of the total muscle mass ("Masa Muscular Total" as the
    // analyser in use calls it).
    QString nombreMasaMuscular = QStringLiteral("Masa Muscular Total");
    // The page's control-value thermometers, in page order.
    std::vector<ControlValueSeries> valores;
};

// The built-in evolution style of an evolution button (`BtnIcoEvo...`),
// with the common chart settings; empty for a button without one.
QString EstiloEvolutivoDeSeccion(const QString& boton, const SectionStyleInput& in);
// The data-folder file whose content replaces a section's built-in style:
// "Recursos\" + T("Sección") + " " + the style's title + ".QBG"; empty when
// the style has no title.
QString FicheroEstiloDeSeccion(const QString& estilo, const std::function<QString(const QString&)>& tra);

// The report buttons with a "Completo" / "Reducido" menu.
bool InformeConMenu(const QString& boton);
enum class OpcionInforme { Unica, Completo, Reducido };
// The report style of a report button (`BtnIcoRpt...`) for the option
// chosen; `sinFacturacion` leaves the cash sheet out. Empty for a button
// without a report.
QString EstiloInformeDeSeccion(const QString& boton, OpcionInforme opcion, bool sinFacturacion,
                               const std::function<QString(const QString&)>& tra);
// The evolution button whose chart the report attaches; empty for none.
QString EvolutivoAdjuntoDeInforme(const QString& boton, OpcionInforme opcion);
