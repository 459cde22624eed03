/*
 * Draws the detail panels of a food bank editor onto a FramePaint32Page, taking the data from the
 * Motor and from SELECT queries on its database. PintaPanel picks a panel by table; the panel
 * resets the page with prepara, reads its row as a name-to-value map and writes titles, fields and
 * lists from top to bottom. The page is the shared state: its cursor, font colour and list of
 * click zones (Focos) pass from helper to helper, so the order of the calls is the layout. Zone
 * numbers have meaning only within one panel, while list rows get a base such as ZonaFila plus
 * their position.
 */
#include "foodbank/BankPanels.h"

#include "core/ColourGeometry.h"
#include "core/ColourScheme.h"
#include "core/DateText.h"
#include "core/NumberText.h"
#include "diet/EnergyRing.h"
#include "foodbank/BankEditorEngine.h"
#include "foodbank/BankPanelRules.h"
#include "platform/canvas/Canvas.h"
#include "platform/db/Query.h"
#include "uikit/FramePaint32Page.h"
#include "uikit/UnitGlobal_GR32.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace BankEditor::Panel {

namespace {

// Stands in for an empty value or an empty list, so a label is not left with nothing after it.
const QString kNada = QStringLiteral("- - -");

// Tries the exact key first and then scans all keys ignoring case, so a column spelt "idusa" is
// still found as "IdUsa". If several keys differ only in case, the first in map order wins. A
// column that is not there gives an invalid QVariant.
QVariant campo(const QVariantMap& m, const QString& nombre)
{
    const auto it = m.constFind(nombre);
    if (it != m.constEnd())
        return *it;
    for (auto i = m.constBegin(); i != m.constEnd(); ++i)
        if (i.key().compare(nombre, Qt::CaseInsensitive) == 0)
            return i.value();
    return {};
}

// These three rest on QVariant's conversions: a missing or NULL column reads as an empty string or
// as 0. Callers therefore cannot tell a stored 0 from an absent value; use campo where that
// matters.
QString texto(const QVariantMap& m, const QString& n) { return campo(m, n).toString(); }
double numero(const QVariantMap& m, const QString& n) { return campo(m, n).toDouble(); }
int entero(const QVariantMap& m, const QString& n) { return campo(m, n).toInt(); }

// Line height in whole pixels for the font now set on the canvas, so the result changes with the
// font. Without a canvas it is 0 and the zones built on it simply end at the cursor.
int alturaAbc(FramePaint32Page& page)
{
    Canvas* cv = page.CurrentCanvas();
    return cv ? int(std::lround(cv->textHeight())) : 0;
}

// Width in whole pixels of the text in the current font, or 0 without a canvas.
int anchoTexto(FramePaint32Page& page, const QString& s)
{
    Canvas* cv = page.CurrentCanvas();
    return cv ? int(std::lround(cv->textWidth(s))) : 0;
}

// A section whose whole text is one click zone: opened before its first
// line, closed after its last.
struct Seccion
{
    int x = 0;
    int y = 0;
};

// Remembers the cursor as the top left corner of the zone and changes nothing on the page. Call it
// before the first text that should react to a click.
Seccion abreSeccion(FramePaint32Page& page)
{
    return {page.CursorX, page.CursorY};
}

// Registers the zone from the remembered corner to the page width and down past the line being
// written. Call it before the NewLine that makes the gap, or the gap becomes clickable too. The
// hint has to arrive already translated.
void cierraSeccion(FramePaint32Page& page, const Seccion& s, int id, const QString& hint)
{
    // CursorY is the top of the last line, so most of a line height is added to cover its text:
    // with the cursor at 100 and a height of 20 the zone ends at 116.
    const int bottom = page.CursorY + int(RoundHalfEvenInt(0.8 * alturaAbc(page)));
    page.Focos.Append(EdgesRect(s.x, s.y, page.Width(), bottom), id, hint);
}

// Translates first and puts in capitals afterwards, so the lookup key stays the text as written in
// the code.
void titulo(FramePaint32Page& page, const Contexto& c, const QString& s)
{
    page.WriteTitle(c.t(s).toUpper());
}

// Only the label is translated here; the value is written as given, so callers translate it
// themselves when it is a word such as "Sí". The default zone of -1 is the number used throughout
// for text without a zone of its own.
void campoTexto(FramePaint32Page& page, const Contexto& c, const QString& etiqueta, const QString& valor, int zona = -1)
{
    page.WriteField(c.t(etiqueta) + QStringLiteral(": "), valor, zona);
}

// Writes in a colour and restores the previous one.
void enColor(FramePaint32Page& page, const QColor& color, const std::function<void()>& f)
{
    // The callback runs before this function returns, which is why the lambdas passed in can
    // capture locals by reference. A return inside the callback leaves just the callback, so the
    // colour is still restored. Calls can be nested, as each level keeps its own previous colour.
    const QColor antes = page.FontColour;
    page.FontColour = color;
    f();
    page.FontColour = antes;
}

// Names in running text, each followed by ", " or "." after the last; "- - -"
// without rows; with a cap, the continuation text with the rows left.
void listaDeNombres(FramePaint32Page& page, const Contexto& c, const QStringList& nombres, int tope,
                    const QString& textoMas)
{
    if (nombres.isEmpty()) {
        page.WriteText(kNada);
        return;
    }
    for (qsizetype i = 0; i < nombres.size(); ++i) {
        // A cap of 0 means no cap. With 12 names and a cap of 10, names 0 to 9 are written, the
        // last of them still followed by ", ", and then the continuation text with 12 - 10 = 2 in
        // place of %s. With exactly 10 names the loop ends first and the list closes with a full
        // stop.
        if (tope > 0 && i == tope) {
            page.WriteText(c.t(textoMas).replace(QStringLiteral("%s"), QString::number(nombres.size() - tope)), -1,
                           QStringLiteral("S"));
            return;
        }
        page.WriteText(nombres.at(i) + (i + 1 == nombres.size() ? QStringLiteral(".") : QStringLiteral(", ")), -1,
                       QStringLiteral("S"));
    }
}

// A titled section whose body is one click zone, and the gap after it.
void seccion(FramePaint32Page& page, const Contexto& c, const QString& tituloTexto, int zona, const QString& hint,
             const std::function<void()>& cuerpo)
{
    // The title is written before the section is opened, so a click on the title does not fall in
    // the body's zone. The hint is translated here, so callers pass the plain text.
    titulo(page, c, tituloTexto);
    const Seccion s = abreSeccion(page);
    cuerpo();
    cierraSeccion(page, s, zona, c.t(hint));
    page.NewLine(1.5);
}

// A titled section of names in one colour (listaDeNombres).
void seccionDeNombres(FramePaint32Page& page, const Contexto& c, const QString& tituloTexto, const QColor& color,
                      const QStringList& nombres, int tope, const QString& textoMas, int zona, const QString& hint)
{
    // The nested lambdas capture the parameters by reference, which holds because seccion runs the
    // body at once.
    seccion(page, c, tituloTexto, zona, hint,
            [&] { enColor(page, color, [&] { listaDeNombres(page, c, nombres, tope, textoMas); }); });
}

// The link that adds a row ("<añadir ingrediente>") and the gap after it.
void enlaceAnadir(FramePaint32Page& page, const Contexto& c, const QString& que)
{
    // The whole link, angle brackets included, carries ZonaAnadir. A panel shows at most one such
    // link, so the number needs no row added to it.
    enColor(page, c.enlace, [&] {
        page.WriteText(u'<' + c.t(QStringLiteral("añadir")) + u' ' + c.t(que) + u'>', ZonaAnadir);
    });
    page.NewLine(1.5);
}

// The names of one side of a relation: the related element's name (or its
// placeholder) for every relation row of the id, in the order of the index.
QStringList nombresRelacionados(Motor& m, const QString& relacion, const QString& campoPropio,
                                const QString& campoOtro, const QString& tablaOtra, int id)
{
    QStringList out;
    // Table and column names cannot be bound as parameters, so they are quoted and put in the
    // text, while the id is bound. The same relation table serves both directions by swapping the
    // two fields: IngAle gives the ingredients of an allergen or the allergens of an ingredient.
    db::Query q(m.vm().database(),
                QStringLiteral("SELECT r.%2, o.\"Nombre\" FROM %1 r LEFT JOIN %4 o ON o.\"Id\" = r.%2 "
                               "WHERE r.%3 = ? ORDER BY r.%2")
                    .arg(db::quoteIdent(relacion), db::quoteIdent(campoOtro), db::quoteIdent(campoPropio),
                         db::quoteIdent(tablaOtra)),
                {id});
    // The LEFT JOIN keeps relation rows whose target no longer exists. Their name is NULL and they
    // show as the table and the id, for example <Ing37>, so a dangling relation stays visible.
    while (q.next())
        out << (q.isNull(1) ? u'<' + tablaOtra + QString::number(q.integer(0)) + u'>' : q.text(1));
    return out;
}

// Runs a query with one bound id and expects its columns in a fixed order: related id, name and,
// optionally, grams. A NULL name becomes a placeholder made from the table and the id. The order
// of the rows matters to callers, since the panels number their click zones by position in this
// list.
QList<FilaRelacion> filas(Motor& m, const QString& sql, int id, const QString& tablaOtra)
{
    QList<FilaRelacion> out;
    db::Query q(m.vm().database(), sql, {id});
    while (q.next()) {
        FilaRelacion f;
        f.id = int(q.integer(0));
        f.nombre = q.isNull(1) ? u'<' + tablaOtra + QString::number(f.id) + u'>' : q.text(1);
        // RecetasDeIngrediente selects two columns, so the third is read only when the query has
        // it and the grams are 0 otherwise.
        f.gramos = q.columnCount() > 2 ? q.real(2) : 0;
        out << f;
    }
    return out;
}

// Exact comparison with a capital S: "s", "Si", "1" and an empty text all count as no.
bool siNo(const QString& v) { return v == u"S"; }

struct NutrienteResumen
{
    QString campo, nombre, formato;
};

// The nutrient summary of an ingredient or a recipe: the nutrients of the
// totals (exactly "S"), top level, whose column the table has.
void resumenNutrientes(FramePaint32Page& page, const Contexto& c, Tabla t, const QVariantMap& fila,
                       const QString& de)
{
    Motor& m = *c.motor;
    // The column names are kept in lower case and looked up in lower case below, so the spelling
    // of Campo in Nut need not match the table's. A nutrient without a column in this table is
    // skipped instead of being shown as 0.
    const QSet<QString> columnas = [&] {
        QSet<QString> s;
        for (const auto& col : m.vm().database().columns(QString::fromLatin1(Info(t).nombre)))
            s.insert(col.name.toLower());
        return s;
    }();
    db::Query q(m.vm().database(), QStringLiteral("SELECT \"Campo\", \"Nombre\", \"Formato\", \"Totales\", "
                                                  "\"IdPadre\" FROM \"Nut\" ORDER BY \"Orden\", \"Id\""));
    // The rows are read into a list first because the separator below needs to know how many there
    // are.
    QList<QList<QVariant>> nut;
    while (q.next())
        nut << QList<QVariant>{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
    for (qsizetype i = 0; i < nut.size(); ++i) {
        const QString cmp = nut[i][0].toString();
        const QVariant padre = nut[i][4];
        if (cmp.isEmpty() || !columnas.contains(cmp.toLower()))
            continue;
        // A parent that is NULL, empty or 0 marks a top level nutrient; one with any other parent
        // number is left out of the summary.
        if (!padre.isNull() && !padre.toString().isEmpty() && padre.toInt() != 0)
            continue;
        if (!siNo(nut[i][3].toString()))
            continue;
        const double v = numero(fila, cmp);
        if (v == 0.12345)
            continue;
        const QString sep = i + 1 == nut.size() ? QStringLiteral(".") : QStringLiteral(", ");
        // The nutrient's own Formato shapes the number and de joins it to the name. The caller
        // supplies de with its blanks, since one panel translates the word and the other does not.
        page.WriteText(FormatFloat(nut[i][2].toString(), v) + de + nut[i][1].toString() + sep, -1,
                       QStringLiteral("S"));
    }
    // Written even if no nutrient passed the filters, so the section is not left empty and keeps
    // some text to click on.
    page.WriteText(u'(' + c.t(QStringLiteral("ver todos")) + QStringLiteral(")."), -1, QStringLiteral("S"));
}

// Words of a memo text, each with its blank, or "- - -" when blank.
void palabras(FramePaint32Page& page, const Contexto& c, const QString& s)
{
    enColor(page, c.valor, [&] {
        // The trimmed copy serves the test alone; a text with content is split as stored. The
        // return leaves the lambda, and enColor then restores the colour.
        if (s.trimmed().isEmpty()) {
            page.WriteText(kNada);
            return;
        }
        // Empty pieces are kept, so runs of blanks survive: "a  b" is written as "a ", " " and "b
        // ". Line breaks are not split points and stay inside their piece.
        const QStringList ws = s.split(u' ');
        for (const QString& w : ws)
            page.WriteText(w + u' ', -1, QStringLiteral("S"));
    });
}

// A memo text after its label, as one click zone, and the gap after it.
void seccionDeMemo(FramePaint32Page& page, const Contexto& c, const QString& etiqueta, const QString& memo, int zona,
                   const QString& hint)
{
    // Opened before the label, so here the label is part of the click zone, unlike the title in
    // seccion.
    const Seccion s = abreSeccion(page);
    enColor(page, c.titulo, [&] { page.WriteText(c.t(etiqueta) + QStringLiteral(": "), -1, QStringLiteral("S")); });
    palabras(page, c, memo);
    cierraSeccion(page, s, zona, c.t(hint));
    page.NewLine(1.5);
}

// The composition ring of an ingredient's or recipe's row, its section
// open unless the page keeps a state for it.
void composicionDeLaFila(FramePaint32Page& page, const Contexto& c, const QVariantMap& fila)
{
    // The flag is added just when the list is empty, so a state already on the page survives a
    // repaint. It has to exist before PintaComposicion writes its collapsible title.
    if (page.SeccionContraida.isEmpty())
        page.SeccionContraida.append(false);
    PintaComposicion(page, c, numero(fila, QStringLiteral("Protidos")), numero(fila, QStringLiteral("Glucidos")),
                     numero(fila, QStringLiteral("Lipidos")));
}

// First step of a panel, taken before the test for id 0, so that a panel without a record also
// leaves the page reset. It sets the vertical position from the page's Offset and top margin and
// leaves the horizontal position and the colours alone.
void prepara(FramePaint32Page& page)
{
    page.ModoFocoEnOtroLayer = true;
    page.CursorY = page.Offset - 2 + page.MargenSuperior;
}

QString mesLargo(int mes)
{
    // Months out of range are clamped, not rejected: 0, as read from a missing column, shows as
    // the first month and 13 as the twelfth. The empty check protects the access to the first
    // character.
    QString s = LongMonthName(qBound(1, mes, 12));
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

} // namespace

// Fills the four text colours of the context from the current palette and leaves its other fields
// alone. The panels read the colours from the context, so call this before painting and again
// after a change of palette.
void ColoresDeLaPaleta(Contexto& c)
{
    const TPalette& p = Palette();
    c.titulo = p.ColorTextoEtiquetas;
    c.valor = p.ColorTexto;
    c.enlace = p.ColorEnlace;
    c.acento = p.ColorPrincipal;
}

// Returns the text untranslated; PintaCabecera translates it. The switch has no default, which
// lets a compiler warn when a new table lacks a label, and the final return gives such a value an
// empty text.
QString EtiquetaDeCabecera(Tabla t, bool vistaSuplementos)
{
    switch (t) {
    case Tabla::Sit: return QStringLiteral("S.I.N.");
    case Tabla::Ing: return QStringLiteral("Ingrediente");
    case Tabla::Fam: return QStringLiteral("Familia");
    case Tabla::Rec: return vistaSuplementos ? QStringLiteral("Suplemento") : QStringLiteral("Receta");
    case Tabla::Gru: return QStringLiteral("Grupo");
    case Tabla::Pal: return QStringLiteral("Tipología");
    case Tabla::Equ: return QStringLiteral("Equivalencia");
    case Tabla::Ale: return QStringLiteral("Alérgeno");
    case Tabla::Nut: return QStringLiteral("Nutriente");
    case Tabla::Dic: return QStringLiteral("Diccionario");
    }
    return {};
}

// Writes the table's label in a larger font, followed by the name of the selected record. With id
// 0 or no bank loaded the label stands alone, except for Tabla::Sit, which then writes nothing at
// all. Unlike the panels it does not move the cursor to the top first.
void PintaCabecera(FramePaint32Page& page, const Contexto& c, Tabla t, int id)
{
    page.ModoFocoEnOtroLayer = true;
    if (t == Tabla::Sit && (!c.motor || !c.motor->bancoCargado()))
        return;
    page.FontColour = c.titulo;
    // The font is copied, resized and set back, so family and style are kept. The new size remains
    // on the canvas after the return.
    QFont f = page.CurrentCanvas()->font();
    f.setPointSizeF(18);
    page.CurrentCanvas()->setFont(f);
    const QString etiqueta = c.t(EtiquetaDeCabecera(t, c.vistaSuplementos));
    // The dictionary heading is the bare label, without colon or name, whatever the id.
    if (t == Tabla::Dic) {
        page.WriteText(etiqueta);
        return;
    }
    page.WriteText(etiqueta + QStringLiteral(": "));
    if (t == Tabla::Ale && id == 0)
        return;
    if (id != 0 && c.motor && c.motor->bancoCargado())
        page.WriteText(c.motor->Valor(t, id, t == Tabla::Dic ? QStringLiteral("Key") : QStringLiteral("Nombre")).toString(),
                       -1, QStringLiteral("E"));
}

// Shows whether the allergen is hidden and lists its ingredients up to TopeAlergeno. Needs a valid
// c.motor when the id is not 0, as do the other record panels; PintaPanel checks this before
// calling them.
void PintaAlergeno(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Ale, id);
    page.NewLine();
    // Hidden means exactly 1; a missing column or any other number reads as "No".
    campoTexto(page, c, QStringLiteral("Oculto"),
               entero(r, QStringLiteral("Oculto")) == 1 ? c.t(QStringLiteral("Sí")) + u'.' : c.t(QStringLiteral("No")) + u'.', 1);
    page.NewLine(1.5);
    seccionDeNombres(page, c, QStringLiteral("Ingredientes incluidos en el Alérgeno"), c.valor,
                     nombresRelacionados(m, QStringLiteral("IngAle"), QStringLiteral("IdAlergenico"),
                                         QStringLiteral("IdIngrediente"), QStringLiteral("Ing"), id),
                     TopeAlergeno, QStringLiteral("y %s ingredientes más..."), 5,
                     QStringLiteral("Seleccionar Ingredientes..."));
}

// Writes the title and, below it, the ring for the three amounts. When WriteTitle returns false
// neither the ring nor the space for it is added, so the next section follows directly.
void PintaComposicion(FramePaint32Page& page, const Contexto& c, double P, double G, double L)
{
    if (!page.WriteTitle(c.t(QStringLiteral("Composición")).toUpper(), QString(), -1, true))
        return;
    const QRect cuadrado(page.CursorX, page.CursorY, 200, 200);
    PintaAnilloComposicion(page, c, cuadrado, P, G, L);
    // Drawing the ring does not go through the text cursor, so its 200 pixels are added by hand.
    // Keep this in step with the size of the square.
    page.CursorY += 200;
    page.NewLine(0.5);
}

// GeometriaDelAnillo does the arithmetic and this function turns its result into drawing and click
// zones. It does not move the cursor, so it can be used with any rectangle, and it does nothing
// without a canvas.
void PintaAnilloComposicion(FramePaint32Page& page, const Contexto& c, const QRect& q, double P, double G, double L)
{
    Canvas* cv = page.CurrentCanvas();
    if (!cv)
        return;
    const GeometriaAnillo g =
        GeometriaDelAnillo(q.left(), q.top(), q.left() + q.width(), q.top() + q.height(), P, G, L);
    // The grey case is one full turn, from 0 to 1, with no labels and no click zones.
    if (g.gris) {
        EnergyRing::RingSegment(*cv, g.centro, QColor(128, 128, 128), g.radio, 0, 1, g.radioInterior);
        return;
    }
    const QFont antes = cv->font();
    for (const SegmentoAnillo& s : g.segmentos) {
        // The ring part is drawn even when it gets no label. Its polygon is kept because it is
        // attached to the label's zone further down.
        const QPolygonF pol = EnergyRing::RingSegment(*cv, g.centro, s.color, g.radio, s.inicio, s.fin, g.radioInterior);
        if (!s.conEtiqueta)
            continue;
        // Starts from the saved font and is set before measuring, since the width and height below
        // must belong to the font in which the label is drawn.
        QFont f = antes;
        f.setPointSize(g.tamanoFuente);
        cv->setFont(f);
        const int w = int(std::lround(cv->textWidth(s.etiqueta)));
        const int h = int(std::lround(cv->textHeight()));
        // Turns the centre of the label into its top left corner: a centre of (100, 50) with a
        // text 31 wide and 16 high gives 100 - 15 = 85 and 50 - 8 = 42.
        const QPoint tl(int(std::lround(s.centroEtiqueta.x())) - w / 2, int(std::lround(s.centroEtiqueta.y())) - h / 2);
        cv->drawText(tl, s.etiqueta, MixColor(s.color, 30, Qt::black));
        page.Focos.Append(QRect(tl, QSize(w, h)), ZonaComposicion,
                          c.nombreDeCampo ? c.nombreDeCampo(s.campo) : s.campo);
        // Must follow the Append directly, because it reaches the new zone as the last of the
        // list. Another zone added in between would receive the polygon instead.
        page.Focos.Zonas.last().PolHint = pol;
    }
    cv->setFont(antes);
}

// Writes the ingredient's composition ring, its own fields, its equivalences, families and
// allergens, the nutrient summary and the recipes that use it. The record is read once, into r,
// and the relations are queried as their sections are reached.
void PintaIngrediente(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Ing, id);
    composicionDeLaFila(page, c, r);
    titulo(page, c, QStringLiteral("Características"));
    if (c.debug) {
        page.WriteField(QStringLiteral("[DEBUG] Id: "), QString::number(id));
        const QString usa = texto(r, QStringLiteral("IdUsa"));
        page.WriteField(QStringLiteral("Edit IdUsa: "), usa.isEmpty() ? kNada : usa, 9);
        // The zone carries the USDA id itself, added to ZonaUsda, so a click can recover it by
        // subtraction. Without an id the placeholder gets no zone.
        page.WriteText(usa.isEmpty() ? kNada : QStringLiteral("Values USDA_2016"), usa.isEmpty() ? -1 : ZonaUsda + usa.toInt());
        page.NewLine();
    }
    campoTexto(page, c, QStringLiteral("Nivel Piramide"), QString::number(entero(r, QStringLiteral("NivelPiramide"))), 2);
    page.WriteText(QStringLiteral("    "));
    campoTexto(page, c, QStringLiteral("Ocultar en Lista de la Compra"),
               c.t(siNo(texto(r, QStringLiteral("OcultarEnLC"))) ? QStringLiteral("Sí") : QStringLiteral("No")), 3);
    campoTexto(page, c, QStringLiteral("Precio por kg"), CurrencyText(numero(r, QStringLiteral("Precio"))), 8);
    page.NewLine(1.5);

