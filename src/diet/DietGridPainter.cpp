#include "diet/DietGridPainter.h"

#include "diet/LowerPanelRules.h"

#include "core/ColourScheme.h"
#include "diet/UnitVelmora_Q11.h"
#include "platform/canvas/Canvas.h"
#include "platform/canvas/ImageCanvas.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "uikit/UnitDlgVectorRenders.h"
#include "uikit/UnitGlobal_GR32.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
int roundInt(double v) { return int(std::lround(v)); }

QColor qc(TColor c) { return ColorToQColor(c); }
QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}
TColor tc(const QColor& c) { return QColorToColor(c); }

QString formatoCero(double v) { return QString::number(std::lround(v)); }

// Fills the rectangle (right and bottom excluded) and outlines it through
// its four corners; either part skipped when its colour is transparent.
void pintaRectangulo(Canvas& canvas, const QRect& r, const QColor& fill, const QColor& edge)
{
    if (fill.alpha() > 0)
        canvas.fillRect(QRectF(r), fill);
    if (edge.alpha() > 0) {
        QPolygonF pts;
        pts << QPointF(r.left(), r.top()) << QPointF(r.right(), r.top()) << QPointF(r.right(), r.bottom())
            << QPointF(r.left(), r.bottom());
        canvas.strokePolyline(pts, QPen(edge, 1), true);
    }
}

void icono(Canvas& canvas, const QString& name, const QRect& box, bool disabled)
{
    if (!DlgVectorRenders())
        CargaIconosVectoriales();
    DlgVectorRenders()->RenderIcon(canvas, name, box.width(), box.height(), box.x(), box.y(), disabled, false);
}

void icono(Canvas& canvas, const DietGridPaintContext& ctx, const QString& name, const QRect& box, bool disabled)
{
    if (!ctx.iconos)
        return icono(canvas, name, box, disabled);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    canvas.drawImage(QPointF(box.x(), box.y()), ctx.iconos->imagen(name, box.width(), box.height(), disabled));
}

const QColor kPlacaIcono = QColor(0x7F, 0x00, 0x00, 0x1E); // $1E00007F: dark blue at alpha 30
const QColor kMarcaFoco = QColor(0x7F, 0x00, 0x00, 0x60);  // $6000007F

QString sinPrefijoEjercicio(QString s) { return s.remove(QStringLiteral("> ")); }
} // namespace

// ---- Bank facts -------------------------------------------------------------

DietGridBank DietGridBank::load(TVM_Q11& vm)
{
    DietGridBank bank;
    db::Database& d = vm.database();
    const QStringList cols = [&] {
        QStringList names;
        for (const auto& c : d.columns(QStringLiteral("Rec")))
            names << c.name;
        return names;
    }();
    auto col = [&](const QString& n) { return cols.contains(n, Qt::CaseInsensitive) ? QString("\"%1\"").arg(n) : QStringLiteral("0"); };
    db::Query rec(d, QStringLiteral("SELECT \"Id\", \"Nombre\", %1, %2, %3, %4, %5, %6, %7, \"IdIngrediente\", \"GrMin\", \"GrMax\", %8, %9 FROM \"Rec\"")
                         .arg(col("kcalorias"), col("Protidos"), col("Glucidos"), col("Lipidos"), col("GrasasSatur"),
                              col("GrasasPoliInSatur"), col("GrasasMonoInSatur"), col("Agua"), col("Fibra")));
    while (rec.next()) {
        DietGridRecipe r;
        r.Nombre = rec.text(1);
        r.kcalorias = rec.real(2);
        r.Protidos = rec.real(3);
        r.Glucidos = rec.real(4);
        r.Lipidos = rec.real(5);
        r.GrasasSatur = rec.real(6);
        r.GrasasPoliInSatur = rec.real(7);
        r.GrasasMonoInSatur = rec.real(8);
        r.IdIngrediente = int(rec.integer(9));
        r.GrMin = int(std::floor(rec.real(10)));
        r.GrMax = int(std::floor(rec.real(11)));
        r.Agua = rec.real(12);
        r.Fibra = rec.real(13);
        bank.m_recipes.insert(int(rec.integer(0)), r);
    }
    // The colour of the family of the main ingredient: the first of up to
    // four family links with a colour that is not 0.
    QHash<int, TColor> famColour;
    db::Query fam(d, QStringLiteral("SELECT \"Id\", \"Color\" FROM \"Fam\""));
    while (fam.next())
        famColour.insert(int(fam.integer(0)), TColor(fam.integer(1)));
    QHash<int, QList<int>> ingFam;
    db::Query links(d, QStringLiteral("SELECT \"IdIngrediente\", \"IdFamilia\" FROM \"IngFam\" ORDER BY \"IdIngrediente\", \"IdFamilia\""));
    while (links.next())
        ingFam[int(links.integer(0))].append(int(links.integer(1)));
    for (auto it = bank.m_recipes.begin(); it != bank.m_recipes.end(); ++it)
        it->Color = LowerPanel::BuscaColorReceta(true, ingFam.value(it->IdIngrediente), famColour);
    db::Query gru(d, QStringLiteral("SELECT \"Id\", \"Nombre\" FROM \"Gru\""));
    while (gru.next())
        bank.addGroup(int(gru.integer(0)), gru.text(1));
    db::Query rg(d, QStringLiteral("SELECT \"IdGrupo\", \"IdReceta\" FROM \"RecGru\" ORDER BY \"IdGrupo\", \"IdReceta\""));
    while (rg.next())
        bank.addLink(int(rg.integer(0)), int(rg.integer(1)));
    return bank;
}

void DietGridBank::addLink(int idGrupo, int idReceta)
{
    QList<int>& l = m_links[idGrupo];
    if (!l.contains(idReceta))
        l.append(idReceta);
}

const DietGridRecipe* DietGridBank::receta(int id) const
{
    const auto it = m_recipes.constFind(id);
    return it == m_recipes.cend() ? nullptr : &*it;
}

