#pragma once
// Painting of the diet grid through the canvas layer: one cell (plate,
// icons, names with Spanish hyphenation, repetition mark, premises
// warning, nutrient bars), the meal and day header bars and the corner,
// with the click zones each registers. The recipe and group facts come
// from DietGridBank, loaded once from the bank so that painting never
// touches the database.

#include "core/ColourGeometry.h"
#include "diet/DietGridGeometry.h"
#include "diet/DietModel.h"
#include "uikit/FrameZones.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>
#include <memory>

class Canvas;
class TVM_Q11;

// The group of fitness exercises, whose names carry a "> " prefix.
constexpr int GrupoEjercicioFisico = 999001;

// What the grid, the note editor and the typed entry read of a recipe.
struct DietGridRecipe
{
    QString Nombre;
    TColor Color = 0xFFE6CE; // BuscaColorReceta
    double kcalorias = 0;
    double Protidos = 0;
    double Glucidos = 0;
    double Lipidos = 0;
    double GrasasSatur = 0;
    double GrasasPoliInSatur = 0;
    double GrasasMonoInSatur = 0;
    int IdIngrediente = 0;
    int GrMin = 0;
    int GrMax = 0;
    double Agua = 0;
    double Fibra = 0;
};

class DietGridBank
{
public:
    // Reads recipes, groups, group links and recipe colours from the bank.
    static DietGridBank load(TVM_Q11& vm);

    void addRecipe(int id, const DietGridRecipe& r) { m_recipes.insert(id, r); }
    void addGroup(int id, const QString& nombre) { m_groups.insert(id, nombre); }
    void addLink(int idGrupo, int idReceta);

    const DietGridRecipe* receta(int id) const;
    bool tieneGrupo(int id) const { return m_groups.contains(id); }
    QString nombreGrupo(int id) const { return m_groups.value(id); }
    bool enGrupo(int idGrupo, int idReceta) const;
    // Every group (id, name), and every recipe id.
    const QHash<int, QString>& grupos() const { return m_groups; }
    QList<int> recetas() const { return m_recipes.keys(); }
    // Recipes linked to the group, in id order.
    QList<int> recetasDelGrupo(int idGrupo) const;
    // Display colour of a recipe ($FFE6CE when the bank has no colour for it).
    TColor BuscaColorReceta(int id) const;

private:
    QHash<int, DietGridRecipe> m_recipes;
    QHash<int, QString> m_groups;
    QHash<int, QList<int>> m_links; // group -> recipes
};

// The settings the grid reads at paint time.
struct DietGridOptions
{
    bool ModoAbreviado = false;       // BtnChkModoAbreviado
    bool SoloNutrientes = false;      // BtnChkSoloNutrientes
    bool ColoresVivos = false;        // BtnChkColoresVivos
    bool MostrarRepeticiones = false; // BtnChkMostrarRepeticiones
    bool EsModoDeportivo = false;
    bool operator==(const DietGridOptions&) const = default;
};

// Score colour ramp: below 25 black; 25..50 black to red; 50..75 red to
// orange; 75..100 orange to green.
TColor Error2Color(double v);

// The paragraph painter with hyphenation; returns the height used.
int ParrafoGuiones(Canvas& canvas, const TRect& rect, const QString& text, const QColor& colour);

// The lines of the names the grid paints, kept by text, box size, font and
// metrics: a diet shows a handful of distinct names in hundreds of cells, so
// each is broken into lines once.
class DietTextLayouts
{
public:
    const ParrafoSilabeado& lineas(const FontMetricsSource& metrics, const QFont& font, int width, int height,
                                   const QString& text);
    void clear()
    {
        m_lineas.clear();
        m_anchos.clear();
    }
    int size() const { return int(m_lineas.size()); }

private:
    QHash<QString, ParrafoSilabeado> m_lineas;
    QFont m_font;
    QString m_fontKey;
    // The widths measured for the lines tried, in m_font with the metrics
    // last given: names that end alike try the same lines.
    QHash<QString, qreal> m_anchos;
    const FontMetricsSource* m_anchosMetrics = nullptr;
};

// The icon images one paint of the cells draws, looked up in the icon
// library's cache once per name, size and state: a paint draws the same few
// icons four times a cell.
class DietGridIcons
{
public:
    const QImage& imagen(const QString& name, int w, int h, bool disabled);

private:
    struct Entry
    {
        QString name;
        int w = 0;
        int h = 0;
        bool disabled = false;
        QImage image;
    };
    std::vector<Entry> m_entries;
};