    titulo(page, c, QStringLiteral("Equivalencias"));
    const QList<FilaRelacion> equ = EquivalenciasDeIngrediente(m, id);
    enColor(page, c.valor, [&] {
        // Row n answers to ZonaFila + n + 1, so the first row is ZonaFila + 1. To get the row back
        // from a zone, subtract both and index the list of EquivalenciasDeIngrediente, whose order
        // must be the same as here.
        for (qsizetype n = 0; n < equ.size(); ++n) {
            // The template is translated with its placeholders still in place, so one translation
            // serves all rows. A measure "Taza" of 150 grams gives "Taza equivale a 150 g. de este
            // ing." when the text is left in Spanish.
            QString s = c.t(QStringLiteral("%s equivale a %.0f g. de este ing."));
            s.replace(QStringLiteral("%s"), equ[n].nombre);
            s.replace(QStringLiteral("%.0f"), FormatFloat(QStringLiteral("0"), equ[n].gramos));
            page.WriteText(s, ZonaFila + int(n) + 1, QStringLiteral("E"));
            page.NewLine();
        }
    });
    enColor(page, c.enlace, [&] {
        page.WriteText(u'<' + c.t(QStringLiteral("añadir equivalencia")) + u'>', ZonaAnadir);
    });
    page.NewLine(1.5);