bool DietGridBank::enGrupo(int idGrupo, int idReceta) const
{
    return m_links.value(idGrupo).contains(idReceta);
}

QList<int> DietGridBank::recetasDelGrupo(int idGrupo) const
{
    QList<int> l = m_links.value(idGrupo);
    std::sort(l.begin(), l.end());
    return l;
}

TColor DietGridBank::BuscaColorReceta(int id) const
{
    const DietGridRecipe* r = receta(id);
    return r ? r->Color : TColor(0xFFE6CE);
}

TColor Error2Color(double v)
{
    auto mix = [&](TColor a, TColor b, double start) {
        return TColor(MixColor(int(a), std::clamp(int((v - start) * 4), 0, 100), int(b)));
    };
    if (v < 25)
        return Colors::clBlack;
    if (v < 50)
        return mix(Colors::clBlack, Colors::clRed, 25);
    if (v < 75)
        return mix(Colors::clRed, 0x0080FF, 50);
    return mix(0x0080FF, Colors::clGreen, 75);
}

int ParrafoGuiones(Canvas& canvas, const TRect& rect, const QString& text, const QColor& colour)
{
    return PintaParrafoSilabeado(canvas, rect, text, colour);
}

const ParrafoSilabeado& DietTextLayouts::lineas(const FontMetricsSource& metrics, const QFont& font, int width,
                                                int height, const QString& text)
{
    if (m_fontKey.isEmpty() || !(font == m_font)) {
        m_font = font;
        m_fontKey = font.key();
        m_anchos.clear();
    }
    // A bound on what is kept: a zoom or another bank makes most of it stale.
    if (m_lineas.size() > 20000)
        m_lineas.clear();
    QString key;
    key.reserve(m_fontKey.size() + text.size() + 32);
    key += QString::number(quintptr(&metrics), 16) + u'|' + m_fontKey + u'|' + QString::number(width) + u'x'
           + QString::number(height) + u'|' + text;
    auto it = m_lineas.find(key);
    if (it == m_lineas.end()) {
        if (m_anchosMetrics != &metrics || m_anchos.size() > 20000) {
            m_anchos.clear();
            m_anchosMetrics = &metrics;
        }
        // The metrics with the widths kept; the rest as they are.
        class Kept : public FontMetricsSource
        {
        public:
            Kept(const FontMetricsSource& m, const QFont& f, QHash<QString, qreal>& w) : m_m(m), m_f(f), m_w(w) {}
            qreal width(const QFont& font, const QString& text) const override
            {
                if (!(font == m_f))
                    return m_m.width(font, text);
                auto found = m_w.constFind(text);
                if (found == m_w.cend())
                    found = m_w.insert(text, m_m.width(font, text));
                return *found;
            }
            qreal height(const QFont& font) const override { return m_m.height(font); }
            qreal ascent(const QFont& font) const override { return m_m.ascent(font); }
            std::vector<qreal> positions(const QFont& font, const QString& text) const override
            {
                return m_m.positions(font, text);
            }

        private:
            const FontMetricsSource& m_m;
            const QFont& m_f;
            QHash<QString, qreal>& m_w;
        };
        it = m_lineas.insert(key, ComponeParrafoSilabeado(Kept(metrics, m_font, m_anchos), font, width, height, text));
    }
    return *it;
}

const QImage& DietGridIcons::imagen(const QString& name, int w, int h, bool disabled)
{
    for (const Entry& e : m_entries)
        if (e.w == w && e.h == h && e.disabled == disabled && e.name == name)
            return e.image;
    if (!DlgVectorRenders())
        CargaIconosVectoriales();
    m_entries.push_back(Entry{name, w, h, disabled, DlgVectorRenders()->Icon(name, w, h, disabled)});
    return m_entries.back().image;
}

const QImage& DietGridPlates::filas(int width, const QRect& p, int r, const QColor& colour, const QColor& fondo)
{
    for (const Entry& e : m_entries)
        if (e.colour == colour.rgba() && e.fondo == fondo.rgba() && e.radius == r && e.width == width && e.plate == p)
            return e.rows;
    // The rows through the corners, from the plate itself drawn as the
    // canvas draws plates (its corners' pixels depend on its size).
    const auto band = [&](int top) {
        QImage rows(width, r, QImage::Format_ARGB32_Premultiplied);
        rows.fill(fondo);
        ImageCanvas canvas(rows);
        canvas.translate(QPointF(0, -top));
        canvas.fillRoundedRect(QRectF(p), r, colour);
        return canvas.takeImage();
    };
    const QImage top = band(p.top()), bottom = band(p.bottom() + 1 - r);
    // Rows 2.. are the top corners' rows, then the bottom corners'.
    QImage rows(width, 2 + 2 * r, QImage::Format_ARGB32_Premultiplied);
    rows.fill(fondo);
    // Both colours are opaque: premultiplied, they are the colours themselves.
    std::fill_n(reinterpret_cast<QRgb*>(rows.scanLine(1)) + p.left(), p.width(), colour.rgba());
    const size_t bytes = size_t(width) * 4;
    for (int k = 0; k < r; ++k) {
        std::memcpy(rows.scanLine(2 + k), top.constScanLine(k), bytes);
        std::memcpy(rows.scanLine(2 + r + k), bottom.constScanLine(k), bytes);
    }
    m_entries.push_back(Entry{colour.rgba(), fondo.rgba(), r, width, p, rows});
    return m_entries.back().rows;
}

