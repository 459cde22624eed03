#pragma once
// The measurements the evolution-chart customiser offers, by group: the
// fixed catalogue (anthropometry, composition, segmental composition,
// skinfolds, objectives, perimeters, abdominal scan) and the practice's
// control-value parameters, each with its legend text, unit and colour.

#include "core/ColourGeometry.h"

#include <QString>
#include <QStringList>

#include <vector>

struct ChartCatalogueField
{
    QChar grupo;
    QString campo;
    QString texto; // empty: the legend is the record item
    QString unidad;
    TColor color = 0;
};

// A control-value parameter record (kind 17), in the practice's order.
struct ControlParameter
{
    QString id;
    QString nombre;
    QString unidad;
};

// The catalogue: the fixed rows, with `masaMuscular` the page's wording of
// the muscle mass, then group C from the parameters whose trimmed name is
// not empty.
std::vector<ChartCatalogueField> ChartFieldCatalogue(const QString& masaMuscular,
                                                     const std::vector<ControlParameter>& parametros);

// The first menu's groups in order: their letters ("ACBSPOQV"), entries and
// the second menu's headings.
QString ChartCatalogueGroups();
const QStringList& ChartCatalogueGroupNames();
QString ChartCatalogueGroupHeading(QChar grupo);