    // The cap of 0 lists all the families, so the continuation text is never used and can be
    // empty. The same goes for the allergens below.
    seccionDeNombres(page, c, QStringLiteral("Familias a las que pertenece"), c.valor,
                     nombresRelacionados(m, QStringLiteral("IngFam"), QStringLiteral("IdIngrediente"),
                                         QStringLiteral("IdFamilia"), QStringLiteral("Fam"), id),
                     0, {}, 5, QStringLiteral("Seleccionar Familias..."));
    seccionDeNombres(page, c, QStringLiteral("Alérgenos que puede contener"), c.valor,
                     nombresRelacionados(m, QStringLiteral("IngAle"), QStringLiteral("IdIngrediente"),
                                         QStringLiteral("IdAlergenico"), QStringLiteral("Ale"), id),
                     0, {}, 7, QStringLiteral("Seleccionar Alérgenos..."));
    seccion(page, c, QStringLiteral("Valores Bromatológicos (en 100 gramos)"), 6,
            QStringLiteral("Mostrar/Editar Valores Bromatológicos..."), [&] {
                enColor(page, c.valor,
                        [&] { resumenNutrientes(page, c, Tabla::Ing, r, u' ' + c.t(QStringLiteral("de")) + u' '); });
            });

    titulo(page, c, QStringLiteral("Recetas que lo utilizan"));
    const QList<FilaRelacion> recetas = RecetasDeIngrediente(m, id);
    // Not done with listaDeNombres because here a click belongs to a single recipe and not to the
    // whole section.
    enColor(page, c.valor, [&] {
        if (recetas.isEmpty())
            page.WriteText(kNada);
        for (qsizetype n = 0; n < recetas.size(); ++n) {
            // When n reaches the cap, n recipes have been written and size - n remain: 25 recipes
            // with a cap of 20 would announce 5 more. The text has its own zone, ZonaMasRecetas,
            // and mostrarTodasLasRecetas turns the cap off.
            if (!c.mostrarTodasLasRecetas && n == TopeRecetasDeIngrediente) {
                page.WriteText(c.t(QStringLiteral("y %s recetas más..."))
                                   .replace(QStringLiteral("%s"), QString::number(recetas.size() - n)),
                               ZonaMasRecetas, QStringLiteral("S"));
                break;
            }
            page.WriteText(recetas[n].nombre, ZonaReceta + int(n) + 1, QStringLiteral("S"));
            // The separator is written apart from the name, without a zone, so it is not part of
            // the recipe's link.
            page.WriteText(n + 1 == recetas.size() ? QStringLiteral(".") : QStringLiteral(", "));
        }
    });
    page.NewLine(1.5);
}

