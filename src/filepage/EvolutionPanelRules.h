#pragma once
// The rules of the evolution panel's controls under the file page: the
// saved-styles menu, which chart-type and scale menus apply to a chart type,
// and how a data-table row puts its variable on the chart.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

// The saved-styles menu: every style (the one shown marked ">> "), a
// separator when there are styles, and the customiser's entry last.
QStringList MenuDeEstilosGuardados(const QStringList& nombres, const QString& actual,
                                   const std::function<QString(const QString&)>& tra);
// The style name of a chosen item (without the ">> " mark).
QString NombreDeEstiloElegido(const QString& item);

// The chart type of a style ("CbxTipoDeGrafico", 0 when absent), and which
// of the two scale menus apply to it: the time scale to the charts drawn
// against time (0, 3, 4), the value scale to 0, 1, 4, 5 and 6.
int TipoDeGraficoDe(const QString& estilo);
bool EscalaDeTiempoAplicable(int tipo);
bool EscalaDeValoresAplicable(int tipo);
bool GraficoContraTiempo(int tipo);

// A data-table variable (caption, item name, unit) as the only one on the chart.
QString EstiloDeVariable(const QString& texto, const QString& campo, const QString& unidad);
// The variable added to the style under the first free number, in the
// colour given; empty when the style already plots that item.
QString AnadirVariableAlEstilo(const QString& estilo, const QString& texto, const QString& campo, const QString& unidad,
                               const QColor& color);
