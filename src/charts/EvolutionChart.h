#pragma once
// The evolution chart: how chosen measurement items of the current patient
// changed over the visits, one series per item, in one of eight chart types.
// This is the engine without widgets: the chart style string, the values
// gathered from the patient's records, the scales and coordinates, the
// painting on any canvas at a drawing scale s, the hover zones and the
// effect of a mouse drag as a pure function of the view.
//
// The frame TFrameGraficoEvolutivo (charts/ui) shows it on screen and
// handles the mouse; the patient report paints it on an image of its own,
// larger (s = 3 on 3100 pixels), with no widget at all.
//
// Hosts use it in this order: set IdPaciente, NombreEstilo, EstiloEnString,
// ImageSize (the picture's size in pixels) and Scale; then CargarEstilo,
// Llenar, Escalar(-1) and Repintar on a canvas of that size.

#include "core/ColourGeometry.h"
#include "core/DateTimeTypes.h"
#include "platform/canvas/FontMetricsSource.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Canvas;

// The chart's records, in their own namespace: the file page has a hot-zone
// record of the same name.
namespace evolution {

// A record that gave a day's values (kept for type -1 only).
struct tregistro
{
    QString Id;
    QString Campos;
};

// One series.
struct tCampo
{
    QString Campo;  // the record item read
    QString Texto;  // display name
    TColor Color = 0; // $00BBGGRR
    QString Unidad; // unit text
};

// One day that holds at least one value.
struct tDiaTD
{
    TDateTime Dia = 0;           // the whole day
    std::vector<double> Valores; // one per series, 0 meaning no value
    int pxi = 0;                 // right x of the day's group of bars (set while painting)
    int pxf = 0;                 // left x of the day's group of bars
    std::vector<tregistro> Registros;
};

// One hover zone of the last paint.
struct tTmZonas
{
    TRect Rect;
    int RegId = 0;
    QString Texto;    // hint text, lines split by CR LF
    TDateTime Fecha = 0; // the day of the point or bar
};

} // namespace evolution

// The chart types (`TipoDeGrafico`).
namespace EvolutionChartType {
constexpr int None = -1;         // reserved: background and title only
constexpr int Lines = 0;         // "Lineas"
constexpr int Bars = 1;          // "Barras"
constexpr int BarChanges = 2;    // "Barras (Diferencias)"
constexpr int LineChanges = 3;   // "Lineas (Diferencias)"
constexpr int PanelLines = 4;    // "Lineas Individuales"
constexpr int PanelBars = 5;     // "Barras Individuales"
constexpr int NarrowBars = 6;    // "Barras Estrechas"
constexpr int VisitLines = 7;    // "Lineas Visitas"
} // namespace EvolutionChartType

// The names under which the chart customiser offers the types 0 to 7, the
// horizontal scale choices 0 to 7 and the vertical ones 0 to 3.
QStringList EvolutionChartTypeNames();
QStringList HorizontalScaleNames();
QStringList VerticalScaleNames();

// Where the chart reads the patient's records: the record facade in the
// program, a fake in tests.
class EvolutionRecordSource
{
public:
    virtual ~EvolutionRecordSource() = default;
    // The "|"-separated ids between from and to whose text contains
    // `filter`, ordered by the item `orderBy` ascending.
    virtual QString GetList(qint64 from, qint64 to, const QString& filter, const QString& orderBy) = 0;
    virtual QString GetReg(const QString& id) = 0;
};

// The cursor of a mouse drag.
enum class DragCursor
{
    None,
    Scroll, // west-east sizing cursor: the date axis or the panels' bars follow the mouse
    Split,  // horizontal split cursor: bars follow the mouse or the date axis zooms
};

// What a drag changes.
struct EvolutionView
{
    double DiasPorPixel = 0;
    TDateTime DiaEnUltimoPixel = 0;
    int OffsetEnPixels = 0;
};

// Days per pixel a zoom may reach: one minute to one year.
inline constexpr double MinDaysPerPixel = 1.0 / 1440.0;
inline constexpr double MaxDaysPerPixel = 365.0;

// A move with the left button held starts a drag once it is more than 5
// pixels away from where the button went down.
bool IsDrag(int fromX, int x);
// The cursor of a drag that starts at height y of an image `height` pixels
// high: the split cursor in the date-axis strip, elsewhere by type.
DragCursor DragCursorAt(int type, int y, int height, int bottomMargin);
// The view after a drag step from fromX to x. A zoom keeps the days per
// pixel between MinDaysPerPixel and MaxDaysPerPixel.
EvolutionView ApplyDrag(const EvolutionView& view, DragCursor cursor, int type, int seriesCount, int fromX, int x,
                        int imageWidth);