// Serves recipes and supplements, which share the table. With vistaSuplementos on, only the
// composition, the ration margin, the notes and the nutrient summary remain. For a recipe it also
// fills c.layout with the positions of the ingredient rows and ration columns.
void PintaReceta(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Rec, id);
    const bool sup = c.vistaSuplementos;
    composicionDeLaFila(page, c, r);
    titulo(page, c, QStringLiteral("Características"));
    if (c.debug) {
        page.WriteField(QStringLiteral("[DEBUG] Id: "), QString::number(id));
    }
    // Decides whether the next field stays on the line, judging by a sample as long as the field
    // is expected to get. With a page width of 600 and the cursor at 400, a sample of 250 pixels
    // does not fit in the remaining 200 and starts a new line; otherwise four blanks separate the
    // fields.
    const auto cabe = [&](const QString& muestra) {
        if (page.Width() - page.CursorX < anchoTexto(page, muestra))
            page.NewLine(1.25);
        else
            page.WriteText(QStringLiteral("    "));
    };
    // A label without its value, for fields whose value is written in several pieces with
    // different zones.
    const auto etiqueta = [&](const QString& s) {
        enColor(page, c.titulo, [&] { page.WriteText(c.t(s) + QStringLiteral(": ")); });
    };
    if (!sup) {
        campoTexto(page, c, QStringLiteral("Activa"),
                   c.t(entero(r, QStringLiteral("IdActivo")) == 1 ? QStringLiteral("Sí") : QStringLiteral("No")) + u'.', 1);
        page.WriteText(QStringLiteral("   "));
        // Repeticion holds the days left free between two uses, so the text adds one: 2 reads as
        // "Cada 3 días". 0 means no limit.
        const int rep = entero(r, QStringLiteral("Repeticion"));
        campoTexto(page, c, QStringLiteral("Repetición"),
                   (rep == 0 ? c.t(QStringLiteral("Sin límite"))
                             : c.t(QStringLiteral("Cada %s días")).replace(QStringLiteral("%s"), QString::number(rep + 1))) +
                       u'.',
                   2);
        cabe(QStringLiteral("Periodo de la Receta: De Septiembre a Septiembre."));
        etiqueta(QStringLiteral("Periodo de la Receta"));
        // The two months are separate writes with zones 3 and 4, so each can be clicked by itself
        // inside one sentence.
        enColor(page, c.valor, [&] {
            page.WriteText(c.t(QStringLiteral("De")) + u' ');
            page.WriteText(mesLargo(entero(r, QStringLiteral("MesInicial"))), 3);
            page.WriteText(u' ' + c.t(QStringLiteral("a")) + u' ');
            page.WriteText(mesLargo(entero(r, QStringLiteral("MesFinal"))), 4);
            page.WriteText(QStringLiteral("."));
        });
        cabe(QStringLiteral("Gramos Base: 9.999 gramos."));
        campoTexto(page, c, QStringLiteral("Gramos Base"), FormatFloat(QStringLiteral("0 gr."), numero(r, QStringLiteral("GramosBase"))));
    }
    cabe(QStringLiteral("Margen de Ración: Entre 999 y 999 gramos."));
    etiqueta(QStringLiteral("Margen de Ración"));
    // Both limits are used again further down, where they become the headings and the amounts of
    // the ration columns.
    const double grMin = numero(r, QStringLiteral("GrMin"));
    const double grMax = numero(r, QStringLiteral("GrMax"));
    enColor(page, c.valor, [&] {
        page.WriteText(c.t(QStringLiteral("Entre")) + u' ');
        page.WriteText(FormatFloat(QStringLiteral("0.###"), grMin), 5);
        page.WriteText(u' ' + c.t(QStringLiteral("y")) + u' ');
        page.WriteText(FormatFloat(QStringLiteral("0.###"), grMax) + u' ' + c.t(QStringLiteral("gramos")), 6);
        page.WriteText(QStringLiteral("."));
    });
    if (sup) {
        page.NewLine(1.5);
    } else {
        cabe(QStringLiteral("Ingrediente Principal: 3333333333333333333333333"));
        campoTexto(page, c, QStringLiteral("Ingrediente Principal"),
                   m.vm().GetRtlName(QStringLiteral("Ing"), entero(r, QStringLiteral("IdIngrediente"))), 7);
        page.WriteText(QStringLiteral("    "));
        campoTexto(page, c, QStringLiteral("Precio por gramos base"), CurrencyText(numero(r, QStringLiteral("Precio"))));
        // The flag is negative: 1 hides the preparation when printing, and any other value, or a
        // missing column, reads as "Imprimir".
        campoTexto(page, c, QStringLiteral("Imprimir Elaboración"),
                   c.t(entero(r, QStringLiteral("NoImprimirElaboración")) == 1 ? QStringLiteral("Oculta")
                                                                                : QStringLiteral("Imprimir")),
                   14);
        page.WriteText(QStringLiteral("    "));
        // The callback is optional, so it is tested before the call. Without it the recipe counts
        // as having no photograph and fotoReceta is not asked for one.
        const bool foto = c.hayFotoReceta && c.hayFotoReceta(id);
        campoTexto(page, c, QStringLiteral("Fichero Fotografia"),
                   c.t(foto ? QStringLiteral("Asignado") : QStringLiteral("No")), 15);
        page.WriteText(QStringLiteral("    "));
        page.NewLine(1.25);
        if (foto && c.fotoReceta) {
            const QImage img = c.fotoReceta(id);
            if (!img.isNull() && page.CurrentCanvas()) {
                // A quarter of each side, by integer division: 1023 by 770 becomes 255 by 192. As
                // both sides shrink alike, the aspect ratio can be ignored when scaling.
                const QSize q(img.width() / 4, img.height() / 4);
                const QImage small = img.scaled(q, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                page.CurrentCanvas()->drawImage(QRectF(QPointF(page.CursorX, page.CursorY), QSizeF(q)), small);
                // The image does not move the text cursor, so its height is added here; without
                // this the notes would be written over it.
                page.CursorY += q.height();
                page.NewLine(0.5);
            }
        }
    }
    seccionDeMemo(page, c, QStringLiteral("Notas"), texto(r, QStringLiteral("Notas")), 16,
                  QStringLiteral("Editar Notas..."));
    if (!sup) {
        seccionDeMemo(page, c, QStringLiteral("Elaboración"), texto(r, QStringLiteral("Elaboracion")), 11,
                      QStringLiteral("Editar elaboración..."));

        titulo(page, c, QStringLiteral("Grupos a los que pertenece"));
        const Seccion s = abreSeccion(page);
        // The names are kept in a variable because the warning below depends on whether there are
        // any.
        const QStringList grupos = nombresRelacionados(m, QStringLiteral("RecGru"), QStringLiteral("IdReceta"),
                                                       QStringLiteral("IdGrupo"), QStringLiteral("Gru"), id);
        enColor(page, c.valor, [&] { listaDeNombres(page, c, grupos, 0, {}); });
        cierraSeccion(page, s, 8, c.t(QStringLiteral("Seleccionar Grupos...")));
        if (grupos.isEmpty()) {
            page.NewLine();
            // Written after the zone has been closed, so the warning is not part of the link that
            // opens the group selection.
            enColor(page, MixColor(page.FontColour, 99, Qt::red), [&] {
                page.WriteText(c.tk(QStringLiteral("483"),
                                    QStringLiteral("ATENCIÓN: Una receta no será utilizada por el autómata si esta no se "
                                                   "encuentra en algun grupo, y este grupo en la plantilla.")),
                               -1, QStringLiteral("P"));
            });
        }
        page.NewLine(1.5);

        seccionDeNombres(page, c, QStringLiteral("Tipologías a las que se relaciona"), c.valor,
                         nombresRelacionados(m, QStringLiteral("RecPal"), QStringLiteral("IdReceta"),
                                             QStringLiteral("IdPalabra"), QStringLiteral("Pal"), id),
                         0, {}, 9, QStringLiteral("Seleccionar Tipologías..."));

        // Ingredient block with its ration columns.
        LayoutReceta local;
        LayoutReceta& L = c.layout ? *c.layout : local;
        // Assigning a new list drops the rows of the previous paint. Entry 0 is the height of the
        // section title and entry n + 1 that of ingredient row n, so the list is one longer than
        // the ingredients.
        L.CursorYBaseFilasIngredientes = {page.CursorY};
        titulo(page, c, QStringLiteral("Ingredientes de la Receta"));
        L.ColumnasIngredientes.clear();
        // Column 0 holds the ingredient texts. In spite of its name, Ancho is a horizontal
        // position and not a width: the right end of the widest text so far plus 15, which is
        // where the next column starts.
        L.ColumnasIngredientes.append({QString(), 0, page.LastCursorXAfterWrite + 15});
        // The ration is rounded to whole grams, with halves going to the even number (150.5 to
        // 150, 151.5 to 152), and the rounded figure is used both in the heading and in the
        // amounts below it.
        const auto columna = [&](double gramos) {
            const int g = int(RoundHalfEvenInt(gramos));
            L.ColumnasIngredientes.append({c.t(QStringLiteral("Ración")) + QStringLiteral(" (") +
                                               FormatFloat(QStringLiteral("0"), g) + u' ' + c.t(QStringLiteral("g.")) + u')',
                                           g, 0});
        };
        columna(grMin);
        // Compares the rounded limits, so 149.8 and 150.2 give one column for 150 and not two with
        // the same heading.
        if (int(RoundHalfEvenInt(grMax)) != int(RoundHalfEvenInt(grMin)))
            columna(grMax);
        const QList<FilaRelacion> lineas = IngredientesDeReceta(m, id);
        enColor(page, c.valor, [&] {
            for (qsizetype n = 0; n < lineas.size(); ++n) {
                // The height is noted before the row is written, so that the ration columns can
                // later return to the same line.
                L.CursorYBaseFilasIngredientes.append(page.CursorY);
                page.WriteText(FormatFloat(QStringLiteral("0.# "), lineas[n].gramos) + c.t(QStringLiteral("g.")) + u' ' +
                                   c.t(QStringLiteral("de")) + u' ' + lineas[n].nombre,
                               ZonaFila + int(n) + 1);
                // Column 0 grows with its widest row. All rows must be written before the first
                // ration column, which begins at this position.
                L.ColumnasIngredientes[0].Ancho =
                    std::max(L.ColumnasIngredientes[0].Ancho, page.LastCursorXAfterWrite + 15);
                page.NewLine();
            }
        });
        enlaceAnadir(page, c, QStringLiteral("ingrediente"));
        // The columns are drawn back up beside the rows, so the place below the link is saved here
        // and restored after them.
        const int yTras = page.CursorY;
        const double base = numero(r, QStringLiteral("GramosBase"));
        enColor(page, c.acento, [&] {
            // Runs from left to right because each column starts at the final Ancho of the one
            // before it. The loop starts at 1, as column 0 is already on the page.
            for (qsizetype i = 1; i < L.ColumnasIngredientes.size(); ++i) {
                // Writes one cell at the given height in column i and widens the column if needed.
                // It moves the page's cursor, which is why the saved height is put back after the
                // loop.
                const auto escribe = [&](int y, const QString& t) {
                    page.CursorX = L.ColumnasIngredientes[i - 1].Ancho;
                    page.CursorY = y;
                    page.WriteText(t);
                    L.ColumnasIngredientes[i].Ancho =
                        std::max(L.ColumnasIngredientes[i].Ancho, page.LastCursorXAfterWrite + 15);
                };
                escribe(L.CursorYBaseFilasIngredientes[0] + 2, L.ColumnasIngredientes[i].Texto);
                for (qsizetype n = 0; n < lineas.size(); ++n) {
                    // Scales the line from the base amount to the ration: 100 g in a base of 400 g
                    // gives 100 / 400 * 200 = 50 g for a ration of 200. A base of 0 shows 0 and
                    // avoids the division.
                    const double g = base == 0 ? 0 : lineas[n].gramos / base * L.ColumnasIngredientes[i].Gramos;
                    // Index n + 1 because entry 0 of the list belongs to the title.
                    escribe(L.CursorYBaseFilasIngredientes[n + 1],
                            FormatFloat(QStringLiteral("0 "), g) + c.t(QStringLiteral("g.")));
                }
            }
        });
        page.NewLine();
        // Set after NewLine, so whatever that call added to the height is discarded and the next
        // section starts just below the link.
        page.CursorY = yTras;
    }
    seccion(page, c, QStringLiteral("Valores Bromatológicos (en 100 gramos de receta)"), 10,
            QStringLiteral("Mostrar Valores Bromatológicos..."),
            [&] { enColor(page, c.valor, [&] { resumenNutrientes(page, c, Tabla::Rec, r, QStringLiteral(" de ")); }); });
}

