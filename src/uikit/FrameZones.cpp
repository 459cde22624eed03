#include "uikit/FrameZones.h"

#include "core/RecordText.h"

void tFocos::Append(const QRect& rect, int Id, const QString& Text, bool SinRepetidos)
{
    if (SinRepetidos) {
        const int i = BuscarPorId(Id);
        if (i >= 0) {
            Zonas[i].r = rect;
            Zonas[i].Tx = Text;
            return;
        }
    }
    tZona z;
    z.r = rect;
    z.Id = Id;
    z.Tx = Text;
    Zonas.append(z);
}

int tFocos::Buscar(int x, int y) const
{
    for (int i = int(Zonas.size()) - 1; i >= 0; --i) {
        const tZona& z = Zonas.at(i);
        if (z.PolHint && z.PolHint->containsPoint(QPointF(x, y), Qt::WindingFill))
            return i;
        if (z.r.contains(x, y))
            return i;
    }
    return -1;
}

int tFocos::BuscarPorId(int Id) const
{
    for (int i = int(Zonas.size()) - 1; i >= 0; --i)
        if (Zonas.at(i).Id == Id)
            return i;
    return -1;
}

void tFocos::Empty()
{
    Zonas.clear();
    BajoElRaton = -1;
}

void tColumnas::AnchosDeColumnas(const QString& s)
{
    Columna.clear();
    const int n = PipeCount(s);
    int offset = 0;
    for (int i = 1; i <= n; ++i) {
        const int ancho = PipeItemInt(s, i);
        Columna.append({offset, ancho});
        offset += ancho;
    }
}