bool DietGridPlates::pinta(QImage& bitmap, const QRect& cell, const QRectF& plate, qreal radius, const QColor& colour,
                           const QColor& fondo)
{
    const int r = int(radius);
    const QRect p = plate.toRect();
    if (r != radius || r <= 0 || QRectF(p) != plate || p.width() < 2 * r + 2 || p.height() < 2 * r + 2
        || !QRect(QPoint(0, 0), cell.size()).contains(p) || !bitmap.rect().contains(cell)
        || bitmap.format() != QImage::Format_ARGB32_Premultiplied || colour.alpha() != 255 || fondo.alpha() != 255)
        return false;
    const QImage& rows = filas(cell.width(), p, r, colour, fondo);
    const auto fila = [&](int y) {
        if (y < p.top() || y > p.bottom())
            return 0;
        if (y < p.top() + r)
            return 2 + (y - p.top());
        if (y > p.bottom() - r)
            return 2 + r + (y - (p.bottom() + 1 - r));
        return 1;
    };
    uchar* bits = bitmap.bits();
    const qsizetype line = bitmap.bytesPerLine();
    const size_t bytes = size_t(cell.width()) * 4;
    for (int y = 0; y < cell.height(); ++y)
        std::memcpy(bits + (cell.top() + y) * line + cell.left() * 4, rows.constScanLine(fila(y)), bytes);
    return true;
}

// ---- One cell ---------------------------------------------------------------