// Shows the measure's plural and hidden flag, two sample sentences and the ingredients that use
// it, with the grams for each.
void PintaEquivalencia(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Equ, id);
    titulo(page, c, QStringLiteral("Características"));
    const QString plural = texto(r, QStringLiteral("Plural"));
    campoTexto(page, c, QStringLiteral("Plural"), plural.isEmpty() ? kNada : plural, 1);
    // Looser than siNo: just the first letter counts, in either case, so "s" and "Si" also mean
    // yes.
    page.WriteField(QStringLiteral("    ") + c.t(QStringLiteral("Ocultar")) + QStringLiteral(": "),
                    texto(r, QStringLiteral("Ocultar")).left(1).toUpper() == u"S" ? QStringLiteral("Sí") : QStringLiteral("No"),
                    2);
    page.NewLine(1.5);
    // Two examples of the measure in use, with the first ingredient of the
    // equivalence lines of the bank.
    QString ejemplo = QStringLiteral("xxx");
    {
        // The query is not restricted to this id, so all measures show the same sample ingredient.
        // The placeholder is built in SQL in the form used by the lists, and "xxx" remains when
        // the bank has no equivalence lines.
        db::Query q(m.vm().database(), QStringLiteral("SELECT coalesce(i.\"Nombre\", '<Ing' || l.\"IdIngrediente\" || '>') "
                                                      "FROM \"IngEqu\" l LEFT JOIN \"Ing\" i ON i.\"Id\" = l.\"IdIngrediente\" "
                                                      "ORDER BY l.\"IdEquivalencia\", l.\"IdIngrediente\" LIMIT 1"));
        if (q.next())
            ejemplo = q.text(0);
    }
    const QString nombre = texto(r, QStringLiteral("Nombre"));
    enColor(page, c.acento, [&] {
        page.WriteText(c.t(QStringLiteral("Ejemplo de uso en singular")) + QStringLiteral(": 1 ") + nombre +
                       QStringLiteral(" de ") + ejemplo);
        page.NewLine(1.25);
        // Without a plural the name itself is used: "Taza" with the plural "Tazas" gives "2 Tazas
        // de ...", and with an empty plural "2 Taza de ...".
        page.WriteText(c.t(QStringLiteral("Ejemplo de uso en plural")) + QStringLiteral(": 2 ") +
                       (plural.isEmpty() ? nombre : plural) + QStringLiteral(" de ") + ejemplo);
        page.NewLine(1.5);
    });
    titulo(page, c, QStringLiteral("Equivalencias"));
    const QList<FilaRelacion> ings = IngredientesDeEquivalencia(m, id);
    enColor(page, c.titulo, [&] {
        // Zones follow the position in IngredientesDeEquivalencia, first row at ZonaFila + 1.
        for (qsizetype n = 0; n < ings.size(); ++n) {
            page.WriteText(FormatFloat(QStringLiteral("0 g."), ings[n].gramos) + QStringLiteral(" de ") + ings[n].nombre,
                           ZonaFila + int(n) + 1);
            page.NewLine();
        }
    });
    enlaceAnadir(page, c, QStringLiteral("ingrediente"));
    page.FontColour = c.valor;
}

