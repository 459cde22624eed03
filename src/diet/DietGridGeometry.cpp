#include "diet/DietGridGeometry.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {
double safeDiv(double a, double b)
{
    return b == 0 ? 0 : a / b;
}
} // namespace

QPoint DietGridGeometry::pixelACelda(double x, double y, double offsetHorz, double offsetVert) const
{
    return QPoint(int(std::trunc(safeDiv(x - offsetHorz, celdaAncho))),
                  int(std::trunc(safeDiv(y - offsetVert, celdaAlto))));
}

QPoint DietGridGeometry::origenCelda(int dia, int comida) const
{
    const QPoint s = aPantalla(dia, comida);
    return QPoint(celdaAncho * s.x(), celdaAlto * s.y());
}

QSize TamanoCelda(double anchoM, double altoM, bool abreviado)
{
    const int w = int(std::lround(anchoM));
    const int h = int(std::lround(altoM));
    return abreviado ? QSize(12 * w + 5, 3 * h + 10) : QSize(18 * w + 5, 5 * h + 5);
}

double ClampOffset(double offset, int visible, int content)
{
    const double low = std::min(0, visible - content);
    return std::clamp(offset, low, 0.0);
}

namespace GridZone {
int IdCelda(int dia, int comida, int kind)
{
    return (dia + 1) * 10000 + (comida + 1) * 100 + kind;
}

std::optional<Decoded> Decode(int id)
{
    if (id < 10000)
        return std::nullopt;
    const int kind = id % 100;
    const int comida = (id / 100) % 100 - 1;
    const int dia = id / 10000 - 1;
    if (comida < 0 || (kind != Nota && kind != Alerta && kind != AlertaTresmo))
        return std::nullopt;
    return Decoded{dia, comida, kind};
}
} // namespace GridZone

int SiguienteTamanoZoom(int tamano, int delta)
{
    if (delta == 0)
        return 10;
    int step = delta <= 0 ? 1 : -1;
    step = -step; // the wheel's sign is turned: a positive delta grows the font
    if (tamano > 11)
        step *= 2;
    return std::clamp(tamano + step, 8, 16);
}

QPoint DestinoTecla(const DietGridGeometry& g, QPoint activa, int key, const QSize& visible)
{
    const int maxCol = g.columnas() - 1;
    const int maxRow = g.filas() - 1;
    if (maxCol < 0 || maxRow < 0)
        return activa;
    auto clampCell = [&](QPoint p) { return QPoint(std::clamp(p.x(), 0, maxCol), std::clamp(p.y(), 0, maxRow)); };
    QPoint p = clampCell(activa);
    const int pageRows = g.celdaAlto > 0 ? visible.height() / g.celdaAlto : 0;
    const int pageCols = g.celdaAncho > 0 ? visible.width() / g.celdaAncho : 0;
    switch (key) {
    case GridKey::Up: p.ry() -= 1; break;
    case GridKey::Down: p.ry() += 1; break;
    case GridKey::Right: p.rx() += 1; break;
    case GridKey::Left: p.rx() -= 1; break;
    case GridKey::PageUp: p.ry() -= pageRows; break;
    case GridKey::PageDown: p.ry() += pageRows; break;
    case GridKey::Home: p.rx() -= pageCols; break;
    case GridKey::End: p.rx() += pageCols; break;
    default: break;
    }
    return clampCell(p);
}

QPointF OffsetsParaVer(const DietGridGeometry& g, const QPoint& celda, const QPointF& offsets, const QSize& visible)
{
    QPointF t = offsets;
    if (g.celdaAncho * (celda.x() + 1) + offsets.x() > visible.width())
        t.setX(visible.width() - g.celdaAncho * (celda.x() + 1));
    if (celda.x() * g.celdaAncho + offsets.x() < 0)
        t.setX(-(celda.x() * g.celdaAncho));
    if (g.celdaAlto * (celda.y() + 1) + offsets.y() > visible.height())
        t.setY(visible.height() - g.celdaAlto * (celda.y() + 1));
    if (celda.y() * g.celdaAlto + offsets.y() < 0)
        t.setY(-(celda.y() * g.celdaAlto));
    return t;
}
