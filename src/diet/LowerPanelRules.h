#pragma once
// Rules of the diet window's lower panel and toolbar that need no widgets:
// the list frame's wrapping layout of equal cells and its hit test, the
// recipe filter and the hint that states it, the texts of the current
// recipe's card, the recipe colour rule shared by the lists, the grid and the
// generator's map, the enabling of "Ver Receta..." and "Ver Grupo...", the
// toolbar's overflow into its "..." button and the arrow of the right
// panel's width toggle. The painters of a list cell and of the card live
// here too, on the canvas layer.

#include "core/ColourGeometry.h"
#include "diet/DietModel.h"
#include "uikit/FrameZones.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class Canvas;
class DietGridBank;

namespace LowerPanel {

using Translate = std::function<QString(const QString&)>;

// The kind of a list frame.
enum class tTipo { tlGrupos, tlRecetas, tlRecetaActual };

// The wrapping grid of a list: `Cols` columns of equal cells with a gap of
// `Margen` pixels, and one row more than the full rows (an empty list is
// one row high; six items in three columns take three rows).
struct ListaLayout
{
    int CeldaAncho = 1;
    int CeldaAlto = 1;
    int Margen = 3;
    int Cols = 1;
    int Rows = 1;
    int Count = 0;

    static ListaLayout Calcula(int anchoFrame, int celdaAncho, int celdaAlto, int count);
    // The bitmap the cells need.
    QSize Bitmap() const;
    // The cell of an item in bitmap coordinates.
    QRect RectDeCelda(int index) const;
    // The item under a point of the image (the bitmap scrolled by offsetY,
    // zero or negative); -1 when none. Points in a gap belong to the cell on
    // their left or above.
    int IndiceEnPunto(int x, int y, double offsetY) const;
};

// An offset of a bitmap scrolled inside an image: zero or negative, and 0
// when the bitmap is not larger than the image.
double ClampOffset(double offset, int imagen, int bitmap);

// The recipe filter of the lower panel. Setting one filter clears the other.
struct FiltroRecetas
{
    bool GrupoActual = false; // VerRecetasGrupoActual
    int IdGrupo = 0;          // VerRecetasIdGrupo
    int IdPalabra = 0;        // VerRecetasIdPalabra
    bool operator==(const FiltroRecetas&) const = default;
};

// 1 current group, 2 a chosen group, 3 a word, 4 all.
int TipoFiltro(const FiltroRecetas& f);

// `BtnRecetasOptsClick` without a sender: brings the filter up to date with
// the active cell's group (0 none) and returns the hint that states it. A
// name lookup returns an empty text for a missing row. Without days the
// filter stays as it is and the hint is the kind's text alone.
QString RecetasOptsHint(FiltroRecetas& f, bool hayDias, int grupoCeldaActiva,
                        const std::function<QString(int)>& nombreGrupo,
                        const std::function<QString(int)>& nombrePalabra, const Translate& tra);

// ---- The current recipe's card

// "Entre enero y marzo." (months outside 1..12 are taken to the nearest end).
QString TextoEstacionalidad(int mesInicial, int mesFinal, const Translate& tra);
// "Sin limite." or "Cada N días.".
QString TextoRepeticion(int repeticion, const Translate& tra);
// "100 gramos." or "Entre 80 y 120 gramos.".
QString TextoRacion(double grMin, double grMax, const Translate& tra);
// The ingredients of a recipe (grams, ingredient id) in the card's order:
// keys "0000=id" sorted as text and listed from last to first, so the
// heaviest comes first.
std::vector<std::pair<int, int>> IngredientesOrdenados(const std::vector<std::pair<double, int>>& filas);

// What the card shows of one recipe.
struct FichaReceta
{
    bool Existe = false;
    int Id = 0;
    QString Nombre;
    int MesInicial = 1;
    int MesFinal = 12;
    int Repeticion = 0;
    double GrMin = 0;
    double GrMax = 0;
    int IdIngrediente = 0;
    QString IngredientePrincipal; // empty: unknown
    QString Elaboracion;
    // (grams, ingredient name or "<id>") in the card's order.
    std::vector<std::pair<int, QString>> Ingredientes;
};

// One cell of the card (0 general data, 1 ingredients, 2 elaboration).
void PintaCeldaFicha(Canvas& canvas, int index, const QRect& re, const FichaReceta& ficha, const Translate& tra);

// ---- List cells

// What a list cell paints from its item.
struct CeldaLista
{
    tTipo Tipo = tTipo::tlGrupos;
    QString Texto;            // group name; recipe name ("<receta id>" when missing)
    TColor ColorReceta = 0;   // recipes: BuscaColorReceta
    double Protidos = 0, Glucidos = 0, Lipidos = 0, Agua = 0, Fibra = 0;
    bool Seleccionada = false;
    bool Hover = false;
};

// The cell's fill colour (the pastel of its hue; darker when selected).
TColor ColorCeldaLista(const CeldaLista& c, TColor colorLinea);
// The four segments (protein, carbohydrate, fat, fibre) of the
// macronutrient strip, as widths of a strip of the given width.
std::array<double, 4> SegmentosMacro(const CeldaLista& c, double ancho);
void PintaCeldaLista(Canvas& canvas, const QRect& re, const CeldaLista& c, TColor colorLinea);

// ---- Recipe colour

// `BuscaColorReceta`: the colour of the family of the recipe's main
// ingredient. familias: the ingredient's family links in order; colores:
// the families' colours. $FFE6CE when the recipe, the first link or that
// family is missing; when the first family's colour is 0 up to three
// further links are tried; 0 when all are 0.
TColor BuscaColorReceta(bool recetaExiste, const QList<int>& familias, const QHash<int, TColor>& colores);
constexpr TColor ColorRecetaPorDefecto = 0xFFE6CE;

// ---- Recipe actions

// Any selected cell on a free day (`DesactivaSiDiaLibre`).
bool HaySeleccionEnDiaLibre(const TDieta_Q11& d);
// "Ver Receta..." (grupo false) or "Ver Grupo..." (grupo true) enabled: a
// cell active, days, a recipe (group) in it, not a template; then no
// selected cell on a free day and a privilege "A" or "P".
bool VerRecetaHabilitada(const TDieta_Q11& d, int dia, int comida, bool grupo, bool esPlantilla, bool privilegios);

// ---- Toolbar

// The toolbar's layout: where each button goes (its left edge; out of sight
// at the panel width + 10) and which buttons the "..." menu lists, in order.
struct DistribucionBarra
{
    QList<int> Lefts;   // one per button, in layout order
    QList<int> Resto;   // indexes of the buttons in the overflow menu
    bool RestoVisible = false;
    int RestoLeft = 0;  // where the "..." button goes when shown
};
// anchos: the widths of the buttons after "Cerrar", in layout order.
// cerrarLeft and cerrarTop: "Cerrar"'s offsets (the gap between buttons is
// its top offset); the first button follows "Cerrar"'s right edge.
DistribucionBarra DistribuyeBarra(int anchoPanel, int cerrarLeft, int cerrarTop, int cerrarAncho,
                                  const QList<int>& anchos);

// The arrow of the right panel's width toggle, and the width a click gives.
QString FlechaZoom(int anchoPanel);
int AnchoTrasZoom(int anchoPanel);

} // namespace LowerPanel
