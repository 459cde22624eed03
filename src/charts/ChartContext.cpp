#include "charts/ChartContext.h"

#include "core/ColourScheme.h"
#include "core/TextRoutines.h"

QString ChartContext::LabelValue(const QString& line) const
{
    return ValueFromText(LabelText(), line);
}

QColor ChartContext::ColorTexto() const
{
    const QColor c = Palette().ColorTexto;
    return c.isValid() ? c : QColor(Qt::black);
}

QColor ChartContext::ColorTitulo() const
{
    const QColor c = Palette().ColorTextoEtiquetas;
    return c.isValid() ? c : QColor(24, 62, 104);
}