// Shows whether the family is used in the shopping list, its colour as a clickable sample, and its
// ingredients up to TopeFamiliaGrupoTipologia.
void PintaFamilia(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Fam, id);
    titulo(page, c, QStringLiteral("Características"));
    if (c.debug) {
        page.WriteField(QStringLiteral("[DEBUG] Id: "), QString::number(id));
        page.NewLine();
    }
    // The column says "do not use" while the label says "use", so the answer is turned round. A
    // missing or NULL column converts to false and therefore shows "Sí".
    const bool noUsar = campo(r, QStringLiteral("NoUsarEnListaCompra")).toBool();
    campoTexto(page, c, QStringLiteral("Usar en Lista Compra"),
               c.t(noUsar ? QStringLiteral("No") : QStringLiteral("Sí")) + u'.', 2);
    enColor(page, c.titulo, [&] { page.WriteText(c.t(QStringLiteral("Color")) + QStringLiteral(": ")); });
    if (Canvas* cv = page.CurrentCanvas()) {
        const QColor col = ColorToQColor(TColor(entero(r, QStringLiteral("Color"))));
        const int w = anchoTexto(page, QStringLiteral("Abc"));
        const int h = int(RoundHalfEvenInt(0.8 * alturaAbc(page)));
        // Sized like the word "Abc" in the current font and placed at the cursor. At (100, 50)
        // with a width of 30 and a height of 16 the sample covers 100 to 130 across and 48 to 66
        // down.
        const TRect rect{page.CursorX, page.CursorY - 2, page.CursorX + w, page.CursorY + h};
        PintaRectanguloDegradado(*cv, rect.Left, rect.Top, rect.Right, rect.Bottom,
                                 QColorToColor(MixColor(col, 60, Qt::white)), QColorToColor(MixColor(col, 20, Qt::black)),
                                 255, 0x64000000);
        // The zone reaches 5 pixels beyond the sample on each side, which makes the small
        // rectangle easier to hit.
        page.Focos.Append(EdgesRect(rect.Left - 5, rect.Top - 5, rect.Right + 5, rect.Bottom + 5), 1,
                          c.t(QStringLiteral("Modificar Color...")));
    }
    page.NewLine(1.5);
    seccionDeNombres(page, c, QStringLiteral("Ingredientes de la Familia"), c.valor,
                     nombresRelacionados(m, QStringLiteral("IngFam"), QStringLiteral("IdFamilia"),
                                         QStringLiteral("IdIngrediente"), QStringLiteral("Ing"), id),
                     TopeFamiliaGrupoTipologia, QStringLiteral("y %s ingredientes más..."), 5,
                     QStringLiteral("Seleccionar Ingredientes..."));
}

namespace {

// The recipes of a group or a typology (relation `relacion`, its own column
// `campoPropio`).
void recetasIncluidas(FramePaint32Page& page, const Contexto& c, const QString& relacion, const QString& campoPropio,
                      int id, const QString& textoMas)
{
    // The callers differ in the relation table, its own column and the continuation text; the far
    // side is IdReceta in both. The zone number 8 is thus shared by the group and typology panels.
    seccionDeNombres(page, c, QStringLiteral("Recetas Incluidas"), c.titulo,
                     nombresRelacionados(*c.motor, relacion, campoPropio, QStringLiteral("IdReceta"),
                                         QStringLiteral("Rec"), id),
                     TopeFamiliaGrupoTipologia, textoMas, 8, QStringLiteral("Seleccionar Recetas..."));
}

} // namespace

// Does not read the group's own record: besides the debug id it shows nothing but the recipes
// related to it.
void PintaGrupo(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    if (c.debug) {
        page.WriteField(QStringLiteral("[DEBUG] Id: "), QString::number(id));
        page.NewLine();
    }
    recetasIncluidas(page, c, QStringLiteral("RecGru"), QStringLiteral("IdGrupo"), id,
                     QStringLiteral("y %s recetas más..."));
}

