#include "diet/ui/DietMap.h"

#include <QPainter>

namespace {

QColor withHueOf(const QColor& base, const QColor& hueSource)
{
    const int hue = hueSource.hslHue() < 0 ? 0 : hueSource.hslHue();
    return QColor::fromHsl(hue, base.hslSaturation(), base.lightness());
}

} // namespace

QColor RecipeHue(int idReceta)
{
    // A stable hue per recipe spread round the colour circle.
    const int hue = int((quint32(idReceta) * 2654435761u) % 360u);
    return QColor::fromHsl(hue, 160, 128);
}

void PaintDietMap(QImage& image, const TDieta_Q11& dieta, bool ModoVertical,
                  const std::function<QColor(int idReceta)>& colorReceta)
{
    image.fill(Qt::white);
    const int dias = dieta.GetNumDias();
    const int comidas = dieta.GetNumPlatos();
    if (dias == 0 || comidas == 0)
        return;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double W = image.width();
    const double H = image.height();
    const int cols = ModoVertical ? comidas : dias;
    const int rows = ModoVertical ? dias : comidas;
    const QColor light = QColor::fromHsl(0, 64, 225);
    const QColor dark = QColor::fromHsl(0, 64, 180);
    const QColor theme(0x40, 0x80, 0xC0);
    for (int i = 0; i < dias; ++i) {
        const auto& day = dieta.Platos[size_t(i)];
        for (int j = 0; j < comidas && j < int(day.size()); ++j) {
            const tPlato& c = day[size_t(j)];
            QColor colour;
            if (!c.Alerta.isEmpty())
                colour = withHueOf(dark, QColor(0xFF, 0x80, 0x00));
            else if (c.Receta > 0)
                colour = withHueOf(light, colorReceta ? colorReceta(c.Receta) : RecipeHue(c.Receta));
            else
                colour = withHueOf(light, theme);
            if (c.Selected)
                colour = withHueOf(dark, colour);
            const int x = ModoVertical ? j : i;
            const int y = ModoVertical ? i : j;
            p.setBrush(colour);
            p.drawRect(QRectF(x * W / cols, y * H / rows, W / cols, H / rows).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
}