class EvolutionChart
{
public:
    using tregistro = evolution::tregistro;
    using tCampo = evolution::tCampo;
    using tDiaTD = evolution::tDiaTD;
    using tTmZonas = evolution::tTmZonas;

    EvolutionChart();

    // Set by the host.
    QString EstiloEnString;
    QString IdPaciente;   // the patient's record id as decimal text
    QString NombreEstilo; // the title when the style gives none
    QSize ImageSize{616, 218}; // the picture in pixels (the frame's size)
    int Scale = 1;       // s: every pixel size, gap and font size is multiplied by it
    // The selected day of the file page (any time of it; 0: none).
    TDateTime SelectedDay = 0;
    // The host's picture behind the chart, and where the chart's top-left
    // corner lies on it; null: the chart fills its own background.
    QImage HostImage;
    QPoint HostOrigin;
    // Colours: the image's own colour, the palette's background and line
    // colours, the font colour of the frame.
    QColor ImageColour;
    QColor ColorFondo;
    QColor ColorLinea;
    QColor FontColour;
    // The frame's font (family and size; the chart multiplies sizes by s).
    QFont ChartFont;
    // Values written along the value axis. The file page's chart shows the
    // values in its hover hints and leaves the axis bare; a printed chart has
    // no hover, so the report's small charts ask for them.
    bool ValoresEnEje = false;
    // How Escalar measures text; Repintar measures with the canvas.
    std::shared_ptr<const FontMetricsSource> Metrics;
    // Translation and date formatting of the dictionary; today's date.
    std::function<QString(const QString&)> Tra;
    std::function<QString(const QString&, TDateTime)> TraFecha;
    std::function<TDateTime()> Clock;

    // The style.
    QString Titulo;
    int TipoDeGrafico = 0;
    int EscalaHorizontal = 0;
    int EscalaVertical = 0;
    bool FondoDeReferencia = false;
    std::vector<tCampo> Campos;

    // The data.
    std::vector<tDiaTD> TD; // newest first
    QString ListaRegistros; // ids read by the last fill, newest first

    // Scales and view.
    double ScaleMin = 0;
    double ScaleMax = 0;
    double PesoMaximo = 0;
    double PesoMinimo = 0;
    double DiferenciaMaximaSup = 0;
    double DiferenciaMaximaInf = 0;
    int MargenSuperiorTitulo = 0;
    int MargenSuperiorEnPixels = 0;
    int MargenInferiorEnPixels = 0;
    int MargenDerechoEnPixels = 0;
    int MargenIzquierdoEnPixels = 0;
    int PixelsDegradado = 0;
    int TamanoFuenteTitulo = 12;
    int OffsetEnPixels = 0;
    double DiasPorPixel = 0.0183;
    TDateTime DiaEnUltimoPixel = 0;
    bool ReasignarOffsetALinearAlaizquierda = false;

    // Hover.
    std::vector<tTmZonas> Zonas;
    int ZonaBajoElRaton = -1;

    // Steps, each when its flag is set: CargarEstilo, Llenar from the
    // source, Escalar(-1), Repintar on the canvas (none: no paint).
    void Execute(bool bCargarEstilo, bool bLlenar, bool bEscalar, EvolutionRecordSource* source,
                 Canvas* canvas);
    void CargarEstilo();
    void Llenar(EvolutionRecordSource& source);
    void Clear();
    // -1: the whole view for all series; a series index: only the margins
    // and the value range of that series (the panel types).
    void Escalar(int nCampo);
    // Paints the whole chart on the canvas, whose size becomes ImageSize.
    void Repintar(Canvas& canvas);

    // Coordinates.
    int DiaAPixel(float day) const;
    int DiaAPixelEnPanel(int left, int width, int panelCount, float day) const;
    int ValorAPixel(float value) const;

    // Zones.
    void Zonas_Add(TRect rect, int regId, TDateTime date, const QString& hint);
    int Zonas_FindByXY(int x, int y) const;
    bool ZonaBajoElRatonDentroDelRango() const;

    EvolutionView View() const { return {DiasPorPixel, DiaEnUltimoPixel, OffsetEnPixels}; }
    void SetView(const EvolutionView& view);

private:
    struct Painting;
    int s() const { return Scale < 1 ? 1 : Scale; }
    QFont FontOfSize(double points) const;
    QString translatedDate(const QString& format, TDateTime day) const;
    QString translate(const QString& text) const;
};
