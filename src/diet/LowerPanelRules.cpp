/*
 * Works out the geometry, texts, colours and enabled states of a panel with a scrolling grid of
 * groups or recipes, a recipe card and a toolbar, and paints the grid and card cells on a Canvas.
 * The functions keep no state between calls; apart from drawing, RecetasOptsHint is the one that
 * changes its caller's data, the filter. For the grid, Calcula fixes columns and rows first, and
 * the other layout methods convert between index, rectangle and mouse point from them.
 * PintaCeldaLista takes its colours from ColorCeldaLista and its bar widths from SegmentosMacro,
 * while PintaCeldaFicha writes the card's texts through a small cursor.
 */
#include "diet/LowerPanelRules.h"

#include "core/ColourValues.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "diet/DietGridPainter.h"
#include "platform/canvas/Canvas.h"

#include <algorithm>
#include <cmath>

namespace LowerPanel {

// ---- Layout

ListaLayout ListaLayout::Calcula(int anchoFrame, int celdaAncho, int celdaAlto, int count)
{
    // Cell sizes and columns are held at 1 or more, because the other methods divide by them.
    ListaLayout l;
    l.CeldaAncho = std::max(1, celdaAncho);
    l.CeldaAlto = std::max(1, celdaAlto);
    l.Count = std::max(0, count);
    // The last column needs no margin after it, so one margin is added to the width before
    // dividing.
    l.Cols = std::max(1, (anchoFrame + l.Margen) / (l.CeldaAncho + l.Margen));
    // There is at least one row, even with no cells; a count that fills its rows exactly gets an
    // empty row more: 6 cells in 3 columns give 3 rows.
    l.Rows = l.Count / l.Cols + 1;
    return l;
}

QSize ListaLayout::Bitmap() const
{
    // Margins lie only between cells, so the one after the last column and the last row is taken
    // off.
    return QSize((CeldaAncho + Margen) * Cols - Margen, (CeldaAlto + Margen) * Rows - Margen);
}

QRect ListaLayout::RectDeCelda(int index) const
{
    const int col = index % Cols;
    const int row = index / Cols;
    return QRect(col * (CeldaAncho + Margen), row * (CeldaAlto + Margen), CeldaAncho, CeldaAlto);
}

int ListaLayout::IndiceEnPunto(int x, int y, double offsetY) const
{
    // The offset is zero or negative once scrolled (see ClampOffset), so subtracting it turns the
    // window's y into the bitmap's y.
    const int yy = y - int(std::lround(offsetY));
    if (x < 0 || yy < 0)
        return -1;
    // The margin to the right of a cell and below it counts as part of that cell.
    const int col = x / (CeldaAncho + Margen);
    const int row = yy / (Margen + CeldaAlto);
    const int index = col + row * Cols;
    // Without the x check, a point right of the last column would hit the next row: with 3
    // columns, column 3 of row 0 gives index 3, the first cell of row 1.
    if (x < (CeldaAncho + Margen) * Cols && index < Count)
        return index;
    return -1;
}

double ClampOffset(double offset, int imagen, int bitmap)
{
    // A 900 px bitmap in a 300 px view scrolls from -600 to 0; one shorter than the view stays at
    // 0, which also keeps the lower bound of the clamp from passing the upper one.
    const double lowest = std::min(0, imagen - bitmap);
    return std::clamp(offset, lowest, 0.0);
}

// ---- Filter

int TipoFiltro(const FiltroRecetas& f)
{
    // The order sets the precedence: the current group wins over a chosen group, and that over a
    // word, when several fields are set.
    if (f.GrupoActual)
        return 1;
    if (f.IdGrupo >= 1)
        return 2;
    if (f.IdPalabra >= 1)
        return 3;
    return 4;
}

// Besides building the hint, brings the filter to a consistent state by clearing the fields its
// kind doesn't use. Without days it returns the bare text and leaves the filter untouched.
QString RecetasOptsHint(FiltroRecetas& f, bool hayDias, int grupoCeldaActiva,
                        const std::function<QString(int)>& nombreGrupo,
                        const std::function<QString(int)>& nombrePalabra, const Translate& tra)
{
    const int k = TipoFiltro(f);
    static const char* const textos[] = {"del Grupo Actual", "del Grupo...", "con la Palabra...", "Todas"};
    QString hint = tra(QString::fromUtf8(textos[k - 1]));
    hint.replace(QStringLiteral("..."), QStringLiteral(" "));
    if (!hayDias)
        return hint;
    // A missing lookup or an empty name shows the id instead, as in "<12>".
    auto nombre = [](const std::function<QString(int)>& fn, int id) {
        const QString n = fn ? fn(id) : QString();
        return n.isEmpty() ? u'<' + QString::number(id) + u'>' : n;
    };
    switch (k) {
    case 1:
        f.GrupoActual = true;
        f.IdPalabra = 0;
        // The active cell's group is stored with GrupoActual still true, so TipoFiltro keeps
        // answering 1 on the next call; 0 stands for all groups.
        f.IdGrupo = std::max(0, grupoCeldaActiva);
        hint += QStringLiteral(": ")
                + (f.IdGrupo == 0 ? tra(QStringLiteral("Todos los Grupos")) : nombre(nombreGrupo, f.IdGrupo));
        break;
    case 2:
        f.GrupoActual = false;
        f.IdPalabra = 0;
        hint += QStringLiteral(": ") + nombre(nombreGrupo, f.IdGrupo);
        break;
    case 3:
        f.GrupoActual = false;
        f.IdGrupo = 0;
        hint += QStringLiteral(": ") + nombre(nombrePalabra, f.IdPalabra);
        break;
    default: f = FiltroRecetas{}; break;
    }
    return hint;
}

// ---- Card texts

QString TextoEstacionalidad(int mesInicial, int mesFinal, const Translate& tra)
{
    return tra(QStringLiteral("Entre")) + u' ' + LongMonthName(std::clamp(mesInicial, 1, 12)) + u' '
           + tra(QStringLiteral("y")) + u' ' + LongMonthName(std::clamp(mesFinal, 1, 12)) + u'.';
}

// The stored number is the days left between two servings, so 2 reads as every 3 days.
QString TextoRepeticion(int repeticion, const Translate& tra)
{
    if (repeticion == 0)
        return tra(QStringLiteral("Sin limite."));
    return tra(QStringLiteral("Cada")) + u' ' + QString::number(repeticion + 1) + u' ' + tra(QStringLiteral("días."));
}

QString TextoRacion(double grMin, double grMax, const Translate& tra)
{
    // The bounds are compared without their decimals, so 100.2 and 100.7 give a single amount, not
    // a range.
    const qint64 mn = qint64(std::trunc(grMin));
    const qint64 mx = qint64(std::trunc(grMax));
    if (mn == mx)
        return FormatFloat(QStringLiteral("0"), grMax) + u' ' + tra(QStringLiteral("gramos."));
    return tra(QStringLiteral("Entre")) + u' ' + QString::number(mn) + u' ' + tra(QStringLiteral("y")) + u' '
           + QString::number(mx) + u' ' + tra(QStringLiteral("gramos."));
}

// Returns pairs of whole grams and id, largest amount first. The rows are sorted as text:
// "0120=12" comes after "0050=9" thanks to the zero padding, which keeps numeric order up to four
// digits. Equal grams are ordered by the id's text, also descending, so id 9 comes before id 12.
std::vector<std::pair<int, int>> IngredientesOrdenados(const std::vector<std::pair<double, int>>& filas)
{
    QStringList claves;
    for (const auto& [gramos, id] : filas)
        claves << FormatFloat(QStringLiteral("0000"), gramos) + u'=' + QString::number(id);
    claves.sort();
    std::vector<std::pair<int, int>> out;
    for (auto it = claves.crbegin(); it != claves.crend(); ++it) {
        const qsizetype eq = it->indexOf(u'=');
        out.emplace_back(it->left(eq).toInt(), it->mid(eq + 1).toInt());
    }
    return out;
}

// ---- Card painting

namespace {

// The card's write cursor (`CursorX`, `CursorY`) inside one cell.
struct Cursor
{
    // Position is relative to the cell's corner; Escribe moves x past the text so that a label and
    // its value follow on one line, and SaltoDeLinea returns x to the left margin.
    Canvas& canvas;
    QRect re;
    int x = 5;
    int y = 3;
    void Escribe(const QString& texto, const QColor& colour)
    {
        canvas.drawText(QPointF(re.left() + x, re.top() + y), texto, colour);
        x += int(std::lround(canvas.textWidth(texto)));
    }
    void SaltoDeLinea(double factor = 1)
    {
        x = 5;
        const double h = canvas.metrics().height(canvas.font());
        y += factor == 1 ? int(std::lround(h)) : int(std::lround(h * factor));
    }
};

const QColor Navy = ColorToQColor(Colors::clNavy);
const QColor Negro = Qt::black;

} // namespace

// Paints one cell of the card: 0 the general data, 1 the ingredients, 2 the preparation; any other
// index draws nothing.
void PintaCeldaFicha(Canvas& canvas, int index, const QRect& re, const FichaReceta& f, const Translate& tra)
{
    Cursor c{canvas, re};
    const int lh = int(std::lround(canvas.textHeight()));
    switch (index) {
    case 0:
        c.Escribe(tra(QStringLiteral("Estacionalidad: ")), Navy);
        c.Escribe(TextoEstacionalidad(f.MesInicial, f.MesFinal, tra), Negro);
        c.SaltoDeLinea();
        c.Escribe(tra(QStringLiteral("Repetición Máxima: ")), Navy);
        c.Escribe(TextoRepeticion(f.Repeticion, tra), Negro);
        c.SaltoDeLinea();
        c.Escribe(tra(QStringLiteral("Ración: ")), Navy);
        c.Escribe(TextoRacion(f.GrMin, f.GrMax, tra), Negro);
        c.SaltoDeLinea();
        c.Escribe(tra(QStringLiteral("Ingrediente Principal: ")), Navy);
        c.Escribe((f.IngredientePrincipal.isEmpty()
                       ? tra(QStringLiteral("Desconocido")) + QStringLiteral(" (") + QString::number(f.IdIngrediente) + u')'
                       : f.IngredientePrincipal)
                      + u'.',
                  Negro);
        break;
    case 1: {
        c.Escribe(tra(QStringLiteral("Ingredientes:")), Navy);
        c.SaltoDeLinea();
        const int cinco = int(std::lround(canvas.textWidth(QStringLiteral("00000"))));
        for (const auto& [gramos, nombre] : f.Ingredientes) {
            // Stops at the first line that would not fit whole; QRect's bottom() is the last pixel
            // inside, hence the + 1.
            if (re.top() + c.y + lh > re.bottom() + 1)
                break;
            const QString linea = QString::number(gramos) + u' ' + tra(QStringLiteral("g.")) + u' '
                                  + tra(QStringLiteral("de")) + u' ' + nombre;
            // The grams and their space are measured apart to align them on the right: if "00000"
            // is 35 px, "120 " 25 and "50 " 18, the lines start at 15 and 22, and both names start
            // at 40.
            const QString primera = linea.left(linea.indexOf(u' ') + 1);
            const int left = re.left() + cinco - int(std::lround(canvas.textWidth(primera))) + 5;
            const TRect r{left, re.top() + c.y, re.right() + 1 - 10, re.top() + c.y + lh};
            ParrafoGuiones(canvas, r, linea, Negro);
            c.SaltoDeLinea();
        }
        break;
    }
    case 2: {
        c.Escribe(tra(QStringLiteral("Elaboración: ")), Navy);
        c.SaltoDeLinea();
        const QString texto = f.Elaboracion.trimmed().isEmpty()
                                  ? QStringLiteral("< ") + tra(QStringLiteral("no dispone de elaboración")) + QStringLiteral(" >")
                                  : f.Elaboracion;
        const TRect r{re.left() + 5, re.top() + c.y, re.right() + 1 - 10, re.bottom() + 1};
        if (r.Height() > 0)
            ParrafoGuiones(canvas, r, texto, Negro);
        break;
    }
    default: break;
    }
}

// ---- List cells

TColor ColorCeldaLista(const CeldaLista& c, TColor colorLinea)
{
    // Groups take the line's hue and other cells the recipe's, on a common pastel; selection keeps
    // the hue and lowers the lightness from 225 to 180.
    const TColor pastel = HlsToColor(0, 225, 64);
    TColor s = c.Tipo == tTipo::tlGrupos ? ColorWithHueOf(pastel, colorLinea)
                                         : ColorWithHueOf(pastel, c.ColorReceta);
    if (c.Seleccionada)
        s = ColorWithHueOf(HlsToColor(0, 180, 64), s);
    return s;
}

std::array<double, 4> SegmentosMacro(const CeldaLista& c, double ancho)
{
    // Water counts in the total but gets no segment, so the bar falls short of the full width: 10,
    // 20, 10 and 5 with 55 of water over 200 px give 20, 40, 20 and 10. A total of zero or less
    // leaves all widths at 0.
    const double s = c.Protidos + c.Glucidos + c.Lipidos + c.Agua + c.Fibra;
    std::array<double, 4> out{};
    if (s <= 0)
        return out;
    const double v[4] = {c.Protidos, c.Glucidos, c.Lipidos, c.Fibra};
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = std::max(0.0, v[i] / s * ancho);
    return out;
}

void PintaCeldaLista(Canvas& canvas, const QRect& re, const CeldaLista& c, TColor colorLinea)
{
    const TColor fondo = ColorCeldaLista(c, colorLinea);
    const QColor texto = ColorToQColor(ColorWithLightnessOf(fondo, 0x606060));
    canvas.fillRect(QRectF(re), ColorToQColor(fondo));
    const int lh = int(std::lround(canvas.textHeight()));
    if (c.Tipo == tTipo::tlGrupos) {
        ParrafoGuiones(canvas, TRect{re.left() + 3, re.top() + 3, re.right() + 1 - 3, re.top() + 3 + 2 * lh + 1},
                       c.Texto, texto);
    } else if (c.Tipo == tTipo::tlRecetas) {
        ParrafoGuiones(canvas, TRect{re.left() + 3, re.top() + 3, re.right() + 1 - 3, re.top() + 3 + 2 * lh - 1},
                       c.Texto, texto);
        const double top = re.top() + 2 * lh + 6;
        const double bottom = re.bottom() + 1 - 3;
        const double ancho = re.width() - 6;
        double x = re.left() + 3;
        const std::array<double, 4> w = SegmentosMacro(c, ancho);
        // Same order as the widths of SegmentosMacro: proteins, carbohydrates, fats, fibre.
        const TColor base[4] = {0x008000, 0x0080FF, 0x0000FF, 0xFF8000};
        // A cell too low to leave room under the two text lines gets no bar.
        if (bottom > top) {
            for (int i = 0; i < 4; ++i) {
                const QColor borde = ColorToQColor(TColor(MixColor(int(base[i]), 10, 0x808080)));
                QColor relleno = borde;
                relleno.setAlpha(0x40);
                const QRectF seg(x, top, w[size_t(i)], bottom - top);
                if (w[size_t(i)] > 0) {
                    canvas.fillRect(seg, relleno);
                    canvas.strokeRect(seg, QPen(borde, 1));
                }
                x += w[size_t(i)] + 1;
            }
            // The base line spans the full width, so the part without segments can be seen too.
            canvas.fillRect(QRectF(re.left() + 3, bottom - 1, ancho, 1), QColor(0x80, 0x80, 0x80, 0x30));
        }
    }
    // Shrinking by one pixel and shifting by half puts the 1 px pen on pixel centres, inside the
    // cell.
    if (c.Hover)
        canvas.strokeRect(QRectF(re.adjusted(0, 0, -1, -1)).adjusted(0.5, 0.5, 0.5, 0.5),
                          QPen(QColor(0, 0, 0x7F, 0x60), 1));
}

// ---- Recipe colour

TColor BuscaColorReceta(bool recetaExiste, const QList<int>& familias, const QHash<int, TColor>& colores)
{
    // The first family decides whether there is a colour at all: if it is not in the table, the
    // default is used even when a later family is.
    if (!recetaExiste || familias.isEmpty() || !colores.contains(familias.first()))
        return ColorRecetaPorDefecto;
    TColor c = 0;
    // A 0 counts as no colour and passes the turn to the next family, up to the fourth; 0 is
    // returned if none of them has one.
    for (int i = 0; i < std::min<int>(4, int(familias.size())) && c == 0; ++i)
        c = colores.value(familias[i], 0);
    return c;
}

// ---- Recipe actions

bool HaySeleccionEnDiaLibre(const TDieta_Q11& d)
{
    for (const auto& dia : d.Platos)
        for (const tPlato& p : dia)
            if (p.Selected && p.DiaLibre)
                return true;
    return false;
}

bool VerRecetaHabilitada(const TDieta_Q11& d, int dia, int comida, bool grupo, bool esPlantilla, bool privilegios)
{
    // The indices are checked before Platos is read, so a negative or outdated day or meal just
    // disables the action.
    if (esPlantilla || d.GetNumDias() == 0 || dia < 0 || comida < 0 || dia >= d.GetNumDias()
        || comida >= int(d.Platos[size_t(dia)].size()))
        return false;
    const tPlato& p = d.Platos[size_t(dia)][size_t(comida)];
    if ((grupo ? p.Grupo : p.Receta) <= 0)
        return false;
    if (HaySeleccionEnDiaLibre(d))
        return false;
    return privilegios;
}

// ---- Toolbar

DistribucionBarra DistribuyeBarra(int anchoPanel, int cerrarLeft, int cerrarTop, int cerrarAncho,
                                  const QList<int>& anchos)
{
    DistribucionBarra out;
    int derecha = cerrarLeft + cerrarAncho;
    int ultimoVisible = -1;
    for (int i = 0; i < anchos.size(); ++i) {
        int left = derecha + cerrarTop;
        // A button that doesn't fit is parked beyond the panel's edge, and since the next one
        // starts from there, all the following ones overflow too.
        if (left + anchos[i] + cerrarLeft > anchoPanel) {
            left = anchoPanel + 10;
            out.Resto.append(i);
        } else {
            ultimoVisible = i;
        }
        out.Lefts.append(left);
        derecha = left + anchos[i];
    }
    if (out.Resto.isEmpty())
        return out;
    out.RestoVisible = true;
    // The overflow button takes the place of the last visible button, which moves to the head of
    // the list. With a panel of 140, close button at left 4, top 2, width 20, and three buttons of
    // 50, the first two land at 26 and 78; the third overflows, so the list is {1, 2} and its
    // button stands at 78.
    if (ultimoVisible >= 0) {
        out.Resto.prepend(ultimoVisible);
        out.RestoLeft = out.Lefts[ultimoVisible];
        out.Lefts[ultimoVisible] = anchoPanel + 10;
    } else {
        out.RestoLeft = cerrarLeft + cerrarAncho + cerrarTop;
    }
    return out;
}

QString FlechaZoom(int anchoPanel)
{
    // The panel switches between widths 261 and 500; the integer midpoint, 380, still counts as
    // narrow.
    return anchoPanel > (261 + 500) / 2 ? QStringLiteral("_FlechaDerecha") : QStringLiteral("_FlechaIzquierda");
}

int AnchoTrasZoom(int anchoPanel)
{
    // Goes to the width opposite the current one, by the same test as the arrow, so both agree:
    // 380 goes to 500 and 381 to 261.
    return FlechaZoom(anchoPanel) == QLatin1String("_FlechaIzquierda") ? 500 : 261;
}

} // namespace LowerPanel