void PintaTipologia(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    const QVariantMap r = c.motor->Registro(Tabla::Pal, id);
    // The two separations appear only when repetitions are handled by typology; otherwise the
    // panel goes straight to the recipes.
    if (c.repeticionesPorTipologia) {
        titulo(page, c, QStringLiteral("Características"));
        // Horas is shown as a number of dishes, whatever its name says. Both 0 and 1 read as no
        // limit, and 3 reads as "Cada 3 platos"; the number is shown as stored, without the one
        // added to Repeticion in PintaReceta.
        const int horas = entero(r, QStringLiteral("Horas"));
        const int dias = entero(r, QStringLiteral("Dias"));
        const QString platos = horas == 0   ? c.t(QStringLiteral("Sin límite"))
                               : horas == 1 ? c.t(QStringLiteral("Sin Límite"))
                                            : c.t(QStringLiteral("Cada %s platos")).replace(QStringLiteral("%s"), QString::number(horas));
        campoTexto(page, c, QStringLiteral("Separación en Platos"), platos + u'.', 1);
        page.WriteText(QStringLiteral("    "));
        // For days 1 has a meaning of its own, once a day, and just 0 means no limit.
        const QString ds = dias == 0   ? c.t(QStringLiteral("Sin límite"))
                           : dias == 1 ? c.t(QStringLiteral("Una vez al día"))
                                       : c.t(QStringLiteral("Cada %s días")).replace(QStringLiteral("%s"), QString::number(dias));
        campoTexto(page, c, QStringLiteral("Separación en Días"), ds + u'.', 2);
        page.NewLine(1.5);
    }
    recetasIncluidas(page, c, QStringLiteral("RecPal"), QStringLiteral("IdPalabra"), id,
                     QStringLiteral("y %s recetas mas..."));
}

// Shows the nutrient's own settings, then the names of all nutrients marked for the totals, and
// last the ingredients that contain it, richest first.
void PintaNutriente(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Nut, id);
    titulo(page, c, QStringLiteral("Características"));
    if (c.debug) {
        for (const char* f : {"Id", "Campo", "Orden", "IdPadre", "IdUsa"}) {
            const QString name = QString::fromLatin1(f);
            page.WriteField(name == u"Id" ? QStringLiteral("[DEBUG] Id: ")
                                          : (name == u"IdUsa" ? QStringLiteral("IdUSA: ") : name + QStringLiteral(": ")),
                            texto(r, name));
        }
        page.NewLine(1.25);
    }
    // One rule for "in totals" everywhere: exactly "S", as the totals read it.
    campoTexto(page, c, QStringLiteral("Mostrar en Totales"),
               c.t(siNo(texto(r, QStringLiteral("Totales"))) ? QStringLiteral("Sí") : QStringLiteral("No")), 1);
    page.NewLine(1.25);
    // The two arrays run in parallel: the column to read and the label to show for it. Add to
    // both, and adjust the loop limit and the index that gets the wider gap.
    const char* campos[] = {"Formato", "Unidades", "Decimales", "FinEscala"};
    const char* etiquetas[] = {"Formato", "Unidades", "Decimales", "Fin de Escala"};
    for (int i = 0; i < 4; ++i) {
        const QString v = texto(r, QString::fromLatin1(campos[i]));
        campoTexto(page, c, QString::fromLatin1(etiquetas[i]), v.isEmpty() ? kNada : v);
        page.NewLine(i == 3 ? 1.5 : 1.25);
    }
    titulo(page, c, QStringLiteral("Nutrientes en Totales"));
    {
        // Does not depend on the id, so this list is the same for all nutrients.
        db::Query q(m.vm().database(),
                    QStringLiteral("SELECT \"Nombre\" FROM \"Nut\" WHERE \"Totales\" = 'S' ORDER BY \"Orden\", \"Id\""));
        enColor(page, c.valor, [&] {
            while (q.next())
                page.WriteText(q.text(0) + QStringLiteral(", "), -1, QStringLiteral("S"));
        });
    }
    page.NewLine(1.5);
    titulo(page, c, QStringLiteral("Ingredientes más representativos (valores por 100 gr)"));
    const QString cmp = texto(r, QStringLiteral("Campo"));
    // Campo names the column of Ing that holds this nutrient, and it is data, so its existence is
    // checked before it goes into the query below. An empty or unknown name leaves the section
    // with its title alone.
    bool existe = false;
    for (const auto& col : m.vm().database().columns(QStringLiteral("Ing")))
        existe = existe || (!cmp.isEmpty() && col.name.compare(cmp, Qt::CaseInsensitive) == 0);
    if (existe) {
        struct Rep
        {
            double valor;
            QString texto;
        };
        QList<Rep> reps;
        // Rows with 0 or NULL fail the condition and are left out. Both uses of %1 receive the
        // same quoted column.
        db::Query q(m.vm().database(), QStringLiteral("SELECT \"Nombre\", %1 FROM \"Ing\" WHERE %1 > 0 ORDER BY \"Id\"")
                                           .arg(db::quoteIdent(cmp)));
        const QString formato = texto(r, QStringLiteral("Formato"));
        while (q.next())
            reps.append({q.real(1), q.text(0) + QStringLiteral(" (") + FormatFloat(formato, q.real(1)) + QStringLiteral("), ")});
        // The rows arrive in Id order and the sort is stable, so ingredients with equal values
        // stay in that order: with 12.5 for both, Id 3 comes before Id 7.
        std::stable_sort(reps.begin(), reps.end(), [](const Rep& a, const Rep& b) { return a.valor > b.valor; });
        enColor(page, c.valor, [&] {
            for (const Rep& rp : reps)
                page.WriteText(rp.texto, -1, QStringLiteral("S"));
        });
    }
    page.NewLine(1.5);
}

// Shows a nutritional situation: its recommendations, the conditions on nutrients and the five
// kinds of exclusion. Conditions and exclusions are stored as text in the record and are taken
// apart by LeeCondiciones and IdsExcluidos.
void PintaSituacion(FramePaint32Page& page, const Contexto& c, int id)
{
    prepara(page);
    if (id == 0)
        return;
    Motor& m = *c.motor;
    const QVariantMap r = m.Registro(Tabla::Sit, id);
    seccion(page, c, QStringLiteral("Recomendaciones"), 11, QStringLiteral("Editar Recomendaciones..."), [&] {
        enColor(page, c.titulo, [&] { page.WriteText(QStringLiteral(" "), -1, QStringLiteral("S")); });
        palabras(page, c, texto(r, QStringLiteral("Recomendaciones")));
    });

    titulo(page, c, QStringLiteral("Condiciones"));
    const QList<CondicionSit> conds = LeeCondiciones(texto(r, QStringLiteral("Condiciones")));
    enColor(page, c.valor, [&] {
        for (qsizetype k = 0; k < conds.size(); ++k) {
            const CondicionSit& cd = conds[k];
            QString nombre, formato;
            // Looked up once per condition. If the nutrient is not in the bank, name and format
            // stay empty and the condition is still listed, so that its zone number keeps matching
            // its position.
            db::Query q(m.vm().database(), QStringLiteral("SELECT \"Nombre\", \"Formato\" FROM \"Nut\" WHERE \"Id\" = ?"),
                        {cd.idNutriente});
            if (q.next()) {
                nombre = q.text(0);
                formato = q.text(1);
            }
            // Comes after the query so that the percentage format replaces the one stored for the
            // nutrient.
            if (EsNutrientePorcentual(cd.idNutriente))
                formato = QStringLiteral("0 %");
            // Limits are stored as text; one that cannot be read as a number is shown as 0.
            const auto lee = [](const QString& t) {
                double v = 0;
                return TryTextToFloat(t, v) ? v : 0.0;
            };
            page.WriteText(nombre + u' ' + c.t(QStringLiteral("entre")) + u' ' + FormatFloat(formato, lee(cd.desde)) + u' ' +
                               c.t(QStringLiteral("y")) + u' ' + FormatFloat(formato, lee(cd.hasta)),
                           ZonaFila + int(k) + 1);
            page.NewLine();
        }
    });
    enlaceAnadir(page, c, QStringLiteral("condición"));
    page.NewLine(0.5);

    titulo(page, c, QStringLiteral("Exclusiones"));
    const QString exc = texto(r, QStringLiteral("Exclusiones"));
    // One entry per kind of exclusion: the letter that marks it in the stored text, the click
    // zone, the table with the names, the label and the hint. Labels and hints hold accented
    // letters and so are read as UTF-8; the letter and the table are plain ASCII.
    const struct
    {
        char letra;
        int zona;
        const char* tabla;
        const char* etiqueta;
        const char* hint;
    } lineas[] = {{'F', 5, "Fam", "Familias", "Seleccionar Familias Excluidas"},
                  {'A', 9, "Ale", "Alérgenos", "Seleccionar Alérgenos Excluidos"},
                  {'I', 6, "Ing", "Ingredientes", "Seleccionar Ingredientes Excluidos"},
                  {'P', 7, "Pal", "Tipologías", "Seleccionar Tipologías Excluidas"},
                  {'R', 8, "Rec", "Recetas", "Seleccionar Recetas Excluidas"}};
    for (const auto& l : lineas) {
        // Each kind gets its own zone, label included, so an empty list can still be clicked to
        // fill it.
        const Seccion s = abreSeccion(page);
        enColor(page, c.titulo, [&] { page.WriteText(c.t(QString::fromUtf8(l.etiqueta)) + QStringLiteral(": ")); });
        const QList<int> ids = IdsExcluidos(exc, QChar::fromLatin1(l.letra));
        enColor(page, c.valor, [&] {
            if (ids.isEmpty()) {
                page.WriteText(kNada);
                // Leaves the lambda and not the function, so the section is still closed and the
                // remaining kinds are written.
                return;
            }
            for (qsizetype i = 0; i < ids.size(); ++i)
                page.WriteText(m.BuscaNombrePorId(QString::fromLatin1(l.tabla), QStringLiteral("id"), ids[i],
                                                  QStringLiteral("Nombre")) +
                                   (i + 1 == ids.size() ? QStringLiteral(".") : QStringLiteral(", ")),
                               -1, QStringLiteral("S"));
        });
        cierraSeccion(page, s, l.zona, c.t(QString::fromUtf8(l.hint)));
        page.NewLine(1.5);
    }
}

