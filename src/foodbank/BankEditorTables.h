#pragma once
// The ten tables of the bank editor, its tabs, the rows a grid shows and the
// filter over them. No widgets: the editor window and the tests share it.

#include <QList>
#include <QString>

namespace BankEditor {

enum class Tabla { Sit, Ing, Fam, Rec, Gru, Pal, Equ, Ale, Nut, Dic };

// The tabs of the editor's left column, in order; `Sup` is the supplements
// view of the recipe table.
enum class Pestana { Bancos, Sit, Ing, Fam, Rec, Gru, Pal, Equ, Ale, Nut, Dic, Sup };

struct InfoTabla
{
    Tabla tabla;
    const char* nombre;   // table name in the bank file
    int tag;              // table tag of the bank module
    const char* pagina;   // page caption, the kind of element (`ActiveTipo`)
    const char* boton;    // tab button hint
};

const InfoTabla& Info(Tabla t);
const QList<Tabla>& Tablas();

// The table a tab shows; false for the Bancos tab.
bool TablaDePestana(Pestana p, Tabla& t);
// The page index a tab shows (0 Bancos ... 10 Diccionario; Sup shows page 4).
int PaginaDePestana(Pestana p);
// The tab hint ("Bancos", "S.I.N.", ... "Suplementos").
QString HintDePestana(Pestana p);
// `ActiveTipo` of a tab: the page caption, "Suplemento" for the supplements view.
QString TipoDePestana(Pestana p);
// The filter box is hidden on the Bancos and Diccionario pages.
bool FiltroVisible(Pestana p);

// One row as a grid shows it.
struct Fila
{
    int id = 0;
    QString nombre;        // `Nombre` (`Key` for Dic)
    QString texto;         // `Texto` of Dic; empty otherwise
    QString clave;         // the name upper case without accents, for the filter
    bool esSuplemento = false;
    bool inactiva = false; // `IdActivo` other than 1, or `Activo` starting with "N"
    bool enGrupo136 = false;
};

// The grid's text colour of a row: a recipe of group 136 green, an inactive
// row red (the later rule wins), black otherwise.
enum class ColorFila { Normal, Verde, Rojo };
ColorFila ColorDeFila(const Fila& f);

// `StrFiltroSinAcentos` of a typed text.
QString TextoDeFiltro(const QString& typed);

// The filter of a grid: the typed text found in the row's name (upper case,
// accents stripped), and for the recipe table the split between recipes and
// supplements.
struct Filtro
{
    QString texto;              // already TextoDeFiltro
    bool esRec = false;
    bool vistaSuplementos = false;
    // The group table: the supplements group never shows.
    bool esGru = false;
    bool pasa(const Fila& f) const;
};

} // namespace BankEditor
