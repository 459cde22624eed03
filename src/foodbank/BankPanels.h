#pragma once
// The painted detail panels of the bank editor and their caption strips:
// each panel writes the current row of its table and its relations to other
// bank tables through the drawing frame's write cursor, and registers the
// click zones that the window's click routines dispatch. No widgets: the
// window puts the pages on screen, tests paint them on a recording canvas.
// Panels keep no state; what a repaint needs comes in the context.

#include "foodbank/BankEditorTables.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class FramePaint32Page;

namespace BankEditor {

class Motor;

namespace Panel {

// Zone ids shared by the panels.
constexpr int ZonaFila = 1000;          // + n: the n-th row of a related list
constexpr int ZonaAnadir = 1999;        // the add line after such a list
constexpr int ZonaReceta = 2000;        // + n: the n-th recipe of the ingredient panel
constexpr int ZonaMasRecetas = 2999;    // the continuation of that list
constexpr int ZonaUsda = 1000000;       // + IdUsa: developer line of the ingredient panel
constexpr int ZonaComposicion = -1;     // hint zones of the composition ring

// The caps of the capped name lists.
constexpr int TopeAlergeno = 30;
constexpr int TopeFamiliaGrupoTipologia = 31;
constexpr int TopeRecetasDeIngrediente = 15;

// One ration column of the recipe panel's ingredient block; element 0 of the
// list is the ingredient-name column.
struct ColumnaIngredientes
{
    QString Texto;
    int Gramos = 0;
    int Ancho = 0; // where the next column starts
};

// The recipe panel's layout, kept by the window between repaints.
struct LayoutReceta
{
    QList<ColumnaIngredientes> ColumnasIngredientes;
    QList<int> CursorYBaseFilasIngredientes;
};

struct Contexto
{
    Motor* motor = nullptr;
    // Translation lookup with the Spanish text as key and default, and with
    // a numbered key and its default text.
    std::function<QString(const QString&)> tra;
    std::function<QString(const QString& key, const QString& def)> traClave;
    bool debug = false;
    bool vistaSuplementos = false;       // `EsSuplemento` of the window
    bool mostrarTodasLasRecetas = false; // `MostrarTodasLasRecetas`
    bool repeticionesPorTipologia = false; // `BtnChkRepeticionesPorTipologia`
    // The recipe's photo (a null image when there is none or it cannot be read).
    std::function<QImage(int idReceta)> fotoReceta;
    // The recipe's photo exists (a non-empty file).
    std::function<bool(int idReceta)> hayFotoReceta;
    // The display name of a field of the recipe table (ring hints).
    std::function<QString(const QString& campo)> nombreDeCampo;
    LayoutReceta* layout = nullptr; // filled by the recipe panel

    QColor titulo, valor, enlace, acento;

    QString t(const QString& s) const { return tra ? tra(s) : s; }
    QString tk(const QString& key, const QString& def) const { return traClave ? traClave(key, def) : def; }
};

// The palette's colours of the text roles.
void ColoresDeLaPaleta(Contexto& c);

// ---- Caption strips
// The label of a strip ("Ingrediente", "Receta" ...), untranslated.
QString EtiquetaDeCabecera(Tabla t, bool vistaSuplementos);
// A caption strip: the label, ": " and the current row's name (id 0: none).
void PintaCabecera(FramePaint32Page& page, const Contexto& c, Tabla t, int id);

// ---- Detail panels (id 0: the table has no rows, nothing is drawn)
void PintaAlergeno(FramePaint32Page& page, const Contexto& c, int id);
void PintaIngrediente(FramePaint32Page& page, const Contexto& c, int id);
void PintaReceta(FramePaint32Page& page, const Contexto& c, int id);
void PintaEquivalencia(FramePaint32Page& page, const Contexto& c, int id);
void PintaFamilia(FramePaint32Page& page, const Contexto& c, int id);
void PintaGrupo(FramePaint32Page& page, const Contexto& c, int id);
void PintaTipologia(FramePaint32Page& page, const Contexto& c, int id);
void PintaNutriente(FramePaint32Page& page, const Contexto& c, int id);
void PintaSituacion(FramePaint32Page& page, const Contexto& c, int id);
// The panel of a table.
void PintaPanel(FramePaint32Page& page, const Contexto& c, Tabla t, int id);

// The composition section: its collapsible title and, unless collapsed, the
// ring of the row's grams in a 200-pixel band.
void PintaComposicion(FramePaint32Page& page, const Contexto& c, double protidos, double glucidos, double lipidos);
// The ring in the square, with its hint zones (id -1) over the labels.
void PintaAnilloComposicion(FramePaint32Page& page, const Contexto& c, const QRect& cuadrado, double protidos,
                            double glucidos, double lipidos);

// ---- Facts of the Bancos page
struct HechosDelPanelBancos
{
    bool haySeleccion = false;
    QString fichero;           // "Bancos\<name>.VM11B"
    QString ultimaModificacion;
    QString tamano;
    QList<qint64> cuentas;     // Sit, Ing, Fam, Rec, Gru, Pal, Equ, Ale, For, Nut, Dic
    QString txtAdicional;      // "|"-separated developer lines
};
void PintaBancos(FramePaint32Page& page, const Contexto& c, const HechosDelPanelBancos& h);
void PintaBancoActivo(FramePaint32Page& page, const Contexto& c, const QString& bancoActual);

// ---- Rows the panels list and the click routines reach by position

struct FilaRelacion
{
    int id = 0;        // the related element's id
    QString nombre;    // its name, or its placeholder
    double gramos = 0; // of the lines that carry grams
};
// The equivalence lines of an ingredient (IdEquivalencia order).
QList<FilaRelacion> EquivalenciasDeIngrediente(Motor& m, int idIngrediente);
// The ingredient lines of an equivalence (IdIngrediente order).
QList<FilaRelacion> IngredientesDeEquivalencia(Motor& m, int idEquivalencia);
// The ingredient lines of a recipe, largest quantity first (the panel's order).
QList<FilaRelacion> IngredientesDeReceta(Motor& m, int idReceta);
// The recipes that use an ingredient (IdReceta order).
QList<FilaRelacion> RecetasDeIngrediente(Motor& m, int idIngrediente);

} // namespace Panel
} // namespace BankEditor