// The backgrounds and plates of the cells one paint draws, copied straight
// into the bitmap row by row. A plate whose edges lie on whole pixels is its
// colour inside them and the background outside, so only the rows through
// its rounded corners need the rasterizer: they are drawn with
// Canvas::fillRoundedRect once per colour and size, and a cell keeps the
// pixels of painting its background and then its plate.
class DietGridPlates
{
public:
    // Fills `cell` with `fondo` and paints on it the rounded rectangle
    // `plate` (in the cell's coordinates) in the opaque `colour`; false,
    // painting nothing, when the plate or the colours are not of that kind
    // or the cell is not wholly in the bitmap.
    bool pinta(QImage& bitmap, const QRect& cell, const QRectF& plate, qreal radius, const QColor& colour,
               const QColor& fondo);

private:
    struct Entry
    {
        QRgb colour = 0;
        QRgb fondo = 0;
        int radius = 0;
        int width = 0;
        QRect plate;
        // The kinds of row of such a cell: the background, a row through the
        // plate's straight sides, then the rows through its top corners and
        // those through its bottom corners.
        QImage rows;
    };
    const QImage& filas(int width, const QRect& plate, int radius, const QColor& colour, const QColor& fondo);
    std::vector<Entry> m_entries;
};

// Everything a painter of the grid reads.
struct DietGridPaintContext
{
    const TDieta_Q11* dieta = nullptr;
    const DietGridBank* bank = nullptr;
    DietGridGeometry geo;
    DietGridOptions opciones;
    QFont font;
    // Zones are registered only while the generator is not running.
    bool registrarZonas = true;
    // Where the lines of names are kept; none: each is broken anew.
    DietTextLayouts* textos = nullptr;
    // Where the icon images of one paint are kept; none: each is looked up.
    DietGridIcons* iconos = nullptr;
    std::function<QString(const QString&)> tra;
    std::function<QString(int idReceta)> recetaRepetida;
    // Per-day score (0..100) for the day headers.
    std::function<double(int dia1)> aciertoDia;
    std::function<QString(int dia1)> nombreDia;   // label of a day header
    std::function<QString(int comida)> nombreComida; // name of a slot's meal type

    QString Tra(const QString& s) const { return tra ? tra(s) : s; }
};

namespace DietGridPaint {
// Icon boxes of a cell: size L, step D and the icon column.
struct IconBoxes
{
    int L = 0;
    int D = 0;
    int x = 0;
    QRect icono(int y0, int k) const { return QRect(x, y0 + 7 + k * D, L, L); }
    // The hit zone of an icon: its inner square from 10 % to 90 %.
    QRect zona(int y0, int k) const;
};
IconBoxes Iconos(const DietGridPaintContext& ctx, qreal alturaAi, int x0);

// The cell's base colour and font colour.
TColor ColorBase(const DietGridPaintContext& ctx, const tPlato& p);

// The texts of a cell: group line and recipe line.
QString TextoGrupo(const DietGridPaintContext& ctx, const tPlato& p);
QString TextoReceta(const DietGridPaintContext& ctx, const tPlato& p);
// Text of the premises warning hint.
QString TextoAvisoPremisas(const DietGridPaintContext& ctx, const tPlato& p);

// The plate a cell is painted on, in the cell's coordinates, and its corners' radius.
QRectF Placa(const DietGridGeometry& geo);
constexpr qreal kRadioPlaca = 3;

// Paints cell (d, c) with its box at (0, 0) (the caller translates) and
// registers nothing; without the plate when the caller has painted it.
void PintaContenidoCelda(Canvas& canvas, const DietGridPaintContext& ctx, int d, int c, bool conPlaca = true);
// Registers the zones of cell (d, c) with its real position in the bitmap.
void ZonasCelda(const DietGridPaintContext& ctx, qreal alturaAi, int d, int c, tFocos& focos);
// Paints cell (d, c) at its place and registers its zones (PintarCelda).
void PintarCelda(Canvas& canvas, const DietGridPaintContext& ctx, int d, int c, tFocos& focos);
// Every cell of the diet into a canvas of the bitmap size.
void PintarCeldas(Canvas& canvas, const DietGridPaintContext& ctx, tFocos& focos);
// A key of everything one cell's picture depends on, for caching; fontKey,
// when given, is ctx.font.key() (worked out once for many cells).
QString ClaveCelda(const DietGridPaintContext& ctx, int d, int c, const QString* fontKey = nullptr);

// Bars. The sizes come from the font; the painters clear the canvas and
// register the bar's zones; hovered is the zone index under the pointer.
int AlturaBarraComidasVertical(const Canvas& canvas);
int AnchoBarraComidasHorizontal(const Canvas& canvas, const DietGridPaintContext& ctx, bool contraido);
void PintaBarraComidas(Canvas& canvas, const DietGridPaintContext& ctx, int barWidthOrHeight, tFocos& focos,
                       int hovered);
QSize TamanoBarraDias(const Canvas& canvas, const DietGridPaintContext& ctx, bool pasteles);
void PintaBarraDias(Canvas& canvas, const DietGridPaintContext& ctx, bool pasteles, tFocos& focos, int hovered,
                    const std::function<void(Canvas&, const QRectF&, int, tFocos&)>& anillo = {});
void PintaEsquina(Canvas& canvas, const DietGridPaintContext& ctx, bool contraido, bool pasteles, tFocos& focos,
                  int hovered);
} // namespace DietGridPaint

