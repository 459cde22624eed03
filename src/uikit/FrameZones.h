#pragma once
// The click zones of a painted page (`tFocos`) and the column layout of the
// drawing frame (`tColumnas`): what a painter registers while it draws, and
// how a mouse point finds its zone. Used by the drawing frame and on their
// own by other painters (grids, lists, charts).

#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QString>

#include <optional>

// A rectangle given by its edges: left and top inside, right and bottom outside.
inline QRect EdgesRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

struct tZona
{
    QRect r;
    int Id = 0;
    QString Tx;
    // When set (by an owner), the zone is also hit inside this polygon.
    std::optional<QPolygonF> PolHint;
};

class tFocos
{
public:
    // The hovered index of owners that use the list on their own.
    int BajoElRaton = -1;
    QList<tZona> Zonas;

    // With SinRepetidos and a zone of that id present, that zone's rectangle
    // and text are replaced; otherwise a new zone is added at the end.
    void Append(const QRect& rect, int Id, const QString& Text, bool SinRepetidos = false);
    // The index of the zone holding the point, the last added first; -1 when none.
    int Buscar(int x, int y) const;
    // The index of the last zone with that id; -1 when none.
    int BuscarPorId(int Id) const;
    void Empty();
    int Count() const { return int(Zonas.size()); }
};

struct tColumna
{
    int Offset = 0;
    int Ancho = 0;
};

struct tColumnas
{
    QList<tColumna> Columna;
    // One column per item of the "|"-list of widths; each column starts where
    // the one before it ends, the first at x = 0.
    void AnchosDeColumnas(const QString& s);
};