namespace DietGridPaint {

QRect IconBoxes::zona(int y0, int k) const
{
    const QRect b = icono(y0, k);
    const int m = roundInt(L * 0.1);
    return EdgesRect(b.left() + m, b.top() + m, b.left() + L - m, b.top() + L - m);
}

IconBoxes Iconos(const DietGridPaintContext& ctx, qreal alturaAi, int x0)
{
    IconBoxes b;
    b.L = roundInt(alturaAi * (ctx.opciones.ModoAbreviado ? 0.8 : 1.4));
    b.D = roundInt(b.L * 0.7);
    const int W = ctx.geo.celdaAncho - 6;
    b.x = x0 + W - 7 - b.L;
    return b;
}

TColor ColorBase(const DietGridPaintContext& ctx, const tPlato& p)
{
    const TColor pastel = HlsToColor(0, 225, 64);
    const TColor recipeColour = p.Receta > 0 && ctx.bank ? ctx.bank->BuscaColorReceta(p.Receta) : TColor(0xFFE6CE);
    TColor s = p.Receta > 0 ? ColorWithHueOf(pastel, recipeColour) : ColorWithHueOf(pastel, tc(Palette().ColorLinea));
    if (ctx.opciones.ColoresVivos && p.Receta > 0)
        s = TColor(MixColor(int(s), 50, int(recipeColour)));
    if (p.DiaLibre)
        s = ColorWithHueOf(pastel, Colors::clRed);
    if (p.Selected)
        s = ColorWithHueOf(HlsToColor(0, 180, 64), s);
    return s;
}

QString TextoGrupo(const DietGridPaintContext& ctx, const tPlato& p)
{
    if (p.Grupo == 0)
        return u'<' + ctx.Tra(QStringLiteral("sin grupo")) + u'>';
    QString n = ctx.bank ? ctx.bank->nombreGrupo(p.Grupo) : QString();
    if (n.isEmpty())
        return u'<' + ctx.Tra(QStringLiteral("grupo")) + u'.' + QString::number(p.Grupo) + u'>';
    return p.Grupo == GrupoEjercicioFisico ? sinPrefijoEjercicio(n) : n;
}

QString TextoReceta(const DietGridPaintContext& ctx, const tPlato& p)
{
    if (p.Receta <= 0)
        return ctx.opciones.ModoAbreviado ? TextoGrupo(ctx, p) : u'<' + ctx.Tra(QStringLiteral("sin receta")) + u'>';
    const DietGridRecipe* r = ctx.bank ? ctx.bank->receta(p.Receta) : nullptr;
    const QString name = r && !r->Nombre.isEmpty()
                             ? r->Nombre
                             : u'<' + ctx.Tra(QStringLiteral("receta")) + u'.' + QString::number(p.Receta) + u'>';
    if (p.Grupo == GrupoEjercicioFisico)
        return sinPrefijoEjercicio(name);
    return formatoCero(p.Gramos) + u' ' + ctx.Tra(QStringLiteral("g. de")) + u' ' + name;
}

QString TextoAvisoPremisas(const DietGridPaintContext& ctx, const tPlato& p)
{
    static const char* const kNombres[4] = {"kCalorías", "Prótidos", "Glúcidos", "Lípidos"};
    QString s = ctx.Tra(QStringLiteral("Premisas Ingesta"));
    for (int i = 0; i < 4; ++i) {
        const tPremisaPlato& q = p.PremisasPlato[size_t(i)];
        if (q.Objetivo <= 0)
            continue;
        const QString err = (q.Desvio >= 0 ? QStringLiteral("+") : QStringLiteral("-"))
                            + QString::number(std::abs(q.Desvio), 'f', 2) + u'%';
        s += QStringLiteral("\r\n") + ctx.Tra(QString::fromUtf8(kNombres[i])) + QStringLiteral(": ")
             + ctx.Tra(QStringLiteral("Objetivo")) + QStringLiteral(" = ") + formatoCero(q.Objetivo) + u' '
             + ctx.Tra(QStringLiteral("g.")) + QStringLiteral(" / ") + ctx.Tra(QStringLiteral("Real")) + QStringLiteral(" = ")
             + QString::number(q.Obtenido, 'f', 2) + u' ' + ctx.Tra(QStringLiteral("g.")) + QStringLiteral(" / ")
             + ctx.Tra(QStringLiteral("Error")) + QStringLiteral(" = ") + err;
    }
    return s;
}

namespace {
bool tieneAvisoPremisas(const DietGridPaintContext& ctx, const tPlato& p)
{
    if (!ctx.opciones.EsModoDeportivo)
        return false;
    return std::any_of(p.PremisasPlato.begin(), p.PremisasPlato.end(), [](const tPremisaPlato& q) { return q.Objetivo > 0; });
}

QRect cajaAviso(int x0, int y0, int W, qreal alturaAi, int& left, int& top, int& right, int& bottom)
{
    const int E = roundInt(alturaAi) + 2;
    left = x0 + W - 5 - E;
    right = x0 + W - 5;
    top = y0 + 5;
    bottom = top + roundInt(0.9 * E);
    return EdgesRect(left, top - 3, right + 3, bottom);
}

QString iconoNota(const QString& nota)
{
    if (nota.startsWith(QStringLiteral("<NotaAlPie>"), Qt::CaseInsensitive))
        return QStringLiteral("Dieta_NotaPie");
    if (nota.contains(QStringLiteral("Recetas Alternativas"), Qt::CaseInsensitive))
        return QStringLiteral("Dieta_NotaReceta");
    return QStringLiteral("Dieta_Nota");
}

void pintaAviso(Canvas& canvas, int left, int top, int right, int bottom)
{
    const double l2 = left + 3;
    const double m = l2 + (right - l2) / 2;
    QPolygonF tri;
    tri << QPointF(m, top) << QPointF(right, bottom - 3) << QPointF(l2, bottom - 3);
    canvas.fillPolygon(tri, withAlpha(qc(TColor(MixColor(0xFF8000, 35, Colors::clWhite))), 200), Qt::WindingFill);
    canvas.strokePolyline(tri, QPen(QColor(0x7F, 0x00, 0x00, 0xAF), 1), true);
    const double h = bottom - top - 3;
    canvas.drawLine(QPointF(m, std::round(top + 0.4 * h)), QPointF(m, std::round(top + 0.8 * h)),
                    QPen(QColor(0x7F, 0x00, 0x00, 0xAF), 1));
}
} // namespace

QRectF Placa(const DietGridGeometry& geo)
{
    return QRectF(QPointF(1, 1), QPointF(geo.celdaAncho - 7, geo.celdaAlto - 7));
}

void PintaContenidoCelda(Canvas& canvas, const DietGridPaintContext& ctx, int d, int c, bool conPlaca)
{
    const tPlato& p = ctx.dieta->Platos[size_t(d)][size_t(c)];
    canvas.setFont(ctx.font);
    const qreal i = canvas.metrics().height(ctx.font);
    const int W = ctx.geo.celdaAncho - 6;
    const int H = ctx.geo.celdaAlto - 6;
    const IconBoxes ib = Iconos(ctx, i, 0);
    const TColor s = ColorBase(ctx, p);
    const QColor fontColour = qc(ColorWithLightnessOf(s, 0x606060));

    if (conPlaca)
        canvas.fillRoundedRect(Placa(ctx.geo), kRadioPlaca, qc(s));
    icono(canvas, ctx, iconoNota(p.Nota), ib.icono(0, 0), p.Nota.isEmpty());
    if (p.DiaLibre) {
        canvas.drawText(QPointF(7, 7), ctx.Tra(QStringLiteral("Libre")), fontColour);
        return;
    }
    icono(canvas, ctx, QStringLiteral("Dieta_Candado"), ib.icono(0, 1), p.Bloqueado != 1);
    icono(canvas, ctx, QStringLiteral("Dieta_Alerta"), ib.icono(0, 2), p.Alerta.isEmpty());
    icono(canvas, ctx, QStringLiteral("Dieta_AlertaTresmo"), ib.icono(0, 3), p.AlertaTresmo.isEmpty());
    if (p.Resaltar & 1) {
        const int alphas[3] = {90, 60, 30};
        for (int k = 0; k < 3; ++k)
            pintaRectangulo(canvas, EdgesRect(2 + k, 2 + k, W - 3 - k, H - 3 - k), Qt::transparent,
                            QColor(0, 0, 0, alphas[k]));
    }
    const bool vistaNombres = !ctx.opciones.SoloNutrientes || ctx.opciones.ModoAbreviado;
    const QColor texto = Palette().ColorTexto;
    if (vistaNombres) {
        if (ctx.registrarZonas && ctx.opciones.MostrarRepeticiones && ctx.recetaRepetida && p.Receta > 0) {
            const QString m = ctx.recetaRepetida(p.Receta);
            if (!m.isEmpty()) {
                CanvasStateSaver keep(canvas);
                QFont big = ctx.font;
                big.setBold(true);
                big.setPointSizeF(ctx.font.pointSizeF() * (ctx.opciones.ModoAbreviado ? 4 : 6));
                canvas.setFont(big);
                const qreal wm = canvas.textWidth(m);
                const qreal hm = canvas.textHeight();
                const qreal wn = canvas.metrics().width(ctx.font, QStringLiteral("n"));
                canvas.drawText(QPointF(W - ib.L - wm - int(wn) / 5, -int(hm) / 7),
                                m, withAlpha(qc(TColor(MixColor(int(tc(fontColour)), 50, Colors::clBlack))), 82));
            }
        }
        const auto parrafo = [&](const TRect& rect, const QString& text, const QColor& colour) {
            if (!ctx.textos)
                return ParrafoGuiones(canvas, rect, text, colour);
            return DibujaParrafoSilabeado(
                canvas, rect,
                ctx.textos->lineas(canvas.metrics(), canvas.font(), rect.Width(), rect.Height(), text), colour);
        };
        int u = 0;
        if (!ctx.opciones.ModoAbreviado)
            u = parrafo(TRect{9, 7, W - ib.L - 7, H - 7}, TextoGrupo(ctx, p), fontColour);
        const TRect r = ctx.opciones.ModoAbreviado ? TRect{7, u + 4, W - ib.L - 7, H - 4}
                                                    : TRect{9, u + 9, W - ib.L - 9, H - 9};
        parrafo(r, TextoReceta(ctx, p), texto);
        if (tieneAvisoPremisas(ctx, p)) {
            int l, t, rr, b;
            cajaAviso(0, 0, W, i, l, t, rr, b);
            pintaAviso(canvas, l, t, rr, b);
        }
        return;
    }
    const DietGridRecipe* rec = p.Receta > 0 && ctx.bank ? ctx.bank->receta(p.Receta) : nullptr;
    if (!rec)
        return;
    const int R = (H - 14) / 4 + 1;
    const int B = W - 14 - ib.L;
    struct Fila { double v; double escala; TColor colour; QString fmt; };
    const Fila filas[4] = {
        {rec->Protidos, 100, TColor(MixColor(0x008000, 10, 0x808080)), QStringLiteral(" %1 g. Prótidos")},
        {rec->Glucidos, 100, TColor(MixColor(0x0080FF, 10, 0x808080)), QStringLiteral(" %1 g. Glúcidos")},
        {rec->Lipidos, 100, TColor(MixColor(0x0000FF, 10, 0x808080)), QStringLiteral(" %1 g. Lípidos")},
        {rec->kcalorias, 1000, TColor(MixColor(0x808080, 10, 0x808080)), QStringLiteral(" %1 ") + ctx.Tra(QStringLiteral("kCalorías"))},
    };
    for (int k = 0; k < 4; ++k) {
        const int top = 7 + k * R + (k == 3 ? 1 : 0);
        const int len = roundInt(std::clamp(filas[k].v * B / filas[k].escala, 0.0, double(B)));
        canvas.fillRect(QRectF(7, top, len, R - (k == 3 ? 3 : 2)), withAlpha(qc(filas[k].colour), 100));
        const QString t = filas[k].fmt.arg(formatoCero(filas[k].v / 100 * p.Gramos));
        const int room = k == 0 ? W - len - 17 : B - len;
        canvas.drawText(QPointF(7 + len, 7 + k * R - 1), RecortaTextoAlAncho(canvas, t, room), texto);
    }
}

void ZonasCelda(const DietGridPaintContext& ctx, qreal alturaAi, int d, int c, tFocos& focos)
{
    if (!ctx.registrarZonas)
        return;
    const tPlato& p = ctx.dieta->Platos[size_t(d)][size_t(c)];
    const QPoint o = ctx.geo.origenCelda(d, c);
    const IconBoxes ib = Iconos(ctx, alturaAi, o.x());
    if (!p.Nota.isEmpty()) {
        QString hint = p.Nota;
        if (hint.startsWith(QStringLiteral("<NotaAlPie>"), Qt::CaseInsensitive))
            hint = hint.mid(11);
        focos.Append(ib.zona(o.y(), 0), GridZone::IdCelda(d, c, GridZone::Nota), hint, true);
    }
    if (p.DiaLibre)
        return;
    if (!p.Alerta.isEmpty())
        focos.Append(ib.zona(o.y(), 2), GridZone::IdCelda(d, c, GridZone::Alerta), p.Alerta, true);
    if (!p.AlertaTresmo.isEmpty())
        focos.Append(ib.zona(o.y(), 3), GridZone::IdCelda(d, c, GridZone::AlertaTresmo), p.AlertaTresmo, true);
    const bool vistaNombres = !ctx.opciones.SoloNutrientes || ctx.opciones.ModoAbreviado;
    if (vistaNombres && tieneAvisoPremisas(ctx, p)) {
        int l, t, r, b;
        const QRect z = cajaAviso(o.x(), o.y(), ctx.geo.celdaAncho - 6, alturaAi, l, t, r, b);
        focos.Append(z, GridZone::AvisoPremisas, TextoAvisoPremisas(ctx, p), false);
    }
}

void PintarCelda(Canvas& canvas, const DietGridPaintContext& ctx, int d, int c, tFocos& focos)
{
    const QPoint o = ctx.geo.origenCelda(d, c);
    {
        CanvasStateSaver keep(canvas);
        canvas.translate(o);
        canvas.clipRect(QRectF(0, 0, ctx.geo.celdaAncho, ctx.geo.celdaAlto));
        canvas.clear(Palette().ColorFondo);
        PintaContenidoCelda(canvas, ctx, d, c);
    }
    ZonasCelda(ctx, canvas.metrics().height(ctx.font), d, c, focos);
}

void PintarCeldas(Canvas& canvas, const DietGridPaintContext& ctx, tFocos& focos)
{
    for (int d = 0; d < ctx.geo.nDias; ++d)
        for (int c = 0; c < ctx.geo.nComidas; ++c)
            PintarCelda(canvas, ctx, d, c, focos);
}

QString ClaveCelda(const DietGridPaintContext& ctx, int d, int c, const QString* fontKey)
{
    const tPlato& p = ctx.dieta->Platos[size_t(d)][size_t(c)];
    // The numbers and switches written by hand: a repaint works this out for
    // every cell in view, and formatting them was most of its cost.
    char numeros[160];
    char* at = numeros;
    const auto numero = [&](qint64 v, char after) {
        char digits[24];
        int n = 0;
        quint64 u = v < 0 ? 0ULL - quint64(v) : quint64(v);
        do {
            digits[n++] = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0)
            *at++ = '-';
        while (n > 0)
            *at++ = digits[--n];
        if (after)
            *at++ = after;
    };
    numero(ctx.geo.celdaAncho, 'x');
    numero(ctx.geo.celdaAlto, '|');
    for (const qint64 v : {qint64(ColorBase(ctx, p)), qint64(p.Grupo), qint64(p.Receta), qint64(int(p.Gramos)),
                           qint64(p.Bloqueado), qint64(p.Resaltar)})
        numero(v, '|');
    for (const bool b : {p.DiaLibre, p.Nota.isEmpty(), p.Alerta.isEmpty(), p.AlertaTresmo.isEmpty(),
                         ctx.opciones.ModoAbreviado, ctx.opciones.SoloNutrientes, tieneAvisoPremisas(ctx, p)})
        *at++ = b ? '1' : '0';
    *at++ = '|';
    QString k;
    k.reserve(160);
    k += QLatin1StringView(numeros, at - numeros);
    k += fontKey ? *fontKey : ctx.font.key();
    k += u'|';
    k += iconoNota(p.Nota);
    k += u'|';
    k += TextoGrupo(ctx, p);
    k += u'|';
    k += TextoReceta(ctx, p);
    if (ctx.registrarZonas && ctx.opciones.MostrarRepeticiones && ctx.recetaRepetida && p.Receta > 0) {
        k += u'|';
        k += ctx.recetaRepetida(p.Receta);
    }
    return k;
}

// ---- Bars and corner --------------------------------------------------------

int AlturaBarraComidasVertical(const Canvas& canvas)
{
    return int(canvas.textHeight()) + 12;
}

int AnchoBarraComidasHorizontal(const Canvas& canvas, const DietGridPaintContext& ctx, bool contraido)
{
    const int mi = int(canvas.textWidth(QStringLiteral("MI")));
    if (contraido)
        return 3 * int(canvas.textWidth(QStringLiteral("MII"))) + 3;
    int b = 100;
    for (int k = 0; k < ctx.geo.nComidas; ++k)
        b = std::max(b, int(canvas.textWidth(ctx.nombreComida ? ctx.nombreComida(k) : QString())) + 5);
    b = int(std::ceil(1.1 * b));
    return std::clamp(b, 100, std::max(100, 15 * mi));
}

void PintaBarraComidas(Canvas& canvas, const DietGridPaintContext& ctx, int barra, tFocos& focos, int hovered)
{
    canvas.setFont(ctx.font);
    canvas.clear(Palette().ColorFondo);
    focos.Empty();
    const TDieta_Q11& dieta = *ctx.dieta;
    const int n = std::min<int>(ctx.geo.nComidas, int(dieta.Comidas.size()));
    const int s = int(canvas.textWidth(QStringLiteral("MII")));
    const QColor cab = Palette().ColorCabecera;
    const QColor txt = Palette().ColorTexto;
    const int CA = ctx.geo.celdaAncho, CH = ctx.geo.celdaAlto;
    int p = 0;
    for (int e = 0; e < n; ++e) {
        const bool finDeRacha = e + 1 >= n || dieta.Comidas[size_t(e)] != dieta.Comidas[size_t(e + 1)];
        if (ctx.geo.vertical)
            canvas.fillRoundedRect(QRectF(QPointF(e * CA + 1, 0), QPointF((e + 1) * CA - 7, barra - 5)), 3, cab);
        else
            canvas.fillRoundedRect(QRectF(QPointF(0, e * CH + 1), QPointF(barra - 5, (e + 1) * CH - 7)), 3, cab);
        if (!finDeRacha)
            continue;
        const QString name = ctx.nombreComida ? ctx.nombreComida(p) : QString();
        QRect menos, mas;
        if (ctx.geo.vertical) {
            canvas.drawText(QPointF(p * CA + 7, 3), RecortaTextoAlAncho(canvas, name, CA - 14), txt);
            const int x2 = (e + 1) * CA - 11;
            menos = QRect(x2 - 2 * s - 3, barra - s - 8, s, s);
            mas = QRect(x2 - s, barra - s - 8, s, s);
        } else {
            const QString corto = AcortaNombreComida(name, barra - 19, [&](const QString& t) { return canvas.textWidth(t); });
            canvas.drawText(QPointF(10, p * CH + 7), corto, txt);
            const int y = (e + 1) * CH + 1 - s - 13;
            menos = QRect(5, y, s, s);
            mas = QRect(s + 10, y, s, s);
        }
        canvas.fillRect(QRectF(menos), kPlacaIcono);
        canvas.fillRect(QRectF(mas), kPlacaIcono);
        icono(canvas, QStringLiteral("SignoMenos"), menos, false);
        icono(canvas, QStringLiteral("SignoMas"), mas, false);
        if (ctx.registrarZonas) {
            focos.Append(menos, e + GridZone::Menos, QString());
            focos.Append(mas, e, QString());
        }
        p = e + 1;
    }
    if (hovered >= 0 && hovered < focos.Count()) {
        const QRect r = focos.Zonas[hovered].r.intersected(QRect(QPoint(0, 0), canvas.size()));
        pintaRectangulo(canvas, r.adjusted(0, 0, -1, -1), Qt::transparent, kMarcaFoco);
    }
}

QSize TamanoBarraDias(const Canvas& canvas, const DietGridPaintContext& ctx, bool pasteles)
{
    if (ctx.geo.vertical) {
        const int w = int(canvas.textWidth(QStringLiteral("Dia:99 Miércoles")));
        const int ancho = pasteles ? w + ctx.geo.celdaAlto + 7 + 2 : w + 19 + 2;
        return QSize(ancho, ctx.geo.celdaAlto * ctx.geo.nDias);
    }
    const int a = int(canvas.textHeight());
    const int h = pasteles ? 7 * a + 11 : a + 15;
    return QSize(ctx.geo.celdaAncho * ctx.geo.nDias, h + 2);
}

void PintaBarraDias(Canvas& canvas, const DietGridPaintContext& ctx, bool pasteles, tFocos& focos, int hovered,
                    const std::function<void(Canvas&, const QRectF&, int, tFocos&)>& anillo)
{
    canvas.setFont(ctx.font);
    canvas.clear(Palette().ColorFondo);
    focos.Empty();
    const int s = int(canvas.textWidth(QStringLiteral("MII")));
    const int a = int(canvas.textHeight());
    const QColor cab = Palette().ColorCabecera;
    const QColor txt = Palette().ColorTexto;
    const int CA = ctx.geo.celdaAncho, CH = ctx.geo.celdaAlto;
    const int width = canvas.size().width(), height = canvas.size().height();
    for (int n = 1; n <= ctx.geo.nDias; ++n) {
        const QString label = ctx.nombreDia ? ctx.nombreDia(n) : ctx.Tra(QStringLiteral("Día")) + u' ' + QString::number(n);
        const double q = std::clamp(ctx.aciertoDia ? ctx.aciertoDia(n) : 100.0, 0.0, 100.0);
        const TColor placaColour = TColor(MixColor(int(Error2Color(q)), 30, Colors::clWhite));
        const QColor placa = withAlpha(qc(placaColour), 0x50);
        const QColor placaTexto = qc(ColorWithLightnessOf(placaColour, 0x800000));
        const QString score = formatoCero(q) + u'%';
        QRect mas, menos, placaR;
        if (ctx.geo.vertical) {
            const int w = int(canvas.textWidth(QStringLiteral("Dia:99 Miércoles")));
            const int top = (n - 1) * CH + 1, bottom = n * CH - 7;
            PintaRectanguloBiselado(canvas, TRect{0, top, width - 7, bottom}, QColorToColor32(cab), 0x1FFFFFFF);
            canvas.drawText(QPointF(7, top + 4), RecortaTextoAlAncho(canvas, label, w), txt);
            int py = bottom - s - a - 10;
            placaR = QRect(7, py, 2 * s + 3, a);
            if (py < top + a + 8)
                placaR = QRect(2 * s + 13, bottom - s - 7, 2 * s + 3, s);
            mas = QRect(7, bottom - 7 - s, s, s);
            menos = QRect(7 + s + 3, bottom - 7 - s, s, s);
            if (pasteles && anillo)
                anillo(canvas, QRectF(QPointF(w + 14, top + 7), QPointF(w + 14 + (CH - 19), bottom - 7)), n, focos);
        } else {
            const int x0 = (n - 1) * CA;
            canvas.fillRoundedRect(QRectF(QPointF(x0 + 1, 0), QPointF(x0 + CA - 7, height - 2 - 5)), 3, cab);
            mas = QRect(x0 + CA - 12 - s, 5, s, s);
            menos = QRect(mas.x() - s - 3, 5, s, s);
            const int pw = int(canvas.textWidth(QStringLiteral(" 100% ")));
            placaR = EdgesRect(menos.x() - 3 - pw, 5, menos.x() - 3, s + 5);
            canvas.drawText(QPointF(x0 + 7, 4), RecortaTextoAlAncho(canvas, label, placaR.left() - x0 - 7), txt);
            if (pasteles && anillo)
                anillo(canvas, QRectF(QPointF(x0 + 5, s + 12), QPointF(x0 + CA - 10, height - 15)), n, focos);
        }
        canvas.fillRect(QRectF(placaR), placa);
        canvas.drawText(QPointF(placaR.right() + 1 - canvas.textWidth(score + u' '), placaR.top()), score, placaTexto);
        canvas.fillRect(QRectF(mas), kPlacaIcono);
        canvas.fillRect(QRectF(menos), kPlacaIcono);
        icono(canvas, QStringLiteral("SignoMas"), mas, false);
        icono(canvas, QStringLiteral("SignoMenos"), menos, false);
        if (ctx.registrarZonas) {
            focos.Append(mas, n, QString());
            focos.Append(menos, n + GridZone::Menos, QString());
        }
    }
    if (hovered >= 0 && hovered < focos.Count()) {
        const QRect r = focos.Zonas[hovered].r.intersected(QRect(QPoint(0, 0), canvas.size()));
        pintaRectangulo(canvas, r, Qt::transparent, kMarcaFoco);
    }
}

void PintaEsquina(Canvas& canvas, const DietGridPaintContext& ctx, bool contraido, bool pasteles, tFocos& focos,
                  int hovered)
{
    canvas.setFont(ctx.font);
    canvas.clear(Palette().ColorFondo);
    focos.Empty();
    const int s = int(canvas.textWidth(QStringLiteral("MII")));
    const QSize size = canvas.size();
    const QRect abajo(0, size.height() - s, s, s);
    QString nombre;
    if (ctx.geo.vertical)
        nombre = pasteles ? QStringLiteral("_FlechaIzquierda") : QStringLiteral("_FlechaDerecha");
    else
        nombre = contraido ? QStringLiteral("_FlechaDerecha") : QStringLiteral("_FlechaIzquierda");
    icono(canvas, nombre, abajo, false);
    focos.Append(abajo, 1, QString());
    if (!ctx.geo.vertical) {
        const QRect arriba(size.width() - s - 5, 0, s, s);
        icono(canvas, pasteles ? QStringLiteral("_FlechaArriba") : QStringLiteral("_FlechaAbajo"), arriba, false);
        focos.Append(arriba, 2, QString());
    }
    if (hovered >= 0 && hovered < focos.Count())
        pintaRectangulo(canvas, focos.Zonas[hovered].r, Qt::transparent, kMarcaFoco);
}
} // namespace DietGridPaint

