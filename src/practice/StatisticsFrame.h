#pragma once
// The chart frame of the clinical statistics: one chart painted through the
// canvas from a small table and a style text. The style picks a family: a
// line of dots per year over the months, the yearly totals, one horizontal
// arrow per patient (before and after, against the age; optionally over the
// BMI or body-fat bands) or a donut pie of categories with a wrapped legend.
// Points, arrows and legend entries carry hover zones (a pie legend entry
// also owns its slice); the hovered zone is outlined with a glow.

#include "core/ColourGeometry.h"
#include "patients/UnitModBio.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class Canvas;

namespace stats {

// The chart's data: rows of numbers, laid out by family (field 0 the year,
// 1-12 the months, 13 the total; or 0 the patient id, 1 the age, 3 the final
// value, 4 the initial value; or 0 the sex, 1..n-2 the classes, n-1 the
// total).
struct FrameTable
{
    bool active = false;
    int fieldCount = 0;
    std::vector<std::vector<double>> rows;
    double at(size_t row, int field) const
    {
        return field >= 0 && size_t(field) < rows[row].size() ? rows[row][size_t(field)] : 0.0;
    }
};

struct tTmZonas
{
    QRect Rect;
    qint64 RegId = 0;
    QString Texto;
    double AngIni = 0, AngFin = 0;
};

// The style items the frame reads ("Key:Value" or "Key=Value" per line).
struct FrameStyle
{
    int IdEstilo = 0;
    QString Modo, Titulo, Titulo2, FormatoX, FormatoY, t2, SexoText;
    int Sexo = 0;
    double IncX = 0, IncY = 0; // 0 automatic
    static FrameStyle Read(const QString& text);
};

// What the frame takes from the rest of the program.
struct FrameServices
{
    std::function<QString(const QString&)> tra;            // translation; identity when empty
    std::function<QString(qint64)> nombrePaciente;         // the "Nombre" item of a patient
    std::function<QString(int month, bool longName)> mes; // translated month names
    std::function<QString(double)> money;                  // a money value in the system's format
    int criterio = 0;                                      // the obesity criterion
    const TBio* bio = nullptr;
    bool usarGrasaDir = false;                             // the sport-nutrition fat cut-offs
};

class TFrameGrafico
{
public:
    QString styleText;
    FrameTable Cds;
    FrameServices services;
    QFont font;                 // the frame's font
    QColor ColorFondo = QColor(255, 255, 255);
    int Definicion = 1;

    // Paints the whole chart on the canvas of the given size.
    void Repintar(Canvas& canvas, int width, int height, bool ResetZonas, bool ResetOffset);

    bool ZonaBajoElRatonDentroDelRango() const { return ZonaBajoElRaton >= 0 && ZonaBajoElRaton < int(Zonas.size()); }
    int ZonaEnPunto(int X, int Y) const;
    bool PuntoEnPorcion(int X, int Y, double a, double b) const;
    void AgregaZona(QRect rect, qint64 regId, const QString& texto);

    double ValorXaPixel(double x) const;
    double ValorYaPixel(double y) const;
    double PixelXaValor(double px) const;
    double PixelYaValor(double py) const;

    // Only the pie changes colours with the hovered zone; the other charts
    // change only by the glow, so a hover may redraw the glow over the
    // chart painted without it.
    bool HoverOnlyGlows() const { return !m_pastel; }
    // The outline glow around the hovered zone.
    void PintaResalte(Canvas& canvas) const { Glow(canvas); }

    // The hover text of the zone under the mouse, after a move (true when
    // the hovered zone changed and the chart must repaint).
    bool MouseMove(int X, int Y);
    void MouseLeave() { ZonaBajoElRaton = -1; }

    std::vector<tTmZonas> Zonas;
    int ZonaBajoElRaton = -1;
    int IdEstilo = 0;
    double vxmin = 0, vxmax = 0, vymin = 0, vymax = 0;
    int msup = 0, minf = 0, mizq = 0, mder = 0, w = 0, h = 0;
    int Width = 0, Height = 0;
    QPointF lCentro;
    double lRadInt = 0, lRadExt = 0;

private:
    bool m_pastel = false;
    void PintarPastel(Canvas& canvas, const FrameStyle& st, bool ResetZonas, bool ResetOffset);
    void PintaFlecha(Canvas& canvas, double xs, double xe, double y, double d) const;
    void Glow(Canvas& canvas) const;
    QString tra(const QString& s) const { return services.tra ? services.tra(s) : s; }
};

// The point at radius r and fraction f of a turn: 0 at 12 o'clock, clockwise.
QPointF FramePuntoPolar(QPointF centre, double r, double f);
// One slice or disc of the frame's pie (a wedge from the centre without gap).
void PintaPorcion(Canvas& canvas, QPointF centre, const QColor& colour, double R, double a, double b, double gap);
// The colour of the arrow of a change from xs to xe: black under 1 px; style
// 24 an increase green and a decrease red, other styles the opposite; alpha 128.
QColor ColorFlecha(int idEstilo, double xs, double xe);
// The class colour of pie category i (1-based) of a style.
QColor ColorCategoria(int idEstilo, int i, const std::vector<tCorte>& cortes);

} // namespace stats