// Entry point for the record panels. It is the place where a missing motor or an unloaded bank is
// caught, in which case the page is reset and left blank; anyone calling a panel directly with an
// id other than 0 must make sure of both.
void PintaPanel(FramePaint32Page& page, const Contexto& c, Tabla t, int id)
{
    if (!c.motor || !c.motor->bancoCargado()) {
        prepara(page);
        return;
    }
    switch (t) {
    case Tabla::Sit: PintaSituacion(page, c, id); break;
    case Tabla::Ing: PintaIngrediente(page, c, id); break;
    case Tabla::Fam: PintaFamilia(page, c, id); break;
    case Tabla::Rec: PintaReceta(page, c, id); break;
    case Tabla::Gru: PintaGrupo(page, c, id); break;
    case Tabla::Pal: PintaTipologia(page, c, id); break;
    case Tabla::Equ: PintaEquivalencia(page, c, id); break;
    case Tabla::Ale: PintaAlergeno(page, c, id); break;
    case Tabla::Nut: PintaNutriente(page, c, id); break;
    // The dictionary has no panel here, and its page is not even reset.
    case Tabla::Dic: break;
    }
}

// Describes the selected bank from facts gathered beforehand in h, so it needs no motor and no
// open bank. It does not call prepara and writes from wherever the cursor stands.
void PintaBancos(FramePaint32Page& page, const Contexto& c, const HechosDelPanelBancos& h)
{
    page.ModoFocoEnOtroLayer = true;
    if (!h.haySeleccion) {
        page.WriteText(QStringLiteral("< ") + c.t(QStringLiteral("no hay banco seleccionado")) + QStringLiteral(" >"));
        return;
    }
    campoTexto(page, c, QStringLiteral("Fichero"), h.fichero);
    page.NewLine();
    campoTexto(page, c, QStringLiteral("Ultima Modificación"), h.ultimaModificacion);
    page.NewLine();
    campoTexto(page, c, QStringLiteral("Tamaño"), h.tamano);
    page.NewLine(2);
    titulo(page, c, QStringLiteral("Contenido"));
    // The labels are matched to h.cuentas by position, so whoever fills the counts must keep this
    // order, and the loop limit of 11 must follow the number of labels.
    const char* etiquetas[] = {"Situaciones de Interés Nutricional", "Ingredientes", "Familias", "Recetas", "Grupos",
                               "Tipologías", "Equivalencias", "Alérgenos", "Formatos", "Nutrientes", "Diccionario"};
    for (int i = 0; i < 11; ++i) {
        campoTexto(page, c, QString::fromUtf8(etiquetas[i]), FormatFloat(QStringLiteral("#,##0"), double(h.cuentas.value(i))));
        page.NewLine();
    }
    if (c.debug) {
        page.WriteText(QStringLiteral("[DEBUG]"));
        page.NewLine();
        // The extra text packs several lines separated by a bar. Empty parts are dropped, so
        // "a||b" gives two lines.
        for (const QString& l : h.txtAdicional.split(u'|', Qt::SkipEmptyParts)) {
            page.WriteText(l);
            page.NewLine();
        }
    }
}

// Writes the single line with the bank in use at the current cursor, without resetting the page.
void PintaBancoActivo(FramePaint32Page& page, const Contexto& c, const QString& bancoActual)
{
    page.ModoFocoEnOtroLayer = true;
    campoTexto(page, c, QStringLiteral("Banco Activo"), bancoActual);
}

// Measures defined for an ingredient, with the grams of each. The fixed order by id lets a click
// zone in PintaIngrediente be turned back into a row.
QList<FilaRelacion> EquivalenciasDeIngrediente(Motor& m, int id)
{
    return filas(m,
                 QStringLiteral("SELECT r.\"IdEquivalencia\", o.\"Nombre\", r.\"Gramos\" FROM \"IngEqu\" r LEFT JOIN \"Equ\" o "
                                "ON o.\"Id\" = r.\"IdEquivalencia\" WHERE r.\"IdIngrediente\" = ? ORDER BY r.\"IdEquivalencia\""),
                 id, QStringLiteral("Equ"));
}

// The opposite direction over the same table, IngEqu: the ingredients that have this measure, in
// the order that PintaEquivalencia numbers its rows.
QList<FilaRelacion> IngredientesDeEquivalencia(Motor& m, int id)
{
    return filas(m,
                 QStringLiteral("SELECT r.\"IdIngrediente\", o.\"Nombre\", r.\"Gramos\" FROM \"IngEqu\" r LEFT JOIN \"Ing\" o "
                                "ON o.\"Id\" = r.\"IdIngrediente\" WHERE r.\"IdEquivalencia\" = ? ORDER BY r.\"IdIngrediente\""),
                 id, QStringLiteral("Ing"));
}

// Heaviest ingredient first; for equal grams the row with the higher rowid comes first. The second
// key makes the order repeatable, which the row zones and the heights stored in the layout depend
// on.
QList<FilaRelacion> IngredientesDeReceta(Motor& m, int id)
{
    return filas(m,
                 QStringLiteral("SELECT r.\"IdIngrediente\", o.\"Nombre\", r.\"Gramos\" FROM \"RecIng\" r LEFT JOIN \"Ing\" o "
                                "ON o.\"Id\" = r.\"IdIngrediente\" WHERE r.\"IdReceta\" = ? "
                                "ORDER BY r.\"Gramos\" DESC, r.rowid DESC"),
                 id, QStringLiteral("Ing"));
}

// Selects no grams, so gramos is 0 in the result. PintaIngrediente numbers its recipe links by
// position in this list.
QList<FilaRelacion> RecetasDeIngrediente(Motor& m, int id)
{
    return filas(m,
                 QStringLiteral("SELECT r.\"IdReceta\", o.\"Nombre\" FROM \"RecIng\" r LEFT JOIN \"Rec\" o "
                                "ON o.\"Id\" = r.\"IdReceta\" WHERE r.\"IdIngrediente\" = ? ORDER BY r.\"IdReceta\""),
                 id, QStringLiteral("Rec"));
}

} // namespace BankEditor::Panel