class FontMetricsSource;
class QPainter;

// What each cell of the bitmap shows, kept by everything it shows
// (ClaveCelda), so that a repaint lays out and paints only the cells whose
// content or size changed. A content is painted straight onto the bitmap
// once and copied from that cell to every other cell that shows it while
// that cell still does; only PintarCelda, which paints one cell on its own,
// keeps a picture of it.
class DietGridCellCache
{
public:
    explicit DietGridCellCache(std::shared_ptr<const FontMetricsSource> metrics = {});

    // Paints cell (d, c) at its place in the bitmap and registers its zones.
    void PintarCelda(QPainter& bitmap, const DietGridPaintContext& ctx, int d, int c, tFocos& focos);
    // Registers the zones of every cell and paints the cells that lie in
    // `visible` (bitmap coordinates; a null rectangle: every cell). When the
    // bitmap is the one this cache painted last and nobody changed it since,
    // cells that show the same picture are not copied again; cells outside
    // `visible` keep what they show until PintarVisibles reaches them.
    void PintarCeldas(QImage& bitmap, const DietGridPaintContext& ctx, tFocos& focos,
                      const QRect& visible = QRect());
    // Paints the cells in `visible` whose picture is not the one they show
    // (after a scroll, or before the whole bitmap is read).
    void PintarVisibles(QImage& bitmap, const DietGridPaintContext& ctx, const QRect& visible);
    void clear()
    {
        m_pictures.clear();
        m_shown.clear();
        m_fuentes.clear();
        m_textos.clear();
    }
    int size() const { return int(m_pictures.size()); }

private:
    void pinta(QPainter& bitmap, const DietGridPaintContext& ctx, const QString& key, int d, int c);
    QHash<QString, QImage>::const_iterator guarda(const QString& key, const QImage& picture);
    // Paints cell (d, c) straight onto the bitmap, keeping no picture; the
    // canvas draws with the bitmap's painter.
    void pintaDirecta(QImage& image, QPainter& bitmap, Canvas& canvas, DietGridPlates& placas,
                      const DietGridPaintContext& ctx, int d, int c);
    // Paints the cells in `visible` that differ; the bitmap must be the one shown.
    void pintaDistintas(QImage& bitmap, const DietGridPaintContext& ctx, const QRect& visible);
    // Forgets what the bitmap's cells show (another bitmap, or one changed
    // from outside).
    void olvidaMostradas(size_t cells);
    // Copies what cell `from` shows onto cell `to` (indexes day by meal).
    static void copiaCelda(QImage& bitmap, size_t from, size_t to, const DietGridGeometry& geo);
    std::shared_ptr<const FontMetricsSource> m_metrics;
    DietTextLayouts m_textos;
    QHash<QString, QImage> m_pictures;
    // The key of the picture at each cell of the bitmap painted last.
    std::vector<QString> m_shown;
    // A cell of that bitmap painted with each content: copied from while it
    // still shows it.
    QHash<QString, size_t> m_fuentes;
    qint64 m_shownBitmap = 0;
};
