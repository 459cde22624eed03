#pragma once
// Geometry of the painted diet grid: orientation, cell size from the font,
// pixel to cell mapping, offset clamping, the ids of the click zones, the
// zoom steps and the key moves of the active cell. Pure rules, no widgets.
//
// Screen coordinates are (column, row) of the cell image; model
// coordinates are (day, meal slot). In the horizontal layout columns are
// days; in the vertical one (ModoVertical) rows are days.

#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

struct DietGridGeometry
{
    bool vertical = false;
    int nDias = 0;
    int nComidas = 0;
    int celdaAncho = 0;
    int celdaAlto = 0;

    int columnas() const { return vertical ? nComidas : nDias; }
    int filas() const { return vertical ? nDias : nComidas; }
    // Size of the cell bitmap.
    QSize bitmapSize() const { return QSize(celdaAncho * columnas(), celdaAlto * filas()); }
    // Screen cell of a pixel of the cell image (PixelACelda); a zero cell
    // size gives column or row 0.
    QPoint pixelACelda(double x, double y, double offsetHorz, double offsetVert) const;
    // Model cell (day, meal) of a screen cell and back.
    QPoint aModelo(const QPoint& screen) const { return vertical ? QPoint(screen.y(), screen.x()) : screen; }
    QPoint aPantalla(int dia, int comida) const { return vertical ? QPoint(comida, dia) : QPoint(dia, comida); }
    // True when the model cell lies inside the diet.
    bool dentro(int dia, int comida) const { return dia >= 0 && dia < nDias && comida >= 0 && comida < nComidas; }
    // Top-left pixel of a model cell in the bitmap.
    QPoint origenCelda(int dia, int comida) const;
};

// Cell size from the width and height of "M" in the grid font.
QSize TamanoCelda(double anchoM, double altoM, bool abreviado);

// An offset clamped to [visible − content, 0]; 0 when the content is smaller.
double ClampOffset(double offset, int visible, int content);

// Zone ids of the cell image: note, alert, interaction alert of a cell.
namespace GridZone {
constexpr int Nota = 1;
constexpr int Alerta = 3;
constexpr int AlertaTresmo = 4;
constexpr int AvisoPremisas = 9999;
constexpr int Menos = 1000; // added to a day (1-based) or slot (0-based) id
int IdCelda(int dia, int comida, int kind);
struct Decoded
{
    int dia = -1;
    int comida = -1;
    int kind = 0;
};
// The cell and kind of a cell zone id; nullopt for 9999 and ids of no cell.
std::optional<Decoded> Decode(int id);
} // namespace GridZone

// The next font size of a zoom step (Ctrl + wheel, zoom commands): delta
// 0 resets to 10; otherwise one step (two above size 11), larger for a
// positive delta and smaller for a negative one, limited to 8..16.
int SiguienteTamanoZoom(int tamano, int delta);

// A meal name shortened for the horizontal meal bar: when wider than the
// room, characters are dropped from the end until the name plus "." fits.
template <typename Measure>
QString AcortaNombreComida(const QString& name, int room, Measure width)
{
    if (width(name) <= room)
        return name;
    QString s = name;
    while (!s.isEmpty() && width(s + u'.') > room)
        s.chop(1);
    return s + u'.';
}

// Key codes the key edit moves the active cell with.
namespace GridKey {
constexpr int PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40;
}
// The screen cell a key moves the active cell to (clamped into the grid);
// the cell itself for other keys. visible is the image size in pixels.
QPoint DestinoTecla(const DietGridGeometry& g, QPoint activa, int key, const QSize& visible);
// The offsets that bring a screen cell into view (the current ones when it
// is visible).
QPointF OffsetsParaVer(const DietGridGeometry& g, const QPoint& celda, const QPointF& offsets, const QSize& visible);