// ---- Cell pictures ----------------------------------------------------------

DietGridCellCache::DietGridCellCache(std::shared_ptr<const FontMetricsSource> metrics)
    : m_metrics(metrics ? std::move(metrics) : std::make_shared<QtFontMetrics>())
{
}

void DietGridCellCache::PintarCelda(QPainter& bitmap, const DietGridPaintContext& ctx, int d, int c, tFocos& focos)
{
    m_shownBitmap = 0; // painted from outside PintarCeldas: copy everything next time
    DietGridPaintContext own = ctx;
    own.textos = &m_textos;
    pinta(bitmap, own, DietGridPaint::ClaveCelda(own, d, c), d, c);
    DietGridPaint::ZonasCelda(own, m_metrics->height(own.font), d, c, focos);
}

QHash<QString, QImage>::const_iterator DietGridCellCache::guarda(const QString& key, const QImage& picture)
{
    // A bound on the pictures kept: a zoom or a new bank makes most of them stale.
    if (m_pictures.size() > 5000)
        m_pictures.clear();
    return m_pictures.insert(key, picture);
}

void DietGridCellCache::pinta(QPainter& bitmap, const DietGridPaintContext& ctx, const QString& key, int d, int c)
{
    auto it = m_pictures.constFind(key);
    if (it == m_pictures.cend()) {
        QImage img(ctx.geo.celdaAncho, ctx.geo.celdaAlto, QImage::Format_ARGB32_Premultiplied);
        img.fill(Palette().ColorFondo);
        {
            ImageCanvas canvas(img, m_metrics);
            DietGridPaint::PintaContenidoCelda(canvas, ctx, d, c);
        }
        it = guarda(key, img);
    }
    bitmap.setCompositionMode(QPainter::CompositionMode_Source);
    bitmap.drawImage(ctx.geo.origenCelda(d, c), *it);
    bitmap.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void DietGridCellCache::PintarCeldas(QImage& bitmap, const DietGridPaintContext& ctx, tFocos& focos,
                                     const QRect& visible)
{
    const size_t n = size_t(ctx.geo.nDias) * size_t(ctx.geo.nComidas);
    const bool same = m_shownBitmap != 0 && bitmap.cacheKey() == m_shownBitmap && m_shown.size() == n
                      && bitmap.size() == ctx.geo.bitmapSize();
    // The cell pictures cover the whole bitmap: nothing needs clearing, and
    // a cell nobody has painted yet shows nothing until it is painted.
    if (!same)
        olvidaMostradas(n);
    const qreal ai = m_metrics->height(ctx.font);
    for (int d = 0; d < ctx.geo.nDias; ++d)
        for (int c = 0; c < ctx.geo.nComidas; ++c)
            DietGridPaint::ZonasCelda(ctx, ai, d, c, focos);
    pintaDistintas(bitmap, ctx, visible);
}

void DietGridCellCache::PintarVisibles(QImage& bitmap, const DietGridPaintContext& ctx, const QRect& visible)
{
    const size_t n = size_t(ctx.geo.nDias) * size_t(ctx.geo.nComidas);
    if (m_shownBitmap == 0 || bitmap.cacheKey() != m_shownBitmap || m_shown.size() != n
        || bitmap.size() != ctx.geo.bitmapSize())
        olvidaMostradas(n);
    pintaDistintas(bitmap, ctx, visible);
}

void DietGridCellCache::pintaDistintas(QImage& bitmap, const DietGridPaintContext& ctx, const QRect& visible)
{
    DietGridPaintContext own = ctx;
    own.textos = &m_textos;
    DietGridIcons iconos;
    own.iconos = &iconos;
    DietGridPlates placas;
    const DietGridGeometry& geo = ctx.geo;
    {
        const QString fontKey = ctx.font.key();
        QPainter p(&bitmap);
        // A cell whose content has no picture is painted straight onto the
        // bitmap, and its lines share their glyphs for this paint; another
        // cell that shows the same is copied from there.
        GlyphRunMemo glyphs;
        PainterCanvas canvas(p, bitmap.size(), m_metrics);
        canvas.setGlyphRunMemo(&glyphs);
        for (int d = 0; d < geo.nDias; ++d)
            for (int c = 0; c < geo.nComidas; ++c) {
                const QRect box(geo.origenCelda(d, c), QSize(geo.celdaAncho, geo.celdaAlto));
                if (!visible.isNull() && !visible.intersects(box))
                    continue;
                QString key = DietGridPaint::ClaveCelda(own, d, c, &fontKey);
                const size_t index = size_t(d) * size_t(geo.nComidas) + size_t(c);
                QString& shown = m_shown[index];
                if (shown == key)
                    continue;
                if (m_pictures.contains(key)) {
                    pinta(p, own, key, d, c);
                } else if (const auto source = m_fuentes.constFind(key);
                           source != m_fuentes.cend() && m_shown[*source] == key) {
                    copiaCelda(bitmap, *source, index, geo);
                } else {
                    pintaDirecta(bitmap, p, canvas, placas, own, d, c);
                    m_fuentes.insert(key, index);
                }
                shown = std::move(key);
            }
    }
    m_shownBitmap = bitmap.cacheKey();
}

void DietGridCellCache::olvidaMostradas(size_t cells)
{
    m_shown.assign(cells, QString());
    m_fuentes.clear();
}

void DietGridCellCache::copiaCelda(QImage& bitmap, size_t from, size_t to, const DietGridGeometry& geo)
{
    const auto boxOf = [&](size_t k) {
        return QRect(geo.origenCelda(int(k / size_t(geo.nComidas)), int(k % size_t(geo.nComidas))),
                     QSize(geo.celdaAncho, geo.celdaAlto))
            .intersected(bitmap.rect());
    };
    const QRect a = boxOf(from), b = boxOf(to);
    if (a.size() != b.size() || a.isEmpty())
        return;
    // Row by row within the bitmap: cells never overlap.
    uchar* bits = bitmap.bits();
    const qsizetype line = bitmap.bytesPerLine();
    const size_t bytes = size_t(a.width()) * 4;
    for (int y = 0; y < a.height(); ++y)
        std::memcpy(bits + (b.top() + y) * line + b.left() * 4, bits + (a.top() + y) * line + a.left() * 4, bytes);
}

void DietGridCellCache::pintaDirecta(QImage& image, QPainter& bitmap, Canvas& canvas, DietGridPlates& placas,
                                     const DietGridPaintContext& ctx, int d, int c)
{
    // What a picture holds, in place: the background and the plate, then
    // the content clipped to the cell, from the cell's corner.
    const QRect box(ctx.geo.origenCelda(d, c), QSize(ctx.geo.celdaAncho, ctx.geo.celdaAlto));
    const QColor fondo = Palette().ColorFondo;
    const QColor placa = ColorToQColor(DietGridPaint::ColorBase(ctx, ctx.dieta->Platos[size_t(d)][size_t(c)]));
    const bool hecha = placas.pinta(image, box, DietGridPaint::Placa(ctx.geo), DietGridPaint::kRadioPlaca, placa, fondo);
    bitmap.setClipRect(box);
    if (!hecha) {
        bitmap.setCompositionMode(QPainter::CompositionMode_Source);
        bitmap.fillRect(box, fondo);
        bitmap.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    bitmap.translate(box.topLeft());
    DietGridPaint::PintaContenidoCelda(canvas, ctx, d, c, !hecha);
    bitmap.resetTransform();
    bitmap.setClipping(false);
}
